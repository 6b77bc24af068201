/*
 * Draws into small bitmaps and compares the result pixel by pixel. RowOf builds single rows and
 * Snapshot reads them back for the tests of fills, glyphs, copies and blending, while Sketch turns
 * what a PaintDevice draws into text, so that shapes, borders and outlines can be read in the
 * expectation. The last tests need no bitmap and check plain calculations: zoom, the areas of
 * image maps and the preparation of text.
 */
#include "display/painter/painter.h"

#include <gtest/gtest.h>

#include <climits>

#include "display/compositing/composite_surface.h"
#include "display/paint_device.h"
#include "display/painter/offscreen_text_device.h"
#include "display/test_screen.h"
#include "document/tree/image_map_shapes.h"
#include "images/bitmap.h"
#include "images/dib_section.h"

namespace torvi {
namespace {

using Pixels = std::vector<Pixel>;

std::unique_ptr<Bitmap> RowOf(const Pixels& pixels, PixelFormat format = PixelFormat::Argb8888) {
  auto bitmap = Bitmap::Create({static_cast<int>(pixels.size()), 1}, format);
  bitmap->AddLine(pixels, 0);
  return bitmap;
}

/// What `draw` paints through a device: '#' for dark, '+' for light and '.' for nothing, with '|' after each row.
std::string Sketch(Size size, const std::function<void(PaintDevice&)>& draw) {
  const auto bitmap = Bitmap::Create(size);
  Painter painter(bitmap->Surface());
  PaintDevice device;
  device.BeginPaint(bitmap->Bounds(), painter, {});
  draw(device);
  device.EndPaint();
  std::string sketch;
  for (int y = 0; y < size.height; ++y) {
    // Zero means untouched, so black is told from nothing only by its alpha. Of the colour, green
    // alone decides between dark and light.
    for (const Pixel pixel : bitmap->Row(y)) sketch += pixel == 0 ? '.' : GreenOf(pixel) < 100 ? '#' : '+';
    sketch += '|';
  }
  return sketch;
}

TEST(PixelRowsTest, EveryFormatKeepsColoursAndBlends) {
  using enum PixelFormat;
  for (const PixelFormat format : {Argb8888, Rgb888, Rgba4444, Rgb565, Abgr1555, Bgra8888, Abgr8888}) {
    const auto bitmap = RowOf({0xFFFF0000, 0xFF0000FF, kOpaqueBlack, kOpaqueBlack}, format);
    Painter painter(bitmap->Surface());
    // The two clear white pixels must leave the red and the blue below them as they are. The
    // third, green at 0x88 over black, gives a green near 0x88, which the mask below makes 0x80.
    painter.DrawBitmap(*RowOf({0x00FFFFFF, 0x00FFFFFF, 0x8800FF00}), {0, 0, 3, 1}, {});
    // The rectangle reaches far past the row and must be cut to its last pixel, whose black turns
    // white.
    painter.InvertRect({3, 0, 9, 9});
    Pixels coarse = Snapshot(bitmap->Surface());
    // Formats with few bits a channel give colours back rounded, so only the upper four bits of
    // red, green and blue are compared; alpha must match in full.
    for (Pixel& pixel : coarse) pixel &= 0xFFF0F0F0;
    EXPECT_EQ(coarse, (Pixels{0xFFF00000, 0xFF0000F0, 0xFF008000, 0xFFF0F0F0})) << static_cast<int>(format);
  }
}

TEST(PixelRowsTest, AFillCoversItsSpanOfAnyLengthAndNothingBeside) {
  using enum PixelFormat;
  constexpr Pixel kBeside = 0xFF102030;
  for (const PixelFormat format : {Argb8888, Rgb888, Rgba4444, Rgb565, Abgr1555, Bgra8888, Abgr8888}) {
    for (const int length : {1, 2, 3, 5, 8, 13, 64, 333}) {
      // One spare pixel on either side shows a fill that begins too early or runs too far.
      const auto bitmap = RowOf(Pixels(length + 2, kBeside), format);
      // Read back instead of taken from the constant, since a coarse format does not return
      // exactly the colour it was given. The filled colour is read from the row for the same
      // reason.
      const Pixel beside = Snapshot(bitmap->Surface())[0];
      bitmap->Surface().FillRect({1, 0, length, 1}, 0xFFC08040);
      const Pixels row = Snapshot(bitmap->Surface());
      const Pixel filled = row[1];
      EXPECT_NE(filled, beside);
      EXPECT_EQ(row,
                [&] {
                  Pixels expected(length + 2, filled);
                  expected.front() = expected.back() = beside;
                  return expected;
                }())
          << static_cast<int>(format) << " " << length;
    }
  }
}

// Beside the clip, level with it, a rectangle has nothing in common with it: nothing is written on either side.
TEST(PixelRowsTest, NothingBesideTheClipIsTouched) {
  constexpr Pixel kKept = 0xFF102030;
  const auto bitmap = Bitmap::Create({8, 2});
  bitmap->Surface().FillRect(bitmap->Bounds(), kKept);
  SoftwareBitmapData surface = bitmap->Surface();
  // The clip is set on a copy of the surface, while both snapshots are taken from the bitmap's
  // own.
  surface.SetClip({0, 0, 3, 2});
  const Pixels before = Snapshot(bitmap->Surface());
  surface.FillRect({5, 0, 2, 2}, kOpaqueBlack);
  surface.InvertRect({5, 0, 2, 2});
  surface.MovePixels({5, 0, 2, 2}, {-4, 0});
  Painter painter(surface);
  painter.SetColor(kOpaqueBlack);
  painter.FillEllipse({5, 0, 2, 2});
  EXPECT_EQ(Snapshot(bitmap->Surface()), before);
}

TEST(PixelRowsTest, ALayerAccumulatesAlpha) {
  const auto layer = RowOf({0, 0x80FF0000});
  // Over a clear pixel the layer takes the alpha as it comes. Over one of 0x80 it grows by 0x80 of
  // the 0x7F still missing, about 0x40, to 0xC0, and the red keeps its full strength.
  layer->Surface().BlendRect(layer->Bounds(), 0x80FF0000);
  EXPECT_EQ(Snapshot(layer->Surface()), (Pixels{0x80FF0000, 0xC0FF0000}));
}

// A glyph of three pixels over white: full, half and no cover of the red stripe, the other way round for blue, and
// green half covered throughout. Coverage is kept blue first.
TEST(PixelRowsTest, AGlyphOfStripesBlendsEachChannelByItsOwnCoverage) {
  // Three bytes make a pixel, in the order blue, green, red: the first has 0 for blue, 128 for
  // green and 255 for red.
  const uint8_t stripes[] = {0, 128, 255, 128, 128, 128, 255, 128, 0};
  const uint8_t grey[] = {255, 128, 0};
  const auto draw = [&](PixelFormat format, platform::GlyphCoverage kind, const uint8_t* coverage, Pixel below) {
    const auto bitmap = RowOf(Pixels(3, below), format);
    SoftwareBitmapData surface = bitmap->Surface();
    // Alpha is kept only for a ground that is not opaque, here the clear layer of the last check,
    // where the glyph's cover has to end up in the alpha.
    surface.SetKeepsAlpha(AlphaOf(below) != 255);
    BlendGlyph(surface, {{0, 0, 3, 1}, coverage, 3 * platform::BytesPerPixel(kind), kind}, kOpaqueBlack);
    Pixels coarse = Snapshot(bitmap->Surface());
    for (Pixel& pixel : coarse) pixel &= 0xFFF0F0F0;
    return coarse;
  };
  using enum PixelFormat;
  for (const PixelFormat format : {Argb8888, Rgb888, Rgb565, Abgr8888}) {
    // Black drawn over white: in the first pixel the covered red falls to 0, the half covered
    // green to about 0x7F and the uncovered blue stays 0xFF, which the mask makes 0x0070F0.
    EXPECT_EQ(draw(format, platform::GlyphCoverage::Stripes, stripes, kOpaqueWhite),
              (Pixels{0xFF0070F0, 0xFF707070, 0xFFF07000}))
        << static_cast<int>(format);
    EXPECT_EQ(draw(format, platform::GlyphCoverage::Grey, grey, kOpaqueWhite),
              (Pixels{0xFF000000, 0xFF707070, 0xFFF0F0F0}))
        << static_cast<int>(format);
  }
  // Below a layer's clear pixels there is no colour to keep, so every channel takes the mean.
  EXPECT_EQ(draw(Argb8888, platform::GlyphCoverage::Stripes, stripes, 0), (Pixels{0x7F000000, 0x80000000, 0x7F000000}));
}

TEST(BlitTest, ScalesAndNeverLeavesTheSource) {
  const auto source = RowOf({1, 2, 3});
  const auto blit = [&](const Rect& destination, const Rect& from) {
    const auto target = Bitmap::Create({6, 1});
    target->Surface().BlitScaled(source->Surface(), destination, from);
    return Snapshot(target->Surface());
  };
  EXPECT_EQ(blit({0, 0, 6, 1}, {0, 0, 3, 1}), (Pixels{1, 1, 2, 2, 3, 3}));
  // The source span runs from -2 up to 4, one column for each pixel of the target. The columns -2,
  // -1 and 3 lie outside the picture, and their pixels stay untouched.
  EXPECT_EQ(blit({0, 0, 6, 1}, {-2, 0, 6, 1}), (Pixels{0, 0, 1, 2, 3, 0}));
  // Seven columns shrink to three pixels, each taken from the middle of its share. The first
  // middle is at 7 / 6, in column 1 with the value 2; the second, at 3.5, is already past the end.
  EXPECT_EQ(blit({0, 0, 3, 1}, {0, 0, 7, 1}), (Pixels{2, 0, 0, 0, 0, 0}));
  // The target shows a few pixels around the middle of a huge destination, so all of them take the
  // middle column. Sums over such a rectangle come close to the limits of int.
  EXPECT_EQ(blit({-INT_MAX / 2, 0, INT_MAX, 1}, {0, 0, 3, 1}), Pixels(6, 2));
  EXPECT_EQ(blit({0, 0, 6, 1}, {0, 0, INT_MAX, 1}), Pixels(6, 0));
  EXPECT_EQ(blit({0, 0, 6, 1}, {0, 0, 0, 0}), Pixels(6, 0));
  // Nearly 2^32 pixels: creation returns null, so a size that comes from outside calls for a check
  // of the result.
  EXPECT_EQ(Bitmap::Create({65535, 65535}), nullptr);
}

TEST(CompositeSurfaceTest, ScalesAndFades) {
  DibSection source;
  ASSERT_TRUE(source.CreateFilled({-1, -1}, kOpaqueWhite));
  CompositeSurface surface;
  surface.AttachBitmap(source.Surface());
  const auto target = RowOf(Pixels(4, kOpaqueBlack));
  // The source counts as one pixel wide. Doubled and moved by one it covers the second and third
  // pixel; the dimmed draw that follows has no offset and reaches only the first.
  surface.Draw(target->Surface(), {.offset = {1, 0}, .scale_x = 2}, 255);
  surface.Draw(target->Surface(), {}, 255, CompositeMode::Dimmed);
  EXPECT_EQ(Snapshot(target->Surface()), (Pixels{0xFF323232, kOpaqueWhite, kOpaqueWhite, kOpaqueBlack}));
}

/// An opaque picture is copied at full opacity and faded below it; one with an alpha channel blends by its own alpha;
/// a highlighted one has a faint white laid over it.
TEST(CompositeSurfaceTest, BlendsByTheOpacityAndThePicturesOwnAlpha) {
  // Red at 0x80 over black gives 0x80 of red, and an opacity of 128 halves that again to 0x40.
  // White at 254 of 255 gives 0xFE.
  const struct {
    PixelFormat format;
    Pixel source;
    uint8_t alpha;
    CompositeMode mode;
    Pixel result;
  } cases[] = {
      {PixelFormat::Rgb888, kOpaqueWhite, 255, CompositeMode::Normal, kOpaqueWhite},
      {PixelFormat::Rgb888, kOpaqueWhite, 254, CompositeMode::Normal, 0xFFFEFEFE},
      {PixelFormat::Argb8888, 0x80FF0000, 255, CompositeMode::Normal, 0xFF800000},
      {PixelFormat::Argb8888, 0x80FF0000, 128, CompositeMode::Normal, 0xFF400000},
      {PixelFormat::Rgb888, kOpaqueBlack, 255, CompositeMode::Highlighted, 0xFF1E1E1E},
  };
  for (const auto& each : cases) {
    const auto source = RowOf({each.source}, each.format);
    CompositeSurface surface;
    surface.AttachBitmap(source->Surface());
    const auto target = RowOf({kOpaqueBlack});
    surface.Draw(target->Surface(), {}, each.alpha, each.mode);
    // Blending may round each channel down by one.
    const Pixel drawn = Snapshot(target->Surface())[0];
    for (const int shift : {0, 8, 16, 24}) {
      // The subtraction is signed, so a channel that came out brighter than expected gives -1 and
      // fails, while one that is darker by one passes.
      const int difference = static_cast<int>(each.result >> shift & 0xFF) - static_cast<int>(drawn >> shift & 0xFF);
      EXPECT_TRUE(difference == 0 || difference == 1)
          << std::hex << drawn << " for " << each.source << " at " << int{each.alpha};
    }
  }
}

TEST(ShapesTest, EllipsesAndLines) {
  EXPECT_EQ(Sketch({5, 5}, [](PaintDevice& d) { d.FillEllipse({0, 0, 5, 5}); }), ".###.|#####|#####|#####|.###.|");
  EXPECT_EQ(Sketch({5, 4}, [](PaintDevice& d) { d.DrawEllipse({0, 0, 5, 4}); }), ".###.|#...#|#...#|.###.|");
  // One end lies at 2^30 and the other above the picture, yet the line must still pass through
  // exactly the three pixels of the diagonal.
  EXPECT_EQ(Sketch({3, 3}, [](PaintDevice& d) { d.DrawLineBetween({1 << 30, 1 << 30}, {-9, -9}); }), "#..|.#.|..#|");
  // A line between two points grows with the zoom, as the edges of a rectangle do.
  EXPECT_EQ(Sketch({8, 6},
                   [](PaintDevice& d) {
                     // At three times the size, row 1 becomes row 3 and the line three pixels
                     // thick, so it fills rows 2 to 4. Its columns run from 0 to 6 with both ends
                     // included, which makes seven.
                     d.SetScale(300);
                     d.DrawLineBetween({0, 1}, {2, 1});
                   }),
            "........|........|#######.|#######.|#######.|........|");
}

TEST(BorderTest, StylesAndMitres) {
  const auto line = [](Size size, BorderStyle style, int corner = 0) {
    return Sketch(size, [&](PaintDevice& device) {
      device.DrawBorderLine({{}, size.width, size.height, style, kCssBlack, true, true, corner, corner});
    });
  };
  EXPECT_EQ(line({10, 1}, BorderStyle::Dotted), "#..#..#..#|");
  // Dashes of three pixels with gaps of two; the last dash is cut off by the end of the line.
  EXPECT_EQ(line({12, 1}, BorderStyle::Dashed), "###..###..##|");
  // Five rows split into two, one and two, so the odd row goes to the gap.
  EXPECT_EQ(line({1, 5}, BorderStyle::Double), "#|#|.|#|#|");
  EXPECT_EQ(line({1, 4}, BorderStyle::Groove), "#|#|+|+|");
  // A corner as wide as the border is high takes one more column from each end with every row: 6,
  // 4, then 2.
  EXPECT_EQ(line({6, 3}, BorderStyle::Solid, 3), "######|.####.|..##..|");
}

TEST(OutlineTest, GoesAroundTheUnionOfAnElementsRectangles) {
  const std::string sketch = Sketch({8, 7}, [](PaintDevice& device) {
    device.BeginOutline(1, kCssBlack, BorderStyle::Solid, nullptr);
    device.AddOutlineRect({4, 1, 3, 2});
    device.AddOutlineRect({1, 3, 4, 3});
    device.EndOutline();
  });
  // The ring lies just outside the rectangles: the first one starts at row 1 and its line is in
  // row 0. Where the two touch, at column 4 between rows 2 and 3, no line may part them.
  EXPECT_EQ(sketch, "...#####|...#...#|####...#|#....###|#....#..|#....#..|######..|");
  // A wider outline meets itself on the diagonals at its corners: the inner rows leave their ends to the columns.
  EXPECT_EQ(Sketch({10, 10},
                   [](PaintDevice& device) {
                     // The inset style darkens the top and left edges and lightens the others; a
                     // middle grey leaves room for both.
                     device.BeginOutline(2, CssColor{90, 90, 90, 255}, BorderStyle::Inset, nullptr);
                     device.AddOutlineRect({2, 2, 6, 6});
                     device.EndOutline();
                   }),
            "##########|#########+|##......++|##......++|##......++|##......++|##......++|##......++|#+++++++++|"
            "++++++++++|");
}

TEST(ZoomTest, NeighboursMeetAndNothingVanishes) {
  // The edges are scaled, not the width: 1 becomes 1.5 and is cut to 1, 2 becomes 3. The width is
  // therefore 2, and a neighbour that starts at 2 begins exactly at pixel 3.
  EXPECT_EQ(Zoom(150).ToScreen(Rect{1, 1, 1, 1}), (Rect{1, 1, 2, 2}));
  // Half a pixel would round to nothing, so the size is kept at one.
  EXPECT_EQ(Zoom(50).ToScreen(Rect{0, 0, 1, 1}), (Rect{0, 0, 1, 1}));
  EXPECT_EQ(Zoom(150).ToDocument(4), 3);
  EXPECT_EQ(Zoom(33).Percent(), 33);
}

TEST(ImageMapTest, CirclesAndPolygons) {
  // 3 across and 3 down is a distance of about 4.2, within the radius of 5; 4 and 4 make about
  // 5.7.
  EXPECT_TRUE(InCircleArea({10, 10}, 5, {13, 13}));
  EXPECT_FALSE(InCircleArea({10, 10}, 5, {14, 14}));
  // Pairs of x and y. The point 5,2 cuts a notch into the square from below, so 5,5 lies within
  // the bounds of the shape and still outside it.
  const int notched[] = {0, 0, 10, 0, 10, 10, 5, 2, 0, 10};
  EXPECT_TRUE(InPolygonArea(notched, {1, 5}));
  EXPECT_FALSE(InPolygonArea(notched, {5, 5}));
}

TEST(TextFormatTest, TransformsAndMirrors) {
  using enum TextFormat;
  WideString buffer;
  // The order is reversed and the bracket mirrored, but the two halves of the emoji's surrogate
  // pair must keep their order.
  EXPECT_TRUE(PrepareTextForDisplay(u"a(b\U0001F600", RightToLeft, buffer) == u"\U0001F600b)a");
  // The no-break space becomes a plain space, after which a new word starts, and the invisible
  // direction mark is dropped.
  EXPECT_TRUE(PrepareTextForDisplay(u"one\u00A0\u200Etwo", {Capitalize, StartsWord}, buffer) == u"One Two");
  // The space and the digit have no case and go with the small letters, so the run ends only at
  // the capital.
  EXPECT_EQ(CaseRunLength(u"ab 1C"), 4u);
}

}  // namespace
}  // namespace torvi
