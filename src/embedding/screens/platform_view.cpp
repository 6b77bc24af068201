#include "embedding/screens/platform_view.h"

#include <algorithm>
#include <limits>

#include "foundation/arithmetic.h"
#include "foundation/time/clock.h"

namespace torvi {
namespace {

constexpr int kAnimationMs = 300;
constexpr int kElementFillPercent = 95;
constexpr int kStepInPercent = 125;
constexpr int kStepOutPercent = 75;
constexpr int kFocusTolerance = 10;
/// How near, in screen pixels, a pan may come to the edge of what is painted.
constexpr Size kPaintedMargin{50, 100};
/// A limit of this much stands for the screen's own.
constexpr int kScreenLimitPercent = 1000;
/// The range that the embedder's zoom limits must keep to, else the defaults hold.
constexpr int kHighestZoomLimitPercent = 300;
constexpr int kLowestZoomLimitPercent = 30;
constexpr int kLowestOverviewPercent = 10;

int Scale(int64_t value, int64_t numerator, int64_t denominator) {
  return denominator == 0 ? 0 : SaturateCast<int>(value * numerator / denominator);
}

int ToUnits(int pixels, ZoomFactor zoom) { return Scale(pixels, kZoomOne, zoom); }
int ToPixels(int units, ZoomFactor zoom) { return SaturateCast<int>(int64_t{units} * zoom >> kZoomFractionBits); }

/// Moves a span as little as it takes to hold another; the start wins when that is too long.
int StartContaining(int start, int size, int inner_start, int inner_end) {
  return std::min(std::max(start, inner_end - size), inner_start);
}

}  // namespace

void ViewportMetrics::SetZoomLimits(int maximum, int minimum, int minimum_overview) {
  const ViewportMetrics defaults;
  const auto within = [](int percent, int lowest) { return percent >= lowest && percent <= kHighestZoomLimitPercent; };
  maximum_zoom = within(maximum, kLowestZoomLimitPercent) ? ZoomFromPercent(maximum) : defaults.maximum_zoom;
  minimum_zoom = within(minimum, kLowestZoomLimitPercent) ? ZoomFromPercent(minimum) : defaults.minimum_zoom;
  minimum_overview_percent =
      within(minimum_overview, kLowestOverviewPercent) ? minimum_overview : defaults.minimum_overview_percent;
}

bool ViewportMetrics::SetViewport(Size size) {
  if (size.width > buffer.width || size.height > buffer.height) return false;
  viewport = size.IsEmpty() ? Size{} : size;
  overview_zoom = std::max(std::min(Scale(viewport.width, kZoomOne, reference_width), maximum_zoom),
                           ZoomFromPercent(minimum_overview_percent));
  return true;
}

ZupoPlatformView::ZupoPlatformView(const ViewportMetrics& metrics, std::unique_ptr<ViewEngine> engine)
    : metrics_(metrics), engine_(std::move(engine)), max_zoom_(metrics.maximum_zoom) {
  zoom_ = metrics_.overview_zoom;
  SetViewRect(Rect::At({}, SizeAt(zoom_)));
  document_.scale = ZoomPercent(zoom_);
  RequestScale(document_.scale);
}

ZoomFactor ZupoPlatformView::ZoomShowing(int width) const { return Scale(metrics_.viewport.width, kZoomOne, width); }

Size ZupoPlatformView::SizeAt(ZoomFactor zoom) const {
  return {ToUnits(metrics_.viewport.width, zoom), ToUnits(metrics_.viewport.height, zoom)};
}

int ZupoPlatformView::GetMaxZoomWidth() const {
  return Scale(metrics_.viewport.width, kElementFillPercent, ZoomPercent(metrics_.maximum_zoom));
}

Rect ClipToWindow(const Rect& shown, const Rect& window) {
  const int left = std::max({shown.x, window.x, 0});
  const int top = std::max({shown.y, window.y, 0});
  return Rect::FromEdges(left, top, std::min(shown.Right(), window.Right()), std::min(shown.Bottom(), window.Bottom()));
}

Rect ZupoPlatformView::GetBufferRect() const {
  // At rest the engine paints at the view's own scale, and its pixels are shown one to one.
  if (!IsZooming(state_) && document_.scale == ZoomPercent(zoom_))
    return Rect::At(ScreenToBuffer({}), metrics_.viewport);
  return GetBufferRectUnlocked();
}

Rect ZupoPlatformView::GetBufferRectUnlocked() const {
  const Size size = SizeAt(zoom_);
  return Rect::At(ScreenToBuffer({}),
                  {Scale(size.width, document_.scale, 100), Scale(size.height, document_.scale, 100)});
}

Point ZupoPlatformView::ScreenToDocument(Point point) const {
  return view_.Offset(ToUnits(point.x, zoom_), ToUnits(point.y, zoom_)).Origin();
}

Point ZupoPlatformView::ScreenToBuffer(Point point) const {
  const Point in_document = ScreenToDocument(point);
  const auto pixels = [this](int units) { return Scale(units, document_.scale, 100); };
  return {pixels(in_document.x) - pixels(document_.scroll.x), pixels(in_document.y) - pixels(document_.scroll.y)};
}

Rect ZupoPlatformView::ToScreen(const Rect& rect) const {
  return {ToPixels(rect.x - view_.x, zoom_), ToPixels(rect.y - view_.y, zoom_), ToPixels(rect.width, zoom_),
          ToPixels(rect.height, zoom_)};
}

Rect ZupoPlatformView::PaintedRect(int scale) const {
  return Rect::At(document_.scroll,
                  {Scale(metrics_.buffer.width, 100, scale), Scale(metrics_.buffer.height, 100, scale)});
}

Rect ZupoPlatformView::WithinDocument(Rect rect) const {
  rect.x = std::max(std::min(rect.x, document_.size.width - rect.width), 0);
  rect.y = std::max(std::min(rect.y, document_.size.height - rect.height), 0);
  return rect;
}

/// The rectangle that the viewport shows at `zoom`, around the middle of `rect`. With `keep_top`, a focused element
/// too tall for it is shown from its own top, wherever the part of it that `rect` holds begins.
Rect ZupoPlatformView::Rezoomed(const Rect& rect, ZoomFactor zoom, bool keep_top) const {
  const Size size = SizeAt(zoom);
  Rect result = WithinDocument(
      Rect::At({rect.x - ((size.width - rect.width + 1) >> 1), rect.y - ((size.height - rect.height + 1) >> 1)}, size));
  if (keep_top && size.height < focus_.height) result.y = focus_.y;
  return result;
}

ZoomFactor ZupoPlatformView::ZoomForWidth(int width, bool limited) const {
  if (width <= 0) return zoom_;
  const ZoomFactor zoom = ZoomShowing(width);
  if (!limited) return std::max(zoom, LowestZoom());
  return std::max({std::min(zoom, std::max(max_zoom_, zoom_)), LowestZoom(), metrics_.minimum_zoom});
}

void ZupoPlatformView::SetViewRect(const Rect& rect) {
  if (rect.width <= 0) return;
  zoom_ = ZoomShowing(rect.width);
  view_ = IsZooming(state_) ? rect : WithinDocument(rect);
  needs_paint_ = true;
}

void ZupoPlatformView::RequestScale(int percent) {
  if (std::exchange(requested_scale_, percent) == percent) return;
  engine_driven_ = true;
  engine_->SetScale(percent);
}

void ZupoPlatformView::ScrollToRect(const Rect& rect, Alignment alignment, int scale) {
  Rect area = PaintedRect(scale);
  area.x = StartContaining(area.x, area.width, rect.x, rect.Right());
  area.y = StartContaining(area.y, area.height, rect.y, rect.Bottom());
  switch (alignment) {
    case Alignment::Centered:
      area.x = rect.x + ((rect.width - area.width) >> 1);
      area.y = rect.y + ((rect.height - area.height) >> 1);
      break;
    case Alignment::RoomBelow: area.y = rect.y; break;
    case Alignment::RoomAbove: area.y = rect.Bottom() - area.height; break;
    case Alignment::RoomRight: area.x = rect.x; break;
    case Alignment::RoomLeft: area.x = rect.Right() - area.width; break;
  }
  last_alignment_ = alignment;
  area = WithinDocument(area);
  // Fixed content is drawn where the engine's window begins, so a view at rest has the engine start where it does:
  // anywhere else, a fixed header would be drawn above the view, out of sight.
  if (document_.has_fixed_content && !pan_) area = Rect::At(WithinDocument(rect).Origin(), area.GetSize());
  // While an earlier request is under way, the last reported position is not where the engine will be.
  if (area.Origin() == document_.scroll && !engine_driven_) return;
  engine_driven_ = true;
  engine_->ScrollTo(area.Origin());
}

bool ZupoPlatformView::SetDocumentState(const ZupoDocumentState& state) {
  // The engine moves the view at once but reports its paints later, so an older paint would pull the view back
  // within a document that may not even have been laid out then. A paint made since will come.
  if (state.engine_moves != engine_moves_) return true;
  engine_driven_ = false;
  if (state == document_ || state.scale <= 0) return needs_paint_;
  document_ = state;
  SetViewRect(view_);
  if (animation_) return true;
  // Following every small difference would have the engine scroll for ever behind a pan.
  const Rect shown = view_.Intersection(Rect::At({}, state.size));
  const bool is_painted = shown.IsEmpty() || PaintedRect(state.scale).Contains(shown);
  if (!pan_ || !is_painted) ScrollToRect(view_, last_alignment_, requested_scale_);
  return true;
}

void ZupoPlatformView::FollowDocument(Point position, Size document_size) {
  ++engine_moves_;
  document_.size = document_size;
  engine_driven_ = true;
  ScrollTo(position);
}

void ZupoPlatformView::ScrollTo(Point position) {
  AnimateTo(WithinDocument(Rect::At(position, (animation_ ? target_ : view_).GetSize())), 0);
}

bool ZupoPlatformView::PanBy(Point delta) {
  if (zoom_ <= 0) return false;
  if (!pan_) {
    pan_.emplace();
    engine_->NotifyGesture(true);
  }
  pan_->total += delta;
  const auto whole_units = [this](int pixels, int& remainder) {
    // Document units in 16.16 fixed point, so that the fraction left over carries into the next step.
    const int64_t fixed = (int64_t{pixels} << (2 * kZoomFractionBits)) / zoom_ + remainder;
    remainder = static_cast<int>(fixed & (kZoomOne - 1));
    return SaturateCast<int>(fixed >> kZoomFractionBits);
  };
  const Point step{whole_units(delta.x, pan_->remainder.x), whole_units(delta.y, pan_->remainder.y)};
  const Rect moved = IsZooming(state_) ? view_.Offset(-step) : WithinDocument(view_.Offset(-step));
  if (moved == view_) return false;
  SetViewRect(moved);
  if (animation_) target_ = target_.Offset(-step);
  if (const auto alignment = NearPaintedEdge(); alignment && !engine_driven_)
    ScrollToRect(view_, *alignment, requested_scale_);
  return true;
}

std::optional<ZupoPlatformView::Alignment> ZupoPlatformView::NearPaintedEdge() const {
  const Rect painted = PaintedRect(document_.scale);
  const Size margin{ToUnits(kPaintedMargin.width, zoom_), ToUnits(kPaintedMargin.height, zoom_)};
  const Rect safe = painted.Inset(margin.width, margin.height);
  const Point total = pan_->total;
  // Towards the end, what is painted may already reach past the document's end, and is then put back within it.
  const auto before = [](int position, int end) {
    return static_cast<unsigned>(position) < static_cast<unsigned>(end);
  };
  const bool more_below =
      before(view_.Bottom() - margin.height, document_.size.height) || before(painted.Bottom(), document_.size.height);
  const bool more_right =
      before(view_.Right() - margin.width, document_.size.width) || before(painted.Right(), document_.size.width);
  if (view_.y < safe.y && painted.y > 0 && total.y >= 0) return Alignment::RoomAbove;
  if (view_.Bottom() >= safe.Bottom() && more_below && total.y <= 0) return Alignment::RoomBelow;
  if (view_.x < safe.x && painted.x > 0 && total.x >= 0) return Alignment::RoomLeft;
  if (view_.Right() >= safe.Right() && more_right && total.x <= 0) return Alignment::RoomRight;
  // The pan has turned round and left what is painted.
  const Rect shown = view_.Intersection(Rect::At({}, document_.size));
  if (!shown.IsEmpty() && !painted.Contains(shown)) return Alignment::Centered;
  return std::nullopt;
}

void ZupoPlatformView::EndPan() {
  const Point total = std::exchange(pan_, std::nullopt).value_or(Pan{}).total;
  if (total != Point{} && !engine_driven_) {
    using enum Alignment;
    ScrollToRect(view_, total.y > 0 ? RoomAbove : total.y < 0 ? RoomBelow : Centered, requested_scale_);
  }
  engine_->NotifyGesture(false);
}

void ZupoPlatformView::ShowLayoutRect(const Rect& rect) {
  if (metrics_.viewport.IsEmpty()) return;
  const auto units = [this](int pixels) { return Scale(pixels, 100, document_.scale); };
  const Rect wanted =
      Rect{units(rect.x), units(rect.y), units(rect.width), units(rect.height)}.Offset(document_.scroll);
  // A turned screen has another overview, which a view that was showing the old one follows.
  const bool follows_overview = state_ == ZupoViewState::Overview && !animation_;
  const ZoomFactor zoom = follows_overview ? LowestZoom() : std::max(ComingZoom(), LowestZoom());
  Rect view = Rect::At((animation_ ? target_ : view_).Origin(), SizeAt(zoom));
  if (wanted.width > 0) view.x = StartContaining(view.x, view.width, wanted.x, wanted.Right());
  if (wanted.height > 0) view.y = StartContaining(view.y, view.height, wanted.y, wanted.Bottom());
  AnimateTo(WithinDocument(view), 0);
  // Where the overview of the turned screen happens to be the zoom kept, the view still keeps that zoom when the
  // screen turns back, rather than following the overview from then on.
  if (!follows_overview && state_ == ZupoViewState::Overview)
    state_ = target_zoom_ >= metrics_.maximum_zoom ? ZupoViewState::Maximum : ZupoViewState::Between;
}

void ZupoPlatformView::AnimateTo(const Rect& rect, int duration) {
  if (rect.width <= 0) return;
  target_ = rect;
  target_zoom_ = ZoomShowing(rect.width);
  if (duration == 0) return EndAnimation();
  animation_ = Animation{CurrentTickMs(), duration, view_};
  if (view_.width != rect.width) {
    if (!IsZooming(state_)) engine_->NotifyGesture(true);
    state_ = view_.width > rect.width ? ZupoViewState::ZoomingIn : ZupoViewState::ZoomingOut;
  }
  if (!rescale_first_) return;
  RequestScale(ZoomPercent(target_zoom_));
  ScrollToRect(rect, Alignment::Centered, requested_scale_);
}

void ZupoPlatformView::EndAnimation() {
  animation_.reset();
  if (IsZooming(state_)) engine_->NotifyGesture(false);
  // A zoom is rounded to a whole number of document units, so the widths are what to compare.
  if (target_.width >= SizeAt(metrics_.overview_zoom).width)
    state_ = ZupoViewState::Overview;
  else
    state_ = target_zoom_ >= metrics_.maximum_zoom ? ZupoViewState::Maximum : ZupoViewState::Between;
  SetViewRect(target_);
  RequestScale(ZoomPercent(target_zoom_));
  ScrollToRect(view_, Alignment::Centered, requested_scale_);
}

bool ZupoPlatformView::Tick() {
  if (animation_) {
    const uint32_t elapsed = CurrentTickMs() - animation_->start;
    const int duration = animation_->duration;
    if (elapsed >= static_cast<uint32_t>(duration)) {
      EndAnimation();
    } else {
      const auto between = [&](int from, int to) {
        return from + static_cast<int>(((int64_t{to} - from) * elapsed + duration / 2) / duration);
      };
      const Rect& from = animation_->from;
      const Size size{between(from.width, target_.width), between(from.height, target_.height)};
      SetViewRect(Rect::At({between(from.Center().x, target_.Center().x) - size.width / 2,
                            between(from.Center().y, target_.Center().y) - size.height / 2},
                           size));
    }
  }
  return std::exchange(needs_paint_, false);
}

void ZupoPlatformView::SetFocusRects(const Rect& element, const Rect& enclosing) {
  focus_ = enclosing.width != 0 ? enclosing : element;
  focus_element_ = element;
}

ZupoFocusRects ZupoPlatformView::GetFocusRects() const {
  // A focus out of view is zoomed to as a whole.
  const Rect shown = focus_.Intersection(view_);
  return {ToScreen(focus_),
          ToScreen(Rezoomed(shown.IsEmpty() ? focus_ : shown, ZoomForWidth(focus_.width, false), true))};
}

bool ZupoPlatformView::ZoomAt(Point point, bool step_in, bool animate) {
  if (!zoomable_) return false;
  rescale_first_ = !step_in;
  const int duration = animate ? kAnimationMs : 0;
  if (step_in) {
    // One step in about the middle of the view, which becomes what a further step or a double tap starts from.
    const int width = ToUnits(metrics_.viewport.width, Scale(ComingZoom(), kStepInPercent, 100));
    focus_ = {view_.x + ((view_.width - width) >> 1), view_.y + ((view_.height - focus_.height) >> 1), width,
              focus_.height};
    AnimateTo(Rezoomed(focus_, ZoomForWidth(width, false), true), duration);
    return true;
  }
  Rect focus = focus_;
  if (focus.width > 0 && ZoomShowing(focus.width) < metrics_.minimum_zoom && focus_element_.width > 0)
    focus = focus_element_;
  if (focus.width <= 0) return false;
  // A block too wide to fit at the least zoom of an element is shown across its middle at that zoom. The view is
  // centred on the height of the tap, which stays in sight however tall the block is.
  const ZoomFactor zoom = ZoomForWidth(Scale(focus.width, 100, kElementFillPercent), true);
  AnimateTo(Rezoomed({focus.x, point.y, focus.width, 0}, zoom, false), duration);
  return true;
}

bool ZupoPlatformView::ZoomStep(bool step_out, bool animate) {
  if (!zoomable_) return false;
  rescale_first_ = !step_out;
  const int duration = animate ? kAnimationMs : 0;
  if (!step_out) {
    AnimateTo(Rezoomed(view_, std::max(metrics_.overview_zoom, LowestZoom()), false), duration);
    return true;
  }
  const int width = std::max(ToUnits(metrics_.viewport.width, Scale(ComingZoom(), kStepOutPercent, 100)), 1);
  AnimateTo(Rezoomed(view_, ZoomForWidth(width, false), false), duration);
  return true;
}

bool ZupoPlatformView::DoubleTap(Point point, bool animate) {
  const bool is_zoomed_in = zoom_ >= std::max(metrics_.minimum_zoom, min_zoom_) && state_ != ZupoViewState::Overview &&
                            state_ != ZupoViewState::ZoomingOut;
  const bool focus_fits = focus_.width < view_.width && focus_.height < view_.height;
  const bool nothing_to_gain = !focus_fits || focus_.IsEmpty() || view_.Inset(-kFocusTolerance).Contains(focus_);
  return is_zoomed_in && nothing_to_gain ? ZoomStep(false, animate) : ZoomAt(point, false, animate);
}

ZoomFactor ZupoPlatformView::ZoomWithinLowest(int percent) const {
  return std::max({ZoomFromPercent(percent), metrics_.overview_zoom, min_zoom_});
}

void ZupoPlatformView::SetZoom(int percent) {
  AnimateTo(Rezoomed(animation_ ? target_ : view_, ZoomWithinLowest(percent), false), 0);
}

void ZupoPlatformView::FollowScale(int percent) {
  if (percent == requested_scale_) return;
  requested_scale_ = percent;
  // The page's own zoom keys leave the line at the top of the screen where it is. Where the limits hold the zoom
  // back, the engine is asked for the scale that the view keeps.
  const Rect& from = animation_ ? target_ : view_;
  AnimateTo(WithinDocument(Rect::At(from.Origin(), SizeAt(ZoomWithinLowest(percent)))), 0);
}

ZupoZoomAbility ZupoPlatformView::CanZoom() const {
  return {zoomable_ && GetZoomPercent() < ZoomPercent(max_zoom_), zoomable_ && GetZoomPercent() > GetMinZoomPercent()};
}

void ZupoPlatformView::ResetForDocument() {
  zoomable_ = true;
  page_settings_fixed_ = has_user_settings_ = has_page_viewport_ = false;
  focus_ = focus_element_ = {};
}

bool ZupoPlatformView::Accepts(ZoomAuthority who) const {
  return who == ZoomAuthority::Page ? page_settings_fixed_ || !has_user_settings_ : !page_settings_fixed_;
}

void ZupoPlatformView::SetMinZoom(int percent, ZoomAuthority who) {
  const ZoomFactor zoom =
      percent >= kScreenLimitPercent ? metrics_.maximum_zoom : ZoomFromPercent(std::max(percent, 0) / 10 * 10);
  if (who == ZoomAuthority::User) user_min_zoom_ = zoom;
  // The user interface's least zoom stays a floor under a page's viewport, whichever of the two came first.
  if (Accepts(who))
    min_zoom_ = zoom;
  else if (who == ZoomAuthority::User)
    min_zoom_ = std::max(min_zoom_, zoom);
}

void ZupoPlatformView::SetMaxZoom(int percent, ZoomAuthority who) {
  if (!Accepts(who)) return;
  // However high, the limit holds, as far as a zoom can count: a zoom to fit a small element may go past the screen's
  // maximum up to it.
  percent = std::min(percent, std::numeric_limits<ZoomFactor>::max() / kZoomOne * 100) / 10 * 10;
  max_zoom_ = percent > 0 ? ZoomFromPercent(percent) : metrics_.maximum_zoom;
}

void ZupoPlatformView::SetZoomable(bool zoomable, ZoomAuthority who) {
  if (Accepts(who)) zoomable_ = zoomable;
}

void ZupoPlatformView::MarkUserZoomSettings() {
  has_user_settings_ = true;
  if (!page_settings_fixed_ || ComingZoom() < min_zoom_) SetZoom(0);
}

void ZupoPlatformView::ApplyPageViewport(int initial, int minimum, int maximum, bool zoomable, bool declared) {
  const auto of_screen = [this](int percent) {
    return Scale(std::clamp(percent, 0, kScreenLimitPercent), ZoomPercent(metrics_.maximum_zoom), 100);
  };
  const bool is_first_report = !std::exchange(has_page_viewport_, true);
  if (!declared && !is_first_report) return;
  const bool sets_zoom = declared ? !std::exchange(page_settings_fixed_, true) : !page_settings_fixed_;
  // A page without a viewport keeps the limits that the user interface gave the tab, but not those of another page.
  if (declared || std::exchange(limits_from_page_, false)) {
    SetMinZoom(of_screen(minimum), ZoomAuthority::Page);
    SetMaxZoom(of_screen(maximum), ZoomAuthority::Page);
    SetZoomable(zoomable, ZoomAuthority::Page);
    min_zoom_ = std::max(min_zoom_, user_min_zoom_);
    limits_from_page_ = declared;
  }
  if (sets_zoom) SetZoom(of_screen(initial));
}

}  // namespace torvi
