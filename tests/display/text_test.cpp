#include "display/paint_device.h"
#include "display/painter/painter.h"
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
  paint_device_.SetColor(kRed);
  DrawingState::DrawState state = paint_device_.GetDrawState();
  state.color = kGreen;
  paint_device_.SetDrawState(state);
  EXPECT_EQ(paint_device_.GetColor(), kBlue);

  const auto bitmap = Bitmap::Create({4, 4});
  Painter painter(bitmap->Surface());
  paint_device_.BeginPaint(bitmap->Bounds(), painter, {});
  paint_device_.FillRect({0, 0, 2, 4});
  paint_device_.SetColor(kRed);
  EXPECT_EQ(paint_device_.GetColor(), kRed);
  paint_device_.FillRect({2, 0, 2, 4});
  paint_device_.EndPaint();
  EXPECT_EQ(BlueOf(bitmap->Row(0)[0]), 255);
  EXPECT_EQ(RedOf(bitmap->Row(0)[3]), 255);
}

TEST_F(DeviceTextTest, TextStandsOnItsBaselineAndIsAsWideAsMeasured) {
  for (const int percent : {100, 200}) {
    paint_device_.SetScale(percent);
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
  EXPECT_GT(greys, sharp.width * sharp.height / 2);
  EXPECT_LE(shaded.x, sharp.x - 2);
  EXPECT_GE(shaded.Right(), sharp.Right() + 2);
  EXPECT_LE(shaded.y, sharp.y - 2);
}

}  // namespace
}  // namespace torvi
