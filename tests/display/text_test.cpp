/*
 * Draws short texts through a PaintDevice and reads the pixels back to check where the ink lands,
 * in which colour and how soft it is. The fixture owns one device with a font of size 20; InkOf
 * runs a whole paint pass with it on a bitmap of its own and returns the ink's box. Tests that
 * look at the colour state, the text devices or the shadow layer open and close the pass
 * themselves. Either way, drawing stands between BeginPaint and EndPaint, and the pixels are read
 * after EndPaint.
 */
#include "display/paint_device.h"
#include "display/painter/offscreen_text_device.h"
#include "display/painter/painter.h"
#include "display/views/display_screen.h"
#include "images/bitmap.h"
#include "support/engine/engine_test.h"

namespace torvi {
namespace {

class DeviceTextTest : public EngineTest {
 protected:
  DeviceTextTest() {
    paint_device_.GetFonts().ResetFont();
    paint_device_.SetFontSize(20);
  }

  /// The box around the ink of a text that is drawn over a delayed white background.
  Rect InkOf(WideView text, Flags<TextFormat> format = {}) {
    const auto bitmap = Bitmap::Create({300, 100});
    Painter painter(bitmap->Surface());
    paint_device_.DrawBackgroundColor(nullptr, paint_device_.BeginPaint(bitmap->Bounds(), painter, {}), kCssWhite);
    paint_device_.GetFonts().DrawTextTransformed({10, 10}, text, format);
    paint_device_.EndPaint();
    Rect ink;
    for (int y = 0; y < bitmap->Height(); ++y) {
      for (int x = 0; x < bitmap->Width(); ++x) {
        // On a white page green falls from 255 as ink covers a pixel, so below 128 the pixel is
        // about half covered or more, and the pale rim of the letters is left out. With no such
        // pixel the box stays empty.
        if (GreenOf(bitmap->Row(y)[x]) < 128) ink = ink.Union({x, y, 1, 1});
      }
    }
    return ink;
  }

  PaintDevice paint_device_;
};

TEST_F(DeviceTextTest, OnlyAPaintPassTakesAColourValueWhileAnRgbOneCountsAtAnyTime) {
  constexpr CssColor kRed{255, 0, 0, 255}, kGreen{0, 255, 0, 255}, kBlue{0, 0, 255, 255};
  paint_device_.SetColorRgb(0, 0, 255);
  // Outside a pass neither SetColor nor a changed DrawState replaces the blue that SetColorRgb
  // set, so red and green are both dropped here.
  paint_device_.SetColor(kRed);
  DrawingState::DrawState state = paint_device_.GetDrawState();
  state.color = kGreen;
  paint_device_.SetDrawState(state);
  EXPECT_EQ(paint_device_.GetColor(), kBlue);

  const auto bitmap = Bitmap::Create({4, 4});
  Painter painter(bitmap->Surface());
  paint_device_.BeginPaint(bitmap->Bounds(), painter, {});
  // No colour is set since the pass began, so this half shows that the blue from before it carries
  // over; the right half then takes the red, which counts now.
  paint_device_.FillRect({0, 0, 2, 4});
  paint_device_.SetColor(kRed);
  EXPECT_EQ(paint_device_.GetColor(), kRed);
  paint_device_.FillRect({2, 0, 2, 4});
  paint_device_.EndPaint();
  EXPECT_EQ(BlueOf(bitmap->Row(0)[0]), 255);
  EXPECT_EQ(RedOf(bitmap->Row(0)[3]), 255);
}

/// The device's fonts draw through the text device that painters share: what the target showed around the text comes
/// back from it untouched, pixel for pixel, and the ink lands where the text is, in the text's colour.
TEST_F(DeviceTextTest, DeviceFontsDrawThroughTheSharedTextDeviceAndLeaveTheRestAsItWas) {
  for (const PixelFormat format : {PixelFormat::Argb8888, PixelFormat::Rgb565}) {
    SCOPED_TRACE(static_cast<int>(format));
    const auto bitmap = Bitmap::Create({300, 100}, format);
    ASSERT_TRUE(bitmap);
    const SoftwareBitmapData& surface = bitmap->Surface();
    // The pattern varies with both x and y, so pixels put back a row or a column out of place
    // would differ from it.
    for (int y = 0; y < 100; ++y)
      for (int x = 0; x < 300; ++x)
        surface.FillRect({x, y, 1, 1}, PackPixel(x * 7 & 255, 200 + (y & 31), (x + y) & 255));
    // The pattern is read back rather than worked out again, because Rgb565 keeps fewer bits than
    // were written.
    std::vector<Pixel> before;
    for (int y = 0; y < 100; ++y)
      for (int x = 0; x < 300; ++x) before.push_back(surface.GetPixel({x, y}));

    Painter painter(surface);
    paint_device_.BeginPaint(bitmap->Bounds(), painter, {});
    paint_device_.SetColorRgb(0, 0, 255);
    paint_device_.GetFonts().DrawTextTransformed({40, 30}, u"HHH", {});
    paint_device_.EndPaint();

    const Rect cell{40, 30, paint_device_.GetFonts().GetTextWidth(u"HHH"), paint_device_.GetFonts().GetFontHeight()};
    int inked = 0;
    for (int y = 0; y < 100; ++y) {
      for (int x = 0; x < 300; ++x) {
        const Pixel now = surface.GetPixel({x, y});
        if (now == before[y * 300 + x]) continue;
        ASSERT_TRUE(cell.Inset(-2).Contains(Point{x, y})) << x << "," << y;
        inked += BlueOf(now) > 240 && RedOf(now) < 16;
      }
    }
    EXPECT_GT(inked, 20);
    const OffscreenTextDevice* device = SharedOffscreenTextDevice(format);
    ASSERT_TRUE(device);
    EXPECT_TRUE(device->TextRect().Contains(cell));
    // One blue in two byte orders: the device holds it as 0x0000FF with blue lowest, its context
    // as 0xFF0000 with blue highest.
    EXPECT_EQ(device->TextColor(), 0x0000FF);
    EXPECT_EQ(device->Context()->TextColor(), 0xFF0000u);
  }
}

/// A screen whose buffer is a text device's bitmap has text drawn straight into it, also through a narrowed painter,
/// and no shared device takes part.
TEST_F(DeviceTextTest, AScreenThatIsATextDevicesBitmapTakesItsTextDirectly) {
  DibDisplayScreen screen({200, 80}, PixelFormat::Bgra8888);
  ASSERT_TRUE(screen.TextDevice());
  EXPECT_EQ(screen.Surface().TextDevice(), screen.TextDevice());
  EXPECT_EQ(screen.Surface().GetPixelAddress({0, 0}), screen.TextDevice()->Bits());
  // A device left by earlier drawing would make the same check after the text meaningless, so
  // there must be none yet.
  ASSERT_FALSE(SharedOffscreenTextDevice(PixelFormat::Bgra8888));

  const Rect area{50, 20, 100, 40};
  Painter painter(screen.Surface().Narrow(area));
  paint_device_.BeginPaint(Rect::At({}, area.GetSize()), painter, {});
  paint_device_.SetColorRgb(255, 0, 0);
  // x = -10 in the narrowed area is x = 40 on the screen, so the first ten columns of the text
  // must be cut off at the area's edge, x = 50.
  paint_device_.GetFonts().DrawTextTransformed({-10, 5}, u"HHHHHHHHHH", {});
  paint_device_.EndPaint();

  EXPECT_EQ(screen.TextDevice()->TextColor(), 0xFF0000);
  EXPECT_FALSE(SharedOffscreenTextDevice(PixelFormat::Bgra8888));
  int inked = 0;
  for (int y = 0; y < 80; ++y) {
    for (int x = 0; x < 200; ++x) {
      const Pixel pixel = screen.Surface().GetPixel({x, y});
      // The corner pixel lies outside the area and serves as the background that ink is told from.
      if (pixel == screen.Surface().GetPixel({0, 0})) continue;
      ASSERT_TRUE(area.Contains(Point{x, y})) << x << "," << y;
      inked += RedOf(pixel) > 200 && GreenOf(pixel) < 60;
    }
  }
  EXPECT_GT(inked, 20);
}

TEST_F(DeviceTextTest, TextStandsOnItsBaselineAndIsAsWideAsMeasured) {
  for (const int percent : {100, 200}) {
    paint_device_.SetScale(percent);
    // The ink is found in device pixels and taken back to document units, so both scales share the
    // expected numbers. H has no descender, so its lowest ink marks the baseline.
    const Rect ink = paint_device_.ScaleRectToDoc(InkOf(u"HHH"));
    EXPECT_NEAR(ink.Bottom(), 10 + paint_device_.GetFonts().GetFontAscent(), 1);
    EXPECT_NEAR(ink.Right(), 10 + paint_device_.GetFonts().GetTextWidth(u"HHH"), 3);
  }
}

TEST_F(DeviceTextTest, SmallCapitalsAreLowerAndShareTheBaseline) {
  const Rect capitals = InkOf(u"HH");
  const Rect small = InkOf(u"hh", TextFormat::SmallCaps);
  EXPECT_EQ(small.Bottom(), capitals.Bottom());
  EXPECT_LT(small.height, capitals.height);
  EXPECT_LT(paint_device_.GetFonts().GetTextWidthTransformed(u"Hh", TextFormat::SmallCaps),
            paint_device_.GetFonts().GetTextWidth(u"HH"));
  // Measuring and drawing small capitals must leave the device's own font size as it was.
  EXPECT_EQ(paint_device_.GetFontAttributes().size, 20);
}

TEST_F(DeviceTextTest, AFontOfNoSizeDrawsNothing) {
  paint_device_.SetFontSize(0);
  EXPECT_EQ(paint_device_.GetFonts().GetTextWidth(u"H"), 0);
  EXPECT_TRUE(InkOf(u"H").IsEmpty());
}

TEST_F(DeviceTextTest, ABlurredShadowIsSoftAndReachesPastTheInk) {
  const Rect sharp = InkOf(u"HHH");
  const auto bitmap = Bitmap::Create({300, 100});
  Painter painter(bitmap->Surface());
  paint_device_.DrawBackgroundColor(nullptr, paint_device_.BeginPaint(bitmap->Bounds(), painter, {}), kCssWhite);
  const Rect text{10, 10, paint_device_.GetFonts().GetTextWidthTransformed(u"HHH", {}),
                  paint_device_.GetFonts().GetFontHeight()};
  ASSERT_TRUE(paint_device_.BeginShadowLayer(text, 6));
  paint_device_.SetColorRgb(0, 0, 0);
  paint_device_.GetFonts().DrawTextTransformed({10, 10}, u"HHH", {});
  paint_device_.EndShadowLayer();
  paint_device_.EndPaint();

  int darkest = 255;
  int greys = 0;
  Rect shaded;
  for (int y = 0; y < bitmap->Height(); ++y) {
    for (int x = 0; x < bitmap->Width(); ++x) {
      const int green = static_cast<int>(GreenOf(bitmap->Row(y)[x]));
      darkest = std::min(darkest, green);
      if (green < 250) shaded = shaded.Union({x, y, 1, 1});
      if (green > 20 && green < 235) ++greys;
    }
  }
  // Sharp text has a thin anti-aliased rim; a blur of radius 6 spreads the strokes into a wide ramp.
  EXPECT_GT(darkest, 0);
  // For a sharp box of 40 by 14, more than 280 pixels must be neither near black nor near white.
  EXPECT_GT(greys, sharp.width * sharp.height / 2);
  EXPECT_LE(shaded.x, sharp.x - 2);
  EXPECT_GE(shaded.Right(), sharp.Right() + 2);
  EXPECT_LE(shaded.y, sharp.y - 2);
}

}  // namespace
}  // namespace torvi
