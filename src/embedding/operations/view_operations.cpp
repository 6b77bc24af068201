/*
 * Keeps the record of the screen in use with its viewport metrics, and passes calls for a window's
 * view on to that view. Attaching a screen reads its buffer size and zoom limits on the core
 * thread, checks the viewport and then stores the result in the shared ZupoScreenRecord. A newly
 * accepted viewport is posted to the engine, which lets each window with a view follow it. Calls
 * on a view go through WithView, which runs their lambda when the window has one.
 */
#include <cmath>

#include "embedding/api/screens.h"
#include "embedding/api/views.h"
#include "embedding/core/platform_state.h"
#include "embedding/screens/screen_record.h"
#include "embedding/tabs/window_entry.h"
#include "foundation/arithmetic.h"
#include "foundation/services/screen_info.h"
#include "prefs/collections/display_prefs.h"

namespace torvi {
namespace {

/// The buffer's size and the preferences' limits; without a viewport yet.
std::optional<ViewportMetrics> ReadMetrics(ZupoScreen screen) {
  // The call waits for the core thread, so the lambda may use the caller's locals by reference;
  // the posted task in TellEngineOfViewport has to copy instead.
  return CoreThread::Get().Call(Awaited::RunOnCoreThreadSync, [&]() -> std::optional<ViewportMetrics> {
    const ScreenEntry* const entry = PlatformState::Get().screens.Find(screen);
    if (!entry) return std::nullopt;
    ViewportMetrics metrics;
    metrics.buffer = entry->Pixels().size;
    if (const DisplayPrefs* prefs = DisplayPrefs::TryGet()) {
      metrics.SetZoomLimits(prefs->Integer(DisplayPref::MaximumZoom), prefs->Integer(DisplayPref::MinimumZoom),
                            prefs->Integer(DisplayPref::MinimumOverviewZoom));
    }
    return metrics;
  });
}

// Returns before the engine has taken the size, since the work is only posted. An empty viewport
// is dropped here, so the engine keeps the last size it was given.
void TellEngineOfViewport(Size viewport) {
  if (viewport.IsEmpty()) return;
  PostToEngine(Posted::RunOnCoreThread, [viewport] {
    ScreenInfo::Get().SetScreen(viewport, ScreenInfo::Get().GetBitsPerPixel());
    // The view may now hold another part of a page than the page was laid out for, with nothing yet to paint.
    for (const auto& [window, entry] : ZupoInstance::Get().Windows())
      if (entry->HasView()) entry->FollowViewSize();
  });
}

// Rounds to the nearest whole number, with halves going up: 5 scaled from 10 to 15 is 7.5 and
// gives 8, while -5 gives -7. The leading 1.0 makes the product a double, so it cannot overflow an
// int, and SaturateCast limits a result too large for one.
int ScaleCoordinate(int value, int from, int to) {
  return from == 0 ? 0 : SaturateCast<int>(static_cast<int64_t>(std::floor(1.0 * value * to / from + 0.5)));
}

}  // namespace

// Checks everything before touching the record, so a refused screen or viewport leaves the
// previous attachment as it was. The metrics are read before the record is locked, so the lock is
// not held during that wait for the core thread.
bool ZupoScreenAttach(ZupoScreen screen, Size viewport, int reference_width) {
  std::optional<ViewportMetrics> metrics = ReadMetrics(screen);
  if (!metrics || reference_width <= 0) return false;
  metrics->reference_width = reference_width;
  if (!metrics->SetViewport(viewport)) return false;
  const ZupoScreenRecord::Locked record;
  // Frees the previous screen if the record owned it. Attaching the same screen again must skip
  // this, or an owned screen would be destroyed while still in use.
  if (record->screen != screen) ZupoScreenRelease();
  record->screen = screen;
  record->metrics = *metrics;
  TellEngineOfViewport(viewport);
  return true;
}

// Ownership goes to the record only after a successful attach, which has by then released a screen
// owned before; on failure the new screen is destroyed here.
bool ZupoScreenSetup(Size viewport, Size buffer, int reference_width, ZupoPixelFormat format) {
  const ZupoScreen screen = ZupoDibScreenCreate(buffer, format).screen;
  if (!ZupoScreenAttach(screen, viewport, reference_width)) {
    ZupoScreenDestroy(screen);
    return false;
  }
  ZupoScreenRecord::Locked()->owns_screen = true;
  return true;
}

// A screen supplied by the caller is not owned, so it is neither destroyed nor cleared from the
// record. Exchanging the flag first makes a second call do nothing.
void ZupoScreenRelease() {
  const ZupoScreenRecord::Locked record;
  if (std::exchange(record->owns_screen, false)) ZupoScreenDestroy(std::exchange(record->screen, {}));
}

ZupoScreen ZupoScreenGetScreen() { return ZupoScreenRecord::Locked()->screen; }

void ZupoScreenSetUiFlag(bool value) { ZupoScreenRecord::Locked()->ui_flag = value; }

bool ZupoScreenGetUiFlag() { return ZupoScreenRecord::Locked()->ui_flag; }

int ZupoScreenReserved() { return 1; }

int ZupoScreenSetViewport(Size viewport) {
  constexpr int kRefused = -3;
  return ZupoScreenSetViewportRaw(viewport) >= 0 ? 0 : kRefused;
}

// Gives 0 when the viewport is taken, unchanged or cleared, and -1 when the metrics refuse it.
int ZupoScreenSetViewportRaw(Size viewport) {
  if (viewport.IsEmpty()) {
    // Without a viewport the limits start again from the preferences, which may have changed, and the overview
    // waits for the next viewport to be worked out.
    ViewportMetrics fresh = ReadMetrics(ZupoScreenGetScreen()).value_or(ViewportMetrics{});
    const ZupoScreenRecord::Locked record;
    fresh.buffer = record->metrics.buffer;
    fresh.reference_width = record->metrics.reference_width;
    record->metrics = fresh;
    return 0;
  }
  const ZupoScreenRecord::Locked record;
  // An unchanged size stops here, so the views keep their layout rectangles and the engine is not
  // told again.
  if (viewport == record->metrics.viewport) return 0;
  if (!record->metrics.SetViewport(viewport)) return -1;
  for (const auto& [window, view] : record->views) view->ShowLayoutRect({});
  TellEngineOfViewport(viewport);
  return 0;
}

bool ZupoViewEnsure(ZupoWindow window) {
  return ZupoViewExists(window) ||
         CallWindow(Awaited::ViewEnsure, window, [](ZupoWindowEntry& entry) { return entry.EnsureView(); });
}

bool ZupoViewExists(ZupoWindow window) {
  return WithView(window, [](ZupoPlatformView&) { return true; });
}

bool ZupoViewIsPresent(ZupoWindow window) { return ZupoViewExists(window); }

bool ZupoViewMissing(ZupoWindow window, int) { return !ZupoViewExists(window); }

int ZupoViewReserved() { return 0; }

int ZupoViewReserved2() { return 1; }

bool ZupoViewZoom(ZupoWindow window, ZupoZoom kind, Point point, bool animate) {
  return WithView(window, [&](ZupoPlatformView& view) {
    // The flag passed to ZoomAt and ZoomStep separates the step commands, which pass true, from
    // zooming to an element or to the overview.
    switch (kind) {
      case ZupoZoom::ToElement: return view.ZoomAt(point, false, animate);
      case ZupoZoom::ToOverview: return view.ZoomStep(false, animate);
      case ZupoZoom::DoubleTap: return view.DoubleTap(point, animate);
      case ZupoZoom::StepIn: return view.ZoomAt(point, true, animate);
      case ZupoZoom::StepOut: return view.ZoomStep(true, animate);
    }
    // Reached for a kind with no case above; nothing is zoomed.
    return false;
  });
}

bool ZupoViewTick(ZupoWindow window) {
  return WithView(window, [](ZupoPlatformView& view) { return view.Tick(); });
}

bool ZupoViewPanBy(ZupoWindow window, Point delta) {
  return WithView(window, [&](ZupoPlatformView& view) { return view.PanBy(delta); });
}

void ZupoViewEndPan(ZupoWindow window) {
  WithView(window, [](ZupoPlatformView& view) { view.EndPan(); });
}

void ZupoViewScrollTo(ZupoWindow window, Point position) {
  WithView(window, [&](ZupoPlatformView& view) { view.ScrollTo(position); });
}

void ZupoViewShowLayoutRect(ZupoWindow window, const Rect& rect) {
  WithView(window, [&](ZupoPlatformView& view) { view.ShowLayoutRect(rect); });
}

void ZupoViewShowLayoutRectNone(ZupoWindow window) { ZupoViewShowLayoutRect(window, {}); }

bool ZupoViewSetDocumentState(ZupoWindow window, const ZupoDocumentState& state) {
  return WithView(window, [&](ZupoPlatformView& view) { return view.SetDocumentState(state); });
}

void ZupoViewSetFocusRects(ZupoWindow window, const Rect& element, const Rect& enclosing) {
  WithView(window, [&](ZupoPlatformView& view) { view.SetFocusRects(element, enclosing); });
}

Rect ZupoViewGetViewRect(ZupoWindow window) {
  return WithView(window, [](ZupoPlatformView& view) { return view.GetViewRect(); });
}

Rect ZupoViewGetBufferRect(ZupoWindow window) {
  return WithView(window, [](ZupoPlatformView& view) { return view.GetBufferRect(); });
}

Rect ZupoViewGetBufferRectUnlocked(ZupoWindow window) {
  return WithView(window, [](ZupoPlatformView& view) { return view.GetBufferRectUnlocked(); });
}

Rect ZupoViewGetBufferRectClipped(ZupoWindow window) {
  return WithView(window,
                  [](ZupoPlatformView& view) { return ClipToWindow(view.GetBufferRect(), view.GetWindowRect()); });
}

ZupoViewState ZupoViewGetState(ZupoWindow window) {
  return WithView(window, [](ZupoPlatformView& view) { return view.GetState(); });
}

int ZupoViewGetZoomPercent(ZupoWindow window) {
  return WithView(window, [](ZupoPlatformView& view) { return view.GetZoomPercent(); });
}

int ZupoViewGetMinZoomPercent(ZupoWindow window) {
  return WithView(window, [](ZupoPlatformView& view) { return view.GetMinZoomPercent(); });
}

bool ZupoViewIsEngineDriven(ZupoWindow window) {
  return WithView(window, [](ZupoPlatformView& view) { return view.IsEngineDriven(); });
}

ZupoFocusRects ZupoViewGetFocusRects(ZupoWindow window) {
  return WithView(window, [](ZupoPlatformView& view) { return view.GetFocusRects(); });
}

ZupoZoomAbility ZupoViewCanZoom(ZupoWindow window) {
  return WithView(window, [](ZupoPlatformView& view) { return view.CanZoom(); });
}

void ZupoViewSetMinZoom(ZupoWindow window, int percent) {
  WithView(window, [&](ZupoPlatformView& view) { view.SetMinZoom(percent, ZoomAuthority::User); });
}

void ZupoViewSetMaxZoom(ZupoWindow window, int percent) {
  WithView(window, [&](ZupoPlatformView& view) { view.SetMaxZoom(percent, ZoomAuthority::User); });
}

void ZupoViewSetZoomable(ZupoWindow window, bool zoomable) {
  WithView(window, [&](ZupoPlatformView& view) { view.SetZoomable(zoomable, ZoomAuthority::User); });
}

void ZupoPlatformWindowCall(ZupoWindow window) {
  WithView(window, [](ZupoPlatformView& view) { view.MarkUserZoomSettings(); });
}

Point ZupoViewScreenToBuffer(ZupoWindow window, Point point) {
  // The point is overwritten only inside the lambda, so a window without a view gives it back
  // unconverted.
  WithView(window, [&](ZupoPlatformView& view) { point = view.ScreenToBuffer(point); });
  return point;
}

Point ZupoViewScreenToDocument(ZupoWindow window, Point point) {
  WithView(window, [&](ZupoPlatformView& view) { point = view.ScreenToDocument(point); });
  return point;
}

Point ZupoScalePoint(Size from, Size to, Point point) {
  return {ScaleCoordinate(point.x, from.width, to.width), ScaleCoordinate(point.y, from.height, to.height)};
}

// Scales both edges rather than the width and height, so rectangles that touch still touch
// afterwards. Going from width 10 to 15, the spans 0 to 1 and 1 to 2 become 0 to 2 and 2 to 3;
// scaling each width of 1 alone would give 2 and make them overlap.
Rect ZupoScaleRect(Size from, Size to, const Rect& rect) {
  const Point start = ZupoScalePoint(from, to, rect.Origin());
  const Point end = ZupoScalePoint(from, to, {rect.Right(), rect.Bottom()});
  return Rect::FromEdges(start.x, start.y, end.x, end.y);
}

}  // namespace torvi
