#pragma once

#include <algorithm>
#include <cstdint>
#include <memory>
#include <optional>

#include "embedding/api/views.h"

namespace torvi {

/// Screen pixels per document unit, in 16.16 fixed point.
using ZoomFactor = int;
constexpr int kZoomFractionBits = 16;
constexpr ZoomFactor kZoomOne = 1 << kZoomFractionBits;

constexpr ZoomFactor ZoomFromPercent(int percent) {
  return static_cast<ZoomFactor>((int64_t{percent} << kZoomFractionBits) / 100);
}
/// The smallest step is added first, so that 0.7 reads as 70.
constexpr int ZoomPercent(ZoomFactor zoom) { return static_cast<int>((int64_t{zoom} + 1) * 100 >> kZoomFractionBits); }

/// The viewport on the device, and the zooms that it allows.
struct ViewportMetrics {
  Size viewport;
  Size buffer;
  /// The document width that the overview shows.
  int reference_width = 800;
  ZoomFactor overview_zoom = ZoomFromPercent(30);
  ZoomFactor maximum_zoom = ZoomFromPercent(100);
  /// The least that zooming to an element gives.
  ZoomFactor minimum_zoom = ZoomFromPercent(70);
  int minimum_overview_percent = 30;

  /// A percentage outside its range leaves the default.
  void SetZoomLimits(int maximum, int minimum, int minimum_overview);
  /// False when the buffer is too small for it.
  bool SetViewport(Size size);
};

/// The part of `shown` that `window` covers, neither left of nor above the buffer's corner. Without any, the width or
/// the height is 0 or less.
Rect ClipToWindow(const Rect& shown, const Rect& window);

/// What a view asks of the engine. The calls must not wait: their effect comes back through SetDocumentState.
class ViewEngine {
 public:
  virtual ~ViewEngine() = default;
  virtual void ScrollTo(Point position) = 0;
  virtual void SetScale(int percent) = 0;
  virtual void NotifyGesture(bool running) = 0;
};

/// Who sets a zoom limit. The user's limits beat a page's, unless the page has declared a viewport.
enum class ZoomAuthority { Page, User };

/// The zoomable, pannable viewport over one tab. It moves within what the engine has painted, and has the engine
/// scroll or rescale when that will not do.
class ZupoPlatformView {
 public:
  ZupoPlatformView(const ViewportMetrics& metrics, std::unique_ptr<ViewEngine> engine);

  const Rect& GetViewRect() const { return view_; }
  Rect GetBufferRect() const;
  /// The same worked out from the zoom alone, also at rest, when it may be a pixel short of the viewport.
  Rect GetBufferRectUnlocked() const;
  /// Where the tab's window lies in the buffer.
  void SetWindowRect(const Rect& rect) { window_rect_ = rect; }
  const Rect& GetWindowRect() const { return window_rect_; }
  ZupoViewState GetState() const { return state_; }
  int GetZoomPercent() const { return ZoomPercent(ComingZoom()); }
  int GetMinZoomPercent() const { return ZoomPercent(LowestZoom()); }
  /// The document width that fills most of the viewport at the screen's maximum zoom.
  int GetMaxZoomWidth() const;
  /// What the viewport holds when zoomed out as far as the user's limit allows: the size to lay a page out for.
  Size GetLayoutSize() const { return SizeAt(std::max(user_min_zoom_, metrics_.overview_zoom)); }
  /// What the viewport holds at the zoom it is going to: the size for a page that is one column as wide as the screen.
  Size GetColumnLayoutSize() const { return SizeAt(std::max(ComingZoom(), LowestZoom())); }
  ZupoZoomAbility CanZoom() const;
  Point ScreenToDocument(Point point) const;
  Point ScreenToBuffer(Point point) const;

  // The engine's side.
  bool SetDocumentState(const ZupoDocumentState& state);
  bool IsEngineDriven() const { return engine_driven_; }
  void ClearEngineDriven() { engine_driven_ = false; }
  /// The page has scrolled itself, in a document that may be larger than the last state said.
  void FollowDocument(Point position, Size document_size);
  uint32_t GetEngineMoves() const { return engine_moves_; }

  // Moving.
  bool PanBy(Point delta);
  void EndPan();
  void ScrollTo(Point position);
  void ShowLayoutRect(const Rect& rect);

  // Zooming. The first three are false when nothing will happen.
  bool ZoomAt(Point point, bool step_in, bool animate);
  bool ZoomStep(bool step_out, bool animate);
  bool DoubleTap(Point point, bool animate);
  /// At once, about the middle of what the view shows or is going to, and no further out than the limits allow.
  void SetZoom(int percent);
  /// The engine has been given a scale that the view did not ask for, by a key of the page or a setting. The view
  /// takes it as its zoom at once, keeping the corner of what it shows, so that the page is painted afresh for it.
  void FollowScale(int percent);
  bool Tick();
  void SetFocusRects(const Rect& element, const Rect& enclosing);
  ZupoFocusRects GetFocusRects() const;

  // Limits.
  void ResetForDocument();
  void SetMinZoom(int percent, ZoomAuthority who);
  void SetMaxZoom(int percent, ZoomAuthority who);
  void SetZoomable(bool zoomable, ZoomAuthority who);
  void MarkUserZoomSettings();
  /// Percentages of the screen's maximum zoom; `declared` is false for a page that names no viewport.
  void ApplyPageViewport(int initial, int minimum, int maximum, bool zoomable, bool declared);

 private:
  /// Where a painted area is put around the view. The last four leave the most room in that direction.
  enum class Alignment { Centered, RoomBelow, RoomAbove, RoomRight, RoomLeft };

  struct Animation {
    uint32_t start;
    int duration;
    Rect from;
  };

  struct Pan {
    Point total;
    Point remainder;  ///< Fractions of document units, in 16.16.
  };

  bool Accepts(ZoomAuthority who) const;
  ZoomFactor ComingZoom() const { return target_zoom_ ? target_zoom_ : zoom_; }
  ZoomFactor LowestZoom() const { return min_zoom_ ? min_zoom_ : metrics_.overview_zoom; }
  ZoomFactor ZoomShowing(int width) const;
  ZoomFactor ZoomForWidth(int width, bool limited) const;
  /// No further out than the overview and the view's own least zoom.
  ZoomFactor ZoomWithinLowest(int percent) const;
  Size SizeAt(ZoomFactor zoom) const;
  Rect Rezoomed(const Rect& rect, ZoomFactor zoom, bool keep_top) const;
  Rect WithinDocument(Rect rect) const;
  Rect PaintedRect(int scale) const;
  Rect ToScreen(const Rect& rect) const;

  void SetViewRect(const Rect& rect);
  void AnimateTo(const Rect& rect, int duration);
  void EndAnimation();
  void RequestScale(int percent);
  void ScrollToRect(const Rect& rect, Alignment alignment, int scale);
  std::optional<Alignment> NearPaintedEdge() const;

  const ViewportMetrics& metrics_;
  std::unique_ptr<ViewEngine> engine_;
  ZupoDocumentState document_;
  int requested_scale_ = 0;
  Rect window_rect_;
  Rect view_;
  Rect target_;
  Rect focus_;
  Rect focus_element_;
  ZoomFactor zoom_ = 0;
  ZoomFactor target_zoom_ = 0;
  ZoomFactor min_zoom_ = 0;  ///< 0 for none.
  ZoomFactor user_min_zoom_ = 0;
  ZoomFactor max_zoom_;
  ZupoViewState state_ = ZupoViewState::Overview;
  std::optional<Animation> animation_;
  std::optional<Pan> pan_;
  Alignment last_alignment_ = Alignment::Centered;
  bool needs_paint_ = true;
  bool engine_driven_ = false;
  uint32_t engine_moves_ = 0;
  bool rescale_first_ = true;  ///< Else the engine rescales when the animation ends.
  bool zoomable_ = true;
  bool page_settings_fixed_ = false;
  bool has_user_settings_ = false;
  bool has_page_viewport_ = false;
  bool limits_from_page_ = false;
};

}  // namespace torvi
