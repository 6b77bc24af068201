#pragma once

#include <optional>
#include <vector>

#include "dom/events/dom_event_listener.h"
#include "dom/threads/es_thread.h"

namespace torvi {

class DomEnvironment;
class DomEvent;
class DomObject;
class HtmlElement;

/// Carries one event along its path: the capturing targets from the top down, the target, and the bubbling targets
/// back up. Each listener runs as a thread of its own ahead of this one, so that one it removes before its turn is
/// passed over, and one added meanwhile waits for the next target; the default action follows the last of them.
class EventThread final : public EsThread {
 public:
  /// The event and the node objects of its path stay alive as long as the thread.
  EventThread(DomEvent& event, DomEnvironment& environment);
  ~EventThread() override;

  Status Execute(int& budget) override;
  Kind GetType() const override { return Kind::Event; }
  EsThreadInfo GetInfo() const override;
  /// "Event thread: " and the event's name.
  WideString GetInfoString() const override;
  /// A thread cancelled before the end of its walk still lets the default action know.
  Status Signal(enum Signal signal) override;
  DomEvent& GetEvent() const { return event_; }

 protected:
  /// An unload that a navigation sends reports itself as its origin, not the navigation that ends the document.
  bool HasOwnOrigin() const override;

 private:
  struct Stop {
    DomObject* object;
    EventPhase phase;
  };

  Status BuildPath();
  void AddToPath(DomObject& object);
  std::optional<Stop> NextTarget();
  bool SkipsTarget(const DomObject& object) const;
  Status RunDefaultAction(bool cancelled);
  /// Starts the next listener of the current target that still wants the event.
  Status CallNextListener(bool& started);

  DomEvent& event_;
  DomEnvironment& environment_;
  bool path_built_ = false;
  bool default_done_ = false;
  bool after_hooks_sent_ = false;
  bool node_target_ = false;
  /// Negative while capturing: -(index + 1) is the next entry. Then the entries from index 0 upward.
  int cursor_ = -1;
  /// The node objects from the lowest concerned element upward, and the document last when it takes part.
  std::vector<DomObject*> path_;
  /// The target being visited, and its listeners as they were when the visit began.
  std::optional<Stop> stop_;
  std::vector<Ref<DomEventListener>> listeners_;
  size_t next_listener_ = 0;
};

/// Sends an event through a new EventThread that runs before `interrupted` goes on: STATUS_SCRIPT_QUEUED, or
/// STATUS_SCRIPT_NOT_STARTED when the scheduler does not take it.
Status SendEvent(DomEnvironment& environment, DomEvent& event, EsThread* interrupted, EventThread** sent = nullptr);

}  // namespace torvi
