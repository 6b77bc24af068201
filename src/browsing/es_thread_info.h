#pragma once

#include <memory>

#include "document/dom_event_type.h"
#include "foundation/singleton.h"

namespace torvi {

class EsThread;
class HtmlElement;

/// What a script thread is running, and on whose behalf.
struct EsThreadInfo {
  enum class Type { Plain, None, Timeout, Event, Scheduler, InlineScript, JavascriptUrl };

  Type type = Type::None;
  DomEventType event_type = DomEventType::None;  ///< Of an event thread.
  HtmlElement* event_target = nullptr;           ///< Of an event thread whose target is in an element tree.
  bool is_window_event = false;
  /// The event was dispatched by a script, not by the browser.
  bool is_synthetic_event = false;
  bool user_acted = false;
  bool wants_new_window = false;
  bool wants_background = false;
  bool has_opened_window = false;
};

/// A script thread kept blocked while the user answers a question.
class HeldEsThread {
 public:
  /// Lets the thread go on, unless Release has.
  virtual ~HeldEsThread() = default;
  /// Lets the thread go on, if it still lives.
  virtual void Release() = 0;
  /// Null once the thread has ended.
  virtual EsThread* Get() const = 0;
};

/// What the frames, the tabs and the form submissions ask of the script threads that they are handed. The DOM's
/// threads implement it, for as long as the program runs.
class EsThreadAccess : public Singleton<EsThreadAccess> {
 public:
  virtual EsThreadInfo GetInfo(const EsThread& thread) const = 0;
  /// The thread that `thread` runs in front of, if any.
  virtual const EsThread* GetInterruptedThread(const EsThread& thread) const = 0;
  /// Whether `thread` is `other`, or runs in front of it, directly or in front of a thread that does.
  virtual bool IsOrInterrupts(const EsThread& thread, const EsThread& other) const = 0;
  /// Blocks `thread` until the hold is released.
  virtual std::unique_ptr<HeldEsThread> HoldForUser(EsThread& thread) const = 0;

 protected:
  EsThreadAccess() = default;
  ~EsThreadAccess() = default;
};

/// The information of `thread`; the default one without a thread.
EsThreadInfo InfoOf(const EsThread* thread);

/// True while script code runs that no action of the user started. The DOM's environment scopes set it from the
/// thread on whose behalf they act, and put back what they found when they end.
bool IsUnrequestedScriptActivity();
void SetUnrequestedScriptActivity(bool unrequested);

}  // namespace torvi
