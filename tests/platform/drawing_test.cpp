/*
 * Draws into small in-memory surfaces and compares single pixels with values worked out by hand. A
 * DeviceContext draws through a view of a Surface, so its results are read back from that surface
 * as 16-bit 565 values, and an untouched pixel is 0. Expected colours therefore go through To565
 * before they are compared. The last test draws nothing: it measures text with a font and checks
 * where lines break or are cut.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "platform/gdi/device_context.h"

namespace torvi::platform {
namespace {

constexpr Color kWhite = Color::Rgb(0xFFFFFF);

TEST(Drawing, NothingLeavesTheClip) {
  Surface surface({40, 40});
  Surface source({4, 4});
  DeviceContext(source.View()).Fill({0, 0, 4, 4}, kWhite);
  const Rect clip{10, 10, 20, 20};
  // Larger than the surface on all sides, so the clip alone decides what each call below may
  // touch.
  const Rect all{-50, -50, 200, 200};
  const DeviceContext context = DeviceContext(surface.View()).Within(clip);
  context.FillGradient(all, kWhite, kWhite);
  context.FillRounded(all, 90, kWhite);
  context.FrameRounded(all, 9, 70, kWhite);
  context.DrawLines({{-30, -30}, {60, 60}}, 9, kWhite);
  context.DrawPicture(Picture({1, 1}, std::array{0xFFFFFFFFu}), all);
  context.Blit(source.View(), {-2, -2, 8, 8}, all);
  context.DrawString(u"WWW", {-12, -12}, {40}, kWhite);
  for (int y = 0; y < 40; ++y) {
    // Works both ways: a pixel left empty inside the clip fails as much as one painted outside, x
    // and y from 10 to 29 being inside.
    for (int x = 0; x < 40; ++x) ASSERT_EQ(surface.PixelAt({x, y}) != 0, clip.Contains(Point{x, y})) << x << ',' << y;
  }
}

// Full, half and no cover of the red stripe, the other way round for blue, green half covered; kept blue first.
TEST(Drawing, AGlyphOfStripesBlendsEachChannelByItsOwnCoverage) {
  // Three bytes a pixel, so a row of three pixels takes 9 bytes. The first pixel has 0, 128 and
  // 255: its blue stays 255, its green is halved and its red goes to 0 under black.
  const uint8_t stripes[] = {0, 128, 255, 128, 128, 128, 255, 128, 0};
  const uint8_t grey[] = {255, 128, 0};
  Surface surface({3, 2});
  const DeviceContext context(surface.View());
  context.Fill({0, 0, 3, 2}, kWhite);
  context.BlendGlyph({{0, 0, 3, 1}, stripes, 9, GlyphCoverage::Stripes}, Color::Rgb(0));
  context.BlendGlyph({{0, 1, 3, 1}, grey, 3, GlyphCoverage::Grey}, Color::Rgb(0));
  // Black at cover 128 over white leaves 255 - 128 = 127, or 0x7F; the way through 565 gives the
  // value that the surface can hold.
  const Color half = Color::From565(Color::Rgb(0x7F7F7F).To565());
  EXPECT_EQ(surface.PixelAt({0, 0}), (Color{0, half.green, 255}.To565()));
  EXPECT_EQ(surface.PixelAt({1, 0}), half.To565());
  EXPECT_EQ(surface.PixelAt({2, 0}), (Color{255, half.green, 0}.To565()));
  EXPECT_EQ(surface.PixelAt({0, 1}), 0);
  EXPECT_EQ(surface.PixelAt({1, 1}), half.To565());
  EXPECT_EQ(surface.PixelAt({2, 1}), 0xFFFF);
}

TEST(Drawing, AlphaAndCurvesBlend) {
  Surface surface({20, 20});
  const DeviceContext context(surface.View());
  // Alpha 0x80 of red over black gives 0x80 in red; the second pixel is white with alpha 0 and
  // must leave no trace.
  context.DrawPicture(Picture({2, 1}, std::array{0x80FF0000u, 0x00FFFFFFu}), Point{0, 0});
  EXPECT_EQ(surface.PixelAt({0, 0}), Color::Rgb(0x800000).To565());
  EXPECT_EQ(surface.PixelAt({1, 0}), 0);

  context.FillRounded({0, 0, 20, 20}, 10, kWhite);
  EXPECT_EQ(surface.PixelAt({19, 19}), 0);
  EXPECT_EQ(surface.PixelAt({10, 10}), 0xFFFF);
  // The pixel's centre lies 7.5 and 6.5 from the circle's centre, about 9.9 away with a radius of
  // 10, so the edge runs through it.
  EXPECT_THAT(surface.PixelAt({17, 16}), testing::AllOf(testing::Gt(0), testing::Lt(0xFFFF)));

  // Black and white average to 127.5, which is rounded up to 0x80.
  EXPECT_EQ(Picture({2, 1}, std::array{0xFF000000u, 0xFFFFFFFFu}).Scaled({1, 1}).Row(0)[0], 0xFF808080u);
  EXPECT_FALSE(Picture({2, 2}, std::array{0u}));
}

TEST(Drawing, ARoundedFillBlendsEachPixelOnceAndRoundsOnlyItsCorners) {
  Surface surface({40, 12});
  const DeviceContext context(surface.View());
  // Half transparent on purpose: a pixel filled twice, where corner and body parts meet, would
  // come out brighter than the rest.
  context.FillRounded({0, 0, 40, 12}, 4, Color::Rgba(0xFFFFFF80));
  const uint16_t body = surface.PixelAt({20, 6});
  EXPECT_THAT(body, testing::AllOf(testing::Gt(0), testing::Lt(0xFFFF)));
  for (const int y : {0, 3, 8, 11}) {
    for (int x = 4; x < 36; ++x) ASSERT_EQ(surface.PixelAt({x, y}), body) << x << ',' << y;
  }
  EXPECT_EQ(surface.PixelAt({0, 0}), 0);
  // The corner's centre is (4, 4). Pixel (0, 0) ends 4.24 from it, outside the radius of 4, while
  // (1, 1) starts there and reaches inward, so it is partly covered.
  EXPECT_THAT(surface.PixelAt({1, 1}), testing::AllOf(testing::Gt(0), testing::Lt(body)));
  for (const Point corner : {Point{38, 1}, Point{1, 10}, Point{38, 10}})
    EXPECT_EQ(surface.PixelAt(corner), surface.PixelAt({1, 1}));
}

TEST(Drawing, BlitScalesAndSkipsWhatTheSourceLacks) {
  std::array<uint16_t, 2> source = {1, 2};
  std::array<uint16_t, 8> target{9, 9, 9, 9, 9, 9, 9, 9};
  // Source columns -1 to 2 are each drawn two pixels wide. Columns -1 and 2 do not exist, so their
  // targets keep the 9.
  DeviceContext({target.data(), {8, 1}, 8}).Blit({source.data(), {2, 1}, 2}, {-1, 0, 4, 1}, {0, 0, 8, 1});
  EXPECT_THAT(target, testing::ElementsAre(9, 9, 1, 1, 2, 2, 9, 9));
}

// At half size every second pixel of every second row is taken, from the first; what sticks out of the target is cut.
TEST(Drawing, BlitTakesTheNearestPixelFromTheFirstAndCutsWhatSticksOut) {
  Surface source({200, 100});
  // Each pixel holds its own index, at most 99 * 200 + 199 = 19999, so a wrong pick shows which
  // pixel was taken.
  for (int y = 0; y < 100; ++y)
    for (int x = 0; x < 200; ++x) source.View().Row(y)[x] = static_cast<uint16_t>(y * 200 + x);
  Surface halved({100, 50});
  DeviceContext(halved.View()).Blit(source.View(), {0, 0, 200, 100}, {0, 0, 100, 50});
  for (const Point at : {Point{0, 0}, Point{1, 0}, Point{0, 1}, Point{37, 21}, Point{99, 49}})
    EXPECT_EQ(halved.PixelAt(at), at.y * 2 * 200 + at.x * 2) << at.x << ',' << at.y;

  Surface small({8, 8});
  // Only columns 6 and 7 and rows 5 to 7 fit; target (7, 7) is source (2, 3), which holds 602.
  DeviceContext(small.View()).Blit(source.View(), {1, 1, 4, 4}, {6, 5, 4, 4});
  EXPECT_EQ(small.PixelAt({6, 5}), 201);
  EXPECT_EQ(small.PixelAt({7, 7}), 3 * 200 + 2);
  EXPECT_EQ(small.PixelAt({5, 5}), 0);
}

TEST(Drawing, TextWrapsAndIsCut) {
  const UiFont font{20};
  EXPECT_THAT(font.Wrap(u"one two three\n\nfour", font.Width(u"one two")),
              testing::ElementsAre(u"one two", u"three", u"", u"four"));
  // Even at width 0 a line takes one character, or wrapping would never end, and a surrogate pair
  // stays whole.
  EXPECT_THAT(font.Wrap(u"a\U0001F600", 0), testing::ElementsAre(u"a", u"\U0001F600"));
  // An address breaks after its slashes and dots, never inside a name that fits on a line.
  EXPECT_THAT(font.Wrap(u"example.org/downloads/archive", font.Width(u"example.org/downloads/ar")),
              testing::ElementsAre(u"example.org/downloads/", u"archive"));
  EXPECT_THAT(font.Wrap(u"abcdefgh", font.Width(u"abcd")), testing::ElementsAre(u"abcd", u"efgh"));
  EXPECT_EQ(font.Ellipsize(u"abcdefgh", font.Width(u"abcdefgh")), u"abcdefgh");
  // The ellipsis counts towards the width, so only three letters remain beside it.
  EXPECT_EQ(font.Ellipsize(u"abcdefgh", font.Width(u"abc\u2026")), u"abc\u2026");
}

}  // namespace
}  // namespace torvi::platform
