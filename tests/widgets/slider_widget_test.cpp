/*
 * Drives sliders by taps, drags and keys and checks their number, their text and what they report,
 * with the skin and with plain shapes. OnTrack and Knob turn places on a slider into points of the
 * screen, which the pointer calls need. Tests that set no limits rely on those a slider starts
 * with, and several rely on its number being 50 at first.
 */
#include "widgets/forms/slider_widget.h"

#include "widgets/widget_screen.h"

namespace torvi {
namespace {

class SliderTest : public WidgetScreenTest, public testing::WithParamInterface<bool> {
 protected:
  // GetParam reads a static member that gtest sets before it builds the fixture, so it can already
  // feed the first base class.
  SliderTest() : WidgetScreenTest(GetParam()) { slider_.SetListener(&log_); }

  /// The point of the track that stands for `fraction` of the range.
  Point OnTrack(const SliderWidget& slider, double fraction) {
    const Rect track = slider.GetTrackRect();
    // An upright track counts from its bottom, so a greater fraction lies higher.
    const Point local = slider.IsHorizontal()
                            ? Point{track.x + static_cast<int>(track.width * fraction), track.Center().y}
                            : Point{track.Center().x, track.Bottom() - static_cast<int>(track.height * fraction)};
    return slider.ToScreen(Rect::At(local, {1, 1})).Origin();
  }
  Point Knob(const SliderWidget& slider) { return slider.ToScreen(slider.GetKnobRect()).Center(); }

  SliderWidget& slider_ = Add<SliderWidget>({40, 100, 400, 48});
  WidgetLog log_;
};

TEST_P(SliderTest, SnapsToTheNearestPointOfTheGridInRange) {
  struct Case {
    NumberLimits limits;
    double fraction;
    double expected;
  };
  // The grid's point may lie outside the range: 3 with steps of 4 gives 11, 15 and 19 between 10
  // and 20, so a tap at 10 goes to 11. With a step of 100 only 0 lies within 0 to 10, and a tap at
  // 9 falls back to it. A step of 0 means no grid.
  const Case cases[] = {
      {{0, 100, 1, 1}, 0.374, 37}, {{0, 100, 0.5, 1}, 0.374, 37.5}, {{0, 100, 0, 40}, 0.99, 80},
      {{0, 100, 0, 40}, 0.55, 40}, {{0, 100, 0, 0}, 0.5, 50},       {{10, 20, 3, 4}, 0.0, 11},
      {{0, 10, 0, 100}, 0.9, 0},
  };
  for (const Case& c : cases) {
    slider_.SetLimits(c.limits);
    Tap(OnTrack(slider_, c.fraction));
    // A tap lands on a whole pixel, which a value without a step follows.
    const double pixel = (c.limits.maximum - c.limits.minimum) / slider_.GetTrackRect().width;
    EXPECT_NEAR(slider_.GetNumber(), c.expected, pixel) << c.limits.step << " " << c.fraction;
  }
}

TEST_P(SliderTest, DraggingShowsTheValueAndLeavingUndoesIt) {
  slider_.SetLimits({0, 100, 0, 1});
  const Point start = Knob(slider_);
  screen_.RoutePointerMove(start);
  screen_.RoutePointerDown(start, PointerButton::Left, 1);
  screen_.RoutePointerMove(OnTrack(slider_, 0.8));
  EXPECT_TRUE(slider_.IsDragging());
  EXPECT_EQ(slider_.GetNumber(), 80);
  // The log writes the widget's GetValue, which is 0 here even though the number is 80; a slider's
  // number is read through GetNumber.
  EXPECT_EQ(log_.Take(), "change0 ");
  screen_.RoutePointerMove(OnTrack(slider_, 0.8) + Point{0, 100});
  // 100 pixels below the track the pointer has left the slider, so the number from before the
  // press comes back, and letting go there keeps it.
  EXPECT_EQ(slider_.GetNumber(), 50);
  screen_.RoutePointerUp(OnTrack(slider_, 0.8) + Point{0, 100}, PointerButton::Left);
  EXPECT_EQ(slider_.GetNumber(), 50);
  Drag(Knob(slider_), OnTrack(slider_, 0.2));
  EXPECT_EQ(slider_.GetNumber(), 20);
  EXPECT_FALSE(slider_.IsDragging());
  EXPECT_EQ(slider_.GetText(), u"20");
}

// Only the knob is dragged: a press beside it moves the value there, and sliding on from there changes nothing.
TEST_P(SliderTest, APressOffTheKnobJumpsWithoutDragging) {
  slider_.SetLimits({0, 100, 0, 1});
  const Point beside = Knob(slider_) + (slider_.IsHorizontal() ? Point{slider_.GetKnobRect().width, 0}
                                                               : Point{0, -slider_.GetKnobRect().height});
  screen_.RoutePointerMove(beside);
  screen_.RoutePointerDown(beside, PointerButton::Left, 1);
  EXPECT_FALSE(slider_.IsDragging());
  const double jumped = slider_.GetNumber();
  EXPECT_GT(jumped, 50);
  screen_.RoutePointerMove(OnTrack(slider_, 0.9));
  screen_.RoutePointerUp(OnTrack(slider_, 0.9), PointerButton::Left);
  EXPECT_EQ(slider_.GetNumber(), jumped);
  EXPECT_EQ(log_.Take(), "change0 ");
}

// Steps are doubled until at most fifteen ticks stand at least ten pixels apart: 13 ticks, 16 pixels apart, on a track
// of 200, each two pixels wide, just below the track.
TEST_P(SliderTest, TicksMarkTheDoubledStepsAlongTheTrack) {
  SliderWidget& slider = Add<SliderWidget>({20, 300, 212, 20});
  slider.SetLimits({0, 100, 0, 1});
  const Rect track = slider.ToScreen(slider.GetTrackRect());
  ASSERT_EQ(track.width, 200);
  const std::vector<Pixel> pixels = Pixels();
  const Pixel background = pixels[(track.Bottom() + 1) * kScreen.width + track.x + 5];
  // The knob stands over the middle tick.
  const Rect knob = slider.ToScreen(slider.GetKnobRect());
  const auto ink = [&](int x) {
    return !knob.Contains(Point{x, track.Bottom() + 1}) &&
           pixels[(track.Bottom() + 1) * kScreen.width + x] != background;
  };
  std::vector<int> starts;
  for (int x = track.x; x < track.Right() + 2; ++x) {
    // Each tick is two pixels wide, so only its left edge is noted. The loop runs a little past
    // the track to catch a tick too many at its end.
    if (ink(x) && !ink(x - 1)) starts.push_back(x - track.x);
  }
  std::vector<int> expected;
  // The step of 1 doubles to 8, as 4 would still make 26 ticks. 100 / 8 is 12.5 steps on 200
  // pixels, so 16 pixels each, and the last tick stands for 96.
  for (int at = 0; at <= 192; at += 16) {
    if (!knob.Contains(Point{track.x + at, track.Bottom() + 1})) expected.push_back(at);
  }
  EXPECT_EQ(starts, expected);
}

TEST_P(SliderTest, ArrowKeysStepWithinTheRange) {
  slider_.SetLimits({0, 100, 0, 10});
  slider_.SetFocus(FocusReason::Keyboard);
  EXPECT_TRUE(Press(Key::Right));
  EXPECT_EQ(slider_.GetNumber(), 60);
  EXPECT_EQ(slider_.SetText(u"100"), STATUS_OK);
  EXPECT_TRUE(Press(Key::Right));
  EXPECT_EQ(slider_.GetNumber(), 100);
  EXPECT_TRUE(Press(Key::Left));
  EXPECT_EQ(slider_.GetNumber(), 90);
  EXPECT_FALSE(Press(Key::Up));
  // The two entries are the moves to 60 and to 90: SetText reports nothing, nor does the key
  // pressed at the maximum, though that key counts as handled.
  EXPECT_EQ(log_.Take(), "change0 change0 ");
  slider_.SetReadOnly(true);
  EXPECT_FALSE(Press(Key::Left));
  EXPECT_EQ(slider_.GetNumber(), 90);
}

TEST_P(SliderTest, ATallSliderHasItsMaximumAtTheTop) {
  SliderWidget& tall = Add<SliderWidget>({200, 300, 48, 300});
  EXPECT_FALSE(tall.IsHorizontal());
  EXPECT_LT(tall.GetKnobRect().Inset(-1).y, tall.GetRect().height / 2 + 1);
  Tap(OnTrack(tall, 0.9));
  EXPECT_EQ(tall.GetNumber(), 90);
  tall.SetFocus(FocusReason::Keyboard);
  EXPECT_TRUE(Press(Key::Up));
  EXPECT_EQ(tall.GetNumber(), 91);
}

TEST_P(SliderTest, TextsThatAreNoNumberAreRefused) {
  EXPECT_EQ(slider_.SetText(u"12abc"), STATUS_ERROR);
  EXPECT_EQ(slider_.GetNumber(), 50);
  // SetText does not clamp: 1000 stays, although nine tenths of the range a slider starts with is
  // 90.
  EXPECT_EQ(slider_.SetText(u"1e3"), STATUS_OK);
  EXPECT_EQ(slider_.GetText(), u"1000");
  EXPECT_EQ(slider_.SetText(u"inf"), STATUS_ERROR);
  // An empty text is accepted but leaves the number as it was.
  EXPECT_EQ(slider_.SetText(u""), STATUS_OK);
  EXPECT_EQ(slider_.GetNumber(), 1000);
}

INSTANTIATE_TEST_SUITE_P(Skins, SliderTest, testing::Bool(),
                         [](const auto& info) { return info.param ? "Skinned" : "Plain"; });

}  // namespace
}  // namespace torvi
