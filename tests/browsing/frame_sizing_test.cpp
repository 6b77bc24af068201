/*
 * Checks how DistributeFrameSizes splits a space among pixel, percent and star lengths, first with
 * worked splits and then over a grid of odd inputs where two rules must hold: no size is negative,
 * and the sizes add up to the space.
 */
#include "browsing/frames/frame_sizing.h"

#include <gmock/gmock.h>

#include <limits>
#include <numeric>

namespace torvi {
namespace {

using testing::Each;
using testing::ElementsAre;
using testing::Ge;

MultiLength Pixels(int value) { return {value, MultiLength::Unit::Pixels}; }
MultiLength Percent(int value) { return {value, MultiLength::Unit::Percent}; }
MultiLength Stars(int value) { return {value, MultiLength::Unit::Relative}; }

std::vector<int> Share(const std::vector<MultiLength>& lengths, int available) {
  return DistributeFrameSizes(lengths, available);
}

TEST(FrameSizingTest, StarsTakeWhatIsLeft) {
  EXPECT_THAT(Share({Pixels(200), Stars(1)}, 298), ElementsAre(200, 98));
  // The percentage comes off first: 25% of 400 is 100, and the remaining 300 goes 1:2 to the
  // stars.
  EXPECT_THAT(Share({Stars(1), Percent(25), Stars(2)}, 400), ElementsAre(100, 100, 200));
}

TEST(FrameSizingTest, WithoutStarsTheOthersAreScaledToFit) {
  EXPECT_THAT(Share({Percent(30), Percent(70)}, 200), ElementsAre(60, 140));
  EXPECT_THAT(Share({Pixels(100), Pixels(100)}, 300), ElementsAre(150, 150));
  EXPECT_THAT(Share({Percent(10), Pixels(100), Pixels(100)}, 220), ElementsAre(46, 87, 87));
}

TEST(FrameSizingTest, AnyLengthsFillTheSpaceExactly) {
  constexpr int kHuge = std::numeric_limits<int>::max();
  std::vector<MultiLength> lengths;
  for (int value : {-5, 0, 1, 33, 150, kHuge})
    lengths.insert(lengths.end(), {Pixels(value), Percent(value), Stars(value)});

  // With a space of 1 for three lengths, two sizes have to be 0; 239 does not divide by three, so
  // equal lengths leave a remainder to place.
  for (int available : {0, 1, 239, 100000}) {
    for (const MultiLength& first : lengths) {
      for (const MultiLength& others : lengths) {
        const std::vector<int> sizes = Share({first, others, others}, available);
        ASSERT_THAT(sizes, Each(Ge(0)));
        ASSERT_EQ(std::reduce(sizes.begin(), sizes.end()), available);
      }
    }
  }
}

}  // namespace
}  // namespace torvi
