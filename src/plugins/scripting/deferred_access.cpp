/*
 * Moves a script's access to a plug-in's or control's object off the script's stack. Start binds a
 * record, posts its message and blocks the script's thread; HandleCallback later runs the stored
 * work, keeps the answer in the record and unblocks the thread. The repeated access gets the
 * record back through Of and reads the answer from it. The record is a garbage-collected DOM
 * object, so GCTrace has to mark what the work and the answer refer to.
 */
#include "plugins/scripting/deferred_access.h"

#include "dom/core/dom_runtime.h"
#include "dom/dom_environment.h"
#include "dom/threads/es_thread.h"
#include "dom/threads/script_scheduler.h"
#include "foundation/messages/message_handler.h"
#include "script/es_context.h"
#include "script/heap/es_heap.h"

namespace torvi {
namespace {

void MarkObject(EsHeap& heap, const EsExportedValue& value) {
  if (EsObject* const* object = std::get_if<EsObject*>(&value); object && *object) heap.Mark(*object);
}

}  // namespace

EsThread* DeferredAccess::WaitingThreadOf(EsHostRuntime* caller) {
  DomRuntime* runtime = DomCallerOf(caller);
  DomEnvironment* environment = runtime ? runtime->GetEnvironment() : nullptr;
  if (!environment) return nullptr;
  ScriptScheduler& scheduler = environment->GetScheduler();
  EsThread* thread = scheduler.IsInSlice() ? scheduler.GetCurrentThread() : nullptr;
  const EsContext* context = thread ? thread->GetContext() : nullptr;
  // Outside a slice both thread and context are null; inside one, the thread qualifies only while
  // its own context is in a call to the host.
  return context && context->IsCallingHost() ? thread : nullptr;
}

DeferredAccess::DeferredAccess(DomObject& target, std::vector<EsExportedValue> kept, Work work)
    : target_(target), kept_(std::move(kept)), work_(std::move(work)) {}

DeferredAccess* DeferredAccess::Start(DomObject& target, std::vector<EsExportedValue> kept, Work work,
                                      EsThread& thread) {
  DomRuntime* runtime = target.GetDomRuntime();
  MessageHandler* messages = MainMessageHandler();
  if (!runtime || !messages) return nullptr;
  auto* access = BindPlain(
      std::unique_ptr<DeferredAccess>(new DeferredAccess(target, std::move(kept), std::move(work))), *runtime);
  if (!access) return nullptr;
  const MessageParam id = ToMessageParam(access);
  // The callback is registered before the message is posted and withdrawn when posting fails, so a
  // failed start leaves no registration behind.
  if (IsError(TrapFrame::Run([&] { messages->SetCallBack(access, MSG_PLUGIN_SCRIPT_CALL, id); }))) return nullptr;
  if (!PostDelayedMessage(messages, MSG_PLUGIN_SCRIPT_CALL, id)) {
    messages->UnsetCallBacks(access);
    return nullptr;
  }
  // Blocking comes last, so each earlier return of null leaves the thread runnable and the caller
  // free to go on without a record.
  access->thread_ = &thread;
  thread.Block(EsThread::BlockType::ExternalOperation);
  return access;
}

DeferredAccess* DeferredAccess::Of(const EsExportedValue* restart) {
  EsObject* const* object = restart ? std::get_if<EsObject*>(restart) : nullptr;
  return object && *object ? dynamic_cast<DeferredAccess*>(DomObject::FromEngineObject(*object)) : nullptr;
}

void DeferredAccess::HandleCallback(MessageId message, MessageParam, MessageParam) {
  if (message != MSG_PLUGIN_SCRIPT_CALL || done_) return;
  if (MessageHandler* messages = MainMessageHandler()) messages->UnsetCallBacks(this);
  EsThread* thread = thread_.get();
  thread_ = nullptr;
  // Nobody waits for the answer any more.
  if (!thread) return;
  // The answer and done_ must be in place before the thread is unblocked, because the repeated
  // access reads them.
  result_ = work_(kept_, value_);
  done_ = true;
  if (thread->GetBlockType() == EsThread::BlockType::ExternalOperation)
    IgnoreStatus(thread->Unblock(EsThread::BlockType::ExternalOperation));
}

// The pending message does not keep the objects alive by itself; value_ is marked so that an
// object answer lasts until it is read.
void DeferredAccess::GCTrace(EsHeap& heap) {
  if (EsObject* target = target_.GetEngineObject()) heap.Mark(target);
  for (const EsExportedValue& value : kept_) MarkObject(heap, value);
  MarkObject(heap, value_);
}

}  // namespace torvi
