// The zoomable, pannable viewport over a tab. These calls run on the caller's thread and never wait for the engine;
// each takes the screen lock. A tab without a view gives an empty result.
//
// Screen pixels count from the viewport's corner, document units from the document's, and buffer pixels from that of
// the ZupoScreen, which holds the part of the document that the engine has painted.
#pragma once

#include <optional>

#include "embedding/api/types.h"

namespace torvi {

/// Makes `screen` the device's: tabs created on it get a view. The overview shows `reference_width` document units
/// across the viewport. False when the viewport is larger than the screen.
bool ZupoScreenAttach(ZupoScreen screen, Size viewport, int reference_width);
/// The same with a new screen, which lives until ZupoScreenRelease.
bool ZupoScreenSetup(Size viewport, Size buffer, int reference_width, ZupoPixelFormat format);
void ZupoScreenRelease();
ZupoScreen ZupoScreenGetScreen();
/// Answers 0 when the viewport was taken and -1 when the buffer is smaller than it. An empty viewport reads the zoom
/// limits from the preferences again.
int ZupoScreenSetViewportRaw(Size viewport);
/// The same, answering 0 when the viewport was taken and -3 when it was not.
int ZupoScreenSetViewport(Size viewport);
/// A mark that the user interface keeps with the screen for itself; it starts set.
void ZupoScreenSetUiFlag(bool value);
bool ZupoScreenGetUiFlag();
/// Kept free for the screen; answers 1.
int ZupoScreenReserved();

/// Gives a tab on the device's screen a view, if it has none.
bool ZupoViewEnsure(ZupoWindow window);
bool ZupoViewExists(ZupoWindow window);
/// Whether `window` is a tab that has a view; a null window has none.
bool ZupoViewIsPresent(ZupoWindow window);
/// The opposite: true for a null window or a tab without a view. The second argument is not read.
bool ZupoViewMissing(ZupoWindow window, int unused = 0);
// Kept free for the view: the first answers 0, the second 1.
int ZupoViewReserved();
int ZupoViewReserved2();

enum class ZupoZoom {
  ToElement = 0,  ///< To the focus rectangle, around the point.
  ToOverview = 1,
  DoubleTap = 2,  ///< Whichever of the two suits.
  StepIn = 3,
  StepOut = 4,
};

enum class ZupoViewState { Overview = 0, Between = 1, Maximum = 2, ZoomingIn = 4, ZoomingOut = 5 };

constexpr bool IsZooming(ZupoViewState state) { return state >= ZupoViewState::ZoomingIn; }

/// `point` is in document units. The change happens in ZupoViewTick. False when the page cannot be zoomed.
bool ZupoViewZoom(ZupoWindow window, ZupoZoom kind, Point point = {}, bool animate = true);
/// Advances an animation. True when what the view shows has changed since the last call.
bool ZupoViewTick(ZupoWindow window);
/// Moves the content by screen pixels. True when it moved.
bool ZupoViewPanBy(ZupoWindow window, Point delta);
void ZupoViewEndPan(ZupoWindow window);
void ZupoViewScrollTo(ZupoWindow window, Point position);
/// Fits the view to the viewport, and moves it so that it shows `rect`, which is in buffer pixels and may be empty.
void ZupoViewShowLayoutRect(ZupoWindow window, const Rect& rect = {});
/// Fits the view to the viewport without a rectangle to show.
void ZupoViewShowLayoutRectNone(ZupoWindow window);
/// To be called with each ZupoScreenUpdate. True when all that the view shows has to be drawn again.
bool ZupoViewSetDocumentState(ZupoWindow window, const ZupoDocumentState& state);
/// What ToElement zooms to, in document units. The engine sets both when the pointer moves over the page.
void ZupoViewSetFocusRects(ZupoWindow window, const Rect& element, const Rect& enclosing);

/// In document units.
Rect ZupoViewGetViewRect(ZupoWindow window);
/// The pixels of the buffer that fill the viewport. They may reach outside the buffer.
Rect ZupoViewGetBufferRect(ZupoWindow window);
/// The same worked out from the zoom alone, which at rest may be a pixel short of the viewport.
Rect ZupoViewGetBufferRectUnlocked(ZupoWindow window);
/// Those of them that the tab covers, from no further left or up than the buffer's corner.
Rect ZupoViewGetBufferRectClipped(ZupoWindow window);
ZupoViewState ZupoViewGetState(ZupoWindow window);
int ZupoViewGetZoomPercent(ZupoWindow window);
int ZupoViewGetMinZoomPercent(ZupoWindow window);
/// The view waits for the engine to scroll or rescale, so a paint is wanted even in the middle of a pan.
bool ZupoViewIsEngineDriven(ZupoWindow window);
// Without a view, the point comes back as it is.
Point ZupoViewScreenToBuffer(ZupoWindow window, Point point);
Point ZupoViewScreenToDocument(ZupoWindow window, Point point);

/// In screen pixels.
struct ZupoFocusRects {
  Rect focus;
  Rect zoomed;  ///< What zooming to it would show.
};
ZupoFocusRects ZupoViewGetFocusRects(ZupoWindow window);

struct ZupoZoomAbility {
  bool in = false;
  bool out = false;
};
ZupoZoomAbility ZupoViewCanZoom(ZupoWindow window);

// The user's limits, which hold for the current document unless that has fixed its own. They count in steps of 10
// percent; 0 is the screen's own limit, and a minimum of 1000 its maximum.
void ZupoViewSetMinZoom(ZupoWindow window, int percent);
void ZupoViewSetMaxZoom(ZupoWindow window, int percent);
void ZupoViewSetZoomable(ZupoWindow window, bool zoomable);
/// Applies those limits.
void ZupoPlatformWindowCall(ZupoWindow window);

// From one size of surface to another; halves round up.
Point ZupoScalePoint(Size from, Size to, Point point);
Rect ZupoScaleRect(Size from, Size to, const Rect& rect);

}  // namespace torvi
