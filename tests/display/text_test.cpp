#include "display/paint_device.h"
#include "display/painter/painter.h"
#include "images/bitmap.h"
#include "support/engine/engine_test.h"

namespace torvi {
namespace {

class DeviceTextTest : public EngineTest {
 protected:
  DeviceTextTest() {
    paint_device_.ResetFont();
    paint_device_.SetFontSize(20);
  }

  /// The box around the ink of a text that is drawn over a delayed white background.
  Rect InkOf(WideView text, Flags<TextFormat> format = {}) {
    const auto bitmap = Bitmap::Create({300, 100});
    Painter painter(bitmap->Surface());
    paint_device_.DrawBackgroundColor(nullptr, paint_device_.BeginPaint(bitmap->Bounds(), painter, {}), kCssWhite);
    paint_device_.DrawTextTransformed({10, 10}, text, format);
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

TEST_F(DeviceTextTest, TextStandsOnItsBaselineAndIsAsWideAsMeasured) {
  for (const int percent : {100, 200}) {
    paint_device_.SetScale(percent);
    const Rect ink = paint_device_.ScaleRectToDoc(InkOf(u"HHH"));
    EXPECT_NEAR(ink.Bottom(), 10 + paint_device_.GetFontAscent(), 1);
    EXPECT_NEAR(ink.Right(), 10 + paint_device_.GetTextWidth(u"HHH"), 3);
  }
}

TEST_F(DeviceTextTest, SmallCapitalsAreLowerAndShareTheBaseline) {
  const Rect capitals = InkOf(u"HH");
  const Rect small = InkOf(u"hh", TextFormat::SmallCaps);
  EXPECT_EQ(small.Bottom(), capitals.Bottom());
  EXPECT_LT(small.height, capitals.height);
  EXPECT_LT(paint_device_.GetTextWidthTransformed(u"Hh", TextFormat::SmallCaps), paint_device_.GetTextWidth(u"HH"));
  EXPECT_EQ(paint_device_.GetFontAttributes().size, 20);
}

TEST_F(DeviceTextTest, AFontOfNoSizeDrawsNothing) {
  paint_device_.SetFontSize(0);
  EXPECT_EQ(paint_device_.GetTextWidth(u"H"), 0);
  EXPECT_TRUE(InkOf(u"H").IsEmpty());
}

}  // namespace
}  // namespace torvi
