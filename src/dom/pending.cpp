// The script binding, switched off: no document gets an environment, so no thread ever runs.

#include "dom/dom_environment.h"
#include "dom/script_element_list.h"
#include "dom/threads/es_thread.h"
#include "dom/window_proxy.h"
#include "script/es_context.h"

namespace torvi {

std::unique_ptr<DomEnvironment> DomEnvironment::Create(FramesDocument&) { return nullptr; }
void DomEnvironment::Destroy(DomEnvironment*) {}

EsThread::EsThread() = default;
EsThread::EsThread(std::unique_ptr<EsContext> context) : context_(std::move(context)) {}
EsThread::~EsThread() = default;
Status EsThread::Execute(int&) { return STATUS_NOT_SUPPORTED; }
EsThreadInfo EsThread::GetInfo() const { return {}; }
EsThreadInfo EsThread::GetOriginInfo() const { return interrupted_ ? interrupted_->GetOriginInfo() : GetInfo(); }
WideString EsThread::GetInfoString() const { return u"Unknown thread"; }
void EsThread::Block(BlockType type) { block_type_ = type; }
Status EsThread::Unblock(BlockType) {
  block_type_ = BlockType::Unblocked;
  return STATUS_OK;
}
void EsThread::Pause() {}
void EsThread::SuspendContext() {}
Status EsThread::Signal(enum Signal) { return STATUS_OK; }
bool IsUnrequestedScriptActivity() { return false; }

void ScriptWindowProxy::Reset() {}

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
