// How a paint device's repaints are asked for, gathered and held back.

#include "display/paint_device/repaint_requests.h"

#include <algorithm>
#include <climits>
#include <utility>

#include "display/paint_device.h"
#include "display/paint_device_owner.h"
#include "display/views/content_view.h"
#include "prefs/collections/display_prefs.h"

namespace torvi {

// Gathers the areas to repaint and passes them to the view when nothing holds them back. Requests
// are joined into one rectangle, which is flushed at once, by the timer or when the last update
// lock ends. The one timer serves both the gathering while a document loads and the held first
// update, so ReleaseUpdateLock has to tell which of them it is ending.
RepaintRequests::RepaintRequests(PaintDevice& device)
    : device_(device), repaint_timer_([this] { ReleaseUpdateLock(); }) {}

void RepaintRequests::Request(const Rect& area, bool from_content) {
  pending_ = pending_.Union(area);
  if (update_locks_ > 0) return;
  const PaintDeviceOwner* const owner = device_.GetOwner();
  if (!from_content || !owner || !owner->IsDocumentLoading()) return FlushInvalidation();
  // A running timer is not started again, so a steady stream of requests cannot put the repaint
  // off for ever.
  if (!repaint_timer_.IsRunning())
    repaint_timer_.Start(std::max(DisplayPrefs::Get().Integer(DisplayPref::UpdateDelay), 0));
}

void RepaintRequests::RequestAll() {
  invalidate_all_ = true;
  if (update_locks_ == 0) FlushInvalidation();
}

void RepaintRequests::FlushInvalidation() {
  // Without a view the gathered area is dropped, but a request for everything stays set for a
  // later flush.
  const Rect area = std::exchange(pending_, {});
  ContentView* const view = device_.GetViews().GetView();
  if (!view) return;
  if (std::exchange(invalidate_all_, false)) return view->Invalidate(view->Bounds());
  InvalidateNow(area);
}

void RepaintRequests::InvalidateNow(const Rect& rect) {
  ContentView* const view = device_.GetViews().GetView();
  if (!view || rect.IsEmpty()) return;
  // Zoomed, a thin line is rounded up to a pixel that may lie just outside.
  const Zoom& zoom = device_.GetZoom();
  const int margin = zoom.IsIdentity() ? 0 : 1;
  const Rect pixels = zoom.ToScreen(rect).Offset(-device_.GetScroller().GetScreenScrollPosition());
  // The margin is applied twice: a zoomed rectangle one pixel outside the view still counts, and
  // what is marked is one pixel larger on each side.
  const Rect shown = pixels.Intersection(view->Bounds().Inset(-margin));
  if (!shown.IsEmpty()) view->Invalidate(shown.Inset(-margin));
}

void RepaintRequests::LockUpdate(bool lock) {
  // An unlock without a lock is ignored, so the count never falls below zero.
  if (!lock && update_locks_ == 0) return;
  update_locks_ += lock ? 1 : -1;
  if (ContentView* view = device_.GetViews().GetView()) view->LockUpdates(lock);
  if (update_locks_ == 0) FlushInvalidation();
}

void RepaintRequests::HoldFirstUpdate() {
  const int delay = DisplayPrefs::Get().Integer(DisplayPref::FirstUpdateDelay);
  if (delay <= 0 || update_locks_ > 0) return;
  holds_first_update_ = true;
  LockUpdate(true);
  repaint_timer_.Stop();
  // With the largest integer as the delay no timer runs, and the old page stays until
  // ReleaseUpdateLock is called.
  if (delay != INT_MAX) repaint_timer_.Start(delay);
}

void RepaintRequests::ReleaseUpdateLock() {
  repaint_timer_.Stop();
  // When no first update is held, the timer was only gathering requests, and they are flushed
  // unless a lock remains.
  if (!std::exchange(holds_first_update_, false)) {
    if (update_locks_ == 0) FlushInvalidation();
    return;
  }
  LockUpdate(false);
  if (PaintDeviceOwner* owner = device_.GetOwner(); update_locks_ == 0 && owner) owner->OnViewUpdated();
}

}  // namespace torvi
