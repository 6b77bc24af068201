/*
 * Checks the rectangle lists that track areas of a drawing, using small integer cases worked out
 * by hand. The list tests pair exact contents with two helpers: one looks for shared pixels, the
 * other sums areas. The last test covers the render job's own merging, which works in place on a
 * plain vector.
 */
#include "svg/render/svg_rect_list.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "svg/render/svg_render_job.h"

namespace torvi {
namespace {

bool Overlap(const SvgRectList& list) {
  for (int i = 0; i < list.size(); ++i)
    for (int j = i + 1; j < list.size(); ++j)
      if (list[i].SharesPixel(list[j])) return true;
  return false;
}

// Counts shared pixels once per rectangle, so the sum equals the covered area only when Overlap()
// is false. Widening before the multiplication keeps large products from overflowing int.
int64_t Area(const SvgRectList& list) {
  int64_t area = 0;
  for (const Rect& rect : list.rects()) area += int64_t{rect.width} * rect.height;
  return area;
}

TEST(SvgRectListTest, AddingSplitsWhatOverlaps) {
  SvgRectList list;
  ASSERT_TRUE(list.Add({5, 5, 10, 10}));
  ASSERT_TRUE(list.Add({0, 0, 10, 10}));
  EXPECT_FALSE(Overlap(list));
  EXPECT_EQ(Area(list), 100 + 100 - 25);
  EXPECT_EQ(list.Bounds(), (Rect{0, 0, 15, 15}));
  // The first rectangle stays whole and the new one is cut around it: a full-width strip for y 0
  // to 5, then the left half for y 5 to 10. The comparison also fixes the order.
  const std::vector<Rect> expected = {{5, 5, 10, 10}, {0, 0, 10, 5}, {0, 5, 5, 5}};
  EXPECT_EQ(list.rects(), expected);

  // A rectangle that covers others replaces them.
  ASSERT_TRUE(list.Add({-1, -1, 20, 20}));
  EXPECT_EQ(list.rects(), (std::vector<Rect>{{-1, -1, 20, 20}}));
}

TEST(SvgRectListTest, RemovingCutsAndMerges) {
  SvgRectList list;
  ASSERT_TRUE(list.Add({10, 10, 5, 5}));
  ASSERT_TRUE(list.Remove({0, 0, 100, 100}));
  EXPECT_TRUE(list.empty());

  ASSERT_TRUE(list.Add({0, 0, 30, 30}));
  ASSERT_TRUE(list.Remove({10, 10, 10, 10}));
  EXPECT_FALSE(Overlap(list));
  EXPECT_EQ(Area(list), 900 - 100);
  for (const Rect& rect : list.rects()) EXPECT_FALSE(rect.SharesPixel({10, 10, 10, 10}));
}

TEST(SvgRectListTest, MergeJoinsOnlyRectanglesOfOneColumn) {
  SvgRectList list;
  ASSERT_TRUE(list.Append({0, 0, 10, 5}));
  ASSERT_TRUE(list.Append({0, 5, 10, 5}));
  // Same x and width as the next one, but rows 25 to 29 lie between them, so they stay separate.
  ASSERT_TRUE(list.Append({1, 20, 10, 5}));
  ASSERT_TRUE(list.Append({1, 30, 10, 5}));
  list.Merge();
  EXPECT_EQ(list.rects(), (std::vector<Rect>{{0, 0, 10, 10}, {1, 20, 10, 5}, {1, 30, 10, 5}}));
}

TEST(SvgRectListTest, ClipToKeepsOnlyTheCommonParts) {
  SvgRectList list;
  ASSERT_TRUE(list.Append({0, 0, 10, 10}));
  ASSERT_TRUE(list.Append({50, 50, 10, 10}));
  std::vector<Rect> clipped;
  ASSERT_TRUE(list.ClipTo({5, 5, 20, 20}, clipped));
  EXPECT_EQ(clipped, (std::vector<Rect>{{5, 5, 5, 5}}));
}

TEST(SvgRenderJobTest, MergingJoinsNeighboursAndKeepsDistantAreasApart) {
  std::vector<Rect> touching = {{0, 0, 10, 10}, {10, 0, 10, 10}};
  SvgRenderJob::MergeRects(touching);
  EXPECT_EQ(touching, (std::vector<Rect>{{0, 0, 20, 10}}));

  // One box around both would cover 1100 x 300 = 330000 pixels instead of 180000.
  std::vector<Rect> apart = {{0, 0, 300, 300}, {800, 0, 300, 300}};
  SvgRenderJob::MergeRects(apart);
  EXPECT_EQ(apart.size(), 2u);

  // Six scattered areas become at most four, which together still cover all six.
  const std::vector<Rect> scattered = {{0, 0, 5, 5},     {900, 0, 5, 5},   {0, 900, 5, 5},
                                       {900, 900, 5, 5}, {450, 450, 5, 5}, {460, 10, 5, 5}};
  std::vector<Rect> merged = scattered;
  SvgRenderJob::MergeRects(merged);
  EXPECT_LE(merged.size(), 4u);
  for (const Rect& rect : scattered)
    EXPECT_TRUE(std::ranges::any_of(merged, [&](const Rect& m) { return m.Contains(rect); }));
}

}  // namespace
}  // namespace torvi
