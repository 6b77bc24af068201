/*
 * Draws shapes on a 40 by 40 canvas and reads back single pixels, or, in a hit-testing mode, the
 * element or elements that were hit. Tests set the paint in the canvas's values first and then
 * call a draw method, which uses the values of that moment. The target has to be prepared before
 * pixels can be read. The last test checks the gradient start adjustment without a canvas.
 */
#include "svg/render/svg_canvas.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "svg/render/svg_gradient.h"
#include "svg/render/svg_image_element.h"
#include "svg/values/svg_status.h"
#include "vector/paths/vector_path.h"

namespace torvi {
namespace {

constexpr uint32_t kSvgRed = 0xff0000ff;  // Red in the low byte.
// The same red as a target pixel, where alpha is the top byte and red comes next. Fill and stroke
// values use the other order, so the two constants are not interchangeable.
constexpr Pixel kRed = 0xffff0000;

class SvgCanvasTest : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(SvgCanvas::Create({40, 40}, canvas_), STATUS_OK);
    // An empty area gives a target over the whole canvas, so the coordinates passed to At are
    // canvas coordinates.
    ASSERT_EQ(canvas_->PrepareTarget({}), STATUS_OK);
    canvas_->values.fill_color = kSvgRed;
  }
  Pixel At(int x, int y) const { return canvas_->target()->Row(y)[x]; }

  std::unique_ptr<SvgCanvas> canvas_;
};

TEST_F(SvgCanvasTest, AnEmptyCanvasIsNotMade) {
  std::unique_ptr<SvgCanvas> canvas;
  EXPECT_EQ(SvgCanvas::Create({0, 10}, canvas), STATUS_ERROR);
  EXPECT_FALSE(canvas);
}

TEST_F(SvgCanvasTest, FillsShapesThroughTheTransform) {
  // Scaling turns the square from 5 to 10 into one from 10 to 20. Pixel 20 is already outside, and
  // the dirty rectangle is in pixels after the transform.
  canvas_->values.transform = SvgMatrix::Scaling(2, 2);
  ASSERT_EQ(canvas_->DrawRect(5, 5, 5, 5, 0, 0), STATUS_OK);
  EXPECT_EQ(At(15, 15), kRed);
  EXPECT_EQ(At(9, 9), 0u);
  EXPECT_EQ(At(20, 20), 0u);
  EXPECT_EQ(canvas_->dirty_rect(), (Rect{10, 10, 10, 10}));
}

TEST_F(SvgCanvasTest, NoFillAndNoStrokeDrawNothing) {
  canvas_->values.fill_kind = SvgPaintKind::None;
  ASSERT_EQ(canvas_->DrawEllipse(20, 20, 10, 10), STATUS_OK);
  EXPECT_EQ(At(20, 20), 0u);
}

TEST_F(SvgCanvasTest, DashesOfZeroLengthStrokeSolid) {
  canvas_->values.fill_kind = SvgPaintKind::None;
  canvas_->values.stroke_kind = SvgPaintKind::Color;
  canvas_->values.stroke_color = kSvgRed;
  canvas_->values.stroke_width = 4;
  // Dashes that add up to zero never advance along the line, so they must count as no dashes at
  // all.
  canvas_->values.dashes = std::make_shared<const std::vector<float>>(std::vector<float>{0, 0});
  ASSERT_EQ(canvas_->DrawLine(0, 20, 40, 20), STATUS_OK);
  for (int x = 1; x < 39; x += 3) EXPECT_EQ(At(x, 20), kRed) << x;
}

TEST_F(SvgCanvasTest, DashesCutTheStroke) {
  canvas_->values.stroke_kind = SvgPaintKind::Color;
  canvas_->values.stroke_color = kSvgRed;
  canvas_->values.stroke_width = 4;
  // Painted from 0 to 10 and from 20 to 30, with gaps between, so 15 falls in a gap.
  canvas_->values.dashes = std::make_shared<const std::vector<float>>(std::vector<float>{10, 10});
  ASSERT_EQ(canvas_->DrawLine(0, 20, 40, 20), STATUS_OK);
  EXPECT_EQ(At(5, 20), kRed);
  EXPECT_EQ(At(15, 20), 0u);
  EXPECT_EQ(At(25, 20), kRed);
}

TEST_F(SvgCanvasTest, AnEmptyPointListIsRefused) { EXPECT_EQ(canvas_->DrawPolygon({}), SVG_STATUS_BAD_ARGUMENT); }

TEST_F(SvgCanvasTest, PointHitTestingFindsTheShapeUnderThePoint) {
  // The test only compares the pointer, so the address of an int can play the element. It must not
  // be dereferenced.
  int element_stand_in = 0;
  canvas_->SetElement(reinterpret_cast<HtmlElement*>(&element_stand_in));
  canvas_->BeginHitPoint({12, 12});
  ASSERT_EQ(canvas_->DrawRect(10, 10, 5, 5, 0, 0), STATUS_OK);
  EXPECT_EQ(canvas_->hit_element(), reinterpret_cast<HtmlElement*>(&element_stand_in));
  EXPECT_EQ(At(12, 12), 0u);  // Nothing drawn.

  // Hit testing is still on, so the earlier result is cleared by hand. The same rectangle without
  // a fill is then no hit.
  canvas_->SetHitElement(nullptr);
  canvas_->values.fill_kind = SvgPaintKind::None;
  ASSERT_EQ(canvas_->DrawRect(10, 10, 5, 5, 0, 0), STATUS_OK);
  EXPECT_EQ(canvas_->hit_element(), nullptr);
}

TEST_F(SvgCanvasTest, ClipsToTheClipRectangle) {
  canvas_->SetClipRect({0, 0, 20, 40});
  EXPECT_TRUE(canvas_->IntersectsClip({10, 10, 5, 5}));
  EXPECT_FALSE(canvas_->IntersectsClip({30, 10, 5, 5}));
  ASSERT_EQ(canvas_->DrawRect(0, 0, 40, 40, 0, 0), STATUS_OK);
  EXPECT_EQ(At(10, 10), kRed);
  EXPECT_EQ(At(30, 10), 0u);
  canvas_->ClearClipRect();
  EXPECT_TRUE(canvas_->IntersectsClip({30, 10, 5, 5}));
  // With no clip rectangle set, this area intersects the clip but does not count as contained in
  // it.
  EXPECT_FALSE(canvas_->ContainedInClip({30, 10, 5, 5}));
}

TEST_F(SvgCanvasTest, ATargetThatCoversTheAreaKeepsItsPixels) {
  ASSERT_EQ(canvas_->DrawRect(0, 0, 40, 40, 0, 0), STATUS_OK);
  // The area lies inside the existing target, so that target is kept with its size and pixels.
  ASSERT_EQ(canvas_->PrepareTarget({5, 5, 10, 10}), STATUS_OK);
  EXPECT_EQ(canvas_->target_rect(), (Rect{0, 0, 40, 40}));
  EXPECT_EQ(At(0, 0), kRed);
}

TEST_F(SvgCanvasTest, APlaceholderShowsACheckerboardCrossedInRed) {
  ASSERT_EQ(SvgDrawPlaceholder(*canvas_, {0, 0, 40, 40}), STATUS_OK);
  // The diagonals cross in the middle; squares of 5 units, half black, alternate with gaps.
  EXPECT_GT(RedOf(At(20, 20)), 200u);
  EXPECT_GT(AlphaOf(At(20, 20)), 0u);
  // Counting squares of 5 from zero, this is column 0, row 1. The black ones have an odd sum of
  // column and row: column 1, row 1 is a gap, and column 1, row 0 is black again. The three points
  // lie off the red diagonals.
  EXPECT_EQ(At(1, 9), 0x80000000u);
  EXPECT_EQ(At(5, 9), 0u);
  EXPECT_EQ(At(6, 3), 0x80000000u);
  EXPECT_EQ(canvas_->values.fill_color, kSvgRed);  // The paint state is given back.
}

TEST_F(SvgCanvasTest, APlaceholderFarTallerThanWideStaysCheap) {
  // Squares of a ten-thousandth of a pixel would make a hundred million rows.
  ASSERT_EQ(SvgDrawPlaceholder(*canvas_, {0, 0, 0.0001f, 10000}), STATUS_OK);
  // The height alone is the problem here: squares of at most 5 units would still make two hundred
  // million rows.
  ASSERT_EQ(SvgDrawPlaceholder(*canvas_, {0, 0, 4, 1e9f}), STATUS_OK);
}

TEST_F(SvgCanvasTest, RectangleHitTestingListsWhatMeetsOrLiesInside) {
  int first = 0, second = 0;
  const auto element = [](int& stand_in) { return reinterpret_cast<HtmlElement*>(&stand_in); };
  // The area runs from 12 to 22 both ways, so the first rectangle shares the part from 12 to 15
  // with it. A hit is recorded for the element set last, so SetElement comes before each draw.
  canvas_->BeginHitIntersect({12, 12, 10, 10});
  EXPECT_TRUE(canvas_->IsHitTesting());
  canvas_->SetElement(element(first));
  ASSERT_EQ(canvas_->DrawRect(0, 0, 15, 15, 0, 0), STATUS_OK);  // Overlaps a corner.
  canvas_->SetElement(element(second));
  ASSERT_EQ(canvas_->DrawRect(30, 30, 5, 5, 0, 0), STATUS_OK);  // Apart.
  EXPECT_EQ(canvas_->hit_list(), std::vector<HtmlElement*>{element(first)});

  // The list is emptied by hand so that the first mode's hit cannot pass for one of the second.
  canvas_->hit_list().clear();
  canvas_->BeginHitEnclose({10, 10, 20, 20});
  canvas_->SetElement(element(first));
  ASSERT_EQ(canvas_->DrawRect(12, 12, 5, 5, 0, 0), STATUS_OK);
  canvas_->SetElement(element(second));
  ASSERT_EQ(canvas_->DrawRect(5, 12, 10, 5, 0, 0), STATUS_OK);  // Sticks out on the left.
  EXPECT_EQ(canvas_->hit_list(), std::vector<HtmlElement*>{element(first)});
  EXPECT_EQ(At(14, 14), 0u);  // Nothing drawn.

  canvas_->EndHitTest();
  EXPECT_FALSE(canvas_->IsHitTesting());
}

TEST(SvgGradientTest, TheStartMovesSoThatColourLinesStayAcrossTheStretchedVector) {
  SvgGradient gradient;
  gradient.box = {0, 0, 100, 50};
  SvgPoint start{0, 0};
  const SvgPoint end{1, 1};
  // Only the start is changed. Unadjusted, the vector would be (100, 50) in pixels and the colour
  // lines (100, -50), whose product of 7500 shows they are not perpendicular.
  SvgGradientAdjustStart(gradient, start, end);
  EXPECT_NEAR(start.x, 0.6f, 1e-4);
  EXPECT_NEAR(start.y, -0.6f, 1e-4);
  // In pixels the vector now stands across the colour lines, which run along (1, -1) of the box.
  const float vx = (end.x - start.x) * 100, vy = (end.y - start.y) * 50;
  // With the new start the vector is (40, 80), and 40 * 100 - 80 * 50 is 0.
  EXPECT_NEAR(vx * 100 + vy * -50, 0, 1e-2);

  SvgPoint same{3, 4};
  gradient.box = {0, 0, 0, 0};  // A zero box leaves the start where it is.
  SvgGradientAdjustStart(gradient, same, {5, 6});
  EXPECT_EQ(same, (SvgPoint{3, 4}));
}

}  // namespace
}  // namespace torvi
