#include "widgets/forms/scrollbar_widget.h"

#include <string>

#include "prefs/collections/display_prefs.h"
#include "widgets/widget_screen.h"

namespace torvi {
namespace {

/// Writes down every value that a scroll reports; a slow page takes `busy_ms` to follow each one.
struct ScrollLog final : WidgetListener {
  explicit ScrollLog(FakeClock& clock) : clock(clock) {}
  void OnScroll(Widget&, int, int new_value, bool by_user) override {
    text += std::to_string(new_value) + (by_user ? " " : "! ");
    clock.Skip(busy_ms);
  }

  FakeClock& clock;
  int busy_ms = 0;
  std::string text;
};

class ScrollbarWidgetTest : public WidgetScreenTest {
 protected:
  ScrollbarWidgetTest() {
    EXPECT_EQ(DisplayPrefs::Get().Write(DisplayPref::SmoothScrolling, true), STATUS_OK);
    bar_.SetLimit(0, 1000, 100);
    bar_.SetListener(&log_);
  }

  ScrollbarWidget& bar_ = Add<ScrollbarWidget>({440, 0, 40, 600}, false);
  ScrollLog log_{clock_};
};

TEST_F(ScrollbarWidgetTest, AWheelStepGlidesInTenthsOfItsLength) {
  EXPECT_TRUE(bar_.OnMouseWheel(3, true));
  clock_.Advance(1000);
  EXPECT_EQ(log_.text, "3 6 9 12 15 18 21 24 27 30 ");
  EXPECT_EQ(bar_.GetValue(), 30);
}

TEST_F(ScrollbarWidgetTest, AGlideStepThatTakesLongDoublesTheSteps) {
  log_.busy_ms = 30;
  EXPECT_TRUE(bar_.OnMouseWheel(3, true));
  clock_.Advance(1000);
  EXPECT_EQ(log_.text, "3 9 21 30 ");
}

TEST_F(ScrollbarWidgetTest, WithoutSmoothScrollingTheWheelMovesAtOnceAndSetValueIsNotTheUsers) {
  ASSERT_EQ(DisplayPrefs::Get().Write(DisplayPref::SmoothScrolling, false), STATUS_OK);
  EXPECT_TRUE(bar_.OnMouseWheel(3, true));
  bar_.SetValue(5000);
  bar_.SetLimit(0, 200, 100);
  EXPECT_EQ(log_.text, "30 1000! 200! ");
}

// The knob stands for the visible part over the track and one unit more, and lies at the part of the value in the
// rest, each rounded down; a press on it drags, a press beside it pages.
TEST_F(ScrollbarWidgetTest, TheKnobsPlaceAndLengthAreRoundedDown) {
  bar_.SetLimit(0, 10, 1);
  bar_.SetValue(3);
  const int track = 600 - 2 * std::min(bar_.GetThickness(), 300);
  const double room = track + 1.0;
  const int length = std::max(static_cast<int>(room / 11), 8);
  const int start = std::min(bar_.GetThickness(), 300) + static_cast<int>((room - room / 11) / 10 * 3);
  const auto value_after_press_at = [&](int y) {
    bar_.SetValue(3);
    screen_.RoutePointerMove({460, y});
    screen_.RoutePointerDown({460, y}, PointerButton::Left, 1);
    screen_.RoutePointerUp({460, y}, PointerButton::Left);
    return bar_.GetValue();
  };
  EXPECT_LT(value_after_press_at(start - 1), 3);
  EXPECT_EQ(value_after_press_at(start), 3);
  EXPECT_EQ(value_after_press_at(start + length - 1), 3);
  EXPECT_GT(value_after_press_at(start + length), 3);
}

}  // namespace
}  // namespace torvi
