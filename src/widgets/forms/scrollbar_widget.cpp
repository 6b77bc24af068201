/*
 * Turns presses, drags, wheel turns and glides into one clamped value, and draws the bar that
 * shows it. Every change of the value goes through MoveTo, which repaints and tells the listener.
 * A press records its part, place and value; the widget's timer and the mouse moves work from
 * these until OnCaptureLost ends the press, while glides run on a timer of their own. Painting,
 * hit testing and dragging share ArrowLength and KnobRect, so what is drawn is also what is hit.
 * The resize corner shares only the colours and passes its drags to its owner.
 */
#include "widgets/forms/scrollbar_widget.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <optional>
#include <utility>

#include "display/skin/skin_manager.h"
#include "document/document_rendering.h"
#include "foundation/time/clock.h"
#include "prefs/collections/display_prefs.h"
#include "style/computed_values.h"
#include "widgets/painters/widget_info.h"
#include "widgets/painters/widget_painter.h"

namespace torvi {
namespace {

constexpr int kSmallestKnob = 8;
constexpr int kSnapBackDistance = 100;
constexpr int kGlideSteps = 10;
constexpr int kLongestGlideStep = 60;
constexpr int kGlideIntervalMs = 5;
/// A glide step that keeps the device busy longer than this makes the following steps twice as long.
constexpr double kSlowGlideStepMs = 20;

/// A negative factor darkens. Green moves most and red least, so that a shade keeps about the brightness that the
/// eye sees in the base colour.
CssColor ShadeColor(CssColor color, double factor) {
  // With a factor of 0.2 the delta is 51, so a channel value of 100 becomes 207 in red, 232 in
  // green and 217 in blue. The clamp comes before the cast, as strong factors leave the range of a
  // byte.
  const double delta = factor * 255.0;
  const auto shade = [delta](int channel, double weight) {
    return static_cast<uint8_t>(std::clamp(std::trunc(channel + delta * weight), 0.0, 255.0));
  };
  return {shade(color.red, 2.11), shade(color.green, 2.59), shade(color.blue, 2.3), 255};
}

}  // namespace

ScrollbarColors ScrollbarColors::Standard() {
  using enum SystemColor;
  const auto color = WidgetInfo::GetSystemColor;
  return {color(Button),      color(Text),   color(ButtonDark), color(ButtonVeryDark),
          color(ButtonLight), color(Button), color(Scrollbar)};
}

// A transparent colour stands for one not given. The base colour replaces every system colour but
// the arrow's; a highlight without a base changes only the derived track. Colours given outright
// win over both. The lists are positional and must follow the field order of ScrollbarColors.
std::optional<ScrollbarColors> ScrollbarColors::FromStyle(const StyleScrollbarColors& style) {
  if (style == StyleScrollbarColors()) return std::nullopt;
  ScrollbarColors colors = Standard();
  if (const CssColor base = style.base; !base.IsTransparent()) {
    colors = {base, colors.arrow,         ShadeColor(base, -0.5), ShadeColor(base, -0.8), ShadeColor(base, 0.2),
              base, ShadeColor(base, 0.2)};
  } else if (!style.highlight.IsTransparent()) {
    colors.track = ShadeColor(style.highlight, 0.5);
  }
  const auto pick = [](CssColor given, CssColor derived) { return given.IsTransparent() ? derived : given; };
  return ScrollbarColors{pick(style.face, colors.face),           pick(style.arrow, colors.arrow),
                         pick(style.shadow, colors.shadow),       pick(style.dark_shadow, colors.dark_shadow),
                         pick(style.highlight, colors.highlight), pick(style.light, colors.light),
                         pick(style.track, colors.track)};
}

// GetColors dereferences `colors_` whenever this returns true, so it must stay false while there
// are none.
bool ScrollbarColoredWidget::IsStyled() const {
  if (!colors_) return false;
  // The bars of a view have a device of their own, and get colours only when these are allowed.
  const DocumentRendering* const document = GetRendering();
  return !document || DisplayPrefs::Get().Boolean(DisplayPref::EnableScrollbarColors, document->GetHostName());
}

ScrollbarWidget::ScrollbarWidget(bool horizontal) : horizontal_(horizontal) {
  GetBorderSkin().SetSkin(horizontal ? "Scrollbar Horizontal Skin" : "Scrollbar Vertical Skin");
  SetFocusable(false);
}

int ScrollbarWidget::GetThickness() const {
  return horizontal_ ? WidgetInfo::GetHorizontalScrollbarHeight() : WidgetInfo::GetVerticalScrollbarWidth();
}

// A maximum below the minimum is raised to it, which keeps the range valid for Clamp. The value is
// then fitted to the new range: at 80, a new maximum of 50 moves it to 50, and the listener hears
// of it as a change not made by the user.
void ScrollbarWidget::SetLimit(int minimum, int maximum, int visible) {
  maximum = std::max(minimum, maximum);
  visible = std::max(visible, 0);
  if (minimum == minimum_ && maximum == maximum_ && visible == visible_amount_) return;
  minimum_ = minimum;
  maximum_ = maximum;
  visible_amount_ = visible;
  InvalidateAll();
  MoveTo(value_, false);
}

void ScrollbarWidget::SetSteps(int small_step, int big_step) {
  small_step_ = small_step;
  big_step_ = big_step;
}

int ScrollbarWidget::Clamp(int64_t value) const {
  return static_cast<int>(std::clamp<int64_t>(value, minimum_, maximum_));
}

// The value is stored before the listener is told, so a listener that asks for it gets the new
// one. Any real change stops a running glide; Glide itself starts the timer again afterwards. No
// member is touched after OnScroll.
bool ScrollbarWidget::MoveTo(int64_t value, bool by_user) {
  const int old_value = std::exchange(value_, Clamp(value));
  if (value_ == old_value) return false;
  glide_timer_.Stop();
  InvalidateAll();
  if (GetListener()) GetListener()->OnScroll(*this, old_value, value_, by_user);
  return true;
}

bool ScrollbarWidget::ScrollBy(int delta, bool smooth) {
  if (!smooth || !DisplayPrefs::Get().Boolean(DisplayPref::SmoothScrolling))
    return MoveTo(int64_t{value_} + delta, true);
  // During a glide, a further scroll adds to the goal and not to the value reached so far: with a
  // goal of 100, another 50 leads to 150 wherever the bar is now.
  glide_goal_ = Clamp(int64_t{glide_timer_.IsRunning() ? glide_goal_ : value_} + delta);
  if (glide_goal_ == value_) return false;
  // A step is a tenth of the way, from 1 to 60: a distance of 300 gives steps of 30, one of 1000
  // steps of 60.
  glide_step_ = static_cast<int>(
      std::clamp<int64_t>(std::abs(int64_t{glide_goal_} - value_) / kGlideSteps, 1, kLongestGlideStep));
  // Without this, the time since an earlier glide could pass for a slow step.
  glide_step_start_.reset();
  Glide();
  return true;
}

void ScrollbarWidget::SmoothScrollTo(int value) { ScrollBy(int64_t{Clamp(value)} - value_, true); }

void ScrollbarWidget::Glide() {
  // The time since the last step, less the pause, went to scrolling and painting what that step showed: where that
  // is slow, fewer and longer steps end the glide in about the time that it takes on a fast device.
  const double now = GetRuntimeMS();
  // If 40 ms have passed, 35 remain after the pause and a step of 30 becomes 60. Halving the limit
  // first keeps the doubling from overflowing.
  if (glide_step_start_ && now - *glide_step_start_ - kGlideIntervalMs > kSlowGlideStepMs)
    glide_step_ = std::min(glide_step_, std::numeric_limits<int>::max() / 2) * 2;
  glide_step_start_ = now;
  const Weak<Widget> alive(this);
  const int64_t step = std::clamp<int64_t>(int64_t{glide_goal_} - value_, -glide_step_, glide_step_);
  // The listener may destroy the scrollbar during MoveTo, so `alive` is tested before the timer is
  // touched. At the goal the step is 0, MoveTo returns false and the timer is not started again.
  if (MoveTo(value_ + step, true) && alive) glide_timer_.Start(kGlideIntervalMs);
}

bool ScrollbarWidget::OnMouseWheel(int delta, bool) { return ScrollBy(delta * small_step_, true); }

bool ScrollbarWidget::CanScrollTowards(ArrowDirection direction) const {
  const bool back = direction == ArrowDirection::Up || direction == ArrowDirection::Left;
  return CanScroll() && value_ != (back ? minimum_ : maximum_);
}

Rect ScrollbarWidget::Span(int start, int length) const {
  return horizontal_ ? Rect{start, 0, length, GetRect().height} : Rect{0, start, GetRect().width, length};
}

// On a bar too short for both arrows, each takes half of the length and little or no track
// remains.
int ScrollbarWidget::ArrowLength() const { return std::min(GetThickness(), Length() / 2); }

/// The knob stands for the visible part of the whole, over the track and one unit more, and never shrinks below the
/// skin's knob; its place is the part of the value in the rest, both rounded down.
Rect ScrollbarWidget::KnobRect() const {
  const Size skin =
      SkinManager::Get().GetSize(horizontal_ ? "Scrollbar Horizontal Knob Skin" : "Scrollbar Vertical Knob Skin");
  const int smallest_skin = horizontal_ ? skin.width : skin.height;
  const int smallest = smallest_skin > 0 ? smallest_skin : kSmallestKnob;
  const int track = Length() - 2 * ArrowLength();
  if (!CanScroll() || track <= 0) return {};
  const double range = 1.0 * maximum_ - minimum_;
  const double total = visible_amount_ + range;
  const double room = track + 1.0;
  // However large the skin's smallest knob, it stays within the track.
  const double length =
      std::min(std::max(total > 0 ? visible_amount_ / total * room : room, 1.0 * smallest), 1.0 * track);
  // On a bar 232 long with arrows of 16, the track is 200 and the room 201. With 100 visible and
  // values from 0 to 300, the length is 50.25; at 150 the offset is 75.375, so the knob starts at
  // 91 and is 50 long. CanScroll has ruled out a range of 0.
  const int offset = static_cast<int>((room - length) / range * (1.0 * value_ - minimum_));
  return Span(ArrowLength() + offset, static_cast<int>(length));
}

ScrollbarWidget::Part ScrollbarWidget::PartAt(Point point) const {
  if (!GetBounds().Contains(point)) return Part::None;
  if (Along(point) < ArrowLength()) return Part::BackArrow;
  if (Along(point) >= Length() - ArrowLength()) return Part::ForwardArrow;
  const Rect knob = KnobRect();
  if (knob.Contains(point)) return Part::Knob;
  return Along(point) < Along(knob.Origin()) ? Part::BackPage : Part::ForwardPage;
}

void ScrollbarWidget::OnPaint(WidgetPainter& painter) {
  const ScrollbarColors colors = GetColors();
  // An arrow that cannot move the value any further shows as disabled, whatever the pointer does.
  const auto state_of = [this](Part part, bool usable) {
    if (!usable) return SkinStates(SkinState::Disabled);
    SkinStates state;
    state.Set(SkinState::Pressed, pressed_ == part);
    state.Set(SkinState::Hover, hovered_ == part);
    return state;
  };
  const auto draw_arrow = [&](Part part, ArrowDirection direction, int start) {
    painter.DrawScrollbarDirection(Span(start, ArrowLength()), direction, state_of(part, CanScrollTowards(direction)),
                                   colors);
  };
  painter.DrawScrollbarBackground(colors);
  draw_arrow(Part::BackArrow, horizontal_ ? ArrowDirection::Left : ArrowDirection::Up, 0);
  draw_arrow(Part::ForwardArrow, horizontal_ ? ArrowDirection::Right : ArrowDirection::Down, Length() - ArrowLength());
  if (const Rect knob = KnobRect(); !knob.IsEmpty())
    painter.DrawScrollbarKnob(knob, horizontal_, state_of(Part::Knob, true), colors);
}

void ScrollbarWidget::OnMouseDown(Point point, PointerButton button, int) {
  if (button != PointerButton::Left) return;
  pointer_ = point;
  pressed_ = PartAt(point);
  value_at_press_ = value_;
  // Where the knob begins, seen from the pointer: a press at 100 on a knob that starts at 91 gives
  // -9. DragKnob adds this back, so the knob does not jump to the pointer.
  drag_offset_ = Along(KnobRect().Origin()) - Along(point);
  InvalidateAll();
  if (pressed_ == Part::None || pressed_ == Part::Knob) return;
  // The timer starts before the step, as the step calls the listener and nothing should follow it.
  StartTimer(WidgetInfo::kFirstScrollDelayMs);
  StepPressedPart();
}

void ScrollbarWidget::StepPressedPart() {
  const int step = pressed_ == Part::BackPage || pressed_ == Part::ForwardPage ? big_step_ : small_step_;
  // This relies on the order of Part, in which the parts that scroll back stand before Knob.
  ScrollBy(pressed_ < Part::Knob ? -step : step);
}

void ScrollbarWidget::OnTimer() {
  const bool pages = pressed_ == Part::BackPage || pressed_ == Part::ForwardPage;
  StartTimer(pages ? WidgetInfo::kPageScrollDelayMs : WidgetInfo::kLineScrollDelayMs);
  // Paging pauses once the knob has come under the pointer, since PartAt then gives Knob. The
  // timer keeps running, so the steps resume if the pointer returns to the pressed part.
  if (PartAt(pointer_) == pressed_) StepPressedPart();
}

void ScrollbarWidget::OnMouseMove(Point point) {
  pointer_ = point;
  if (const Part part = PartAt(point); std::exchange(hovered_, part) != part) InvalidateAll();
  if (pressed_ == Part::Knob) DragKnob(point);
}

// With the knob of 50 on a track of 200, the travel is 150. A pointer at 130 and an offset of -9
// put the knob 105 into the track, which in a range of 300 is the value 210. Farther than
// kSnapBackDistance from the bar, the value from before the press returns, but the drag goes on
// and takes hold again when the pointer comes back. MoveTo clamps what overshoots the ends.
void ScrollbarWidget::DragKnob(Point point) {
  const Rect knob = KnobRect();
  const int travel = Length() - 2 * ArrowLength() - (horizontal_ ? knob.width : knob.height);
  int64_t value = value_at_press_;
  if (travel > 0 && GetBounds().Inset(-kSnapBackDistance).Contains(point))
    value = minimum_ + (int64_t{maximum_} - minimum_) * (drag_offset_ + Along(point) - ArrowLength()) / travel;
  MoveTo(value, true);
}

void ScrollbarWidget::OnMouseLeave() {
  if (std::exchange(hovered_, Part::None) != Part::None) InvalidateAll();
}

// Also runs on the release of a button. It ends the repeated steps or the drag, but leaves a glide
// running.
void ScrollbarWidget::OnCaptureLost() {
  pressed_ = Part::None;
  StopTimer();
  InvalidateAll();
}

void ResizeCorner::SetActive(bool active) {
  if (std::exchange(active_, active) == active) return;
  // A corner that is made inactive during a drag must not go on resizing its owner.
  if (!active) dragging_ = false;
  InvalidateAll();
}

void ResizeCorner::OnPaint(WidgetPainter& painter) { painter.DrawResizeCorner(GetColors(), active_); }

void ResizeCorner::OnMouseDown(Point point, PointerButton button, int) {
  if (!active_ || button != PointerButton::Left) return;
  press_ = point;
  dragging_ = true;
}

void ResizeCorner::OnMouseMove(Point point) {
  if (!dragging_ || !owner_) return;
  // The owner's bottom-right corner follows the pointer, as far from it as at the press.
  const Point corner =
      point + GetRect().Origin() + Point{GetRect().width, GetRect().height} + owner_->GetViewOffset() - press_;
  owner_->ResizeTo({corner.x, corner.y});
}

}  // namespace torvi
