#include "vector/paths/vector_path.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <vector>

#include "vector/vector_transform.h"

namespace torvi {
namespace {

std::vector<VectorSegment> DrawnSegments(const VectorPath& path) {
  std::vector<VectorSegment> drawn;
  for (int i = 0; i < path.SegmentCount(); ++i)
    if (path.IsStroked(i)) drawn.push_back(path.GetSegment(i));
  return drawn;
}

TEST(VectorPathTest, BuildsSubpathsAndClosesThem) {
  VectorPath path;
  EXPECT_EQ(path.LineTo(1, 1), STATUS_ERROR);
  ASSERT_EQ(path.MoveTo(0, 0), STATUS_OK);
  ASSERT_EQ(path.LineTo(0, 0), STATUS_OK);
  ASSERT_EQ(path.LineTo(10, 0), STATUS_OK);
  EXPECT_EQ(path.SegmentCount(), 1);
  // Back to the start without a close: an implicit close adds an unstroked segment, so the stroke keeps its caps.
  ASSERT_EQ(path.LineTo(10, 10), STATUS_OK);
  ASSERT_EQ(path.LineTo(0, 0), STATUS_OK);
  EXPECT_TRUE(path.IsClosed());
  ASSERT_EQ(path.ClosePath(false), STATUS_OK);
  EXPECT_EQ(path.SegmentCount(), 4);
  EXPECT_FALSE(path.IsStroked(3));
  ASSERT_EQ(path.ClosePath(false), STATUS_OK);
  EXPECT_EQ(path.SegmentCount(), 4);
  // An explicit close of an open subpath adds a stroked segment.
  ASSERT_EQ(path.MoveTo(20, 0), STATUS_OK);
  ASSERT_EQ(path.MoveTo(30, 0), STATUS_OK);  // replaces the move
  ASSERT_EQ(path.LineTo(40, 0), STATUS_OK);
  ASSERT_EQ(path.LineTo(40, 10), STATUS_OK);
  ASSERT_EQ(path.ClosePath(true), STATUS_OK);
  EXPECT_TRUE(path.HasSeveralSubpaths());
  EXPECT_EQ(path.SegmentCount(), 8);
  EXPECT_TRUE(path.IsMove(4));
  EXPECT_EQ(path.GetSegment(4).to, (VectorPoint{30, 0}));
  EXPECT_TRUE(path.IsStroked(7));
  EXPECT_FALSE(path.GetFillSegment(4).has_value());
}

TEST(VectorPathTest, BlocksJoinWithoutMovingPoints) {
  VectorPath path;
  ASSERT_EQ(path.MoveTo(0, 0), STATUS_OK);
  for (int i = 1; i <= 129; ++i) ASSERT_EQ(path.LineTo(static_cast<float>(i), static_cast<float>(i % 2)), STATUS_OK);
  EXPECT_EQ(path.SegmentCount(), 129);
  EXPECT_EQ(path.GetSegment(128).from, path.GetSegment(127).to);
  EXPECT_NEAR(path.SegmentLength(128), std::sqrt(2.0f), 1e-6);
  // Reset keeps the blocks: a second geometry must not see the first one's points.
  ASSERT_EQ(path.Reset(0), STATUS_OK);
  ASSERT_EQ(path.MoveTo(5, 5), STATUS_OK);
  for (int i = 0; i < 130; ++i) ASSERT_EQ(path.LineTo(5, 6 + static_cast<float>(i)), STATUS_OK);
  EXPECT_EQ(path.GetSegment(128).from, (VectorPoint{5, 133}));
  EXPECT_FLOAT_EQ(path.SegmentLength(128), 1);
  VectorPath copy;
  ASSERT_EQ(copy.Copy(path), STATUS_OK);
  EXPECT_EQ(copy.GetSegment(129).to, path.GetSegment(129).to);
}

TEST(VectorPathTest, FlattensCurvesWithinTheTolerance) {
  VectorPath path;
  ASSERT_EQ(path.MoveTo(0, 0), STATUS_OK);
  ASSERT_EQ(path.CubicTo(30, 0, 10, 0, 20, 0, 0.25f), STATUS_OK);  // control points on the chord's thirds
  EXPECT_EQ(path.SegmentCount(), 1);
  ASSERT_EQ(path.CubicTo(30, 30, 60, 0, 60, 30, 0), STATUS_OK);  // no tolerance: straight
  EXPECT_EQ(path.SegmentCount(), 2);
  ASSERT_EQ(path.QuadTo(0, 30, 15, 60, 0.1f), STATUS_OK);
  EXPECT_GT(path.SegmentCount(), 6);
  // Every flattened point lies on the quadratic within the tolerance.
  for (int i = 2; i < path.SegmentCount(); ++i) {
    const VectorPoint p = path.GetSegment(i).to;
    double best = 1e9;
    for (int k = 0; k <= 2000; ++k) {
      const double t = k / 2000.0;
      const double x = (1 - t) * (1 - t) * 30 + 2 * t * (1 - t) * 15,
                   y = (1 - t) * (1 - t) * 30 + 2 * t * (1 - t) * 60 + t * t * 30;
      best = std::min(best, std::hypot(x - p.x, y - p.y));
    }
    EXPECT_LT(best, 0.1);
  }
  VectorPath fresh;
  EXPECT_EQ(fresh.CubicTo(1, 1, 0, 0, 1, 0, 1), STATUS_ERROR);
  ASSERT_EQ(fresh.MoveTo(0, 0), STATUS_OK);
  EXPECT_EQ(fresh.CubicTo(1, 1, std::nanf(""), 0, 1, 0, 1), STATUS_BAD_ARGUMENT);
  // A curve across a float's range stays a bounded number of segments.
  ASSERT_EQ(fresh.CubicTo(1e30f, 0, -1e30f, 1e30f, 1e30f, -1e30f, 0.25f), STATUS_OK);
  EXPECT_LE(fresh.SegmentCount(), 1 << 16);
}

TEST(VectorPathTest, ArcsAreEllipses) {
  VectorPath path;
  ASSERT_EQ(path.MoveTo(10, 50), STATUS_OK);
  ASSERT_EQ(PathArcTo(path, 90, 50, 40, 40, 0, {.sweep = true}, 0.1f), STATUS_OK);
  // Sweep set: clockwise on screen, through the top of the circle around (50, 50).
  float top = 50;
  for (int i = 0; i < path.SegmentCount(); ++i) {
    const VectorPoint p = path.GetSegment(i).to;
    EXPECT_NEAR(std::hypot(p.x - 50, p.y - 50), 40, 0.15);
    top = std::min(top, p.y);
  }
  EXPECT_NEAR(top, 10, 0.2);
  EXPECT_EQ(path.CurrentPoint(), (VectorPoint{90, 50}));
  // Radii too small grow to a half ellipse through both points; radius 0 is a line; the same point adds nothing.
  ASSERT_EQ(PathArcTo(path, 110, 50, 1, 1, 0, {}, 0.1f), STATUS_OK);
  float low = 0;
  for (int i = 0; i < path.SegmentCount(); ++i) low = std::max(low, path.GetSegment(i).to.y);
  EXPECT_NEAR(low, 60, 0.2);
  const int count = path.SegmentCount();
  ASSERT_EQ(PathArcTo(path, 110, 50, 5, 5, 0, {}, 0.1f), STATUS_OK);
  ASSERT_EQ(PathArcTo(path, 120, 60, 0, 5, 0, {}, 0.1f), STATUS_OK);
  EXPECT_EQ(path.SegmentCount(), count + 1);
  ASSERT_EQ(PathArcTo(path, 130, 50, 1e-30f, 5, 0, {}, 0.1f), STATUS_OK);
  EXPECT_EQ(path.SegmentCount(), count + 2);
}

// The two flags choose among the four arcs of two ellipses through both points; each begins and ends on them.
TEST(VectorPathTest, ArcFlagsChooseTheEllipseAndTheWayRound) {
  constexpr double kDegree = std::numbers::pi / 180;
  struct Case {
    double rx, ry, rotation_degrees;
    bool large_arc, sweep;
    double cx, cy, sweep_degrees;
  };
  const double h = std::sqrt(75.0);
  const Case cases[] = {
      {10, 10, 0, false, true, 5, h, 60},      {10, 10, 0, true, true, 5, -h, 300},
      {10, 10, 0, false, false, 5, -h, -60},   {10, 10, 0, true, false, 5, h, -300},
      {1, 2, 0, false, true, 5, 0, 180},        // too small: grows to a half ellipse
      {-10, -10, 0, false, true, 5, h, 60},     // the signs of the radii do not count
      {12, 7, 30, true, false, NAN, NAN, NAN},  // only the end points are checked
  };
  const VectorPoint from{0, 0}, to{10, 0};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.rx << " " << c.ry << " " << c.large_arc << c.sweep);
    const std::optional<ArcEllipse> arc = ArcEllipseBetween(from, to, c.rx, c.ry, c.rotation_degrees * kDegree,
                                                            {.large_arc = c.large_arc, .sweep = c.sweep});
    ASSERT_TRUE(arc);
    if (!std::isnan(c.cx)) {
      EXPECT_NEAR(arc->cx, c.cx, 1e-9);
      EXPECT_NEAR(arc->cy, c.cy, 1e-9);
      EXPECT_NEAR(arc->sweep / kDegree, c.sweep_degrees, 1e-9);
    }
    EXPECT_EQ(std::fabs(arc->sweep) > std::numbers::pi, c.large_arc);
    EXPECT_EQ(arc->sweep > 0, c.sweep);
    const auto at = [&](double angle) {
      const double phi = c.rotation_degrees * kDegree;
      const double x = arc->rx * std::cos(angle), y = arc->ry * std::sin(angle);
      return std::pair(std::cos(phi) * x - std::sin(phi) * y + arc->cx,
                       std::sin(phi) * x + std::cos(phi) * y + arc->cy);
    };
    EXPECT_NEAR(at(arc->start).first, from.x, 1e-9);
    EXPECT_NEAR(at(arc->start).second, from.y, 1e-9);
    EXPECT_NEAR(at(arc->start + arc->sweep).first, to.x, 1e-9);
    EXPECT_NEAR(at(arc->start + arc->sweep).second, to.y, 1e-9);
  }
  // No ellipse: no radius (also one whose square is 0 in single precision), no distance, or no number.
  EXPECT_FALSE(ArcEllipseBetween(from, to, 0, 5, 0, {.sweep = true}));
  EXPECT_FALSE(ArcEllipseBetween(from, to, 5, 1e-30, 0, {.sweep = true}));
  EXPECT_FALSE(ArcEllipseBetween(from, from, 5, 5, 0, {.sweep = true}));
  EXPECT_FALSE(ArcEllipseBetween(from, to, 5, 5, NAN, {.sweep = true}));
  EXPECT_FALSE(ArcEllipseBetween(from, to, INFINITY, 5, 0, {.sweep = true}));
}

// Coordinates of maps and large drawings lie far from the origin; the box follows them wherever they are.
TEST(VectorPathTest, BoundsPathsFarFromTheOrigin) {
  struct Case {
    float x0, y0, x1, y1;
  };
  for (const Case c :
       {Case{20000, 15000, 30000, 45000}, Case{-50000, -40000, -20000, -12000}, Case{10000, 3, 10008, 9}}) {
    VectorPath path;
    ASSERT_EQ(path.MoveTo(c.x0, c.y0), STATUS_OK);
    ASSERT_EQ(path.LineTo(c.x1, c.y1), STATUS_OK);
    const std::optional<VectorBounds> bounds = path.GetBounds();
    ASSERT_TRUE(bounds) << c.x0;
    EXPECT_EQ(bounds->x, c.x0);
    EXPECT_EQ(bounds->y, c.y0);
    EXPECT_EQ(bounds->width, c.x1 - c.x0);
    EXPECT_EQ(bounds->height, c.y1 - c.y0);
  }
}

TEST(VectorPathTest, AnswersHitTests) {
  VectorPath path;
  ASSERT_FALSE(path.GetBounds());
  for (const float inset : {0.0f, 10.0f}) {
    ASSERT_EQ(path.MoveTo(inset, inset), STATUS_OK);
    ASSERT_EQ(path.LineTo(40 - inset, inset), STATUS_OK);
    ASSERT_EQ(path.LineTo(40 - inset, 40 - inset), STATUS_OK);
    ASSERT_EQ(path.LineTo(inset, 40 - inset), STATUS_OK);
    ASSERT_EQ(path.ClosePath(true), STATUS_OK);
  }
  EXPECT_TRUE(path.Contains(20, 20, false));
  EXPECT_FALSE(path.Contains(20, 20, true));
  EXPECT_TRUE(path.Contains(5, 20, true));
  EXPECT_FALSE(path.Contains(45, 20, false));
  const VectorBounds bounds = path.GetBounds().value();
  EXPECT_EQ(bounds.x, 0);
  EXPECT_EQ(bounds.width, 40);
  EXPECT_TRUE(path.IntersectsRect(35, -5, 45, 5, false));   // a corner pokes in
  EXPECT_TRUE(path.IntersectsRect(18, 18, 22, 22, false));  // inside, no edge crossed
  EXPECT_FALSE(path.IntersectsRect(50, 50, 60, 60, false));
  EXPECT_TRUE(path.InsideRect(0, 0, 40, 40));
  EXPECT_FALSE(path.InsideRect(1, 0, 40, 40));
}

TEST(VectorPathTest, StrokesWithCapsAndJoins) {
  const struct {
    LineCap cap;
    VectorBounds expected;
  } caps[] = {{LineCap::Butt, {0, -2, 10, 4}}, {LineCap::Square, {-2, -2, 14, 4}}, {LineCap::Round, {-2, -2, 14, 4}}};
  for (const auto& [cap, expected] : caps) {
    VectorPath line, outline;
    line.line_width = 4;
    line.line_cap = cap;
    ASSERT_EQ(line.MoveTo(0, 0), STATUS_OK);
    ASSERT_EQ(line.LineTo(10, 0), STATUS_OK);
    ASSERT_EQ(line.Stroke(outline, 0.1f, 0), STATUS_OK);
    const VectorBounds b = outline.GetBounds().value();
    EXPECT_NEAR(b.x, expected.x, 0.05) << static_cast<int>(cap);
    EXPECT_NEAR(b.y, expected.y, 0.05);
    EXPECT_NEAR(b.width, expected.width, 0.05);
    EXPECT_NEAR(b.height, expected.height, 0.05);
    EXPECT_EQ(outline.Contains(5, 1.9f, false), true);
    EXPECT_EQ(outline.Contains(-1, 0, false), cap != LineCap::Butt);
    EXPECT_EQ(outline.Contains(-1.9f, 1.9f, false), cap == LineCap::Square);
  }
  // A right-angle turn: sharp within the miter limit, bevelled past it (the ratio is the square root of 2).
  for (const float limit : {4.0f, 1.0f}) {
    VectorPath corner, outline;
    corner.line_width = 2;
    corner.line_join = LineJoin::Miter;
    corner.miter_limit = limit;
    ASSERT_EQ(corner.MoveTo(0, 10), STATUS_OK);
    ASSERT_EQ(corner.LineTo(10, 10), STATUS_OK);
    ASSERT_EQ(corner.LineTo(10, 0), STATUS_OK);
    ASSERT_EQ(corner.Stroke(outline, 0.1f, 0), STATUS_OK);
    EXPECT_EQ(outline.Contains(10.9f, 10.9f, false), limit == 4.0f);
    EXPECT_TRUE(outline.Contains(10.4f, 10.4f, false));
    EXPECT_FALSE(outline.Contains(5, 5, false));
  }
}

TEST(VectorPathTest, AClosedSquareStrokesToAFrame) {
  VectorPath square, outline;
  square.line_width = 2;
  square.line_join = LineJoin::Miter;
  square.miter_limit = 10;
  ASSERT_EQ(square.MoveTo(10, 10), STATUS_OK);
  ASSERT_EQ(square.LineTo(30, 10), STATUS_OK);
  ASSERT_EQ(square.LineTo(30, 30), STATUS_OK);
  ASSERT_EQ(square.LineTo(10, 30), STATUS_OK);
  ASSERT_EQ(square.ClosePath(true), STATUS_OK);
  ASSERT_EQ(square.Stroke(outline, 0.1f, 0), STATUS_OK);
  EXPECT_TRUE(outline.Contains(9.1f, 9.1f, false));  // mitred at the start as at every corner
  EXPECT_TRUE(outline.Contains(30.9f, 20, false));
  EXPECT_FALSE(outline.Contains(20, 20, false));
  EXPECT_FALSE(outline.Contains(11.2f, 20, false));
  // The same square drawn back to its start without a close has caps there, not a join.
  VectorPath open, open_outline;
  open.line_width = 2;
  open.line_join = LineJoin::Miter;
  open.miter_limit = 10;
  ASSERT_EQ(open.MoveTo(10, 10), STATUS_OK);
  for (const VectorPoint p : {VectorPoint{30, 10}, {30, 30}, {10, 30}, {10, 10}})
    ASSERT_EQ(open.LineTo(p.x, p.y), STATUS_OK);
  ASSERT_EQ(open.Stroke(open_outline, 0.1f, 0), STATUS_OK);
  EXPECT_FALSE(open_outline.Contains(9.1f, 9.1f, false));
  EXPECT_TRUE(open_outline.Contains(30.9f, 30.9f, false));
}

TEST(VectorPathTest, AStrokeWiderThanItsShapeLeavesNoHole) {
  // A square narrower than the stroke: its inner side turns inside out, yet the middle is covered.
  VectorPath square, outline;
  square.line_width = 90;
  square.line_join = LineJoin::Miter;
  square.miter_limit = 10;
  ASSERT_EQ(square.MoveTo(45, 20), STATUS_OK);
  for (const VectorPoint p : {VectorPoint{55, 20}, {55, 30}, {45, 30}}) ASSERT_EQ(square.LineTo(p.x, p.y), STATUS_OK);
  ASSERT_EQ(square.ClosePath(true), STATUS_OK);
  ASSERT_EQ(square.Stroke(outline, 0.25f, 0), STATUS_OK);
  for (const VectorPoint p : {VectorPoint{50, 25}, {80, 55}, {20, -5}, {1, -24}, {99, 74}})
    EXPECT_TRUE(outline.Contains(p.x, p.y, false)) << p.x << "," << p.y;
  EXPECT_FALSE(outline.Contains(101, 25, false));
  // A wide line that turns back on itself covers all that either of its two long sides reaches.
  VectorPath turn, turn_outline;
  turn.line_width = 100;
  turn.line_join = LineJoin::Round;
  ASSERT_EQ(turn.MoveTo(0, 24), STATUS_OK);
  ASSERT_EQ(turn.LineTo(100, 25), STATUS_OK);
  ASSERT_EQ(turn.LineTo(0, 26), STATUS_OK);
  ASSERT_EQ(turn.ClosePath(true), STATUS_OK);
  ASSERT_EQ(turn.Stroke(turn_outline, 0.25f, 0), STATUS_OK);
  for (const VectorPoint p : {VectorPoint{1, 1}, {25, 1}, {48, 1}, {1, 48}, {48, 48}, {50, 25}})
    EXPECT_TRUE(turn_outline.Contains(p.x, p.y, false)) << p.x << "," << p.y;
}

TEST(VectorPathTest, DashesFollowTheOffset) {
  const struct {
    float offset;
    std::vector<std::pair<float, float>> dashes;
  } cases[] = {
      {0, {{0, 5}, {10, 15}}},
      {3, {{0, 2}, {7, 12}, {17, 20}}},
      {-3, {{3, 8}, {13, 18}}},
      {1e6f + 3, {{0, 2}, {7, 12}, {17, 20}}},  // reduced, not stepped through
  };
  for (const auto& [offset, expected] : cases) {
    VectorPath line, dashed;
    ASSERT_EQ(line.MoveTo(0, 0), STATUS_OK);
    ASSERT_EQ(line.LineTo(20, 0), STATUS_OK);
    float pattern[] = {5, 5};
    ASSERT_EQ(line.Dash(dashed, offset, 2, pattern, -1), STATUS_OK);
    const auto drawn = DrawnSegments(dashed);
    ASSERT_EQ(drawn.size(), expected.size()) << offset;
    for (size_t i = 0; i < drawn.size(); ++i) {
      EXPECT_NEAR(drawn[i].from.x, expected[i].first, 1e-4) << offset;
      EXPECT_NEAR(drawn[i].to.x, expected[i].second, 1e-4) << offset;
    }
  }
  // A path length of 100 for a path 50 long halves the dashes; 0 is refused, and so is a pattern too fine.
  VectorPath line, dashed;
  ASSERT_EQ(line.MoveTo(0, 0), STATUS_OK);
  ASSERT_EQ(line.LineTo(50, 0), STATUS_OK);
  float pattern[] = {10, 10};
  ASSERT_EQ(line.Dash(dashed, 0, 2, pattern, 100), STATUS_OK);
  EXPECT_FLOAT_EQ(pattern[0], 5);
  EXPECT_NEAR(DrawnSegments(dashed)[1].from.x, 10, 1e-4);
  EXPECT_EQ(line.Dash(dashed, 0, 2, pattern, 0), STATUS_ERROR);
  float fine[] = {1e-9f, 1e-9f};
  EXPECT_EQ(line.Dash(dashed, 0, 2, fine, -1), STATUS_ERROR);
}

TEST(VectorPathTest, DashesOfAClosedPathJoinOnlyWhenOneDashGoesRound) {
  const auto square = [](VectorPath& path) {
    ASSERT_EQ(path.MoveTo(0, 0), STATUS_OK);
    for (const VectorPoint p : {VectorPoint{20, 0}, {20, 20}, {0, 20}}) ASSERT_EQ(path.LineTo(p.x, p.y), STATUS_OK);
    ASSERT_EQ(path.ClosePath(true), STATUS_OK);
  };
  // Several dashes, the last turning the corner before the start: every stroked piece lies along the square's
  // sides, none cuts across it back to where the last dash began.
  VectorPath path, dashed;
  square(path);
  float pattern[] = {30, 2};
  ASSERT_EQ(path.Dash(dashed, 10, 2, pattern, -1), STATUS_OK);
  const auto on_side = [](VectorPoint p) { return p.x == 0 || p.x == 20 || p.y == 0 || p.y == 20; };
  for (const VectorSegment& s : DrawnSegments(dashed)) {
    EXPECT_TRUE(on_side(s.from) && on_side(s.to));
    EXPECT_TRUE(s.from.x == s.to.x || s.from.y == s.to.y);
  }
  // A dash that runs through the start point is one piece there: its outline turns the corner with a join, where
  // two dashes that merely meet would leave the corner bare.
  VectorPath framed, frame_dashes, outline;
  framed.line_width = 2;
  framed.line_join = LineJoin::Miter;
  framed.miter_limit = 10;
  square(framed);
  float frame_pattern[] = {30, 2};
  ASSERT_EQ(framed.Dash(frame_dashes, 0, 2, frame_pattern, -1), STATUS_OK);
  ASSERT_EQ(frame_dashes.Stroke(outline, 0.1f, 0), STATUS_OK);
  EXPECT_TRUE(outline.Contains(-0.9f, -0.9f, false));
  EXPECT_TRUE(outline.Contains(20.9f, -0.9f, false));
  EXPECT_FALSE(outline.Contains(0, 17, false));  // the gap from 62 to 64 of the way round
  EXPECT_FALSE(outline.Contains(10, 10, false));
  // One dash all the way round closes with a stroked segment, so the stroke joins at the start.
  VectorPath round, whole;
  square(round);
  float long_dash[] = {1000, 1};
  ASSERT_EQ(round.Dash(whole, 0, 2, long_dash, -1), STATUS_OK);
  EXPECT_FALSE(whole.HasSeveralSubpaths());
  EXPECT_TRUE(whole.IsCloseSegment(whole.SegmentCount() - 1));
}

TEST(VectorTransformTest, MultipliesInvertsAndAligns) {
  VectorTransform rotate;
  rotate.SetRotate(90);
  EXPECT_NE(rotate.a, 0);  // pi taken as 3.1415
  EXPECT_NEAR(rotate.a, 0, 1e-4);
  EXPECT_NEAR(rotate.b, -1, 1e-6);
  EXPECT_NEAR(rotate.c, 1, 1e-6);
  VectorTransform translate, scale;
  translate.SetTranslate(10, 0);
  scale.SetScale(2, 2);
  VectorTransform first = translate, second = scale;
  first.Multiply(scale);
  second.Multiply(translate);
  float x = 1, y = 0;
  first.Apply(x, y);
  EXPECT_EQ(x, 12);
  x = 1, y = 0;
  second.Apply(x, y);
  EXPECT_EQ(x, 22);
  VectorTransform mirror{-1, 0, 0, 0, 1, 0};
  EXPECT_TRUE(mirror.Invert());
  VectorTransform singular{1, 2, 3, 2, 4, 5};
  EXPECT_FALSE(singular.Invert());
  EXPECT_EQ(singular.tx, 3);
  VectorTransform shifted;
  shifted.SetTranslate(3, -2);
  EXPECT_TRUE(shifted.IsPixelAligned());
  VectorTransform turned{-1, 0, 4, 0, -1, 7};
  EXPECT_TRUE(turned.IsPixelAligned());
  shifted.SetTranslate(0.5f, 0);
  EXPECT_FALSE(shifted.IsPixelAligned());
  EXPECT_FALSE((VectorTransform{1, 0, 0, 0, -1, 0}).IsPixelAligned());
}

}  // namespace
}  // namespace torvi
