/*
 * Checks how a whole animation turns a fraction of its duration into a value, given its attribute
 * texts and the underlying value. A small builder collects the texts into an SvgAnimationInfo,
 * computes over a copy of the underlying value and prints the outcome, so most expectations are
 * plain strings. The later tests also call the evaluation directly, with a timing state for fill
 * behaviour and with matrices for motion.
 */
#include "svg/animation/svg_animation_function.h"

#include <gtest/gtest.h>

#include "svg/values/svg_attribute.h"
#include "svg/values/svg_paint.h"
#include "svg/values/svg_parse.h"
#include "svg/values/svg_value_list.h"

namespace torvi {
namespace {

/// An animation of one attribute, its texts as markup gives them, and a result value of the attribute's kind.
struct Animation {
  explicit Animation(AttrKey attribute, SvgAnimationElement element = SvgAnimationElement::Animate) {
    info.element = element;
    info.attribute = attribute;
  }
  // Entries stay strings here; they are turned into the attribute's kind only when a value is
  // computed. Returning the object lets a test chain the setters.
  Animation& Values(WideView text) {
    values = new SvgValueList(SvgValueKind::String, SvgListSeparator::Semicolon);
    EXPECT_EQ(SvgParseStringList(text, SvgTokenOptions::Semicolon(), *values), STATUS_OK);
    info.values = values.get();
    return *this;
  }
  Animation& KeyTimes(WideView text) {
    key_times = new SvgValueList(SvgValueKind::Number, SvgListSeparator::Semicolon);
    EXPECT_EQ(SvgParseNumberList(text, ';', *key_times), STATUS_OK);
    info.key_times = key_times.get();
    return *this;
  }
  // An empty text leaves that end unset, which is how tests form animations with only "to", or
  // with "from" and "by".
  Animation& FromTo(WideView from_text, WideView to_text) {
    if (!from_text.empty()) from = new SvgStringValue(from_text);
    if (!to_text.empty()) to = new SvgStringValue(to_text);
    info.from = from.get();
    info.to = to.get();
    return *this;
  }
  Animation& By(WideView by_text) {
    by = new SvgStringValue(by_text);
    info.by = by.get();
    return *this;
  }

  /// The value at a fraction, over `underlying`, printed.
  std::string At(float fraction, SvgValue& underlying, int64_t iteration = 0, Status* status = nullptr) {
    // The clone gives the result the right kind and leaves the underlying value untouched, so one
    // animation can be sampled repeatedly over the same base.
    SvgValueRef out = underlying.Clone();
    SvgAnimValue result, base;
    EXPECT_TRUE(SvgAnimValueGet(result, out.get(), refs));
    EXPECT_TRUE(SvgAnimValueGet(base, &underlying, refs));
    const Status computed = SvgAnimationComputeValue(info, fraction, iteration, result, base, refs);
    // Reports the first attempt, before any fallback.
    if (status) *status = computed;
    // Values that cannot blend are computed again as discrete. The mode stays changed in info, so
    // later calls on this object are discrete too.
    if (computed == STATUS_NOT_SUPPORTED) {
      info.calc_mode = SvgCalcMode::Discrete;
      IgnoreStatus(SvgAnimationComputeValue(info, fraction, iteration, result, base, refs));
    }
    WideString text;
    IgnoreStatus(out->PrintValue(text));
    return ToUtf8(text);
  }

  SvgAnimationInfo info;
  SvgAnimationRefs refs;
  Ref<SvgValueList> values, key_times;
  SvgValueRef from, to, by;
};

TEST(SvgAnimationFunctionTest, ValuesAndCalcModes) {
  SvgNumberValue zero(0);
  // Three values make two spans of 0.5 each; 0.75 is halfway through the second, between 10 and
  // 20.
  EXPECT_EQ(Animation(SvgAttr::Opacity).Values(u"0;10;20").At(0.75f, zero), "15");
  Animation discrete(SvgAttr::Opacity);
  discrete.Values(u"1;2;3").info.calc_mode = SvgCalcMode::Discrete;
  // Discrete values get a third of the time each, so 0.5 picks the second. Fraction 1 must pick
  // the last and not run past the list.
  EXPECT_EQ(discrete.At(1, zero), "3");
  EXPECT_EQ(discrete.At(0.5f, zero), "2");
  Animation keyed(SvgAttr::Opacity);
  keyed.Values(u"0;10;20").KeyTimes(u"0;0.8;1");
  // Key times stretch the first span to 0.8: 0.4 is half of it, giving 5, and 0.9 is halfway from
  // 0.8 to 1, giving 15.
  EXPECT_EQ(keyed.At(0.4f, zero), "5");
  EXPECT_EQ(keyed.At(0.9f, zero), "15");
}

TEST(SvgAnimationFunctionTest, KeyTimesMustMatchTheValues) {
  SvgNumberValue zero(0);
  Status status = STATUS_OK;
  Animation animation(SvgAttr::Opacity);
  // Two key times cannot be paired with three values.
  animation.Values(u"0;10;20").KeyTimes(u"0;1");
  animation.At(0.5f, zero, 0, &status);
  EXPECT_EQ(status, SVG_STATUS_INVALID_ANIMATION);
}

TEST(SvgAnimationFunctionTest, PacedValuesThatDoNotMoveStayPut) {
  SvgNumberValue zero(0);
  Animation still(SvgAttr::Opacity);
  still.Values(u"5;5;5").info.calc_mode = SvgCalcMode::Paced;
  // The total distance is 0 here, so progress cannot be had by dividing by it.
  EXPECT_EQ(still.At(0.5f, zero), "5");
  Animation paced(SvgAttr::Opacity);
  paced.Values(u"0;10;30").info.calc_mode = SvgCalcMode::Paced;
  // The distances are 10 and 20. Half of 30 is 15, which is 10 plus 5 into the second span; equal
  // spans would give 10.
  EXPECT_EQ(paced.At(0.5f, zero), "15");
}

TEST(SvgAnimationFunctionTest, ToByAndAdditive) {
  SvgNumberValue five(5);
  Animation to(SvgAttr::Opacity);
  to.FromTo({}, u"10").info.additive_sum = true;
  // A "to" animation starts from the underlying 5, so halfway is 7.5. The sum flag must not add
  // the 5 once more.
  EXPECT_EQ(to.At(0.5f, five), "7.5");
  EXPECT_EQ(to.At(1, five), "10");
  Animation to_discrete(SvgAttr::Opacity);
  to_discrete.FromTo({}, u"10").info.calc_mode = SvgCalcMode::Discrete;
  // Before the halfway point a discrete "to" animation still shows the underlying value.
  EXPECT_EQ(to_discrete.At(0.4f, five), "5");
  Animation sum(SvgAttr::Opacity);
  sum.FromTo(u"0", u"10").info.additive_sum = true;
  // With both ends given, the sum does add the base: 5 + 5.
  EXPECT_EQ(sum.At(0.5f, five), "10");
  Animation by(SvgAttr::Opacity);
  by.By(u"2");
  // "by" alone builds on the underlying value, 5 + 2, whereas with "from" it builds on that and
  // replaces the base, 1 + 2.
  EXPECT_EQ(by.At(1, five), "7");
  Animation from_by(SvgAttr::Opacity);
  from_by.FromTo(u"1", {}).By(u"2");
  EXPECT_EQ(from_by.At(1, five), "3");
}

TEST(SvgAnimationFunctionTest, KeywordsAndPaintsFallBackOrBlend) {
  SvgKeywordValue visible(0, SvgKeywords::Visibility);
  Animation keywords(SvgAttr::Visibility);
  keywords.Values(u"visible;hidden");
  // Keywords do not blend, so this goes through the fallback in At; two values change over at 0.5.
  EXPECT_EQ(keywords.At(0.6f, visible), "hidden");
  EXPECT_EQ(keywords.info.calc_mode, SvgCalcMode::Discrete);

  SvgPaintValue black;
  // Half of 255 is 127.5, which is cut to 0x7f.
  EXPECT_EQ(Animation(SvgAttr::Fill).FromTo(u"#000000", u"#ff0000").At(0.5f, black), "#7f0000");
}

TEST(SvgAnimationFunctionTest, AccumulationOverRepeats) {
  SvgNumberValue zero(0);
  Animation animation(SvgAttr::Opacity);
  animation.FromTo(u"0", u"10").info.accumulate_sum = true;
  // Two finished repeats each add the end value of 10 to the current 5.
  EXPECT_EQ(animation.At(0.5f, zero, 2), "25");

  SvgTimingState state;
  state.current = SvgInterval{0, 4000, 4000, 2000};
  animation.info.fill = SvgAnimationFill::Freeze;
  SvgNumberValue out;
  SvgAnimValue result, base;
  ASSERT_TRUE(SvgAnimValueGet(result, &out, {}));
  ASSERT_TRUE(SvgAnimValueGet(base, &zero, {}));
  // At 5000 the interval that ends at 4000 is over. Freeze keeps the accumulated end of two
  // passes, 2 times 10, while Remove leaves no effect.
  EXPECT_EQ(SvgAnimationEvaluate(animation.info, state, 5000, result, base, {}), SVG_ANIMATION_APPLIED);
  EXPECT_EQ(out.value, 20);
  animation.info.fill = SvgAnimationFill::Remove;
  EXPECT_EQ(SvgAnimationEvaluate(animation.info, state, 5000, result, base, {}), SVG_ANIMATION_NO_EFFECT);
}

TEST(SvgAnimationFunctionTest, TransformsAndMotion) {
  SvgTransformValue identity(SvgTransformType::Translate);
  Animation translate(SvgAttrTransformAnimation, SvgAnimationElement::AnimateTransform);
  translate.By(u"10 4");
  EXPECT_EQ(translate.At(0.5f, identity), "translate(5 2)");
  // The test does not set this flag: computing a "by" animation without "from" turns it on in
  // info.
  EXPECT_TRUE(translate.info.additive_sum);

  SvgMatrixValue still;
  Animation motion(SvgAttrMotion, SvgAnimationElement::AnimateMotion);
  motion.info.calc_mode = SvgCalcMode::Paced;
  ASSERT_EQ(SvgPathParse(u"M0 0 h100", motion.info.path), STATUS_OK);
  SvgValueRef out = still.Clone();
  SvgAnimValue result, base;
  ASSERT_TRUE(SvgAnimValueGet(result, out.get(), {}));
  ASSERT_TRUE(SvgAnimValueGet(base, &still, {}));
  ASSERT_EQ(SvgAnimationComputeValue(motion.info, 0.25f, 0, result, base, {}), STATUS_OK);
  // A quarter of a path 100 long, read as the matrix's x offset.
  EXPECT_NEAR(SvgValueAs<SvgMatrixValue>(out.get())->matrix.e, 25, 1e-3);
  Animation line(SvgAttrMotion, SvgAnimationElement::AnimateMotion);
  line.FromTo(u"10,10", u"30,10");
  line.info.calc_mode = SvgCalcMode::Paced;
  // Without a path, "from" and "to" are read as points; halfway from x 10 to 30 is 20. The result
  // matrix is overwritten, not added to.
  ASSERT_EQ(SvgAnimationComputeValue(line.info, 0.5f, 0, result, base, {}), STATUS_OK);
  EXPECT_NEAR(SvgValueAs<SvgMatrixValue>(out.get())->matrix.e, 20, 1e-3);
}

}  // namespace
}  // namespace torvi
