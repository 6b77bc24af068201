#include <gtest/gtest.h>

#include "widgets/popup_widget_window.h"

namespace torvi {
namespace {

// A popup opens under the control that asked for it, above it when there is more room there, and stays on the screen.
TEST(PopupPlacementTest, APopupOpensWhereItHasRoom) {
  const Rect screen{0, 0, 480, 640};
  const struct {
    Rect control;
    Size wanted;
    Rect placed;
    bool fit = false;
  } kCases[] = {
      {{10, 100, 100, 20}, {200, 300}, {10, 120, 200, 300}},   // below, as asked
      {{10, 600, 100, 20}, {200, 300}, {10, 300, 200, 300}},   // above, where the room is
      {{10, 30, 100, 600}, {200, 300}, {10, 0, 200, 40}},      // little room either way: never under 40 pixels
      {{10, 300, 100, 20}, {200, 400}, {10, 320, 200, 320}},   // below, shrunk to the room there
      {{10, 20, 100, 600}, {200, 300}, {10, 620, 200, 20}},    // below, in what little room there is
      {{400, 100, 60, 20}, {200, 100}, {280, 120, 200, 100}},  // pushed left off the right edge
      {{400, 100, 60, 20}, {600, 100}, {0, 120, 480, 100}},    // and narrowed to the screen, never past either edge
      // Fitting takes all the room on the roomier side even where the popup would fit below.
      {{10, 100, 100, 20}, {200, 300}, {10, 120, 200, 520}, true},
      {{10, 400, 100, 20}, {200, 100}, {10, 300, 200, 100}, true},
  };
  for (const auto& [control, wanted, placed, fit] : kCases) {
    EXPECT_EQ(ComputePopupRect(control, wanted, screen, fit), placed) << control.x << "," << control.y;
  }
}

}  // namespace
}  // namespace torvi
