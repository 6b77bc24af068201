#include "support/engine/page_test.h"

namespace torvi {
namespace {

using ScaledTextTest = PageTest;

/// The rightmost column of the screen with ink in the rows of `band`.
int InkRight(const DibDisplayScreen& screen, const Rect& band) {
  int right = 0;
  for (int y = band.y; y < band.Bottom(); ++y) {
    for (int x = band.x; x < band.Right(); ++x) {
      if ((screen.Surface().GetPixel({x, y}) & 0xFF) < 0xE0) right = std::max(right, x + 1);
    }
  }
  return right;
}

// A page laid out at full size and shown smaller places its words by their full-size widths. Drawn with the
// advances of the smaller font, every letter would be off by its rounding, and the gaps between words would
// change by what the word before lost or gained.
TEST_F(ScaledTextTest, ALineZoomedOutEndsWhereItsWordsWerePlaced) {
  Commander().SetScreenScaleLayout(true);
  LoadHtml("<body style='margin: 0; font-size: 15px'><span id=a>" + std::string(150, 'l') + "</span>");
  const Rect line = RectOf("a");
  for (const int percent : {30, 45, 70, 100}) {
    Commander().SetScale(percent);
    Settle();
    const int right = InkRight(Tab().Screen(), {0, 0, 800, line.Bottom() * percent / 100 + 2});
    EXPECT_NEAR(right, line.Right() * percent / 100, 2) << percent << " %";
  }
}

}  // namespace
}  // namespace torvi
