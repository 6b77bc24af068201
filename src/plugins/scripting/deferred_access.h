// Scripts' reads, writes and calls of the objects of plug-ins and controls, made from a message of their own.
#pragma once

#include <functional>
#include <memory>
#include <span>
#include <vector>

#include "dom/core/dom_object.h"
#include "foundation/containers/weak.h"
#include "foundation/messages/message_id.h"
#include "foundation/messages/message_object.h"

namespace torvi {

class EsThread;

/// Runs a script's access to a plug-in's or a control's object; par1 is the access's record.
inline constexpr MessageId MSG_PLUGIN_SCRIPT_CALL{152};

/// One script access to the object of a plug-in or a control. It is made from MSG_PLUGIN_SCRIPT_CALL, so that no
/// script is on the stack while the object answers and the object may run scripts in turn; the script's thread waits
/// for it, and its access is made again with this record, which then holds the answer. When the thread ends first,
/// the access is not made.
class DeferredAccess final : public DomObject, private MessageObject {
 public:
  /// The access itself: it gets the values that the record keeps alive, leaves its answer in `value`, and returns
  /// the result code of its kind of access.
  using Work = std::function<int(std::span<const EsExportedValue> kept, EsExportedValue& value)>;

  /// The scheduler's thread whose script makes this access; null when that script runs outside the scheduler and
  /// cannot wait, so the access is made at once.
  static EsThread* WaitingThreadOf(EsHostRuntime* caller);
  /// Posts the access for `target`, whose engine object stays alive meanwhile, and has `thread` wait. Null when it
  /// could not be made.
  static DeferredAccess* Start(DomObject& target, std::vector<EsExportedValue> kept, Work work, EsThread& thread);
  /// The record that a restarted access carries, or null.
  static DeferredAccess* Of(const EsExportedValue* restart);

  bool done() const { return done_; }
  /// What the access returned; `fallback` while it has not been made.
  int result(int fallback) const { return done_ ? result_ : fallback; }
  EsExportedValue& value() { return value_; }

  void GCTrace(EsHeap& heap) override;

 private:
  DeferredAccess(DomObject& target, std::vector<EsExportedValue> kept, Work work);
  void HandleCallback(MessageId message, MessageParam par1, MessageParam par2) override;

  DomObject& target_;
  const std::vector<EsExportedValue> kept_;
  Work work_;
  Weak<EsThread> thread_;
  bool done_ = false;
  int result_ = 0;
  EsExportedValue value_;
};

}  // namespace torvi
