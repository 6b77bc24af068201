#include "shell/page/kinetic_scroll.h"

#include <gtest/gtest.h>

#include "shell/framework/layout_metrics.h"

namespace torvi {
namespace {

/// Steps the glide every `interval` ms until it stops, and gives how far it went.
Point GlideToRest(KineticScroll& kinetic, int64_t from_ms, int interval) {
  Point total;
  for (int64_t now = from_ms + interval; kinetic.IsGliding() && now < from_ms + 60'000; now += interval)
    total += kinetic.Step(now);
  return total;
}

TEST(KineticScrollTest, AFlickIsLimitedToTheMaximumVelocityAndGlidesTheSameWayAtAnyPace) {
  const PanMetrics metrics;
  // One quick move of 100 pixels would be a velocity of 3500; the limit of 600 glides 150 pixels before friction
  // stops it (a pixel either way, for rounding), whether the steps come at the paint scheduler's 40 ms or at a
  // display's 16 ms.
  for (const int interval : {40, 16}) {
    KineticScroll kinetic(metrics);
    kinetic.Track({0, 100}, 1000);
    kinetic.Release(1000);
    ASSERT_TRUE(kinetic.IsGliding());
    const Point glide = GlideToRest(kinetic, 1000, interval);
    EXPECT_EQ(glide.x, 0);
    EXPECT_NEAR(glide.y, 150, 1) << interval;
    EXPECT_FALSE(kinetic.IsGliding());
  }
  // The other way round, and on both axes.
  KineticScroll kinetic(metrics);
  kinetic.Track({-100, 100}, 0);
  kinetic.Release(0);
  const Point glide = GlideToRest(kinetic, 0, 40);
  EXPECT_NEAR(glide.x, -150, 1);
  EXPECT_NEAR(glide.y, 150, 1);
}

TEST(KineticScrollTest, APenThatRestsBeforeItLiftsGlidesLessOrNotAtAll) {
  const PanMetrics metrics;
  const auto glide_after_rest = [&](int rest_ms) {
    KineticScroll kinetic(metrics);
    kinetic.Track({0, 10}, 0);
    kinetic.Release(rest_ms);
    return GlideToRest(kinetic, rest_ms, 40).y;
  };
  const int at_once = glide_after_rest(0);
  const int after_a_moment = glide_after_rest(10);
  EXPECT_GT(at_once, after_a_moment);
  EXPECT_GT(after_a_moment, glide_after_rest(5000));
  KineticScroll kinetic(metrics);
  kinetic.Track({0, 10}, 0);
  kinetic.Release(5000);
  EXPECT_FALSE(kinetic.IsGliding());
}

// A quarter-VGA screen reads the pen as a finer one only when its pixels are denser than 96 to the inch; a screen
// of 480 pixels or more each way is always fine. Turned, a screen is the same screen.
TEST(KineticScrollTest, TheScreensSizeAndDensitySetHowFarThePenMustMove) {
  const struct {
    Size screen;
    int pixels_per_inch;
    bool qvga_high_resolution, vga;
    int drag_threshold, axis_lock_threshold;
  } cases[] = {
      {{240, 320}, 96, false, false, 10, 20}, {{240, 320}, 192, true, false, 20, 40},
      {{320, 240}, 192, true, false, 20, 40}, {{240, 400}, 192, false, false, 10, 20},
      {{480, 640}, 96, false, true, 30, 80},  {{800, 480}, 192, false, true, 30, 80},
      {{400, 800}, 96, false, false, 10, 20},
  };
  for (const auto& each : cases) {
    SCOPED_TRACE(std::to_string(each.screen.width) + "x" + std::to_string(each.screen.height) + "@" +
                 std::to_string(each.pixels_per_inch));
    const LayoutMetrics display = LayoutMetrics::ForScreen(each.screen, each.pixels_per_inch);
    EXPECT_EQ(display.qvga_high_resolution, each.qvga_high_resolution);
    EXPECT_EQ(display.vga, each.vga);
    const PanMetrics pen = PanMetrics::ForScreen(display);
    EXPECT_EQ(pen.drag_threshold, each.drag_threshold);
    EXPECT_EQ(pen.axis_lock_threshold, each.axis_lock_threshold);
    EXPECT_EQ(pen.max_velocity, display.qvga_high_resolution || display.vga ? 1200 : 600);
  }
}

}  // namespace
}  // namespace torvi
