// A document view's scroll position and scrollbars.

#include "display/view_scroller.h"

#include <algorithm>

#include "display/device_scrollbars.h"
#include "display/display_host.h"
#include "display/paint_device.h"
#include "display/paint_device/viewport_styles.h"
#include "display/view_scroll_listener.h"
#include "display/views/content_view.h"
#include "display/views/display_window.h"
#include "document/document_rendering.h"
#include "document/document_tab.h"
#include "document/layout_mode.h"
#include "document/pagination.h"
#include "prefs/collections/display_prefs.h"
#include "style/layout_properties.h"

namespace torvi {
namespace {

constexpr uint32_t kHoverCheckDelayMs = 200;
/// The page that a view shows is the one that holds the line just below its top, and a page that a view is brought
/// back to is shown from there.
constexpr int kLineOffset = 1;

}  // namespace

ViewScroller::ViewScroller(PaintDevice& device)
    : device_(device), hover_timer_([this] { device_.GetViews().GetInputContext().CheckHover(); }) {}

ViewScroller::~ViewScroller() = default;

ViewScroller& ScrollerOf(PaintDevice& device) { return device.GetScroller(); }

const ViewScroller& ScrollerOf(const PaintDevice& device) { return device.GetScroller(); }

Point ViewScroller::GetScreenScrollPosition() const { return device_.ScalePointToScreen(scroll_); }

void ViewScroller::SetViewScrollListener(std::unique_ptr<ViewScrollListener> listener) {
  view_listener_ = std::move(listener);
}

void ViewScroller::ScrollToChecked(Point position, ScrollOptions options) {
  // `ScrollTo` calls its view listener while this flag is set; a scroll requested from there is
  // dropped, not queued.
  if (scrolling_) return;
  PlatformView* const platform_view = device_.GetViews().GetPlatformView();
  // The platform view is asked first, and when it takes the position, `scroll_` is not changed
  // from here.
  if (!platform_view || !platform_view->OfferScroll(position)) ScrollTo(position, options);
}

Point ViewScroller::ClampScrollPosition(Point position) const {
  const Rect shown = device_.ScaleRectToDoc(device_.GetGeometry().GetPlatformViewRect());
  // The lower bound is applied last, so it wins when the document is smaller than the view: 600
  // wide with 800 shown gives -200, which becomes 0. A negative overflow of 50 allows positions
  // down to -50.
  return {std::max(std::min(position.x, document_size_.width - shown.width), -negative_overflow_),
          std::max(std::min(position.y, document_size_.height - shown.height), 0)};
}

bool ViewScroller::CanScroll() const {
  const Rect shown = device_.ScaleRectToDoc(device_.GetGeometry().GetPlatformViewRect());
  // The same range as in `ClampScrollPosition`: a width of 900 with 950 shown and a negative
  // overflow of 100 can scroll, as -50 is above -100.
  return document_size_.width - shown.width > -negative_overflow_ || document_size_.height > shown.height;
}

void ViewScroller::ScrollTo(Point position, ScrollOptions options) {
  // The position is compared as requested. One out of range gets past this and may still be
  // clamped to the current one, which then gives a delta of zero.
  if (position == scroll_ || scrolling_) return;
  // This depends on `scroll_`, so it must be read before the new position is stored.
  const Rect was_visible = GetVisibleDocumentRect();
  const Point old_position = std::exchange(scroll_, ClampScrollPosition(position));
  // Both positions are scaled before they are subtracted, so that the rounding of many small steps
  // does not add up. Scrolling down gives a negative y, as the content moves up.
  const Point delta = device_.ScalePointToScreen(old_position) - GetScreenScrollPosition();
  // What remains is the part that was in view before each of the scrolls recorded so far.
  if (delta != Point{}) scrolled_area_ = scrolled_area_ ? scrolled_area_->Intersection(was_visible) : was_visible;
  scrolling_ = true;
  device_.RecordCondition(TrapFrame::Run([&] {
    if (delta != Point{}) device_.GetViews().MoveViewContent(delta);
    SyncScrollbars();
    // A step too small to move a pixel waits for the one that does.
    if (view_listener_ && (options.notify || delta != Point{})) view_listener_->OnScrollPositionChanged();
  }));
  // Unless this is cleared, later scrolls would all be turned away.
  scrolling_ = false;

  // No pixel moved, so there is nothing to repaint and the scroll listeners are not called, but
  // the platform view still learns that the position may have changed by a fraction.
  if (delta == Point{}) {
    if (PlatformView* platform_view = device_.GetViews().GetPlatformView()) platform_view->OnPositionChanged();
    return;
  }
  ContentView* const outer_view = device_.GetViews().GetContainerView();
  // No update is forced while the device has a painter. The search for the element under the
  // pointer is left to the timer rather than done within the scroll.
  if (options.update && outer_view && !device_.GetPainter()) {
    outer_view->Update();
    device_.GetViews().GetView()->Update();
    hover_timer_.Start(kHoverCheckDelayMs);
  }
  for (DeviceScrollListener& listener : scroll_listeners_) listener.OnScrolled(device_, delta);
  if (DisplayHost* host = DisplayHost::TryGet()) host->OnScrolled(device_);
}

void ViewScroller::SetDocumentSize(Size size, int negative_overflow) {
  const bool changed = std::exchange(document_size_, size) != size;
  negative_overflow_ = negative_overflow;
  // The scrollbars read the size and the overflow, so both are stored first. They are brought up
  // to date even if the size is the same, since the overflow may differ.
  SyncScrollbars();
  if (changed) device_.GetGeometry().OnDocumentSizeChanged(size);
}

void ViewScroller::SetDocumentSizeAndScroll(Size size, int negative_overflow, std::optional<Point> scroll_to) {
  SetDocumentSize(size, negative_overflow);
  // Staying put must not pull a platform view back to the corner of what is painted.
  PlatformView* const platform_view = device_.GetViews().GetPlatformView();
  // An empty `scroll_to` equals no position, so it takes neither branch and just the scrollbars
  // are updated.
  if (platform_view && scroll_to == scroll_)
    platform_view->OnDocumentLaidOut();
  else if (scroll_to)
    ScrollToChecked(*scroll_to, {.notify = true});
  UpdateScrollbars();
}

void ViewScroller::SetPendingScroll(Point position) {
  // `ApplyPendingScroll` looks at the page first, so a page left here would win over the new
  // position.
  pending_page_.reset();
  pending_scroll_ = position;
}

void ViewScroller::CancelPendingScroll() {
  pending_page_.reset();
  pending_scroll_.reset();
}

void ViewScroller::RememberTopLine() {
  DocumentRendering* const document = device_.GetRendering();
  // A scroll that is already pending must not be replaced by the place that the view happens to
  // show.
  if (HasPendingScroll() || !document || !document->GetDisplayMode().GetMode().IsPagedMedia() ||
      document->GetPages().Count() == 1)
    return;
  if (const LayoutPage* page = document->GetPages().GetPage(scroll_.y + kLineOffset, false))
    pending_page_ = page->number;
}

void ViewScroller::ApplyPendingScroll() {
  if (DocumentRendering* document = device_.GetRendering(); document && pending_page_) {
    // A page past the end of the new layout is its last.
    const LayoutPage* const page =
        document->GetPages().GetByNumber(std::min(*pending_page_, document->GetPages().Count()));
    // The page stays pending when it is not found, so that a later call can try again.
    if (!page) return;
    pending_page_.reset();
    ScrollToChecked({0, page->top + kLineOffset});
  } else if (pending_scroll_ && document_size_.height >= pending_scroll_->y) {
    const Point position = *pending_scroll_;
    // While the document is too short, the view goes as far as it can and the target stays
    // pending. For a target of 1000 with 600 shown, a height of 1200 scrolls to 600 and keeps the
    // target; a height of 1600 reaches 1000 and clears it.
    const bool reachable = document_size_.height - position.y >= GetVisibleDocumentRect().height;
    // The origin needs no further layout to be reached, even in a document shorter than the view.
    if (reachable || position == Point{}) pending_scroll_.reset();
    ScrollToChecked(position);
  }
}

void ViewScroller::FlushPendingScroll() {
  // Unlike `ApplyPendingScroll`, this gives up the target after one attempt, however near the
  // clamping lets it come. A pending page is left alone.
  if (pending_scroll_ && !document_size_.IsEmpty()) ScrollToChecked(*std::exchange(pending_scroll_, std::nullopt));
}

ScrollingMode ViewScroller::EffectiveScrollingMode() const {
  const DocumentRendering* const document = device_.GetRendering();
  // A style cannot bring back scrolling that the view itself rules out.
  if (scrolling_mode_ == ScrollingMode::Never || IsPlainFrameset(document)) return ScrollingMode::Never;
  // The first style with one of these three values decides, by its vertical overflow alone. Auto
  // leaves the choice to the mode of the view, as does a list in which no style has any of them.
  for (const LayoutProperties* style : ViewportStyles(document)) {
    if (style->overflow_y == Overflow::Hidden) return ScrollingMode::Never;
    if (style->overflow_y == Overflow::Scroll) return ScrollingMode::Always;
    if (style->overflow_y == Overflow::Auto) break;
  }
  return scrolling_mode_;
}

ViewScroller::ScrollbarVisibility ViewScroller::ChooseScrollbars() {
  const ScrollingMode mode = EffectiveScrollingMode();
  if (mode == ScrollingMode::Never) return {};
  const Rect& view_rect = device_.GetGeometry().GetViewRect();
  // Bars chosen earlier in automatic mode stay, which keeps the layout from switching back and
  // forth between the widths with and without a bar. `DestroyScrollbars` forgets them.
  ScrollbarVisibility bars = sticky_bars_;
  bars.vertical |= mode == ScrollingMode::Always || device_.ScaleToDoc(view_rect.height) < document_size_.height;
  // The whole width counts: a page that fitted is about to be laid out again for what the vertical bar leaves.
  bars.horizontal |=
      mode == ScrollingMode::Always || device_.ScaleToDoc(view_rect.width) - negative_overflow_ < document_size_.width;
  ScrollbarMaker* const maker = ScrollbarMaker::TryGet();
  // The scrollbars are made when one is first wanted, and before the next test, which needs their
  // thickness: without them it is 0.
  if (!scrollbars_ && maker && bars != ScrollbarVisibility{}) {
    scrollbars_ = maker->MakeScrollbars(
        *device_.GetViews().GetContainerView(), device_.GetViews().GetInputContext(),
        [this](bool horizontal, int value, bool by_user) {
          // The listener does the scrolling itself, so `ScrollTo` is called directly only when
          // there is none.
          if (view_listener_) return view_listener_->OnScrollbarMoved(horizontal, value, by_user);
          ScrollTo(horizontal ? Point{value, scroll_.y} : Point{scroll_.x, value});
        },
        [this](Size window_size) {
          if (DocumentTab* tab = device_.GetTab()) tab->SetOuterSize(window_size);
        });
  }
  // The horizontal bar takes height from the view: unscaled, a bar of 15 in a view of 600 leaves
  // 585, so a document of 590 now needs the vertical bar too.
  if (bars.horizontal)
    bars.vertical |= device_.ScaleToDoc(view_rect.height - ScrollbarThickness()) < document_size_.height;
  if (mode == ScrollingMode::Automatic) sticky_bars_ = bars;
  return bars;
}

void ViewScroller::UpdateScrollbars() {
  const DeviceViews& views = device_.GetViews();
  if (!views.GetContainerView() || !views.IsShown()) return;
  const ScrollbarVisibility before = std::exchange(bars_, ChooseScrollbars());
  const DocumentRendering* const document = device_.GetRendering();
  if (scrollbars_ && document &&
      DisplayPrefs::Get().Boolean(DisplayPref::EnableScrollbarColors, document->GetHostName())) {
    // The last of the viewport styles gives the colours, and the list may be empty.
    if (const auto styles = ViewportStyles(document); !styles.empty())
      scrollbars_->SetColors(styles.back()->scrollbar_colors);
  }
  // A change of the vertical bar is reported because it alters the width that is left for the
  // page.
  device_.GetGeometry().OnScrollbarsChosen(bars_.vertical != before.vertical);
}

void ViewScroller::SyncScrollbars() {
  if (!scrollbars_) return;
  // A vertical bar on the left pushes the content view to the right, so its offset tells the side.
  const bool on_left = device_.GetViews().GetView()->GetPosition().x > 0;
  scrollbars_->Update(
      {.scrollable = Rect::FromEdges(-negative_overflow_, 0, document_size_.width, document_size_.height),
       .visible = GetVisibleDocumentRect().GetSize(),
       .position = scroll_,
       .vertical = bars_.vertical,
       .horizontal = bars_.horizontal,
       .on_left = on_left,
       .at_window_corner = !on_left && IsAtWindowCorner()});
}

bool ViewScroller::IsAtWindowCorner() const {
  DocumentTab* const tab = device_.GetTab();
  const ContentView* const view = device_.GetViews().GetContainerView();
  if (!tab || !view) return false;
  const Size window = tab->GetOuterSize();
  const Rect rect = Rect::At(view->OffsetInContainer(), view->GetSize());
  // Touching the right and bottom edges is enough, but both are needed. A window whose size is
  // still empty has no corner.
  return !window.IsEmpty() && rect.Right() >= window.width && rect.Bottom() >= window.height;
}

void ViewScroller::InvalidateScrollbars() {
  if (scrollbars_) scrollbars_->InvalidateAll();
}

// A bar can be chosen without a scrollbar maker to make it, so the flag alone does not prove that
// `scrollbars_` can be used.
bool ViewScroller::ShowsVerticalScrollbar() const { return bars_.vertical && scrollbars_; }

void ViewScroller::SmoothScrollTo(int y) {
  if (ShowsVerticalScrollbar()) scrollbars_->SmoothScrollVerticallyTo(y);
}

int ViewScroller::ScrollbarThickness() const { return scrollbars_ ? scrollbars_->Thickness() : 0; }

void ViewScroller::DestroyScrollbars() {
  hover_timer_.Stop();
  // The sticky choice goes too, so that the next one depends on sizes and mode alone.
  bars_ = sticky_bars_ = {};
  scrollbars_.reset();
}

Size ViewScroller::GetVisibleSize() const {
  const ContentView* const view = device_.GetViews().GetView();
  // Without a container view the content view's own size counts, and no bars are subtracted.
  if (view && !device_.GetViews().GetContainerView()) return view->GetSize();
  const Rect& view_rect = device_.GetGeometry().GetViewRect();
  const int thickness = ScrollbarThickness();
  // A bar may be thicker than a tiny view, hence the floor of 0.
  return {std::max(view_rect.width - (bars_.vertical ? thickness : 0), 0),
          std::max(view_rect.height - (bars_.horizontal ? thickness : 0), 0)};
}

Rect ViewScroller::GetVisibleDocumentRect() const {
  // The position is in document units already; only the size has to be scaled.
  return Rect::At(scroll_, device_.ScaleRectToDoc(Rect::At({}, GetVisibleSize())).GetSize());
}

}  // namespace torvi
