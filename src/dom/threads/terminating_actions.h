#pragma once

#include <functional>
#include <memory>

#include "dom/threads/es_thread.h"
#include "foundation/messages/message_id.h"

namespace torvi {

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
class EsOpenUrlAction final : public EsTerminatingAction {
 public:
  EsOpenUrlAction(std::function<void()> open, bool has_origin_thread)
      : EsTerminatingAction({.final = false, .replaceable = true, .unloads = !has_origin_thread}),
        open_(std::move(open)) {}
  Status Run(EsTerminatingActionThread&) override;

 private:
  std::function<void()> open_;
};

/// Closes the window, by a message to its handler.
class EsCloseWindowAction final : public EsTerminatingAction {
 public:
  EsCloseWindowAction(MessageHandler* handler, MessageParam window_id)
      : EsTerminatingAction({.final = true, .replaceable = false, .unloads = true}),
        handler_(handler),
        window_id_(window_id) {}
  Status Run(EsTerminatingActionThread&) override;

 private:
  MessageHandler* handler_;
  MessageParam window_id_;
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
/// waits for the switch is blocked by whoever made the action and goes on once it has run.
class EsSwitchDocumentAction final : public EsTerminatingAction {
 public:
  EsSwitchDocumentAction(std::function<void()> switch_documents, EsThread* waiting);
  ~EsSwitchDocumentAction() override;
  Status Run(EsTerminatingActionThread&) override;

 private:
  class ThreadListener;

  std::function<void()> switch_;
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

 private:
  bool HasUnloadHandler() const;
  [[nodiscard]] Status SendUnload();
  bool IsRunning() const;

  OwningList<EsTerminatingAction> actions_;
  int hold_count_ = 0;
  bool unload_pending_ = false;
};

}  // namespace torvi
