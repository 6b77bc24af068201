// The script binding, switched off: no document gets an environment, so no thread ever runs.

#include "dom/dom_environment.h"
#include "dom/script_element_list.h"
#include "dom/threads/es_thread.h"
#include "dom/window_proxy.h"

namespace torvi {

std::unique_ptr<DomEnvironment> DomEnvironment::Create(FramesDocument&) { return nullptr; }

void EsThread::Block(BlockType type) { block_type_ = type; }
void EsThread::Unblock() { block_type_ = BlockType::Unblocked; }
bool IsUnrequestedScriptActivity() { return false; }

void ScriptWindowProxy::Reset() {}

ScriptLanguage ScriptTypeRecognize(std::optional<WideView>, std::optional<WideView>) { return ScriptLanguage::Other; }

void ScriptElementList::Add(HtmlElement&, bool, EsThread*) {}
void ScriptElementList::Remove(HtmlElement&) {}
bool ScriptElementList::Run(HtmlElement&, WideView) { return false; }
void ScriptElementList::CancelAll() {}
HtmlElement* ScriptElementList::GetBlockingScript() const { return nullptr; }
bool ScriptElementList::HasPendingScript() const { return false; }
bool ScriptElementList::IsIdle() const { return true; }
void ScriptElementList::Open() {}
bool ScriptElementList::IsOpen() const { return false; }
bool ScriptElementList::IsFinished() const { return false; }
bool ScriptElementList::Write(EsThread*, WideView, bool) { return false; }
void ScriptElementList::Close(EsThread*) {}
WideString ScriptElementList::TakeWrittenText() { return {}; }

}  // namespace torvi
