// A paint device's scroll position and scrollbars.

#include "browsing/frames_document.h"
#include "browsing/tab.h"
#include "display/display_host.h"
#include "display/paint_device.h"
#include "display/paint_device/outline_list.h"
#include "display/paint_device/view_scrollbars.h"
#include "display/views/display_window.h"
#include "display/views/plugin_view.h"
#include "document/html_element.h"
#include "document/logical_document.h"
#include "layout/boxes/layout_box.h"
#include "layout/interaction/html_document.h"
#include "layout/interaction/view_listeners.h"
#include "layout/paged/page_list.h"
#include "prefs/collections/display_prefs.h"
#include "style/layout_properties.h"

namespace torvi {
namespace {

// Keeps the scroll position within the document, carries the view's pixels along with it and
// decides which scrollbars show. ScrollToChecked offers a move to the platform's view first, and
// ScrollTo then clamps it, moves the content, updates the bars and tells the listeners. Positions
// are in document units, while the distance the content moves is in pixels. A scroll asked for
// before the document is tall enough is kept as a pending position or page number, and tried again
// by ApplyPendingScroll.
constexpr uint32_t kHoverCheckDelayMs = 200;
/// A page is shown from just below its top, so that the page before it is not the current one.
constexpr int kPageTopOffset = 1;

/// The styles that speak for the viewport: the root element's, then the body's (CSS 2.1 §11.1.1).
std::vector<const LayoutProperties*> ViewportStyles(const FramesDocument* document) {
  std::vector<const LayoutProperties*> styles;
  const LogicalDocument* const tree = document && !document->IsFrameset() ? document->GetLogicalDocument() : nullptr;
  if (!tree) return styles;
  // Elements without a layout box are left out, so the last entry is the body's style if it has a
  // box and otherwise the root's.
  for (const HtmlElement* element : {tree->document_element(), tree->GetBodyElement()}) {
    if (element && element->layout_box()) styles.push_back(&element->layout_box()->style());
  }
  return styles;
}

/// The frames of such a document scroll by themselves.
bool IsPlainFrameset(const FramesDocument* document) {
  return document && document->IsFrameset() && document->GetMode().frame_policy == FramePolicy::Normal;
}

}  // namespace

bool PaintDevice::IsRightToLeft() const {
  const auto styles = ViewportStyles(GetDocument());
  return !styles.empty() && styles.back()->IsRtl();
}

void PaintDevice::ScrollToChecked(Point position, ScrollOptions options) {
  if (scrolling_) return;
  PlatformView* const platform_view = IsMainDevice() ? display_window_->GetPlatformView() : nullptr;
  if (!platform_view || !platform_view->OfferScroll(position)) ScrollTo(position, options);
}

// The lower bound is applied last and wins when the document is smaller than the view: a height of
// 300 in a view of 500 gives -200, then 0. Content that overflows to the left by 50 lets x go down
// to -50.
Point PaintDevice::ClampScrollPosition(Point position) const {
  const Rect shown = ScaleRectToDoc(GetPlatformViewRect());
  return {std::max(std::min(position.x, document_size_.width - shown.width), -negative_overflow_),
          std::max(std::min(position.y, document_size_.height - shown.height), 0)};
}

void PaintDevice::ScrollTo(Point position, ScrollOptions options) {
  if (position == scroll_ || scrolling_) return;
  const Point old_position = std::exchange(scroll_, ClampScrollPosition(position));
  // This is the way the content moves, opposite to the scroll: at full size, going from y 100 to
  // 130 gives -30. It can be zero for a small step when zoomed out.
  const Point delta = zoom_.ToScreen(old_position) - GetScreenScrollPosition();
  scrolling_ = true;
  RecordCondition(TrapFrame::Run([&] {
    if (delta != Point{}) MoveViewContent(delta);
    SyncScrollbars();
    // With `notify` the listener hears of the request even if clamping left the position where it
    // was.
    if (scroll_listener_ && (options.notify || scroll_ != old_position)) scroll_listener_->OnScrollPositionChanged();
  }));
  // Reset outside the trapped code, since a failure would otherwise block all later scrolling. It
  // also comes before the listeners below, which may therefore scroll again.
  scrolling_ = false;

  // Nothing moved on the screen, so there is nothing to update, but the platform's view still
  // learns of the position.
  if (delta == Point{}) {
    if (IsMainDevice() && display_window_->GetPlatformView()) display_window_->GetPlatformView()->OnPositionChanged();
    return;
  }
  // No update is forced while a pass is running. Otherwise the new strip is painted now, and the
  // hover check waits until scrolling has paused.
  if (options.update && outer_view_ && !painter_) {
    outer_view_->Update();
    view_->Update();
    hover_timer_.Start(kHoverCheckDelayMs);
  }
  for (DeviceScrollListener& listener : scroll_listeners_) listener.OnScrolled(*this, delta);
  if (DisplayHost* host = DisplayHost::TryGet()) host->OnScrolled(*this);
}

bool PaintDevice::MustRepaintToScroll() const {
  const FramesDocument* const document = GetDocument();
  return document && document->GetHtmlDocument() && document->GetHtmlDocument()->HasFixedContent();
}

void PaintDevice::MoveViewContent(Point delta) {
  if (!view_ || IsPlainFrameset(GetDocument())) return;
  // Fixed content stays in place while the rest moves, so the pixels cannot be carried along; the
  // child views are moved and everything is painted again.
  if (MustRepaintToScroll()) {
    view_->MoveChildren(delta);
    view_->Invalidate(view_->Bounds());
  } else {
    // What is drawn along the view's edges is invalid both where it is carried to and where it belongs.
    InvalidateActiveElementEdges();
    view_->ScrollAll(delta);
    InvalidateActiveElementEdges();
  }
  plugins_->ShiftAll(delta);
}

void PaintDevice::ScrollRect(const Rect& rect, Point delta) {
  if (!view_) return;
  // Pixels are carried only at full size and where no outline is met, since an outline has to be
  // repainted as a whole.
  if (!zoom_.IsIdentity() || !pending_invalidation_.IsEmpty() || outlines_->GrowByOutlines(rect) != rect) {
    return Invalidate(rect);
  }
  // At full size document units are pixels, so taking off the scroll position is enough.
  view_->Scroll(rect.Offset(-scroll_), delta);
}

void PaintDevice::CheckHover() {
  ContentViewContainer* const container = view_ ? view_->GetContainer() : nullptr;
  // A view that has captured the mouse keeps it, and hovering elsewhere than in this view is not
  // this device's concern.
  if (container && !container->CapturedView() && view_->Encloses(container->HoveredView())) container->RefreshHover();
}

void PaintDevice::SetDocumentSize(Size size, int negative_overflow) {
  const bool changed = std::exchange(document_size_, size) != size;
  negative_overflow_ = negative_overflow;
  // The bars are brought up to date even if the size is the same, because the overflow to the left
  // may have changed.
  SyncScrollbars();
  if (changed && manager_ && IsMainDevice())
    GetTab()->GetListener().OnDocumentSizeChanged(GetTab()->GetCommander(), size);
}

void PaintDevice::SetDocumentSizeAndScroll(Size size, int negative_overflow, std::optional<Point> scroll_to) {
  SetDocumentSize(size, negative_overflow);
  // Staying put must not pull a platform view back to the corner of what is painted.
  PlatformView* const platform_view = IsMainDevice() ? display_window_->GetPlatformView() : nullptr;
  if (platform_view && scroll_to == scroll_)
    platform_view->OnDocumentLaidOut();
  else if (scroll_to)
    ScrollToChecked(*scroll_to, {.notify = true});
  UpdateScrollbars();
}

void PaintDevice::SetPendingScroll(Point position) {
  // A pending page and a pending position exclude each other, and the page would be tried first.
  pending_page_.reset();
  pending_scroll_ = position;
}

void PaintDevice::CancelPendingScroll() {
  pending_page_.reset();
  pending_scroll_.reset();
}

void PaintDevice::RememberTopLine() {
  FramesDocument* const document = GetDocument();
  // A scroll that is already pending is kept, as the present position is not where the reader is
  // meant to end up.
  if (HasPendingScroll() || !document || !document->GetMode().IsPagedMedia() || document->GetPages().Count() <= 1)
    return;
  if (const LayoutPage* page = document->GetPages().GetPage(scroll_.y + kPageTopOffset, false))
    pending_page_ = page->number;
}

void PaintDevice::ApplyPendingScroll() {
  if (FramesDocument* document = GetDocument(); document && pending_page_) {
    // The new layout may have fewer pages: page 9 of what are now 5 becomes the last. If no page
    // is found, the number stays pending.
    const LayoutPage* const page =
        document->GetPages().GetByNumber(std::min(*pending_page_, document->GetPages().Count()));
    if (!page) return;
    pending_page_.reset();
    ScrollToChecked({0, page->top + kPageTopOffset});
  } else if (pending_scroll_ && document_size_.height >= pending_scroll_->y) {
    const Point position = *pending_scroll_;
    // The request is kept until its position can be the top of a full view. For y 900 in a view of
    // 600, a document of 1000 scrolls only to 400 and stays pending; at 1500 the position is
    // reached and forgotten.
    const bool reachable = document_size_.height - position.y >= GetVisibleDocumentRect().height;
    if (reachable || position == Point{}) pending_scroll_.reset();
    ScrollToChecked(position);
  }
}

void PaintDevice::FlushPendingScroll() {
  // This no longer waits for the document to grow; ScrollTo clamps the position to what there is.
  if (pending_scroll_ && !document_size_.IsEmpty()) ScrollToChecked(*std::exchange(pending_scroll_, std::nullopt));
}

// The root element's style is looked at before the body's, and the first that says hidden, scroll
// or auto decides. Auto ends the search and leaves the choice to the device's own mode.
ScrollingMode PaintDevice::EffectiveScrollingMode() const {
  if (scrolling_mode_ == ScrollingMode::Never || IsPlainFrameset(GetDocument())) return ScrollingMode::Never;
  for (const LayoutProperties* style : ViewportStyles(GetDocument())) {
    if (style->overflow_y == Overflow::Hidden) return ScrollingMode::Never;
    if (style->overflow_y == Overflow::Scroll) return ScrollingMode::Always;
    if (style->overflow_y == Overflow::Auto) break;
  }
  return scrolling_mode_;
}

PaintDevice::ScrollbarVisibility PaintDevice::ChooseScrollbars() {
  const ScrollingMode mode = EffectiveScrollingMode();
  if (mode == ScrollingMode::Never) return {};
  // In automatic mode a bar that was once needed starts out as wanted, so bars do not come and go
  // as the layout changes with them.
  ScrollbarVisibility bars = sticky_bars_;
  bars.vertical |= mode == ScrollingMode::Always || ScaleToDoc(view_rect_.height) < document_size_.height;
  // The whole width counts: a page that fitted is about to be laid out again for what the vertical bar leaves.
  bars.horizontal |=
      mode == ScrollingMode::Always || ScaleToDoc(view_rect_.width) - negative_overflow_ < document_size_.width;
  if (!scrollbars_ && bars != ScrollbarVisibility{}) {
    scrollbars_ =
        std::make_unique<ViewScrollbars>(*outer_view_, input_, [this](bool horizontal, int value, bool by_user) {
          // A listener takes the move over entirely; only without one does the device scroll
          // itself.
          if (scroll_listener_) return scroll_listener_->OnScrollbarMoved(horizontal, value, by_user);
          ScrollTo(horizontal ? Point{value, scroll_.y} : Point{scroll_.x, value});
        });
  }
  // A horizontal bar takes height and can make a vertical one necessary: a document of 590 fits a
  // view of 600, but not the 584 that a bar of 16 leaves. The bars exist by now, since wanting one
  // has created them.
  if (bars.horizontal)
    bars.vertical |= ScaleToDoc(view_rect_.height - scrollbars_->Thickness()) < document_size_.height;
  if (mode == ScrollingMode::Automatic) sticky_bars_ = bars;
  return bars;
}

void PaintDevice::UpdateScrollbars() {
  if (!outer_view_ || !shown_) return;
  const ScrollbarVisibility before = std::exchange(bars_, ChooseScrollbars());
  const FramesDocument* const document = GetDocument();
  if (scrollbars_ && document &&
      DisplayPrefs::Get().Boolean(DisplayPref::EnableScrollbarColors, document->GetHostName())) {
    if (const auto styles = ViewportStyles(document); !styles.empty())
      scrollbars_->SetColors(styles.back()->scrollbar_colors);
  }
  // Only the vertical bar takes from the width that the page is laid out for, so a change of the
  // horizontal one alone does not count.
  UpdateViewGeometry(bars_.vertical != before.vertical && !LaysOutAtScreenScale());
}

void PaintDevice::SyncScrollbars() {
  if (!scrollbars_) return;
  // The range begins left of zero when content overflows that way. A view that does not start at x
  // 0 has made room for the vertical bar on its left.
  scrollbars_->Update(
      {.scrollable = Rect::FromEdges(-negative_overflow_, 0, document_size_.width, document_size_.height),
       .visible = GetVisibleDocumentRect().GetSize(),
       .position = scroll_,
       .vertical = bars_.vertical,
       .horizontal = bars_.horizontal,
       .on_left = view_->GetPosition().x > 0});
}

void PaintDevice::InvalidateScrollbars() {
  if (scrollbars_) scrollbars_->InvalidateAll();
}

ScrollbarWidget* PaintDevice::GetVerticalScrollbar() const {
  // Null while the bar is not shown, even if the widget exists.
  return bars_.vertical ? &scrollbars_->Vertical() : nullptr;
}

ScrollbarWidget* PaintDevice::GetHorizontalScrollbar() const {
  return bars_.horizontal ? &scrollbars_->Horizontal() : nullptr;
}

}  // namespace torvi
