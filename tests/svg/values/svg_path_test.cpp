/*
 * Exercises path values from text to geometry: parsing, printing, compact encoding, equality,
 * interpolation, bounds and arc centres. Most tests hand text to SvgPathParse and inspect the
 * segment list it fills, either field by field or through Outline, which flattens the list into
 * one comparable string. Others build a path with the drawing calls, so the two routes can be
 * checked against each other.
 */
#include "svg/values/svg_path.h"

#include <gtest/gtest.h>

#include "foundation/strings/format.h"

namespace torvi {
namespace {

using Kind = SvgPathSegmentKind;

/// The stored segments as "M10,20 L40,60 C.. Z".
std::string Outline(const SvgPathValue& path) {
  std::string out;
  for (const SvgPathSegment& s : path.list().segments()) {
    if (!out.empty()) out += ' ';
    out += kSvgPathCommandLetters[static_cast<int>(s.kind)];
    // %g drops trailing zeros and keeps six significant digits, so -2e2 appears as -200 and tiny
    // rounding differences do not show in an outline.
    const auto number = [&](float v) { out += Format("%g", double{v}); };
    switch (s.kind) {
      case Kind::Close: break;
      case Kind::CubicTo:
        // Writes the two control points and falls through for the end point, so a cubic reads
        // C1,1,2,2,3,3.
        for (float v : {s.x1, s.y1, s.x2, s.y2}) number(v), out += ',';
        [[fallthrough]];
      case Kind::MoveTo:
      case Kind::LineTo: number(s.x), out += ',', number(s.y); break;
      case Kind::ArcTo:
        // An arc reuses the control point fields: x1 and y1 hold its radii and x2 its rotation.
        for (float v : {s.x1, s.y1, s.x2}) number(v), out += ',';
        out += s.large_arc ? "1," : "0,";
        out += s.sweep ? "1," : "0,";
        number(s.x), out += ',', number(s.y);
        break;
      // Any other kind becomes a question mark, which makes the comparison fail visibly.
      default: out += '?';
    }
  }
  return out;
}

TEST(SvgPathTest, ReadsAndNormalisesPathData) {
  // Stored segments are absolute and reduced to few kinds: H and V become L, and S becomes C. In
  // the "s4,4 5,5" case the current point is (3,3), so the earlier control point (2,2) reflects to
  // (4,4), and the relative pairs become (7,7) and (8,8). A z first adds a line back to the start
  // unless the path is already there.
  const struct {
    WideView text;
    Status status;
    std::string outline;
  } cases[] = {
      {u"M 10 20 30 40", STATUS_OK, "M10,20 L30,40"},
      {u"m 10 20 30 40", STATUS_OK, "M10,20 L40,60"},
      {u"M1.5.5-2e2 3", STATUS_OK, "M1.5,0.5 L-200,3"},
      {u"M1e 2", SVG_STATUS_SYNTAX_ERROR, ""},
      {u"M0,0L10,0L10,10z", STATUS_OK, "M0,0 L10,0 L10,10 L0,0 Z"},
      {u"M0 0L10 0L0 0Z", STATUS_OK, "M0,0 L10,0 L0,0 Z"},
      {u"M 0 0 Z 1 2", SVG_STATUS_SYNTAX_ERROR, "M0,0 Z"},
      {u"10 20", SVG_STATUS_SYNTAX_ERROR, ""},
      {u"M 0 0 X", SVG_STATUS_SYNTAX_ERROR, "M0,0"},
      {u"L5 5", STATUS_OK, "L5,5"},
      {u"M0 0H10V5h-5v-5", STATUS_OK, "M0,0 L10,0 L10,5 L5,5 L5,0"},
      {u"M0 0 Q10 10 20 0 T40 0", STATUS_OK, ""},
      {u"M0,0 c1,1 2,2 3,3 s4,4 5,5", STATUS_OK, "M0,0 C1,1,2,2,3,3 C4,4,7,7,8,8"},
      {u"M0 0A10 10 0 1 0 20 20", STATUS_OK, "M0,0 A10,10,0,1,0,20,20"},
      {u"M0 0a10 10 0 0110 10", STATUS_OK, "M0,0 A10,10,0,0,1,10,10"},
      {u"M0 0A0 10 0 1 0 20 20", STATUS_OK, "M0,0 L20,20"},
      {u"M0 0A10 10 0 1 0 0 0", STATUS_OK, "M0,0"},
      {u"M0 0A10 10 0 2 0 20 20", SVG_STATUS_SYNTAX_ERROR, "M0,0"},
      {u"M0 0 L1,,2", SVG_STATUS_SYNTAX_ERROR, "M0,0"},
      {u"  M 1 2  ", STATUS_OK, "M1,2"},
      // The closing line is stored while the array grows, after the subpath's start was read from it.
      {u"M5 0h1h1h1h1h1h1h1h1h1z", STATUS_OK, "M5,0 L6,0 L7,0 L8,0 L9,0 L10,0 L11,0 L12,0 L13,0 L14,0 L5,0 Z"},
  };
  for (const auto& c : cases) {
    Ref<SvgPathValue> path;
    EXPECT_EQ(SvgPathParse(c.text, path), c.status) << ToUtf8(c.text);
    // A failed parse must still hand back a path, holding the segments read before the error.
    ASSERT_TRUE(path);
    // An empty outline with STATUS_OK means "not compared"; with an error it means that nothing
    // was stored.
    if (!c.outline.empty() || c.status != STATUS_OK) {
      EXPECT_EQ(Outline(*path), c.outline) << ToUtf8(c.text);
    }
  }
}

TEST(SvgPathTest, SmoothQuadraticsReflectThePreviousControlPoint) {
  Ref<SvgPathValue> path;
  ASSERT_EQ(SvgPathParse(u"M0 0 Q10 10 20 0 T40 0", path), STATUS_OK);
  ASSERT_EQ(path->list().Count(), 3u);
  // The T's quadratic control point is (30, -10); its cubic's first control point lies 2/3 of the way there.
  const SvgPathSegment& t = path->list().Segment(2);
  // The reflection of (10,10) through (20,0) is (2*20-10, 2*0-10), which gives the (30,-10) used
  // here.
  EXPECT_NEAR(t.x1, 20 + (30 - 20) * 2.0 / 3, 1e-4);
  EXPECT_NEAR(t.y1, -10 * 2.0 / 3, 1e-4);

  // After a line the control point is the current point itself, so the curve is straight.
  ASSERT_EQ(SvgPathParse(u"M0 0 L10 0 t10 0", path), STATUS_OK);
  const SvgPathSegment& straight = path->list().Segment(2);
  EXPECT_NEAR(straight.x1, 10, 1e-5);
  EXPECT_NEAR(straight.y1, 0, 1e-5);
  EXPECT_EQ(straight.x, 20);
}

TEST(SvgPathTest, PrintsTheTextAsWrittenOrTheSegments) {
  Ref<SvgPathValue> parsed;
  ASSERT_EQ(SvgPathParse(u"M10,20 l5 5 z", parsed), STATUS_OK);
  parsed->SetSourceText(u"M10,20 l5 5 z");
  WideString text;
  ASSERT_EQ(parsed->PrintValue(text), STATUS_OK);
  EXPECT_EQ(text, u"M10,20 l5 5 z");

  Ref<SvgPathValue> built = new SvgPathValue();
  built->MoveTo(10, 20, false);
  built->LineTo(5, 5, true);
  built->Close();
  text.clear();
  ASSERT_EQ(built->PrintValue(text), STATUS_OK);
  // The spacing is part of the expectation: a space follows the first move, but none separates the
  // later commands. The relative line from (10,20) is printed as the absolute point (15,25).
  EXPECT_EQ(text, u"M 10 20 L 15 25L 10 20Z");
  // Source text plays no part in equality; only one of these two paths was given any.
  EXPECT_TRUE(built->Equals(*parsed));
}

TEST(SvgPathTest, TheCompactTextFormLosesNothing) {
  // Besides path data, the inputs cover an accented letter, a surrogate pair, control characters,
  // a single character and empty text.
  for (WideView text : {WideView(u"M10,20 l5 5 z"), WideView(u"M 0.5-1e3 C1 2 3 4 5 6 A1 1 0 0 1 2 2"),
                        WideView(u"\u00E9\U0001F600\t\n\"x"), WideView(u"1"), WideView(u"")}) {
    const std::vector<uint8_t> bytes = SvgPathCompactEncode(text);
    EXPECT_EQ(SvgPathCompactDecode(bytes), text);
  }
  // Five characters fit in four bytes, so typical path characters take less than a byte apiece.
  EXPECT_EQ(SvgPathCompactEncode(u"10,20").size(), 4u);
}

TEST(SvgPathTest, EqualityToleratesRoundingAndInterpolationBlends) {
  Ref<SvgPathValue> a, b;
  ASSERT_EQ(SvgPathParse(u"M1.000001 0 L2 2", a), STATUS_OK);
  ASSERT_EQ(SvgPathParse(u"M1.0000095 0 L2 2", b), STATUS_OK);
  // The starting x values differ by about 0.0000085, which still counts as equal.
  EXPECT_TRUE(a->Equals(*b));

  Ref<SvgPathValue> from, to, other;
  ASSERT_EQ(SvgPathParse(u"M0 0 L10 10 C0 0 0 0 4 4", from), STATUS_OK);
  ASSERT_EQ(SvgPathParse(u"M10 0 L20 30 C2 2 2 2 8 8", to), STATUS_OK);
  Ref<SvgPathValue> result = new SvgPathValue();
  ASSERT_EQ(SvgPathInterpolate(*result, *from, *to, 0.5f), STATUS_OK);
  EXPECT_EQ(Outline(*result), "M5,0 L15,20 C1,1,1,1,6,6");
  ASSERT_EQ(SvgPathParse(u"M0 0 L1 1", other), STATUS_OK);
  Ref<SvgPathValue> empty = new SvgPathValue();
  // Three segments cannot be blended with two, so the call reports this instead of pairing up what
  // it can.
  EXPECT_EQ(SvgPathInterpolate(*empty, *from, *other, 0.5f), STATUS_NOT_SUPPORTED);
}

TEST(SvgPathTest, BoundsCoverControlPointsAndArcs) {
  Ref<SvgPathValue> path;
  ASSERT_EQ(SvgPathParse(u"M0 0 C0 -10 10 -10 10 0", path), STATUS_OK);
  // The curve itself only reaches y = -7.5; the box goes to -10 because control points are
  // included as they stand.
  EXPECT_EQ(path->list().bounds(), (SvgBounds{0, -10, 10, 0}));
  ASSERT_EQ(SvgPathParse(u"M0 0 A5 5 0 0 1 10 0", path), STATUS_OK);
  const SvgBounds& box = path->list().bounds();
  EXPECT_NEAR(box.min_y, -5, 1e-4);
  EXPECT_NEAR(box.max_x, 10, 1e-4);
}

TEST(SvgPathTest, ArcCentreOfAHalfCircle) {
  SvgPathSegment arc;
  arc.kind = Kind::ArcTo;
  arc.x1 = arc.y1 = 1;  // too small: grows to 5
  arc.sweep = true;
  arc.x = 10;
  // Radius 1 cannot span the 10 units between the end points, so both radii grow to half that
  // distance. The start lies left of the centre (5,0), hence 180 degrees.
  const SvgArcGeometry g = SvgArcCentre({0, 0}, arc);
  EXPECT_NEAR(g.cx, 5, 1e-4);
  EXPECT_NEAR(g.cy, 0, 1e-4);
  EXPECT_NEAR(g.rx, 5, 1e-4);
  EXPECT_NEAR(g.start_angle, 180, 1e-3);
  EXPECT_NEAR(g.sweep_angle, 180, 1e-3);
}

TEST(SvgPathTest, HorizontalAndVerticalLinesAndBoundsAfterChangesInPlace) {
  SvgPathValue path;
  path.MoveTo(10, 10, false);
  path.HorizontalLineTo(30, false);
  // Relative: y becomes 10 + 5 = 15, while x stays at the 30 set by the horizontal line.
  path.VerticalLineTo(5, true);
  ASSERT_EQ(path.list().Count(), 3u);
  EXPECT_EQ(path.list().Segment(1).kind, Kind::LineTo);
  EXPECT_EQ(path.list().Segment(2).x, 30);
  EXPECT_EQ(path.list().Segment(2).y, 15);
  EXPECT_EQ(path.list().bounds(), (SvgBounds{10, 10, 30, 15}));

  // Scaled in place, as glyph outlines are: the bounds follow only when recomputed.
  for (size_t i = 0; i < path.list().Count(); ++i) {
    path.list().Segment(i).x *= 2;
    path.list().Segment(i).y *= 2;
  }
  path.list().RecomputeBounds();
  EXPECT_EQ(path.list().bounds(), (SvgBounds{20, 20, 60, 30}));
}

}  // namespace
}  // namespace torvi
