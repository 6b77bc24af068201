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

}  // namespace
}  // namespace torvi
