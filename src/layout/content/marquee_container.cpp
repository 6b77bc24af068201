#include "layout/content/marquee_container.h"

#include <algorithm>

#include "display/paint_device.h"
#include "document/document_rendering.h"
#include "document/document_view.h"
#include "document/html_element.h"
#include "foundation/time/clock.h"
#include "layout/traversal/traversal_object.h"
#include "prefs/collections/display_prefs.h"
#include "style/layout_properties.h"

namespace torvi {
namespace {

constexpr int kDefaultStep = 6;
constexpr int kMinDelayMs = 20;
/// After a longer pause the marquee goes on from where it was.
constexpr int kMaxStepsAtOnce = 8;

}  // namespace

MarqueeContainer::MarqueeContainer() : timer_([this] { Repaint(); }) {}
MarqueeContainer::~MarqueeContainer() = default;

bool MarqueeContainer::IsVertical() const {
  return style().marquee.direction == MarqueeDirection::Up || style().marquee.direction == MarqueeDirection::Down;
}

MinMaxWidths MarqueeContainer::ComputeMinMaxWidths(LayoutContext& context) {
  MinMaxWidths widths = Container::ComputeMinMaxWidths(context);
  if (!IsVertical()) widths.minimum = widths.normal_minimum = box().GetBorderAndPadding(0).Horizontal();
  return widths;
}

int MarqueeContainer::ComputeWidth(LayoutContext& context, const ContainingBlock& containing, int available,
                                   AutoWidth auto_width) {
  return Container::ComputeWidth(context, containing, available, IsVertical() ? auto_width : AutoWidth::ShrinkToFit);
}

int MarqueeContainer::GetFlowWidth(LayoutContext& context, int content_width) {
  if (IsVertical()) return content_width;
  content_length_ = box().GetContentMinMaxWidths(context).maximum - box().GetBorderAndPadding(0).Horizontal();
  return content_length_;
}

void MarqueeContainer::Layout(LayoutContext& context) {
  Container::Layout(context);
  if (IsVertical()) content_length_ = GetContentHeight() - box().GetBorderAndPadding().Vertical();
}

void MarqueeContainer::Traverse(TraversalObject& traversal) {
  traversal.HandleMarquee(*this);
  Container::Traverse(traversal);
}

int MarqueeContainer::GetInnerLength() const {
  const Rect content = box().GetContentRect();
  return IsVertical() ? content.height : content.width;
}

int MarqueeContainer::GetTravelLength() const {
  switch (style().marquee.style) {
    case MarqueeStyle::Scroll: return GetInnerLength() + content_length_;
    case MarqueeStyle::Alternate: return std::abs(GetInnerLength() - content_length_);
    case MarqueeStyle::Slide: break;
  }
  return GetInnerLength();
}

Point MarqueeContainer::GetScrollOffset() const {
  const MarqueeMotion& motion = style().marquee;
  // A marquee that has run its course, or never moves, shows its content where it can be read.
  if (!next_step_ms_ || (is_finished_ && motion.style == MarqueeStyle::Scroll)) return {};
  const bool backwards =
      (motion.direction == MarqueeDirection::Rtl || motion.direction == MarqueeDirection::Up) != is_reversed_;
  const int slack = GetInnerLength() - content_length_;
  int start = backwards ? GetInnerLength() : -content_length_;
  if (motion.style == MarqueeStyle::Alternate) start = backwards ? std::max(slack, 0) : std::min(slack, 0);
  const int position = backwards ? start - travelled_ : start + travelled_;
  return IsVertical() ? Point{0, -position} : Point{-position, 0};
}

void MarqueeContainer::Step(int amount, int max_loops) {
  const MarqueeMotion& motion = style().marquee;
  travelled_ += amount;
  if (travelled_ <= GetTravelLength()) return;
  ++loops_;
  is_finished_ = motion.style == MarqueeStyle::Slide || (motion.loops && loops_ >= *motion.loops) ||
                 (max_loops >= 0 && loops_ >= max_loops);
  travelled_ = is_finished_ ? GetTravelLength() : 0;
  if (motion.style == MarqueeStyle::Alternate && !is_finished_) is_reversed_ = !is_reversed_;
}

void MarqueeContainer::Advance(DocumentRendering& document, Point position) {
  const int given = element().GetNumberAttr(HtmlAttr::Scrollamount, kDefaultStep);
  const int amount = given < 0 ? kDefaultStep : std::min(given, kMaxLayoutWidth);
  const int max_loops = DisplayPrefs::Get().Integer(DisplayPref::MaxMarqueeLoops, document.GetHostName());
  view_ = &document.GetView();
  position_ = position;
  // A paint between two steps may cover only a part of the box, which must match the rest.
  if (amount == 0 || is_finished_ || max_loops == 0 || style().marquee.loops == 0 || timer_.IsRunning()) return;

  const int delay = std::max(style().marquee.delay_ms, kMinDelayMs);
  const double now = GetRuntimeMS();
  if (!next_step_ms_ || element().GetBoolAttr(InternalAttr::MarqueeControl)) next_step_ms_ = now + delay;
  for (int step = 0; step < kMaxStepsAtOnce && now >= *next_step_ms_ && !is_finished_; ++step) {
    *next_step_ms_ += delay;
    Step(amount, max_loops);
  }
  next_step_ms_ = std::max(*next_step_ms_, now);
  if (!is_finished_) timer_.Start(delay);
}

void MarqueeContainer::Repaint() const {
  PaintDevice* device = view_ && view_->IsCurrent() ? view_->GetVisualDevice() : nullptr;
  if (device) device->Invalidate(Rect::At(position_, box().rect().GetSize()));
}

}  // namespace torvi
