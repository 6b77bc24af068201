#include "shell/page/checkerboard.h"

#include <gtest/gtest.h>

#include "platform/gdi/surface.h"

namespace torvi {
namespace {

using platform::Surface;

constexpr uint16_t kUntouched = 0x1234, kFirst = 0xDEFB, kSecond = 0xCE79;

Surface Painted(Size size, const Rect& area, Point offset, int scale) {
  Surface surface(size);
  platform::DeviceContext context(surface.View());
  context.Fill(Rect::At({}, size), platform::Color::From565(kUntouched));
  PaintCheckerboard(context, area, offset, scale);
  return surface;
}

TEST(Checkerboard, SquaresOfSixtyFourPixelsAlternateFromThePagesCornerAndMoveWithIt) {
  // The page's corner is 20 pixels right of the strip's left edge: the squares begin there.
  const Surface strip = Painted({100, 140}, {0, 0, 100, 140}, {-20, 0}, 100);
  EXPECT_EQ(strip.PixelAt({19, 0}), kSecond);
  EXPECT_EQ(strip.PixelAt({20, 0}), kFirst);
  EXPECT_EQ(strip.PixelAt({83, 63}), kFirst);
  EXPECT_EQ(strip.PixelAt({84, 63}), kSecond);
  EXPECT_EQ(strip.PixelAt({20, 64}), kSecond);
  EXPECT_EQ(strip.PixelAt({84, 64}), kFirst);
  // Moved ten pixels on, every square has moved with the page.
  const Surface moved = Painted({100, 140}, {0, 0, 100, 140}, {-30, -5}, 100);
  for (int y = 0; y < 135; y += 7)
    for (int x = 0; x < 90; x += 3) ASSERT_EQ(moved.PixelAt({x + 10, y + 5}), strip.PixelAt({x, y})) << x << "," << y;
}

TEST(Checkerboard, OnlyTheGapIsFilledAndNothingAtAPageScaleOfZero) {
  const Surface gap = Painted({100, 100}, {10, 20, 30, 40}, {0, 0}, 100);
  EXPECT_EQ(gap.PixelAt({9, 30}), kUntouched);
  EXPECT_EQ(gap.PixelAt({10, 20}), kFirst);
  EXPECT_EQ(gap.PixelAt({39, 59}), kFirst);
  EXPECT_EQ(gap.PixelAt({40, 59}), kUntouched);
  EXPECT_EQ(gap.PixelAt({39, 60}), kUntouched);
  const Surface unknown = Painted({100, 100}, {0, 0, 100, 100}, {0, 0}, 0);
  for (int y = 0; y < 100; y += 9)
    for (int x = 0; x < 100; x += 9) ASSERT_EQ(unknown.PixelAt({x, y}), kUntouched);
}

}  // namespace
}  // namespace torvi
