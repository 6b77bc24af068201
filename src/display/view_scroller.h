#pragma once

#include <memory>
#include <optional>
#include <utility>

#include "foundation/containers/list.h"
#include "foundation/messages/timer.h"
#include "platform/geometry.h"

namespace torvi {

class PaintDevice;
class DeviceScrollbars;
class ViewScroller;
class ViewScrollListener;

enum class ScrollingMode { Never = 0, Always = 1, Automatic = 2 };

/// The choices of ViewScroller::ScrollTo.
struct ScrollOptions {
  bool notify = false;  ///< Tell the document even when nothing moves.
  bool update = false;  ///< Paint the view at once instead of at the next turn of the message loop.
};

/// Told after every scroll that moved a device's view. Destroying it detaches it.
class DeviceScrollListener : public ListElement<DeviceScrollListener> {
 public:
  virtual ~DeviceScrollListener() = default;
  /// `delta` is how far the content moved, in screen pixels.
  virtual void OnScrolled(PaintDevice& device, Point delta) = 0;
};

/// The scrolling of a paint device's view: the scroll position, the size of what there is to scroll, the scrollbars
/// and the part of the document that the view shows. Positions are document units unless they are said to be pixels.
class ViewScroller final {
 public:
  explicit ViewScroller(PaintDevice& device);
  ViewScroller(const ViewScroller&) = delete;
  ViewScroller& operator=(const ViewScroller&) = delete;
  ~ViewScroller();

  Point GetScrollPosition() const { return scroll_; }
  Point GetScreenScrollPosition() const;
  /// Only stores the position.
  void SetScrollPosition(Point position) { scroll_ = position; }
  /// Lets the platform view take the scroll over, else scrolls.
  void ScrollToChecked(Point position, ScrollOptions options = {});
  void ScrollTo(Point position, ScrollOptions options = {});
  void SetScrollX(int x) { ScrollToChecked({x, scroll_.y}); }
  void SetScrollY(int y) { ScrollToChecked({scroll_.x, y}); }
  /// The document's side of the scrolls; the device sets it when a document is connected.
  void SetViewScrollListener(std::unique_ptr<ViewScrollListener> listener);

  /// The scrollable area reaches `negative_overflow` to the left of the origin.
  void SetDocumentSize(Size size, int negative_overflow = 0);
  void SetDocumentSizeAndScroll(Size size, int negative_overflow, std::optional<Point> scroll_to);
  Size GetDocumentSize() const { return document_size_; }
  int GetNegativeOverflow() const { return negative_overflow_; }
  /// Whether the document reaches past what the view shows, across or down, so that the view has room to move.
  bool CanScroll() const;

  /// A scroll that waits until the document has grown enough.
  void SetPendingScroll(Point position);
  bool HasPendingScroll() const { return pending_scroll_ || pending_page_; }
  void CancelPendingScroll();
  void ApplyPendingScroll();
  /// Scrolls as near to the pending position as the document allows, and forgets it.
  void FlushPendingScroll();
  /// In paged media, keeps the page that holds the view's top line for the next ApplyPendingScroll to show again.
  void RememberTopLine();

  /// Takes effect at the next UpdateScrollbars.
  void SetScrollingMode(ScrollingMode mode) { scrolling_mode_ = mode; }
  ScrollingMode GetScrollingMode() const { return scrolling_mode_; }
  void UpdateScrollbars();
  /// Gives the bars the current position and sizes, without choosing them again.
  void SyncScrollbars();
  void InvalidateScrollbars();
  bool ShowsVerticalScrollbar() const;
  /// Glides the vertical bar, and with it the view, to `y`; does nothing unless that bar is shown.
  void SmoothScrollTo(int y);
  /// A bar that appeared stays until the view is resized or zoomed, lest layout oscillate; this lets it go.
  void ReleaseStickyScrollbars() { sticky_bars_ = {}; }
  /// The views that the bars lie in are going away.
  void DestroyScrollbars();

  /// In pixels; the view's size without the scrollbars.
  Size GetVisibleSize() const;
  int GetVisibleWidth() const { return GetVisibleSize().width; }
  int GetVisibleHeight() const { return GetVisibleSize().height; }
  /// The part of the document that the view holds.
  Rect GetVisibleDocumentRect() const;
  /// The part of the document that the view held in every position it was scrolled from since this was last taken,
  /// whose pixels were moved whole; none when the view has not moved since.
  std::optional<Rect> TakeScrolledArea() { return std::exchange(scrolled_area_, std::nullopt); }

 private:
  struct ScrollbarVisibility {
    bool vertical = false;
    bool horizontal = false;
    bool operator==(const ScrollbarVisibility&) const = default;
  };

  Point ClampScrollPosition(Point position) const;
  ScrollingMode EffectiveScrollingMode() const;
  ScrollbarVisibility ChooseScrollbars();
  /// Whether the bars' corner lies at the corner of the tab's window, where dragging it resizes the window.
  bool IsAtWindowCorner() const;
  int ScrollbarThickness() const;

  PaintDevice& device_;
  std::unique_ptr<ViewScrollListener> view_listener_;
  std::unique_ptr<DeviceScrollbars> scrollbars_;  ///< Made when a bar is first shown.
  List<DeviceScrollListener> scroll_listeners_;
  Size document_size_;
  int negative_overflow_ = 0;
  Point scroll_;
  bool scrolling_ = false;
  std::optional<Point> pending_scroll_;
  std::optional<int> pending_page_;
  std::optional<Rect> scrolled_area_;
  ScrollingMode scrolling_mode_ = ScrollingMode::Automatic;
  ScrollbarVisibility bars_;
  ScrollbarVisibility sticky_bars_;
  Timer hover_timer_;  ///< Finds what lies under the pointer once a scroll has settled.
};

/// The scroller of `device`, for code that sees only the declaration of PaintDevice.
ViewScroller& ScrollerOf(PaintDevice& device);
const ViewScroller& ScrollerOf(const PaintDevice& device);

}  // namespace torvi
