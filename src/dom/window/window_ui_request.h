// A dialog or a new window that a script asked for, while the user or the embedder decides.
#pragma once

#include <memory>
#include <optional>

#include "browsing/tabs/window_listeners.h"
#include "dom/core/dom_object.h"
#include "dom/threads/es_thread.h"
#include "dom/window/window_features.h"
#include "foundation/containers/weak.h"
#include "url/url.h"

namespace torvi {

class FramesDocument;
struct PendingWindowState;

/// The script thread waits, blocked, until the answer comes; the call is then made again and takes the answer.
/// While it is pending the request keeps its engine object alive, so that the suspended call finds it.
class WindowUiRequest final : public DomObject, public WeakTarget {
 public:
  enum class Kind { Alert = 0, Confirm = 1, Prompt = 2, Open = 3 };

  /// Binds the request in the runtime and protects it. STATUS_NO_MEMORY when it cannot.
  static Status Make(Kind kind, DomRuntime& runtime, EsThread* thread, WindowUiRequest*& request);
  ~WindowUiRequest() override;

  Kind GetKind() const { return kind_; }
  bool IsAnswered() const { return answered_; }
  const EsExportedValue& GetAnswer() const { return answer_; }
  /// Blocks the thread until the answer. False when there is no thread to block.
  bool WaitForAnswer();

  void AlertDone() { Finish(std::monostate()); }
  void ConfirmDone(bool yes) { Finish(yes); }
  /// Nothing when the user cancelled.
  void PromptDone(std::optional<WideString> text) {
    Finish(text ? EsExportedValue(std::move(*text)) : EsExportedValue(std::monostate()));
  }
  /// What a new window is to show, kept for the call that is made again once the embedder has answered.
  struct NewWindow {
    Url url;
    Url referrer;
    WideString name;
    std::optional<WindowFeatures> features;
    bool background = false;
  };
  /// The embedder's answer for a new window that the pop-up rules blocked. Keep hands back the window to be opened
  /// later, while the script goes on with a stand-in for it.
  std::unique_ptr<DeferredWindowOpen> Answer(NewWindowAnswer answer, FramesDocument& opener);
  bool IsBlocked() const { return blocked_; }
  /// Set once the embedder holds the window; the stand-ins share it.
  const std::shared_ptr<PendingWindowState>& GetDeferred() const { return deferred_; }
  NewWindow& GetNewWindow() { return new_window_; }

 private:
  /// Owned by the thread, which deletes it when it ends.
  class ThreadListener final : public EsThreadListener {
   public:
    explicit ThreadListener(WindowUiRequest& request) : request_(&request) {}
    Status OnSignal(EsThread& thread, int signal) override;

   private:
    Weak<WindowUiRequest> request_;
  };

  WindowUiRequest(Kind kind, EsThread* thread);
  void Finish(EsExportedValue answer);
  void Release();

  Kind kind_;
  Weak<EsThread> thread_;
  bool answered_ = false;
  bool protected_ = false;
  bool blocked_thread_ = false;
  bool blocked_ = true;
  std::shared_ptr<PendingWindowState> deferred_;
  EsExportedValue answer_;
  NewWindow new_window_;
};

}  // namespace torvi
