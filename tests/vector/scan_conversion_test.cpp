/*
 * Draws known shapes into small targets and reads single pixels back to check coverage, fill
 * rules, clipping, masks and block moves. In the fixture Make comes first: it sizes the renderer
 * and gives it an empty target and opaque black, so the alpha of a pixel drawn once is its
 * coverage. Fill builds a path with AddPolygon and draws it, and Alpha reads the result. Calling
 * Make again starts over on a clean target, and the dirty box tells what area a drawing touched.
 */
#include <gtest/gtest.h>

#include <initializer_list>

#include "vector/fillers/gradient_filler.h"
#include "vector/paths/vector_path.h"
#include "vector/vector_renderer.h"

namespace torvi {
namespace {

struct Point {
  float x, y;
};

class ScanTest : public ::testing::Test {
 protected:
  void Make(int width, int height, int quality = 4) {
    ASSERT_EQ(renderer_.Init(width, height, quality), STATUS_OK);
    ASSERT_EQ(renderer_.CreateClearedTarget(true, 0, 0, &target_), STATUS_OK);
    // Making a new target frees the previous one, so the renderer's bare pointer has to be
    // renewed.
    renderer_.SetRenderTarget(target_.get());
    renderer_.SetColor(kOpaqueBlack);
  }
  // Adds one more subpath to the path and leaves it open; filling closes it, so the first point
  // need not be repeated.
  void AddPolygon(VectorPath& path, std::initializer_list<Point> points) {
    bool first = true;
    for (const Point p : points) {
      ASSERT_EQ(first ? path.MoveTo(p.x, p.y) : path.LineTo(p.x, p.y), STATUS_OK);
      first = false;
    }
  }
  Status Fill(std::initializer_list<Point> points) {
    VectorPath path;
    AddPolygon(path, points);
    return renderer_.FillPath(path, nullptr);
  }
  // The row is indexed directly, so x and y must lie inside the target.
  uint32_t Alpha(int x, int y) const { return AlphaOf(target_->Row(y)[x]); }

  VectorRenderer renderer_;
  std::unique_ptr<VectorBufferTarget> target_;
};

TEST_F(ScanTest, ARectangleOnPixelEdgesCoversExactlyItsPixels) {
  Make(30, 30);
  ASSERT_EQ(Fill({{10, 10}, {20, 10}, {20, 20}, {10, 20}}), STATUS_OK);
  for (int y = 0; y < 30; ++y)
    for (int x = 0; x < 30; ++x)
      ASSERT_EQ(Alpha(x, y), x >= 10 && x < 20 && y >= 10 && y < 20 ? 255u : 0u) << x << "," << y;
  const auto& box = target_->GetDirtyBox();
  EXPECT_EQ(box.min_y, 10);
  // The box includes its last row, so an edge at y 20 gives 19.
  EXPECT_EQ(box.max_y, 19);
  // Across, the box may be wider than the shape but must not be narrower.
  EXPECT_LE(box.min_x, 10);
  EXPECT_GE(box.max_x, 19);
}

TEST_F(ScanTest, AHalfCoveredColumnGetsHalfItsSamples) {
  // Two of four sub-columns on each of four sub-rows: 8 * 255 >> 4.
  Make(30, 30, 4);
  ASSERT_EQ(Fill({{10.5f, 10}, {20, 10}, {20, 20}, {10.5f, 20}}), STATUS_OK);
  EXPECT_EQ(Alpha(10, 15), 127u);
  EXPECT_EQ(Alpha(11, 15), 255u);
  EXPECT_EQ(Alpha(9, 15), 0u);
  // One sample per pixel, lying exactly on the edge, counts as left of it.
  Make(30, 30, 0);
  ASSERT_EQ(Fill({{10.5f, 10}, {20, 10}, {20, 20}, {10.5f, 20}}), STATUS_OK);
  EXPECT_EQ(Alpha(10, 15), 0u);
  EXPECT_EQ(Alpha(11, 15), 255u);
}

TEST_F(ScanTest, OverlapsFollowTheFillRule) {
  for (const bool even_odd : {false, true}) {
    Make(40, 40);
    renderer_.even_odd = even_odd;
    VectorPath path;
    AddPolygon(path, {{5, 5}, {25, 5}, {25, 25}, {5, 25}});
    AddPolygon(path, {{15, 15}, {35, 15}, {35, 35}, {15, 35}});
    ASSERT_EQ(renderer_.FillPath(path, nullptr), STATUS_OK);
    // Both squares run the same way round, so their overlap has winding number 2: filled under
    // nonzero, a hole under even-odd.
    EXPECT_EQ(Alpha(20, 20), even_odd ? 0u : 255u);
    EXPECT_EQ(Alpha(10, 10), 255u);
    EXPECT_EQ(Alpha(30, 30), 255u);
    // The hit test must agree with what the fill draws.
    EXPECT_EQ(path.Contains(20, 20, even_odd), !even_odd);
  }
}

TEST_F(ScanTest, ManyEdgesInOnePixelAndShapesAroundTheTarget) {
  Make(20, 20);
  // A thin wedge crossing pixel columns at several edges a row, and a square that holds the whole target.
  ASSERT_EQ(Fill({{-100, -100}, {500, -100}, {500, 500}, {-100, 500}}), STATUS_OK);
  for (int y = 0; y < 20; ++y)
    for (int x = 0; x < 20; ++x) ASSERT_EQ(Alpha(x, y), 255u);
  Make(20, 20);
  ASSERT_EQ(Fill({{2, 2}, {2.3f, 2}, {2.6f, 12}, {2.4f, 12}}), STATUS_OK);
  // In the middle of row 6 the wedge runs from about x 2.18 to 2.44, so it covers part of pixel 2
  // and does not reach pixel 3.
  EXPECT_GT(Alpha(2, 6), 0u);
  EXPECT_LT(Alpha(2, 6), 255u);
  EXPECT_EQ(Alpha(3, 6), 0u);
}

TEST_F(ScanTest, NothingToDrawReportsNothing) {
  Make(20, 20);
  ASSERT_EQ(Fill({{2, 5}, {15, 5}}), STATUS_OK);             // horizontal only
  ASSERT_EQ(Fill({{2, 2}, {10, 10}, {18, 18}}), STATUS_OK);  // no area
  EXPECT_TRUE(target_->GetDirtyBox().IsEmpty());
  VectorRenderer without_target;
  VectorPath path;
  AddPolygon(path, {{0, 0}, {1, 0}, {1, 1}});
  // A renderer without a target reports an error, unlike an empty shape, which succeeds and draws
  // nothing.
  EXPECT_EQ(without_target.FillPath(path, nullptr), STATUS_ERROR);
}

TEST_F(ScanTest, HostileGeometryIsBoundedAndClear) {
  Make(64, 64);
  // A float ends near 3.4e38, so even the width from -huge to huge, 6e38, is infinite in one.
  const float huge = 3e38f, inf = std::numeric_limits<float>::infinity();
  // Beyond what a float's square holds: the visible part is still drawn.
  ASSERT_EQ(Fill({{-huge, -huge}, {huge, -huge}, {huge, huge}, {-huge, huge}}), STATUS_OK);
  EXPECT_EQ(Alpha(30, 30), 255u);
  // Steep and nearly flat edges across a float's whole range.
  Make(64, 64);
  ASSERT_EQ(Fill({{-huge, 10}, {huge, 10.1f}, {huge, 50}, {-huge, 50}}), STATUS_OK);
  EXPECT_EQ(Alpha(30, 30), 255u);
  // The top edge passes here at about y 10.05, well below row 5.
  EXPECT_EQ(Alpha(30, 5), 0u);
  // A transform can still make points infinite: such a path draws nothing.
  Make(64, 64);
  VectorPath path;
  AddPolygon(path, {{0, 0}, {40, 0}, {40, 40}});
  VectorTransform scale;
  // 40 * 1e38 is 4e39, past a float's range, so the points are infinite after one scaling and the
  // second one works on infinities.
  scale.SetScale(1e38f, 1e38f);
  path.Transform(scale);
  path.Transform(scale);
  ASSERT_EQ(renderer_.FillPath(path, nullptr), STATUS_OK);
  EXPECT_TRUE(target_->GetDirtyBox().IsEmpty());
  // Infinite or NaN coordinates given directly are refused when they are added.
  EXPECT_EQ(path.LineTo(inf, 0), STATUS_BAD_ARGUMENT);
  EXPECT_EQ(path.MoveTo(std::nanf(""), 0), STATUS_BAD_ARGUMENT);
}

TEST_F(ScanTest, AMillionSegmentsFillInBoundedTime) {
  Make(480, 800);
  VectorPath path;
  ASSERT_EQ(path.MoveTo(240, 400), STATUS_OK);
  constexpr int kSegments = 1000000;
  for (int i = 0; i < kSegments; ++i) {
    const float angle = static_cast<float>(i) * 0.0031f;
    // The radius grows from 50 to about 343 and falls back, so the shape crosses itself many times
    // and leaves the target at the left and right, 240 from its centre.
    const float radius = 50 + static_cast<float>(i % 977) * 0.3f;
    ASSERT_EQ(path.LineTo(240 + radius * std::cos(angle), 400 + radius * std::sin(angle)), STATUS_OK);
  }
  // The loose bound leaves room for a path that drops or joins some of the short segments.
  EXPECT_GT(path.SegmentCount(), kSegments / 2);
  ASSERT_EQ(renderer_.FillPath(path, nullptr), STATUS_OK);
  EXPECT_FALSE(target_->GetDirtyBox().IsEmpty());
}

TEST_F(ScanTest, RectanglesClipAndBlend) {
  Make(20, 20);
  // The clip spans -5 to 15 and is cut at 0, so the rectangle below, 10 to 20, ends after pixel
  // 14.
  renderer_.SetClipRect(-5, -5, 20, 20);
  const auto clip = renderer_.GetClipRect();
  EXPECT_EQ(clip.left, 0);
  EXPECT_EQ(clip.right, 15);
  renderer_.SetColor(PackPixel(255, 0, 0));
  ASSERT_EQ(renderer_.FillRect(10, 10, 10, 10, nullptr), STATUS_OK);
  EXPECT_EQ(target_->Row(14)[14], PackPixel(255, 0, 0));
  EXPECT_EQ(target_->Row(15)[15], 0u);
  EXPECT_EQ(target_->GetDirtyBox().max_x, 14);
  // Half-transparent: every pixel is blended once, at full coverage.
  renderer_.SetColor(PackPixel(0, 0, 255, 128));
  ASSERT_EQ(renderer_.FillRect(0, 0, 12, 12, nullptr), STATUS_OK);
  // This pixel was red already, so it is blended; (1, 1) was empty and takes the source colour
  // unchanged.
  EXPECT_EQ(target_->Row(11)[11], BlendPixel(0, 0, 255, 128, PackPixel(255, 0, 0)));
  EXPECT_EQ(target_->Row(1)[1], PackPixel(0, 0, 255, 128));
}

TEST_F(ScanTest, MasksWeighCoverage) {
  Make(8, 8);
  std::unique_ptr<VectorBufferTarget> mask;
  ASSERT_EQ(renderer_.CreateClearedTarget(true, 0, 0, &mask), STATUS_OK);
  // An empty dirty box draws nothing through the mask.
  ASSERT_EQ(renderer_.FillRect(0, 0, 8, 8, mask.get()), STATUS_OK);
  EXPECT_EQ(Alpha(3, 3), 0u);
  mask->Row(1)[1] = kOpaqueWhite;
  mask->Row(1)[2] = PackPixel(128, 128, 128);
  // Writing through Row does not grow the dirty box, so the area has to be marked by hand before
  // the mask counts.
  mask->MarkDirty(0, 7, 0, 7);
  ASSERT_EQ(renderer_.FillRect(0, 0, 8, 8, mask.get()), STATUS_OK);
  EXPECT_EQ(Alpha(1, 1), 255u);
  // The grey is opaque, so a weight near 128 comes from its colour and not from its alpha.
  EXPECT_NEAR(Alpha(2, 1), 128u, 2u);
  EXPECT_EQ(Alpha(3, 1), 0u);
  // A mask that does not cover the target is ignored.
  std::unique_ptr<VectorBufferTarget> small;
  ASSERT_EQ(renderer_.CreateClearedTarget(false, 4, 4, &small), STATUS_OK);
  ASSERT_EQ(renderer_.FillRect(0, 0, 8, 8, small.get()), STATUS_OK);
  // This pixel lies outside the 4 by 4 mask and is still filled.
  EXPECT_EQ(Alpha(6, 6), 255u);
}

TEST_F(ScanTest, ClearsAndMovesBlocks) {
  Make(10, 10);
  // Wholly outside on either side: nothing is set.
  renderer_.ClearRect(20, 2, 4, 4, kOpaqueWhite);
  renderer_.ClearRect(-10, 2, 4, 4, kOpaqueWhite);
  renderer_.ClearRect(2, 12, 4, 4, kOpaqueWhite);
  EXPECT_EQ(target_->Row(3)[9], 0u);
  EXPECT_EQ(target_->Row(3)[0], 0u);
  renderer_.ClearRect(0, 0, 10, 10, kOpaqueWhite);
  VectorTransform rotate;
  rotate.SetRotate(45);
  // The square turns about the origin: its centre goes from (6, 0) to about (4.24, 4.24), with
  // corners 2.83 away along the axes. Clearing replaces pixels instead of blending, so colour 0
  // erases the white.
  renderer_.ClearRect(4, -2, 4, 4, 0, &rotate);
  EXPECT_EQ(target_->Row(4)[2], 0u);  // inside the turned square
  EXPECT_EQ(target_->Row(9)[9], kOpaqueWhite);
  for (int y = 0; y < 10; ++y) target_->Row(y)[0] = PackPixel(y, 0, 0);
  // Source and destination share eight rows. Copied from the top down, row 0 would overwrite row 1
  // before that was read.
  renderer_.MoveRect(0, 0, 1, 9, 0, 1);
  for (int y = 1; y < 10; ++y) EXPECT_EQ(target_->Row(y)[0], PackPixel(y - 1, 0, 0));
  // Along a row, both ways, over the block itself.
  for (int x = 0; x < 10; ++x) target_->Row(0)[x] = PackPixel(0, x, 0);
  renderer_.MoveRect(2, 0, 5, 1, 2, 0);
  for (int x = 4; x < 9; ++x) EXPECT_EQ(target_->Row(0)[x], PackPixel(0, x - 2, 0));
  // Columns 4 to 8 now hold the values 2 to 6, so after the move left by 3, column 1 holds 2.
  renderer_.MoveRect(4, 0, 5, 1, -3, 0);
  for (int x = 1; x < 6; ++x) EXPECT_EQ(target_->Row(0)[x], PackPixel(0, x + 1, 0));
}

TEST(VectorRendererTest, QualityAboveEightCountsAsEight) {
  VectorRenderer renderer;
  ASSERT_EQ(renderer.Init(4, 4, 12), STATUS_OK);
  EXPECT_EQ(renderer.GetQuality(), 8);
  std::unique_ptr<VectorBufferTarget> wide;
  ASSERT_EQ(renderer.CreateTarget(5, 4, &wide), STATUS_OK);
  renderer.SetRenderTarget(wide.get());
  EXPECT_EQ(renderer.GetRenderTarget(), nullptr);
  // The refused target left the renderer with none, so drawing fails.
  EXPECT_EQ(renderer.FillRect(0, 0, 1, 1, nullptr), STATUS_ERROR);
}

}  // namespace
}  // namespace torvi
