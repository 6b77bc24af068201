// The script binding, switched off: no document gets an environment, so no thread ever runs.

#include "dom/core/dom_native.h"
#include "dom/dom_environment.h"
#include "dom/script_element_list.h"
#include "dom/threads/es_thread.h"

namespace torvi {

// The DOM classes have not given these prototypes methods yet.
DomPrototypeMethods DomGetObjectPrototypeMethods(size_t) { return {}; }
DomPrototypeMethods DomGetSvgElementPrototypeMethods(size_t) { return {}; }

std::unique_ptr<DomEnvironment> DomEnvironment::Create(FramesDocument&) { return nullptr; }

// No environment exists to tell on whose behalf the tree changes.
struct DomEnvironmentScope::Saved {};
DomEnvironmentScope::DomEnvironmentScope(DomEnvironment& environment, DomRuntime*) : environment_(environment) {}
// Nothing was saved, so nothing is given back to the environment.
DomEnvironmentScope::~DomEnvironmentScope() { static_cast<void>(environment_); }
void DomEnvironmentScope::SetScriptInsertion() {}
void DomEnvironmentScope::SetScriptAttribute() {}
void DomEnvironmentScope::SetAttributeTextBuffer(WideString*) {}
void DomEnvironmentScope::SetOwnerDocument(DomDocument*) {}

void DomEnvironment::Destroy(DomEnvironment*) {}

bool IsUnrequestedScriptActivity() { return false; }

ScriptElementList::ScriptElementList(DocumentProfile& profile) : profile_(profile) {}
ScriptElementList::~ScriptElementList() = default;
Status ScriptElementList::AddScriptElement(HtmlElement&, bool, EsThread*) { return STATUS_OK; }
Status ScriptElementList::RemoveScriptElement(HtmlElement&) { return STATUS_OK; }
ScriptStart ScriptElementList::CompileAndRun(HtmlElement&, std::span<const WideView>, bool) {
  return ScriptStart::NotStarted;
}
Status ScriptElementList::CancelAll() { return STATUS_OK; }
HtmlElement* ScriptElementList::GetBlockingScript() const { return nullptr; }
bool ScriptElementList::HasPendingScript() const { return false; }
bool ScriptElementList::IsIdle() const { return true; }
void ScriptElementList::Open() {}
bool ScriptElementList::IsOpen() const { return false; }
bool ScriptElementList::IsFinished() const { return false; }
Status ScriptElementList::Write(EsThread*, WideView, bool) { return STATUS_NOT_SUPPORTED; }
void ScriptElementList::Close(EsThread*) {}
WideString ScriptElementList::TakeWrittenText() { return {}; }

}  // namespace torvi
