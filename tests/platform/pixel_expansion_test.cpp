/*
 * Checks ExpandToXrgb8888 against Color::From565, first for each 16-bit pixel value and then for
 * areas of several widths whose surroundings in the target must stay as they were.
 */
#include "platform/gdi/pixel_expansion.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "platform/gdi/color.h"

namespace torvi::platform {
namespace {

uint32_t Xrgb(Color color) { return 0xFF000000u | uint32_t{color.red} << 16 | uint32_t{color.green} << 8 | color.blue; }

TEST(PixelExpansion, EveryPixelWidensAsTheDevicesOwnColoursDo) {
  Surface all({256, 256});
  // The surface has 256 * 256 = 0x10000 pixels, one for each value, so a pixel's index is its
  // value both in the source and in `wide`.
  for (int value = 0; value < 0x10000; ++value) all.View().pixels[value] = static_cast<uint16_t>(value);
  std::vector<uint32_t> wide(0x10000);
  ExpandToXrgb8888(all.View(), all.View().Bounds(), reinterpret_cast<uint8_t*>(wide.data()), 256 * 4);
  for (int value = 0; value < 0x10000; ++value) {
    ASSERT_EQ(wide[value], Xrgb(Color::From565(static_cast<uint16_t>(value)))) << std::hex << value;
  }
  EXPECT_EQ(wide[0xFFFF], 0xFFFFFFFFu);
}

TEST(PixelExpansion, OnlyTheAreaIsWrittenWhateverItsWidth) {
  constexpr int kPitchPixels = 64;
  constexpr uint32_t kUntouched = 0x12345678;
  Surface frame({60, 6});
  // The unsigned product wraps and its upper half becomes the pixel, so neighbours differ: pixel 1
  // gets 0x9E37.
  for (int i = 0; i < 60 * 6; ++i) frame.View().pixels[i] = static_cast<uint16_t>(i * 2654435761u >> 16);
  // Below, at and above the length of the blocks that the rows are done in.
  for (const int width : {1, 15, 16, 17, 33, 51}) {
    // Each area ends at the frame's right edge, x = 60, which leaves four target pixels beyond it
    // to show a write that runs over.
    const Rect area{60 - width, 2, width, 3};
    std::vector<uint32_t> target(kPitchPixels * 6, kUntouched);
    uint8_t* corner = reinterpret_cast<uint8_t*>(target.data() + area.y * kPitchPixels + area.x);
    ExpandToXrgb8888(frame.View(), area, corner, kPitchPixels * 4);
    for (int y = 0; y < 6; ++y) {
      for (int x = 0; x < kPitchPixels; ++x) {
        const uint32_t expected =
            area.Contains(Point{x, y}) ? Xrgb(Color::From565(frame.View().Row(y)[x])) : kUntouched;
        ASSERT_EQ(target[y * kPitchPixels + x], expected) << "width " << width << " at " << x << ',' << y;
      }
    }
  }
}

}  // namespace
}  // namespace torvi::platform
