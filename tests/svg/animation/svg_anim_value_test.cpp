/*
 * Checks the arithmetic that animations are built from, first on single values and then on motion
 * along a path. A value is wrapped in a view, the operations read and write through views, and the
 * tests then look at the wrapped object for the outcome. The motion tests set a path, fill in a
 * query and read the position from the matrix, where e is the x offset and f the y offset.
 */
#include "svg/animation/svg_anim_value.h"

#include <gtest/gtest.h>

#include "svg/animation/svg_motion_path.h"
#include "svg/values/svg_paint.h"
#include "svg/values/svg_parse.h"
#include "svg/values/svg_transform.h"
#include "svg/values/svg_value_list.h"
#include "svg/values/svg_viewport.h"

namespace torvi {
namespace {

// The view refers to the value rather than holding a copy of the outcome: what is written through
// it shows up in the object, which must therefore outlive it. Relative values are resolved against
// refs at this point, so refs must be filled in first.
SvgAnimValue View(SvgValue& value, const SvgAnimationRefs& refs = {}) {
  SvgAnimValue view;
  EXPECT_TRUE(SvgAnimValueGet(view, &value, refs));
  return view;
}

TEST(SvgAnimValueTest, NumbersInterpolateAndAddUp) {
  SvgNumberValue from(10), to(20), out;
  SvgAnimValue result = View(out);
  // A quarter of the way from 10 to 20 is 12.5.
  ASSERT_EQ(SvgAnimInterpolate({}, 0.25f, View(from), View(to), false, result), STATUS_OK);
  EXPECT_EQ(out.value, 12.5f);
  SvgNumberValue by(10);
  // With the flag true the second operand is an offset, not an end: 10 + 10 is 20, where an end of
  // 10 would give 10.
  ASSERT_EQ(SvgAnimInterpolate({}, 1, View(from), View(by), true, result), STATUS_OK);
  EXPECT_EQ(out.value, 20);
  // The result is both operand and target here, so the steps build on each other: 20 + 10 is 30,
  // and three further repeats of 10 make 60.
  ASSERT_EQ(SvgAnimAdd(View(from), result), STATUS_OK);
  EXPECT_EQ(out.value, 30);
  ASSERT_EQ(SvgAnimAccumulate(View(by), SvgAnimValue(), 3, result), STATUS_OK);
  EXPECT_EQ(out.value, 60);
}

TEST(SvgAnimValueTest, LengthsBecomeUserUnitsButPercentagesStay) {
  // The expected numbers are taken from the screen's own resolution, so they hold on any screen. A
  // point is 1/72 inch, which makes 12 points a sixth of an inch.
  const float dpi = SvgGetScreenDpi(SvgDirection::Horizontal);
  EXPECT_FLOAT_EQ(SvgAnimLengthToUserUnits(1, SvgLengthUnit::In, 16, 0), dpi);
  EXPECT_NEAR(SvgAnimLengthToUserUnits(12, SvgLengthUnit::Pt, 16, 0), dpi / 6, 1e-4);
  SvgLengthValue percent(50, SvgLengthUnit::Percent), em(2, SvgLengthUnit::Em), out;
  SvgAnimationRefs refs;
  refs.font_size = 10;
  EXPECT_EQ(View(percent, refs).type, SvgAnimClass::Percentage);
  // 2em at a font size of 10 is 20 user units.
  EXPECT_EQ(View(em, refs).number, 20);
  // A percentage cannot blend with user units.
  SvgAnimValue result = View(out);
  EXPECT_EQ(SvgAnimInterpolate(refs, 0.5f, View(percent, refs), View(em, refs), false, result), STATUS_NOT_SUPPORTED);
}

TEST(SvgAnimValueTest, ColoursBlendPerChannelAndSaturate) {
  SvgColorValue red({SvgColorType::Rgb, RgbColorValue(255, 0, 0)}), blue({SvgColorType::Rgb, RgbColorValue(0, 0, 255)});
  SvgColorValue out;
  SvgAnimValue result = View(out);
  ASSERT_EQ(SvgAnimInterpolate({}, 0.5f, View(red), View(blue), false, result), STATUS_OK);
  // The half step of 127.5 counts as 127 in both channels: 255 - 127 is 0x80 and 0 + 127 is 0x7f.
  EXPECT_EQ(out.spec.color, RgbColorValue(0x80, 0, 0x7f));

  SvgColorValue grey({SvgColorType::Rgb, RgbColorValue(0x80, 0x80, 0x80)});
  SvgColorValue light({SvgColorType::Rgb, RgbColorValue(0xC0, 0xC0, 0xC0)});
  SvgAnimValue sum = View(light);
  ASSERT_EQ(SvgAnimAdd(View(grey), sum), STATUS_OK);
  // 0x80 + 0xC0 is 0x140, too much for a channel, so each one stops at 0xFF.
  EXPECT_EQ(light.spec.color, RgbColorValue(0xFF, 0xFF, 0xFF));

  // A "by" that goes past white stays white instead of wrapping round.
  SvgColorValue from({SvgColorType::Rgb, RgbColorValue(200, 0, 0)}), by({SvgColorType::Rgb, RgbColorValue(100, 0, 0)});
  ASSERT_EQ(SvgAnimInterpolate({}, 1, View(from), View(by), true, result), STATUS_OK);
  EXPECT_EQ(out.spec.color, RgbColorValue(255, 0, 0));

  SvgAnimationRefs refs;
  refs.current_color = RgbColorValue(1, 2, 3);
  SvgPaintValue current{SvgPaint(SvgPaintType::CurrentColor)};
  // The paint holds no colour of its own; the view takes it from refs.
  EXPECT_EQ(View(current, refs).color, RgbColorValue(1, 2, 3));
}

TEST(SvgAnimValueTest, FontSizeKeywordsHaveNumbers) {
  SvgAnimationRefs refs;
  refs.font_size = 20;
  Ref<SvgFontSizeValue> smaller;
  ASSERT_EQ(SvgParseFontSize(u"smaller", smaller), STATUS_OK);
  // One step down from 20 is a factor of 0.8, hence 16.
  EXPECT_FLOAT_EQ(View(*smaller, refs).number, 16);
}

TEST(SvgAnimValueTest, ObjectsInterpolateByKind) {
  SvgValueList from(SvgValueKind::Point), to(SvgValueKind::Point), out(SvgValueKind::Point);
  ASSERT_EQ(SvgParsePointList(u"0,0 10,10", from), STATUS_OK);
  ASSERT_EQ(SvgParsePointList(u"10,0 20,30", to), STATUS_OK);
  SvgAnimValue result = View(out);
  // Points blend pairwise: 0,0 to 10,0 gives 5,0 and 10,10 to 20,30 gives 15,20.
  ASSERT_EQ(SvgAnimInterpolate({}, 0.5f, View(from), View(to), false, result), STATUS_OK);
  WideString printed;
  ASSERT_EQ(out.PrintValue(printed), STATUS_OK);
  EXPECT_EQ(printed, u"5 0 15 20");
  // The distance between lists is the mean over the point pairs, here of 10 and about 22.36, not
  // their sum.
  EXPECT_FLOAT_EQ(SvgAnimDistance({}, View(from), View(to)), (10 + std::hypot(10.0f, 20.0f)) / 2);

  SvgTransformValue rotate_from, rotate_to, rotated;
  rotate_from.type = rotate_to.type = SvgTransformType::Rotate;
  rotate_from.SetRotate(0, 0, 0, false);
  rotate_to.SetRotate(90, 10, 10, true);
  SvgAnimValue transform = View(rotated);
  // The start has no centre of its own and counts as turning about 0,0, so the centre blends to 5
  // along with the angle.
  ASSERT_EQ(SvgAnimInterpolate({}, 0.5f, View(rotate_from), View(rotate_to), false, transform), STATUS_OK);
  EXPECT_EQ(rotated.values[0], 45);
  EXPECT_EQ(rotated.values[1], 5);

  SvgStringValue a(u"a"), b(u"b"), text;
  SvgAnimValue strings = View(text);
  // Strings have no midpoint. The refusal is what tells a caller to fall back to a discrete
  // choice, for which copying is enough.
  EXPECT_EQ(SvgAnimInterpolate({}, 0.5f, View(a), View(b), false, strings), STATUS_NOT_SUPPORTED);
  ASSERT_EQ(SvgAnimCopy({}, View(b), strings), STATUS_OK);
  EXPECT_EQ(text.text, u"b");
}

TEST(SvgAnimValueTest, AccumulatedTransformsCompose) {
  SvgTransformValue step(SvgTransformType::Translate), total(SvgTransformType::Translate);
  step.SetPair(10, 0, true);
  SvgAnimValue result = View(total);
  ASSERT_EQ(SvgAnimAccumulate(View(step), SvgAnimValue(), 1000000, result), STATUS_OK);
  // A million steps of 10 make 1e7, which a float holds exactly, so the comparison needs no
  // tolerance.
  EXPECT_EQ(total.ToMatrix().TransformPoint(0, 0), (SvgPoint{1e7f, 0}));
}

// A parse failure is recorded but does not stop the calling test.
Ref<SvgPathValue> Path(WideView text) {
  Ref<SvgPathValue> path;
  EXPECT_EQ(SvgPathParse(text, path), STATUS_OK);
  return path;
}

TEST(SvgMotionPathTest, LinearMotionGivesEachCommandAnEqualShare) {
  SvgMotionPath motion;
  ASSERT_EQ(motion.SetPath(Path(u"M0 0 L10 0 L10 100 L20 100"), -1), STATUS_OK);
  SvgMotionQuery query;
  query.calc_mode = SvgCalcMode::Linear;
  query.t = 0.5f;
  SvgMatrix matrix;
  // The opening M takes no share, so each of the three lines gets a third of the time. At 0.5 the
  // second is half done: x is 10 and y is 50 of 100.
  ASSERT_EQ(motion.Evaluate(query, matrix), STATUS_OK);
  EXPECT_NEAR(matrix.e, 10, 1e-3);
  EXPECT_NEAR(matrix.f, 50, 1e-3);
}

TEST(SvgMotionPathTest, PacedMotionCountsInThePathLength) {
  SvgMotionPath motion;
  // The path is 200 long but declares a length of 100, so one declared unit covers two real ones:
  // 75 lands at 150, and 150 would land at 300 and is held at the end, 200.
  ASSERT_EQ(motion.SetPath(Path(u"M0 0 h200"), 100), STATUS_OK);
  SvgMotionQuery query;
  query.t = 0.5f;
  SvgMatrix matrix;
  ASSERT_EQ(motion.Evaluate(query, matrix), STATUS_OK);
  EXPECT_NEAR(matrix.e, 100, 1e-3);
  // A distance in pathLength units beyond the real length still reaches the end, not only the first half.
  EXPECT_NEAR(motion.TransformAt(150, nullptr).e, 200, 1e-3);
  EXPECT_NEAR(motion.TransformAt(75, nullptr).e, 150, 1e-3);
}

TEST(SvgMotionPathTest, RotationFollowsThePath) {
  SvgMotionPath motion;
  ASSERT_EQ(motion.SetPath(Path(u"M0 0 h100"), -1), STATUS_OK);
  SvgRotateValue reverse(SvgRotateMode::AutoReverse);
  const SvgMatrix m = motion.TransformAt(50, &reverse);
  // The path runs along +x, and the reverse mode turns that by 180 degrees, whose cosine is -1.
  // The position is not affected.
  EXPECT_NEAR(m.a, -1, 1e-5);
  EXPECT_NEAR(m.e, 50, 1e-3);
}

TEST(SvgMotionPathTest, DiscreteMotionJumpsBetweenVertices) {
  SvgMotionPath motion;
  ASSERT_EQ(motion.SetPath(Path(u"M0 0 h10 h10 h10 h10"), -1), STATUS_OK);
  SvgMotionQuery query;
  query.calc_mode = SvgCalcMode::Discrete;
  const struct {
    float t, x, jump;
  } cases[] = {{0, 0, 0.2f}, {0.19f, 0, 0.2f}, {0.2f, 10, 0.4f}, {0.7f, 30, 0.8f}, {1, 40, 1}};
  for (const auto& c : cases) {
    query.t = c.t;
    SvgMatrix m;
    // Evaluate also writes next_jump into the query, which is why the query is not const.
    ASSERT_EQ(motion.Evaluate(query, m), STATUS_OK);
    EXPECT_NEAR(m.e, c.x, 1e-3) << c.t;
    EXPECT_NEAR(query.next_jump, c.jump, 1e-5) << c.t;
  }
}

TEST(SvgMotionPathTest, KeyPointsWithEqualKeyTimesJump) {
  SvgMotionPath motion;
  ASSERT_EQ(motion.SetPath(Path(u"M0 0 h100"), -1), STATUS_OK);
  SvgValueList times(SvgValueKind::Number), points(SvgValueKind::Number);
  ASSERT_EQ(SvgParseNumberList(u"0 0.5 0.5 1", ',', times), STATUS_OK);
  ASSERT_EQ(SvgParseNumberList(u"0 0.2 0.8 1", ',', points), STATUS_OK);
  SvgMotionQuery query;
  query.calc_mode = SvgCalcMode::Linear;
  query.key_times = &times;
  query.key_points = &points;
  float distance = 0;
  query.t = 0.5f;
  ASSERT_EQ(motion.DistanceAt(query, distance), STATUS_OK);
  // Two key times are equal at 0.5, and the earlier one wins at that very moment: 0.2 of 100 is
  // 20, not 80.
  EXPECT_NEAR(distance, 20, 1e-3);
  query.t = 0.75f;
  ASSERT_EQ(motion.DistanceAt(query, distance), STATUS_OK);
  // 0.75 is halfway from 0.5 to 1, so the key point is halfway from 0.8 to 1: 0.9 of 100.
  EXPECT_NEAR(distance, 90, 1e-3);
  SvgMotionPath empty;
  ASSERT_EQ(empty.SetPath(new SvgPathValue(), -1), STATUS_OK);
  query.key_times = nullptr;
  // A path without commands has no place to be at, so it is an error rather than distance 0.
  EXPECT_EQ(empty.DistanceAt(query, distance), SVG_STATUS_INVALID_ANIMATION);
}

TEST(SvgMotionPathTest, KeySplines) {
  // Control points on the diagonal make the curve a straight line, so progress equals time.
  for (float t : {0.0f, 0.3f, 0.5f, 0.9f}) EXPECT_NEAR(SvgKeySpline(0, 0, 1, 1, t), t, 1e-3);
  // A slow start leaves progress behind time at the midpoint, yet the curve must end at exactly 1.
  EXPECT_LT(SvgKeySpline(0.42f, 0, 1, 1, 0.5f), 0.4f);
  EXPECT_EQ(SvgKeySpline(0.42f, 0, 1, 1, 1), 1);
}

}  // namespace
}  // namespace torvi
