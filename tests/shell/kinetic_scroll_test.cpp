#include "shell/page/kinetic_scroll.h"

#include <gtest/gtest.h>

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

}  // namespace
}  // namespace torvi
