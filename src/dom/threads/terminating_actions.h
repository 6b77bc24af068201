#pragma once

#include <functional>
#include <memory>
#include <optional>

#include "browsing/document_script_threads.h"
#include "browsing/es_thread_info.h"
#include "dom/threads/es_thread.h"
#include "dom/window_proxy.h"
#include "foundation/messages/message_id.h"
#include "url/url.h"

namespace torvi {

class DocumentManager;
class EsTerminatingActionThread;
class MessageHandler;

/// Something a script asked for that ends or replaces its document, which waits until every thread queued before it
/// and the document's unload handlers have run. Later actions supersede or discard earlier ones by their traits.
class EsTerminatingAction : public ListElement<EsTerminatingAction> {
 public:
  struct Traits {
    bool final;        ///< After it the document is gone, so ordinary later actions make no sense.
    bool replaceable;  ///< A later action of the same sort takes its place.
    bool unloads;      ///< The document's unload event is sent first.
    bool holds_thread;
  };

  virtual ~EsTerminatingAction() = default;

  const Traits& traits() const { return traits_; }
  /// Runs before the unload event. `no_wait` says that nothing is to be waited for.
  [[nodiscard]] virtual Status Prepare(EsTerminatingActionThread&, bool /*has_unload_handler*/, bool& /*no_wait*/) {
    return STATUS_OK;
  }
  [[nodiscard]] virtual Status Run(EsTerminatingActionThread& thread) = 0;
  /// Called once the action is queued.
  virtual void OnQueued(EsTerminatingActionThread&) {}

 protected:
  explicit EsTerminatingAction(Traits traits) : traits_(traits) {}

 private:
  Traits traits_;
};

/// Follows a link or a location that a script assigned. Made for a script's own thread it sends no unload event,
/// since the script has one coming of its own.
///
/// The load starts before the unload event. When the document has unload handlers the action then waits for what
/// arrives: content that replaces the document is shown only after the handlers have run, and a load that ends in a
/// download, a hand-off or a failure cancels the action, so that the document stays and is never unloaded.
class EsOpenUrlAction final : public EsTerminatingAction, public ScriptNavigationConsumer {
 public:
  /// `origin` is the script thread that asked, if any; the manager remembers what kind of thread it was.
  EsOpenUrlAction(DocumentManager& manager, ScriptNavigation request, const EsThread* origin);
  ~EsOpenUrlAction() override;

  Status Prepare(EsTerminatingActionThread& thread, bool has_unload_handler, bool& no_wait) override;
  Status Run(EsTerminatingActionThread& thread) override;

  /// What the manager decided to do with the content: show it, as a document and as a plug-in's.
  Status SetDecision(bool header_flag, bool plugin_content);
  /// The load stopped or failed.
  void Cancel();

 private:
  void OnContentArrived(bool header_flag, bool plugin_content) override;
  void Release() override { Cancel(); }
  [[nodiscard]] Status UnblockWaiter();
  /// With `thread`, a load that starts makes the thread wait for the manager's decision.
  Status Open(EsTerminatingActionThread* thread, bool has_unload_handler, bool& no_wait);

  DocumentManager& manager_;
  ScriptNavigation request_;
  std::optional<EsThreadInfo> origin_;
  bool prepared_ = false;
  bool waiting_ = false;
  bool cancelled_ = false;
  bool registered_ = false;  ///< The manager holds the action as its pending navigation.
  EsTerminatingActionThread* blocked_ = nullptr;
  bool header_flag_ = false;
  bool plugin_content_ = false;
};

/// Closes the window, by a message to its handler.
class EsCloseWindowAction final : public EsTerminatingAction {
 public:
  /// `done` hears whether the close went out, or the action was dropped without running.
  EsCloseWindowAction(MessageHandler* handler, MessageParam window_id, std::function<void(bool sent)> done = nullptr)
      : EsTerminatingAction({.final = true, .replaceable = false, .unloads = true}),
        handler_(handler),
        window_id_(window_id),
        done_(std::move(done)) {}
  ~EsCloseWindowAction() override;
  Status Run(EsTerminatingActionThread&) override;

 private:
  MessageHandler* handler_;
  MessageParam window_id_;
  std::function<void(bool sent)> done_;
};

/// Steps through the window's history.
class EsHistoryStepAction final : public EsTerminatingAction {
 public:
  explicit EsHistoryStepAction(std::function<void()> step)
      : EsTerminatingAction({.final = true, .replaceable = true, .unloads = true}), step_(std::move(step)) {}
  Status Run(EsTerminatingActionThread&) override;

 private:
  std::function<void()> step_;
};

/// Shows another document of the frame's history, or the one that a script writes. A thread of another document that
/// waits for the switch has been blocked by whoever made the action; the action lets it go on when it runs, or when it
/// is deleted without running.
class EsSwitchDocumentAction final : public EsTerminatingAction {
 public:
  EsSwitchDocumentAction(std::function<void()> switch_documents, EsThread* waiting);
  ~EsSwitchDocumentAction() override;
  Status Run(EsTerminatingActionThread&) override;

 private:
  class ThreadListener;
  /// The waiting thread has ended.
  void Forget();
  [[nodiscard]] Status ReleaseWaiting();

  std::function<void()> switch_;
  EsThread* waiting_ = nullptr;
  ThreadListener* listener_ = nullptr;  ///< Owned by the waiting thread.
};

/// Holds the terminating-action thread of another document, a parent's, until this document's actions have run.
class EsWaitAction final : public EsTerminatingAction {
 public:
  explicit EsWaitAction(EsTerminatingActionThread& held);
  ~EsWaitAction() override;
  void OnQueued(EsTerminatingActionThread& thread) override;
  Status Run(EsTerminatingActionThread&) override;

 private:
  class ThreadListener;
  [[nodiscard]] Status Release();

  EsTerminatingActionThread* held_;
  ThreadListener* listener_ = nullptr;  ///< Owned by the held thread.
};

/// The last thread of a scheduler that has terminating actions: it runs them after everything queued before it.
class EsTerminatingActionThread final : public EsThread {
 public:
  EsTerminatingActionThread() = default;
  ~EsTerminatingActionThread() override;

  void AddAction(std::unique_ptr<EsTerminatingAction> action);
  /// Whether a runnable thread may still be queued in front of the actions.
  bool CanAdd(bool final_only) const;

  void Hold();
  [[nodiscard]] Status Release();

  Status Execute(int& budget) override;
  Kind GetType() const override { return Kind::TerminatingAction; }
  Status Signal(enum Signal signal) override;
  /// Whether `action` is the last one queued, which alone decides what happens to the document.
  bool IsLastAction(const EsTerminatingAction& action) const { return actions_.Last() == &action; }
  /// A cancelled load has nothing to unload the document for.
  void ClearUnloadPending() { unload_pending_ = false; }

 private:
  bool HasUnloadHandler() const;
  [[nodiscard]] Status SendUnload();
  bool IsRunning() const;

  OwningList<EsTerminatingAction> actions_;
  int hold_count_ = 0;
  bool unload_pending_ = false;
};

}  // namespace torvi
