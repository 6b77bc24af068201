/*
 * Drags the corner between a page's two scrollbars and checks which window sizes the tab is asked
 * for, then paints a corner alone and counts its colours. A drag resizes only where the view's
 * corner is also the window's, so LoadWidePage varies the window's size while the point that
 * DragCorner presses stays the same.
 */
#include <algorithm>

#include "support/engine/page_test.h"
#include "widgets/forms/scrollbar_widget.h"
#include "widgets/widget_screen.h"

namespace torvi {
namespace {

/// A tab whose view fills its window, with both scrollbars, so that their corner lies at the window's.
class ResizeCornerTest : public PageTest {
 protected:
  void LoadWidePage(Size window) {
    Commander().SetShowScrollbars(true);
    Tab().outer_size = window;
    LoadHtml("<body style='margin: 0'><div style='width: 2000px; height: 2000px'></div>");
  }
  void DragCorner(Point to) {
    PressPointer(kGrip);
    MovePointer(kGrip + Point{-30, -20});
    MovePointer(to);
    ReleasePointer(to);
    MovePointer(to + Point{-40, -40});
  }

  static constexpr Point kGrip{797, 597};
};

TEST_F(ResizeCornerTest, DraggingTheCornerAtTheWindowsCornerResizesTheWindowWithThePointer) {
  LoadWidePage({800, 600});
  DragCorner({697, 547});
  // The pointer keeps its 3 pixels from the window's corner: the move to (767, 577) asks for 770
  // by 580. The move after the release adds no entry.
  const std::vector<Size> asked{{770, 580}, {700, 550}};
  EXPECT_EQ(Tab().window_resizes, asked) << "the release ends the drag";
}

TEST_F(ResizeCornerTest, ACornerThatIsNotTheWindowsResizesNothing) {
  LoadWidePage({1000, 600});
  DragCorner({697, 547});
  EXPECT_TRUE(Tab().window_resizes.empty());
  LoadWidePage({});
  DragCorner({697, 547});
  EXPECT_TRUE(Tab().window_resizes.empty()) << "a window that the embedder gives no size for";
}

class PlainResizeCornerTest : public WidgetScreenTest {
 protected:
  PlainResizeCornerTest() : WidgetScreenTest(false) {}
};

TEST_F(PlainResizeCornerTest, OnlyACornerThatResizesShowsGripLines) {
  ResizeCorner& corner = Add<ResizeCorner>({100, 100, 16, 16});
  const auto shades = [this] {
    const std::vector<Pixel> pixels = Pixels();
    std::vector<Pixel> inside;
    for (int y = 100; y < 116; ++y)
      for (int x = 100; x < 116; ++x) inside.push_back(pixels[y * kScreen.width + x]);
    // unique drops only equal neighbours, so the pixels are sorted first; the tail it returns then
    // begins right after the distinct colours, which gives their count.
    std::ranges::sort(inside);
    return std::ranges::unique(inside).begin() - inside.begin();
  };
  EXPECT_EQ(shades(), 1);
  corner.SetActive(true);
  EXPECT_EQ(shades(), 3) << "the face, and the dark and light lines of the grip";
  corner.SetActive(false);
  EXPECT_EQ(shades(), 1);
}

}  // namespace
}  // namespace torvi
