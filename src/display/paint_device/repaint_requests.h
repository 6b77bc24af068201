#pragma once

#include "foundation/messages/timer.h"
#include "platform/geometry.h"

namespace torvi {

class PaintDevice;

/// The repaints that a paint device's view waits for: the area that was asked for, in document units, and what holds
/// it back: update locks, a first update held while a page loads, and requests from content gathered for a while.
class RepaintRequests final {
 public:
  explicit RepaintRequests(PaintDevice& device);
  RepaintRequests(const RepaintRequests&) = delete;
  RepaintRequests& operator=(const RepaintRequests&) = delete;

  /// `area` lies within the view. While the document loads, requests `from_content` are gathered for a while.
  void Request(const Rect& area, bool from_content);
  void RequestAll();
  bool HasPendingArea() const { return !pending_.IsEmpty(); }
  /// Passes what was asked for on to the view.
  void FlushInvalidation();
  /// Marks `rect` on the view at once, whatever holds the others back.
  void InvalidateNow(const Rect& rect);
  /// Has an area that the running pass cannot paint come back in the next one.
  void AddDeferredArea(const Rect& rect) { InvalidateNow(rect); }

  /// Locks nest; invalidations wait for the last to end.
  void LockUpdate(bool lock);
  int GetUpdateLocks() const { return update_locks_; }
  /// Keeps the old page on the screen for the "First Update Delay", or until ReleaseUpdateLock.
  void HoldFirstUpdate();
  void ReleaseUpdateLock();

 private:
  PaintDevice& device_;
  Rect pending_;
  bool invalidate_all_ = false;
  int update_locks_ = 0;
  bool holds_first_update_ = false;
  Timer repaint_timer_;
};

}  // namespace torvi
