/*
 * Runs a marquee by changing a scroll offset, while the content stays where layout put it. Layout
 * records the content's length along the motion. Advance then turns elapsed time into steps,
 * stores the progress on the element and starts the timer, whose only job is to invalidate the box
 * so that a paint can call Advance again. GetScrollOffset works the position out afresh from the
 * stored progress, the current box and the content length.
 */
#include "layout/content/marquee_container.h"

#include <algorithm>

#include "display/paint_device.h"
#include "document/document_rendering.h"
#include "document/document_view.h"
#include "document/html_element.h"
#include "foundation/arithmetic.h"
#include "foundation/time/clock.h"
#include "layout/traversal/traversal_object.h"
#include "prefs/collections/display_prefs.h"
#include "style/layout_properties.h"

namespace torvi {
namespace {

constexpr int kDefaultStep = 6;
// Being above zero, it also makes every turn of the catch-up loop in Advance move the next step's
// time forward.
constexpr int kMinDelayMs = 20;
/// A paint catches up with every step due since the last, but after a pause longer than this many steps (over half
/// an hour at the shortest delay) the marquee goes on from where it was.
constexpr int kMaxStepsAtOnce = 100'000;

// Single bits, as the three are stored in one number: 5 is started and finished.
enum class MarqueeStateFlag : int32_t { Started = 1, Reversed = 2, Finished = 4 };

bool HasStateFlag(int32_t state, MarqueeStateFlag flag) { return (state & static_cast<int32_t>(flag)) != 0; }
int32_t StateFlagIf(bool on, MarqueeStateFlag flag) { return on ? static_cast<int32_t>(flag) : 0; }

}  // namespace

MarqueeContainer::MarqueeContainer() : timer_([this] { Repaint(); }) {}
MarqueeContainer::~MarqueeContainer() = default;

bool MarqueeContainer::IsVertical() const {
  return style().marquee.direction == MarqueeDirection::Up || style().marquee.direction == MarqueeDirection::Down;
}

MinMaxWidths MarqueeContainer::ComputeMinMaxWidths(LayoutContext& context) {
  MinMaxWidths widths = Container::ComputeMinMaxWidths(context);
  // The content slides through the box and need not fit, so only borders and padding are a must.
  // The maximum keeps the full content length, which GetFlowWidth needs.
  if (!IsVertical()) widths.minimum = widths.normal_minimum = box().GetBorderAndPadding(0).Horizontal();
  return widths;
}

int MarqueeContainer::ComputeWidth(LayoutContext& context, const ContainingBlock& containing, int available,
                                   AutoWidth auto_width) {
  return Container::ComputeWidth(context, containing, available, IsVertical() ? auto_width : AutoWidth::ShrinkToFit);
}

int MarqueeContainer::GetFlowWidth(LayoutContext& context, int content_width) {
  if (IsVertical()) return content_width;
  // Lines get the content's full length, not the box's width, so that they need not wrap. This
  // also sets the horizontal travel; a vertical marquee knows its length only after Layout.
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

// With a box of 200 and content of 300, Scroll travels 500, from outside one edge to outside the
// other; Alternate travels 100, the difference; Slide travels 200.
int MarqueeContainer::GetTravelLength() const {
  switch (style().marquee.style) {
    case MarqueeStyle::Scroll: return GetInnerLength() + content_length_;
    case MarqueeStyle::Alternate: return std::abs(GetInnerLength() - content_length_);
    case MarqueeStyle::Slide: break;
  }
  return GetInnerLength();
}

MarqueeContainer::Progress MarqueeContainer::LoadProgress() const {
  const HtmlElement& shown = element();
  const int32_t state = shown.GetNumberAttr(InternalAttr::MarqueeState);
  return {.travelled = shown.GetNumberAttr(InternalAttr::MarqueeTravelled),
          .loops = shown.GetNumberAttr(InternalAttr::MarqueeLoops),
          .started = HasStateFlag(state, MarqueeStateFlag::Started),
          .reversed = HasStateFlag(state, MarqueeStateFlag::Reversed),
          .finished = HasStateFlag(state, MarqueeStateFlag::Finished)};
}

void MarqueeContainer::StoreProgress(const Progress& progress) const {
  HtmlElement& shown = element();
  shown.SetAttr(InternalAttr::MarqueeTravelled, AttrValue::Number(progress.travelled));
  shown.SetAttr(InternalAttr::MarqueeLoops, AttrValue::Number(progress.loops));
  shown.SetAttr(InternalAttr::MarqueeState,
                AttrValue::Number(StateFlagIf(progress.started, MarqueeStateFlag::Started) |
                                  StateFlagIf(progress.reversed, MarqueeStateFlag::Reversed) |
                                  StateFlagIf(progress.finished, MarqueeStateFlag::Finished)));
}

Point MarqueeContainer::GetScrollOffset() const {
  const MarqueeMotion& motion = style().marquee;
  const Progress progress = LoadProgress();
  // A marquee that never took a step shows its content where it was laid out; one that ran its course stays where
  // it stopped.
  if (!progress.started) return {};
  // A reversed marquee runs against its direction, so Rtl then moves forwards.
  const bool backwards =
      (motion.direction == MarqueeDirection::Rtl || motion.direction == MarqueeDirection::Up) != progress.reversed;
  const int slack = GetInnerLength() - content_length_;
  int start = backwards ? GetInnerLength() : -content_length_;
  // Alternate runs between the two aligned edges. Content of 80 in a box of 200 has a slack of 120
  // and moves between 0 and 120; content of 300 has a slack of -100 and moves between -100 and 0.
  if (motion.style == MarqueeStyle::Alternate) start = backwards ? std::max(slack, 0) : std::min(slack, 0);
  const int position = backwards ? start - progress.travelled : start + progress.travelled;
  // The offset is the position negated: content that is to appear 150 pixels to the right has an x
  // offset of -150.
  return IsVertical() ? Point{0, -position} : Point{-position, 0};
}

void MarqueeContainer::Step(Progress& progress, int amount, int max_loops) const {
  const MarqueeMotion& motion = style().marquee;
  progress.travelled = SaturatingAdd(progress.travelled, amount);
  // Reaching the end exactly still counts as travelling. With a length of 500 and steps of 6, step
  // 83 is at 498 and step 84 starts the next loop at 0, dropping the excess.
  if (progress.travelled > GetTravelLength()) {
    // A slide rests against the far edge after its one pass.
    if (motion.style == MarqueeStyle::Slide) {
      progress.travelled = GetTravelLength();
      progress.finished = true;
      return;
    }
    if (motion.style == MarqueeStyle::Alternate) progress.reversed = !progress.reversed;
    progress.travelled = 0;
    ++progress.loops;
  }
  // The loop count is asked after every step, so a marquee allowed no loops at all stops after its first step.
  progress.finished =
      (motion.loops && progress.loops >= *motion.loops) || (max_loops >= 0 && progress.loops >= max_loops);
}

void MarqueeContainer::Advance(DocumentRendering& document, Point position) {
  const int given = element().GetNumberAttr(HtmlAttr::Scrollamount, kDefaultStep);
  const int amount = given < 0 ? kDefaultStep : std::min(given, kMaxLayoutWidth);
  const int max_loops = DisplayPrefs::Get().Integer(DisplayPref::MaxMarqueeLoops, document.GetHostName());
  // Stored ahead of the early return, so that a timer already running repaints the box where it
  // now stands.
  view_ = &document.GetView();
  position_ = position;
  Progress progress = LoadProgress();
  // A paint between two steps may cover only a part of the box, which must match the rest.
  if (amount == 0 || progress.finished || timer_.IsRunning()) return;

  const int delay = std::max(style().marquee.delay_ms, kMinDelayMs);
  const double now = GetRuntimeMS();
  // The first paint of a new box only sets the time of its first step. While MarqueeControl is
  // set, the time is put off again here, so no step falls due.
  if (!next_step_ms_ || element().GetBoolAttr(InternalAttr::MarqueeControl)) next_step_ms_ = now + delay;
  progress.started = true;
  // With a delay of 85, a step due at 1000 and the clock at 1200, this takes the steps of 1000,
  // 1085 and 1170 and leaves the next at 1255.
  for (int step = 0; step < kMaxStepsAtOnce && now >= *next_step_ms_ && !progress.finished; ++step) {
    *next_step_ms_ += delay;
    Step(progress, amount, max_loops);
  }
  // Matters only when the loop stopped early: the time still owed is dropped.
  next_step_ms_ = std::max(*next_step_ms_, now);
  StoreProgress(progress);
  if (!progress.finished) timer_.Start(delay);
}

void MarqueeContainer::Repaint() const {
  // Without a current view nothing is invalidated, and the marquee rests until something else has
  // it painted.
  PaintDevice* device = view_ && view_->IsCurrent() ? view_->GetVisualDevice() : nullptr;
  if (device) device->Invalidate(Rect::At(position_, box().rect().GetSize()));
}

}  // namespace torvi
