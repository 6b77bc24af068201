/*
 * Checks where floats are placed and how they narrow the room beside them, and that an index of
 * vertical spans finds each span touching a queried range.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <random>

#include "layout/content/reach_index.h"
#include "layout/content/space_manager.h"

namespace torvi {
namespace {

TEST(SpaceManager, PlacesFloatsSideBySideUntilTheyNoLongerFit) {
  SpaceManager floats;
  EXPECT_EQ(floats.Place(Float::Left, Clear::None, {100, 50}, 0, 0, 240), (Point{0, 0}));
  EXPECT_EQ(floats.Place(Float::Left, Clear::None, {100, 20}, 0, 0, 240), (Point{100, 0}));
  const FloatBand band = floats.FindBand(0, 10, 0, 240);
  EXPECT_EQ(band.left, 200);
  EXPECT_EQ(band.next_y, 20);

  // Only 240 - 200 = 40 pixels are free beside both floats, so a box of 60 drops to 20, where the
  // second float ends, and stands at 240 - 60 = 180.
  EXPECT_EQ(floats.Place(Float::Right, Clear::None, {60, 10}, 0, 0, 240), (Point{180, 20}));
  // No float starts above an earlier one.
  EXPECT_EQ(floats.Place(Float::Right, Clear::None, {10, 10}, 0, 0, 240), (Point{170, 20}));
  EXPECT_EQ(floats.Place(Float::Left, Clear::Left, {10, 10}, 0, 0, 240), (Point{0, 50}));
  EXPECT_EQ(floats.GetClearance(Clear::Right), 30);
  EXPECT_FALSE(floats.FindBand(60, 10, 0, 240).is_narrowed);
}

TEST(ReachIndex, FindsEverythingThatTouchesARange) {
  std::mt19937 random(1);
  std::vector<std::pair<int, int>> spans;
  ReachIndex index;
  for (int i = 0; i < 300; ++i) {
    const int top = i * 10 - (random() % 20 == 0 ? 500 : 0);
    spans.emplace_back(top, top + (random() % 20 == 0 ? 900 : 10));
    index.Add(top, spans.back().second);
  }
  index.Finish();
  for (int top = -600; top < 4000; top += 37) {
    const std::vector<uint32_t> found = index.Find(top, top + 50);
    EXPECT_TRUE(std::ranges::is_sorted(found));
    // Find may return spans outside the range, but an index that simply returned all 300 would
    // fail here.
    EXPECT_LT(found.size(), 80u);
    for (uint32_t i = 0; i < spans.size(); ++i) {
      // Both ends count as touching: a span whose bottom equals top must be found.
      if (spans[i].first > top + 50 || spans[i].second < top) continue;
      EXPECT_TRUE(std::ranges::binary_search(found, i)) << i << " at " << top;
    }
  }
}

}  // namespace
}  // namespace torvi
