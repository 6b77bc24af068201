#include "shell/page/load_progress_bar.h"

#include <gtest/gtest.h>

#include "platform/display/memory_display.h"
#include "platform/windows/theme.h"
#include "platform/windows/window_manager.h"
#include "support/fake_clock.h"

namespace torvi {
namespace {

constexpr int kBarWidth = 200;

class LoadProgress : public testing::Test {
 protected:
  LoadProgress() {
    page_.SetFullScreen(true);
    page_.Show();
    bar_.SetPictures(Solid(platform::theme::kAccent), Solid(platform::theme::kSelection));
    bar_.SetBounds({0, 0, kBarWidth, 4});
    manager_.RunUntilIdle();
  }
  static platform::Picture Solid(platform::Color color, Size size = {2, 4}) {
    return platform::Picture(size, std::vector<uint32_t>(static_cast<size_t>(size.width * size.height),
                                                         0xFF000000 | color.red << 16 | color.green << 8 | color.blue));
  }

  /// Lets the bar take steps of 40 ms, as the display is then shown them.
  void Steps(int count) {
    for (int i = 0; i < count; ++i) {
      clock_.Skip(40);
      manager_.RunUntilIdle();
    }
  }
  /// The pixels of the bar that the display shows as reached; -1 when the bar is hidden.
  int Shown() const {
    if (!bar_.IsVisible()) return -1;
    const platform::Surface frame = display_.Frame();
    int reached = 0;
    for (int x = 0; x < kBarWidth; ++x) reached += frame.PixelAt({x, 1}) == platform::theme::kAccent.To565();
    return reached;
  }

  FakeClock clock_;
  platform::MemoryDisplay display_;
  platform::WindowManager manager_{display_, {240, 320}};
  platform::TopLevelWindow page_;
  LoadProgressBar& bar_ = page_.MakeChild<LoadProgressBar>();
};

TEST_F(LoadProgress, WhileLoadingTheBarCreepsAPixelAStepAndShowsItFiveTimesASecond) {
  bar_.Start();
  manager_.RunUntilIdle();
  EXPECT_EQ(Shown(), kBarWidth / 10);
  // The bar is the overlay object over its background.
  ASSERT_EQ(bar_.GetBackground().GetChildren().size(), 1u);
  EXPECT_EQ(bar_.GetBackground().GetChildren()[0]->GetSize(), (Size{kBarWidth / 10, 4}));
  bar_.SetPercent(60);
  Steps(5);
  EXPECT_EQ(Shown(), kBarWidth / 10) << "shown again within 200 ms";
  Steps(1);
  EXPECT_NEAR(Shown(), kBarWidth / 10 + 6, 1);
  Steps(6);
  EXPECT_NEAR(Shown(), kBarWidth / 10 + 12, 1);
  // It stops where the load has come to.
  bar_.SetPercent(11);
  Steps(40);
  EXPECT_NEAR(Shown(), kBarWidth / 10 + 12, 1);
}

TEST_F(LoadProgress, AFinishedOrSilentLoadTakesTheBarAwayAtTheNextStepAndStopsItsTimer) {
  for (const bool silent : {false, true}) {
    bar_.Start();
    manager_.RunUntilIdle();
    if (silent) {
      clock_.Skip(46'000);
    } else {
      Steps(3);
      bar_.Finish();
    }
    Steps(1);
    EXPECT_EQ(Shown(), -1) << silent;
    EXPECT_FALSE(platform::WindowTimer::TimeUntilNext()) << silent;
  }
}

// The line is as high as the skin's background; without a picture of the bar it never shows, and without one of the
// background the background is dark grey.
TEST_F(LoadProgress, TheSkinsPicturesMakeTheLineOrItsAbsence) {
  EXPECT_EQ(bar_.PreferredHeight(kBarWidth), 4);
  bar_.SetPictures(Solid(platform::theme::kAccent, {2, 3}), {});
  EXPECT_EQ(bar_.PreferredHeight(kBarWidth), 3);
  bar_.Start();
  manager_.RunUntilIdle();
  EXPECT_EQ(display_.Frame().PixelAt({kBarWidth - 1, 1}), platform::Color::Rgb(0x555555).To565());

  bar_.SetPictures({}, Solid(platform::theme::kSelection));
  EXPECT_EQ(Shown(), -1);
  bar_.Start();
  manager_.RunUntilIdle();
  EXPECT_EQ(Shown(), -1);
}

TEST_F(LoadProgress, ALoadIsCheckedForSilenceOnlyEveryFortyFiveSeconds) {
  bar_.Start();
  manager_.RunUntilIdle();
  // Reports until just after the first check, then silence: the bar stays until the check after it.
  for (int second = 0; second < 46; second += 2) {
    clock_.Skip(2000);
    bar_.SetPercent(20);
    manager_.RunUntilIdle();
  }
  clock_.Skip(40'000);
  Steps(1);
  EXPECT_NE(Shown(), -1);
  clock_.Skip(5000);
  Steps(1);
  EXPECT_EQ(Shown(), -1);
}

}  // namespace
}  // namespace torvi
