#include "dom/window/window_features.h"

#include <gtest/gtest.h>

#include "dom/window/timer_nesting.h"

namespace torvi {
namespace {

TEST(WindowFeaturesTest, ReadsSizesPositionsAndSwitches) {
  const WindowFeatures sized = ParseWindowFeatures(u"width=200,height=100,scrollbars");
  EXPECT_EQ(sized.width, 200);
  EXPECT_EQ(sized.height, 100);
  EXPECT_EQ(sized.left, -1);
  EXPECT_EQ(sized.scrollbars, true);
  EXPECT_EQ(sized.location, false);

  const WindowFeatures placed = ParseWindowFeatures(u" LEFT , top = 30 ,location=yes,scrollbars=no,toolbar=1");
  EXPECT_EQ(placed.left, 0);
  EXPECT_EQ(placed.top, 30);
  EXPECT_EQ(placed.location, true);
  EXPECT_EQ(placed.scrollbars, false);

  const struct {
    std::u16string_view text;
    bool on;
  } kSwitches[] = {{u"scrollbars", true},     {u"scrollbars=", true},   {u"scrollbars=1", true},
                   {u"scrollbars=YES", true}, {u"scrollbars=0", false}, {u"scrollbars=no", false},
                   {u"scrollbars=2", false}};
  for (const auto& [text, on] : kSwitches) EXPECT_EQ(ParseWindowFeatures(text).scrollbars, on) << ToUtf8(text);
}

TEST(WindowFeaturesTest, NoTextLeavesTheSwitchesUnsaid) {
  for (const std::optional<WideView> text : {std::optional<WideView>(), std::optional<WideView>(u"")}) {
    const WindowFeatures features = ParseWindowFeatures(text);
    EXPECT_FALSE(features.scrollbars);
    EXPECT_FALSE(features.location);
    EXPECT_EQ(features.width, 0);
  }
  EXPECT_EQ(ParseWindowFeatures(u"width=99999999999").width, 0x7FFFFFFF);
}

TEST(TimerNestingTest, ShortTimersThatSetEachOtherSlowDownAtTheLimit) {
  EXPECT_EQ(ScheduleTimer(0, kNotNested).delay_ms, 0u);
  EXPECT_EQ(ScheduleTimer(0, kNotNested).nesting, 1u);
  EXPECT_EQ(ScheduleTimer(25, 30).nesting, kNotNested);
  EXPECT_EQ(ScheduleTimer(25, 30).delay_ms, 25u);

  TimerSchedule schedule{0, kNotNested};
  int zero_delay_runs = 0;
  for (int depth = 0; depth < 60; ++depth) {
    schedule = ScheduleTimer(0, schedule.nesting);
    if (schedule.delay_ms == 0) ++zero_delay_runs;
  }
  EXPECT_EQ(zero_delay_runs, 49);
  EXPECT_EQ(schedule.delay_ms, kShortestTimerDelay);

  const TimerSchedule interval = ScheduleTimer(0, kNotNested);
  EXPECT_EQ(IntervalDelay(interval, 48), 0u);
  EXPECT_EQ(IntervalDelay(interval, 49), kShortestTimerDelay);
  EXPECT_EQ(IntervalDelay({20, kNotNested}, 1000), 20u);
}

}  // namespace
}  // namespace torvi
