/*
 * Checks the bitmap header made for each pixel format and the device that draws text into such a
 * bitmap. MakeBitmapInfo is tried on its own first; then a GdiTextDevice goes through Init,
 * settings, Release and a second Init, with the context's change counts telling which settings
 * reached it. Release takes the context away, so the counts are read again from the one that the
 * next Init makes.
 */
#include "platform/gdi/text_device.h"

#include <gmock/gmock.h>

#include "platform/gdi/device_font.h"

namespace torvi::platform {
namespace {

/// Each screen pixel format gets a top-down header of bit fields with its masks and rows padded to four bytes; the
/// one-byte format and unknown numbers are refused.
TEST(TextDevice, BitmapHeadersFollowThePixelFormat) {
  struct Case {
    int format;
    int bits;
    uint32_t red, green, blue;
  };
  const Case cases[] = {
      {0, 32, 0x0000FF00, 0x00FF0000, 0xFF000000},
      {1, 24, 0x000000FF, 0x0000FF00, 0x00FF0000},
      {2, 16, 0xF000, 0x0F00, 0x00F0},
      {3, 16, 0xF800, 0x07E0, 0x001F},
      {4, 16, 0x001F, 0x03E0, 0x7C00},
      {7, 32, 0x00FF0000, 0x0000FF00, 0x000000FF},
      {8, 32, 0xFF000000, 0x00FF0000, 0x0000FF00},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.format);
    const std::optional<BitmapInfo> info = MakeBitmapInfo(c.format, 3, 5);
    ASSERT_TRUE(info);
    // Rounds up to a multiple of four bytes: three 16-bit pixels take 6 bytes, and (6 + 3) / 4 * 4
    // = 8; three 24-bit ones take 9, which gives 12.
    const int row = (3 * c.bits / 8 + 3) / 4 * 4;
    EXPECT_EQ(info->row_length, row);
    const BitmapHeader& h = info->header;
    // A negative height marks a bitmap whose first row is the top one, so 5 rows are given as -5.
    EXPECT_EQ(std::tie(h.size, h.width, h.height, h.planes, h.bit_count, h.compression, h.image_size),
              std::make_tuple(40u, 3, -5, uint16_t{1}, uint16_t(c.bits), 3u, uint32_t(row * 5)));
    EXPECT_EQ(std::tie(h.x_pixels_per_meter, h.y_pixels_per_meter, h.colors_used, h.colors_important),
              std::make_tuple(0, 0, 0u, 0u));
    EXPECT_EQ(std::tie(info->red_mask, info->green_mask, info->blue_mask), std::tie(c.red, c.green, c.blue));
  }
  EXPECT_EQ(MakeBitmapInfo(3, 3, 1)->row_length, 8);
  for (const int refused : {5, 6, 9, -1, 255}) EXPECT_FALSE(MakeBitmapInfo(refused, 3, 5)) << refused;

  // Format 9 is refused, so Init fails and leaves no pixels to point to.
  GdiTextDevice nine(9);
  EXPECT_EQ(nine.Init(nullptr, {3, 5}), -1);
  EXPECT_EQ(nine.Bits(), nullptr);
  GdiTextDevice three(3);
  int row_length = 0;
  uint8_t* bits = nullptr;
  EXPECT_EQ(three.Init(nullptr, {3, 5}, &row_length, &bits), 0);
  EXPECT_EQ(row_length, 8);
  EXPECT_EQ(bits, three.Bits());
  EXPECT_TRUE(three.Context()->HasTransparentBackground());
  EXPECT_EQ(three.Context()->SelectedBitmap()->Info().format, 3);
}

/// A font, a colour or a character extra reaches the context only when it changes, also across a release.
TEST(TextDevice, SetsOnTheContextOnlyWhatChanged) {
  const auto font = DeviceFont::CreateByName(u"Liberation Sans", 12);
  ASSERT_TRUE(font);
  GdiTextDevice device(7);
  EXPECT_EQ(device.TextColor(), GdiTextDevice::kNoColorYet);
  ASSERT_EQ(device.Init(nullptr, {40, 20}), 0);
  for (int i = 0; i < 2; ++i) {
    device.SelectFont(font.get());
    device.SetColor(0x123456);
    device.SetCharacterExtra(2);
  }
  // The loop's second pass repeats what is already set and counts nothing, so the extras come to
  // 2: one for the 2 and one for this 0.
  device.SetCharacterExtra(0);
  const TextDeviceContext::Changes& changes = device.Context()->CountChanges();
  EXPECT_EQ(std::tie(changes.fonts, changes.colors, changes.extras), std::make_tuple(1, 1, 2));
  EXPECT_EQ(device.Context()->TextColor(), 0x563412u) << "red goes in the low byte";

  device.Release();
  EXPECT_EQ(device.TextColor(), GdiTextDevice::kNoColor);
  EXPECT_EQ(device.Context(), nullptr);
  // The new context has neither the font nor the colour, so the same values must reach it again,
  // and its own counts come to 1 each.
  ASSERT_EQ(device.Init(nullptr, {40, 20}), 0);
  device.SetColor(0x123456);
  device.SelectFont(font.get());
  EXPECT_EQ(device.Context()->CountChanges().colors, 1);
  EXPECT_EQ(device.Context()->CountChanges().fonts, 1);

  // Text goes out within the bitmap and the clip, in the context's colour.
  std::vector<Rect> drawn;
  // The text starts four pixels left of the bitmap, and the clip ends at 30 although the bitmap is
  // 40 wide, so both edges have to hold glyphs in.
  device.DrawString({-4, 0}, kClippedTextOut, {0, 0, 30, 20}, u"WWWWWW", [&](const GlyphMask& glyph, ColorRef color) {
    EXPECT_EQ(color, 0x563412u);
    drawn.push_back(glyph.bounds);
  });
  // With nothing drawn, the loop below would pass without checking anything.
  ASSERT_FALSE(drawn.empty());
  for (const Rect& glyph : drawn) EXPECT_TRUE(Rect(0, 0, 30, 20).Contains(glyph)) << glyph.x << "," << glyph.width;
}

}  // namespace
}  // namespace torvi::platform
