/*
 * Carries one question from a script thread to whoever answers it, and the answer back. Making a
 * request protects its engine object; waiting blocks the thread; the first answer is stored,
 * unblocks the thread and ends the protection. A listener on the thread ends the protection too if
 * the thread finishes first.
 */
#include "dom/window/window_ui_request.h"

#include "browsing/frames_document.h"
#include "dom/core/dom_runtime.h"
#include "dom/threads/es_thread.h"
#include "dom/window/held_popup.h"
#include "script/es_engine.h"

namespace torvi {
Status WindowUiRequest::ThreadListener::OnSignal(EsThread&, int signal) {
  // A thread that ends unanswered, as when its document goes away, no longer needs the request kept alive.
  if (signal != static_cast<int>(EsThread::Signal::Notice) && request_) request_->Release();
  return STATUS_OK;
}

Status WindowUiRequest::Make(Kind kind, DomRuntime& runtime, EsThread* thread, WindowUiRequest*& request) {
  request = nullptr;
  WindowUiRequest* made =
      DomObject::BindPlain(std::unique_ptr<WindowUiRequest>(new WindowUiRequest(kind, thread)), runtime);
  if (!made) return STATUS_NO_MEMORY;
  EsHeap::Get().Protect(*made->GetEngineObject());
  made->protected_ = true;
  if (thread) thread->AddListener(*new ThreadListener(*made));
  request = made;
  return STATUS_OK;
}

WindowUiRequest::WindowUiRequest(Kind kind, EsThread* thread) : kind_(kind), thread_(thread) {}

WindowUiRequest::~WindowUiRequest() { Release(); }

bool WindowUiRequest::WaitForAnswer() {
  // False tells the caller that nothing was blocked, either because the answer is already there or
  // because there is no thread.
  if (answered_ || !thread_) return false;
  thread_->Block(EsThread::BlockType::UserInteraction);
  blocked_thread_ = true;
  return true;
}

void WindowUiRequest::Finish(EsExportedValue answer) {
  // Only the first answer counts; the answer is stored before the thread is unblocked, so the
  // repeated call finds it.
  if (answered_) return;
  answered_ = true;
  answer_ = std::move(answer);
  if (blocked_thread_ && thread_) (void)thread_->Unblock(EsThread::BlockType::UserInteraction);
  blocked_thread_ = false;
  Release();
}

std::unique_ptr<DeferredWindowOpen> WindowUiRequest::Answer(NewWindowAnswer answer, FramesDocument& opener) {
  if (answered_) return nullptr;
  switch (answer) {
    case NewWindowAnswer::Refuse: blocked_ = true; break;
    case NewWindowAnswer::OpenInBackground: new_window_.background = true; [[fallthrough]];
    case NewWindowAnswer::Open: blocked_ = false; break;
    // Keep leaves the request blocked, as it began, so the script is answered false although the
    // window may still open later.
    case NewWindowAnswer::Keep: break;
  }
  std::unique_ptr<DeferredWindowOpen> deferred;
  if (answer == NewWindowAnswer::Keep && blocked_) {
    // The shared state is filled before Finish lets the thread go on, so the repeated call can
    // already reach it.
    deferred_ = std::make_shared<PendingWindowState>();
    deferred_->wanted = new_window_;
    deferred_->opener = &opener;
    deferred = std::make_unique<DeferredPopup>(deferred_);
  }
  Finish(!blocked_);
  return deferred;
}

void WindowUiRequest::Release() {
  // Finish, the thread's end and the destructor may each come here; the exchange lets just the
  // first one unprotect.
  if (!std::exchange(protected_, false)) return;
  if (EsObject* object = GetEngineObject(); object && EsEngine::TryGet()) EsHeap::Get().Unprotect(*object);
}

}  // namespace torvi
