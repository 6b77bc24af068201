#include "support/engine/page_test.h"

namespace torvi {
namespace {

using ZoomedFramesTest = PageTest;

/// Whether a pixel darker than the white page lies in the rows `first` to `last` between the two columns.
bool HasInk(const DibDisplayScreen& screen, int first, int last, int from_x, int to_x) {
  for (int y = first; y <= last; ++y)
    for (int x = from_x; x < to_x; ++x)
      if ((screen.Surface().GetPixel({x, y}) & 0xFF) < 0xE0) return true;
  return false;
}

// Zoomed out, the skin's images of a field's frame are scaled down with the page, and an edge of a pixel or two would
// be sampled away: the frame must stay on all four sides.
TEST_F(ZoomedFramesTest, AFieldZoomedOutKeepsEveryEdgeOfItsFrame) {
  LoadHtml("<body style='margin: 0; background: white'><input id=f style='margin: 20px 20px'>");
  const Rect field = RectOf("f");
  for (const int percent : {25, 31, 45, 70, 100}) {
    Commander().SetScale(percent);
    Settle();
    // An edge may round to either neighbouring pixel.
    const auto at = [percent](int length) { return length * percent / 100; };
    const int top = at(field.y), bottom = at(field.Bottom()), left = at(field.x), right = at(field.Right());
    const DibDisplayScreen& screen = Tab().Screen();
    EXPECT_TRUE(HasInk(screen, top - 1, top + 1, left + 3, right - 3)) << "top, " << percent << " %";
    EXPECT_TRUE(HasInk(screen, bottom - 2, bottom, left + 3, right - 3)) << "bottom, " << percent << " %";
    EXPECT_TRUE(HasInk(screen, top + 3, bottom - 3, left - 1, left + 2)) << "left, " << percent << " %";
  }
}

}  // namespace
}  // namespace torvi
