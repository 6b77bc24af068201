/*
 * Checks the SVG value classes and the geometry helpers around them: reference counting, printing,
 * equality, lists, matrices, paints, unit conversion, view box placement and pixel rounding. Many
 * tests walk a table of inputs and expected results, and name the failing input in the message.
 * Several expectations pin down behaviour that is easy to break by tidying, such as values of one
 * type that do not equal each other, or failed calls that must leave their outputs alone.
 */
#include <gtest/gtest.h>

#include <climits>
#include <cmath>

#include "svg/values/svg_geometry.h"
#include "svg/values/svg_paint.h"
#include "svg/values/svg_transform.h"
#include "svg/values/svg_value_classes.h"
#include "svg/values/svg_value_list.h"
#include "svg/values/svg_viewport.h"

namespace torvi {
namespace {

// Goes through PrintWithInherit, so a value flagged as inherited yields "inherit" instead of its
// own text. A failed print is recorded as a test failure, so tests that expect one call PrintValue
// directly.
std::string Print(const SvgValue& value) {
  WideString text;
  EXPECT_TRUE(IsOk(value.PrintWithInherit(text)));
  return ToUtf8(text);
}

TEST(SvgValueTest, TheLastReleaseDeletesAndStaticValuesAreNeverCounted) {
  // Static because a local struct's destructor cannot refer to an ordinary local variable of the
  // enclosing function.
  static int deleted = 0;
  struct Counted : SvgValue {
    Counted() : SvgValue(SvgValueKind::Number) {}
    ~Counted() override { ++deleted; }
    bool Equals(const SvgValue&) const override { return false; }
    Ref<SvgValue> Clone() const override { return nullptr; }
    Status PrintValue(WideString&) const override { return STATUS_ERROR; }
  };
  {
    SvgValueRef first = new Counted();
    SvgValueRef second = first;
    EXPECT_EQ(first->RefCount(), 2);
  }
  EXPECT_EQ(deleted, 1);
  Counted fixed;
  // Must come before any reference is taken: the object lives on the stack, and a counted last
  // release would delete it.
  fixed.MakeStatic();
  { SvgValueRef held = &fixed; }
  EXPECT_EQ(fixed.RefCount(), 0);
  // Read while the stack object is still alive, so the count covers just the heap object released
  // above.
  EXPECT_EQ(deleted, 1);
}

TEST(SvgValueTest, PrintedForms) {
  SvgLengthValue px(10, SvgLengthUnit::Px), cm(2.5f, SvgLengthUnit::Cm), percent(50, SvgLengthUnit::Percent);
  EXPECT_EQ(Print(px), "10");
  EXPECT_EQ(Print(cm), "2.5cm");
  EXPECT_EQ(Print(percent), "50%");
  // The shift leaves bit 63 as the only one set; that extreme time is expected to print as 0ms,
  // not as a huge number.
  SvgTimeValue unresolved, indefinite(SvgTimeIndefinite), minimum(static_cast<SvgTime>(0x80000000LL) << 32);
  EXPECT_EQ(Print(unresolved), "unresolved");
  EXPECT_EQ(Print(indefinite), "indefinite");
  EXPECT_EQ(Print(SvgTimeValue(1500)), "1500ms");
  EXPECT_EQ(Print(minimum), "0ms");
  EXPECT_EQ(Print(SvgAngleValue(1.5f, SvgAngleUnit::Rad)), "1.5 rad");
  EXPECT_EQ(Print(SvgRectValue({1, 2, 3.5f, 4})), "1 2 3.5 4");
  SvgLengthValue inherited(3, SvgLengthUnit::Em);
  // The flag wins over the stored 3em when printing.
  inherited.SetFlag(SvgValueFlag::Inherit);
  EXPECT_EQ(Print(inherited), "inherit");
  // A matrix, and a font size that is only a computed number or unset, have no text.
  const SvgMatrixValue matrix;
  SvgFontSizeValue computed, unset;
  computed.size.SetComputed(12);
  for (const SvgValue* value : std::initializer_list<const SvgValue*>{&matrix, &computed, &unset}) {
    WideString text;
    EXPECT_EQ(value->PrintValue(text), STATUS_ERROR);
    // A refused print must not leave partial text behind.
    EXPECT_TRUE(text.empty());
  }
}

TEST(SvgValueTest, TheFactoryMakesDefaultsOrRefuses) {
  SvgValueRef value;
  ASSERT_EQ(SvgValueCreateDefault(SvgValueKind::Time, value), STATUS_OK);
  EXPECT_EQ(Print(*value), "unresolved");
  ASSERT_EQ(SvgValueCreateDefault(SvgValueKind::Transform, value), STATUS_OK);
  EXPECT_EQ(Print(*value), "translate(0)");
  EXPECT_TRUE(SvgValueAs<SvgTransformValue>(value.get())->ToMatrix().IsIdentity());
  // The reference still holds the transform from the previous call, so the check below proves that
  // a refusal clears it.
  EXPECT_EQ(SvgValueCreateDefault(SvgValueKind::List, value), STATUS_ERROR);
  EXPECT_FALSE(value);
  // This refusal has its own status, distinct from the one for lists.
  EXPECT_EQ(SvgValueCreateDefault(SvgValueKind::KeySpline, value), SVG_STATUS_WRONG_KIND);
  EXPECT_FALSE(value);
}

TEST(SvgValueTest, EqualityRules) {
  SvgFontSizeValue unset_a, unset_b;
  // Two unset font sizes are unequal, so an unset value is not even equal to another of its own
  // kind.
  EXPECT_FALSE(unset_a.Equals(unset_b));

  // Display values with the different codes 0 and 1 compare equal, while code 0 and none do not.
  // Equality here is therefore coarser than comparing codes.
  SvgKeywordValue inline_display(0, SvgKeywords::Display), block(1, SvgKeywords::Display),
      none(kSvgDisplayNone, SvgKeywords::Display);
  EXPECT_TRUE(inline_display.Equals(block));
  EXPECT_FALSE(inline_display.Equals(none));

  SvgPaintValue current{SvgPaint(SvgPaintType::CurrentColor)}, current2{SvgPaint(SvgPaintType::CurrentColor)};
  SvgPaintValue no_paint{SvgPaint(SvgPaintType::None)}, no_paint2{SvgPaint(SvgPaintType::None)};
  // Two currentColor paints are unequal although their types match, whereas two none paints are
  // equal.
  EXPECT_FALSE(current.Equals(current2));
  EXPECT_TRUE(no_paint.Equals(no_paint2));

  SvgStringValue empty_a, empty_b;
  EXPECT_TRUE(empty_a.Equals(empty_b));
  // The same number under a different value kind is not equal, even when the length has no unit.
  EXPECT_FALSE(SvgNumberValue(1).Equals(SvgLengthValue(1, SvgLengthUnit::Number)));
}

TEST(SvgValueTest, OrientAnglesSnapToQuadrants) {
  // The switch from 180 to 270 comes at 235, not at the midpoint 225: 234.9 still gives 180. Nor
  // does the result wrap round, as 350 gives 270 and not 0, and negative angles give 0.
  const struct {
    float degrees;
    float snapped;
  } cases[] = {{230, 180}, {224, 180}, {234.9f, 180}, {235, 270}, {350, 270}, {-10, 0}, {44, 0}, {90, 90}};
  for (const auto& c : cases) {
    Ref<SvgOrientValue> orient = SvgOrientValue::Create(SvgOrientCode::Angle);
    orient->SetAngleDegrees(c.degrees);
    EXPECT_EQ(orient->SnapToQuadrant(), c.snapped) << c.degrees;
  }
  SvgAngleValue radians(1.5f, SvgAngleUnit::Rad);
  radians.ConvertTo(SvgAngleUnit::Deg);
  // 1.5 * 180 / pi is about 85.94; the conversion rewrites the value in place.
  EXPECT_NEAR(radians.value, 85.94f, 0.01f);
}

TEST(SvgValueTest, ListsPrintWithTheirSeparatorAndCompareByItems) {
  SvgValueList points(SvgValueKind::Point, SvgListSeparator::Semicolon);
  ASSERT_EQ(points.Add(new SvgPointValue(1, 2)), STATUS_OK);
  ASSERT_EQ(points.Add(new SvgPointValue(3, 4)), STATUS_OK);
  EXPECT_EQ(Print(points), "1 2;3 4");
  // A list made for one kind refuses items of another; the Any list further down accepts a
  // mixture.
  EXPECT_EQ(points.Add(new SvgNumberValue(1)), STATUS_ERROR);

  SvgValueList spaced(SvgValueKind::Point, SvgListSeparator::Space);
  ASSERT_EQ(spaced.Add(new SvgPointValue(1, 2)), STATUS_OK);
  ASSERT_EQ(spaced.Add(new SvgPointValue(3, 4)), STATUS_OK);
  // The separator affects printing alone, so lists with equal items are equal whichever one they
  // use.
  EXPECT_TRUE(points.Equals(spaced));

  Ref<SvgValue> copy = points.Clone();
  EXPECT_TRUE(copy->Equals(points));
  EXPECT_EQ(Print(*copy), "1 2;3 4");

  SvgValueList dashes(SvgValueKind::Length);
  // "none" is a state of its own: a list that is merely empty prints as empty text.
  dashes.SetNone(true);
  EXPECT_EQ(Print(dashes), "none");
  SvgValueList empty(SvgValueKind::Length);
  EXPECT_EQ(Print(empty), "");

  SvgValueList any(SvgValueKind::Any);
  EXPECT_EQ(any.Add(new SvgNumberValue(1)), STATUS_OK);
  EXPECT_EQ(any.Add(new SvgStringValue(u"a")), STATUS_OK);
}

TEST(SvgValueTest, MatrixArithmetic) {
  SvgMatrix singular;
  // The determinant is 1*4 - 2*2 = 0, so there is no inverse and the matrix must keep its old
  // contents.
  singular.Set(1, 2, 2, 4, 5, 6);
  const SvgMatrix before = singular;
  EXPECT_FALSE(singular.Invert());
  EXPECT_EQ(singular, before);

  SvgMatrix m;
  m.Set(2, 0, 0, 4, 10, 20);
  SvgMatrix inverse = m;
  ASSERT_TRUE(inverse.Invert());
  // The point (3,5) maps to (2*3+10, 4*5+20) = (16,40), and the inverse must bring it back.
  const SvgPoint p = inverse.TransformPoint(m.TransformPoint(3, 5));
  EXPECT_FLOAT_EQ(p.x, 3);
  EXPECT_FLOAT_EQ(p.y, 5);

  SvgMatrix rotation = SvgMatrix::Rotation(90);
  EXPECT_EQ(rotation, (SvgMatrix{0, 1, -1, 0, 0, 0}));
  // Whole turns change nothing, however many there are.
  EXPECT_EQ(SvgMatrix::Rotation(3600 + 90), rotation);
  // 9999 is 27 whole turns (9720) plus 279 degrees.
  EXPECT_EQ(SvgMatrix::Rotation(9999), SvgMatrix::Rotation(279));

  SvgTransformValue a, b;
  a.SetMatrix({1, 2, 3, 4, 5, 6});
  b.SetMatrix({1, 1, 1, 1, 1, 1});
  // Add sums the matrices element by element, 1+1 up to 6+1; it does not multiply them. A
  // transform of another type is refused, as the last check shows.
  ASSERT_TRUE(a.Add(b));
  EXPECT_EQ(a.ToMatrix(), (SvgMatrix{2, 3, 4, 5, 6, 7}));
  SvgTransformValue translate(SvgTransformType::Translate);
  EXPECT_FALSE(a.Add(translate));
}

TEST(SvgViewportTest, LengthsInUserUnits) {
  // A 200 by 100 viewport, font size 10 and 96 units to the inch. A percentage with no direction
  // is taken of sqrt((200*200 + 100*100) / 2), about 158.11, so 10 % gives 15.811. An ex counts as
  // half an em here.
  const SvgLengthContext context{200, 100, 10, 96, 96};
  const struct {
    SvgLength length;
    SvgDirection direction;
    float user;
  } cases[] = {
      {{50, SvgLengthUnit::Percent}, SvgDirection::Horizontal, 100},
      {{10, SvgLengthUnit::Percent}, SvgDirection::Other, 15.811f},
      {{1, SvgLengthUnit::In}, SvgDirection::Vertical, 96},
      {{72, SvgLengthUnit::Pt}, SvgDirection::Vertical, 96},
      {{6, SvgLengthUnit::Pc}, SvgDirection::Vertical, 96},
      {{2, SvgLengthUnit::Em}, SvgDirection::Other, 20},
      {{2, SvgLengthUnit::Ex}, SvgDirection::Other, 10},
      {{7, SvgLengthUnit::Px}, SvgDirection::Other, 7},
  };
  for (const auto& c : cases) {
    const float user = SvgLengthToUserUnits(c.length, c.direction, context);
    EXPECT_NEAR(user, c.user, 0.01f) << static_cast<int>(c.length.unit);
    // Converts back with the same unit and direction, so the two functions must remain inverses of
    // each other.
    EXPECT_NEAR(SvgUserUnitsToLength(user, c.length.unit, c.direction, context), c.length.value, 0.01f);
  }
  // With a default context the number comes back unchanged, even though a percentage was asked
  // for.
  EXPECT_EQ(SvgUserUnitsToLength(5, SvgLengthUnit::Percent, SvgDirection::Horizontal, SvgLengthContext{}), 5);
}

TEST(SvgViewportTest, ViewBoxPlacement) {
  // The viewport is 200 by 200. Meet scales the 100 by 50 box by min(2,4) = 2, leaving 100 units
  // of height to share, so its origin lands at y = 50. Slice scales by 4, making it 400 wide, so
  // its origin lands at x = -100. None scales each axis on its own, by 2 and by 4.
  const struct {
    SvgRect view_box;
    SvgAlign align;
    SvgMeetOrSlice meet_or_slice;
    SvgPoint from, to;
  } cases[] = {
      {{0, 0, 100, 50}, SvgAlign::XMidYMid, SvgMeetOrSlice::Meet, {0, 0}, {0, 50}},
      {{0, 0, 100, 50}, SvgAlign::XMidYMid, SvgMeetOrSlice::Slice, {0, 0}, {-100, 0}},
      {{10, 10, 100, 50}, SvgAlign::XMaxYMax, SvgMeetOrSlice::Meet, {110, 60}, {200, 200}},
      {{0, 0, 100, 50}, SvgAlign::None, SvgMeetOrSlice::Meet, {100, 50}, {200, 200}},
  };
  for (const auto& c : cases) {
    SvgAspectRatioValue aspect;
    aspect.align = c.align;
    aspect.meet_or_slice = c.meet_or_slice;
    SvgMatrix matrix;
    SvgRect clip;
    ASSERT_EQ(SvgViewBoxTransform({0, 0, 200, 200}, &c.view_box, &aspect, matrix, clip), STATUS_OK);
    const SvgPoint p = matrix.TransformPoint(c.from);
    EXPECT_NEAR(p.x, c.to.x, 1e-4);
    EXPECT_NEAR(p.y, c.to.y, 1e-4);
  }
  SvgMatrix untouched;
  SvgRect clip{1, 2, 3, 4};
  // A box of zero width is not an error, but it leaves both outputs as they were; a negative width
  // is reported.
  const SvgRect empty{0, 0, 0, 10};
  EXPECT_EQ(SvgViewBoxTransform({0, 0, 200, 200}, &empty, nullptr, untouched, clip), STATUS_OK);
  EXPECT_TRUE(untouched.IsIdentity());
  EXPECT_EQ(clip, (SvgRect{1, 2, 3, 4}));
  const SvgRect negative{0, 0, -1, 10};
  EXPECT_EQ(SvgViewBoxTransform({0, 0, 200, 200}, &negative, nullptr, untouched, clip), SVG_STATUS_NEGATIVE_VALUE);

  int width = 1000, height = 500;
  // Shrinks in place and keeps the proportions: the smaller of 800/1000 and 600/500 is 0.8, which
  // gives 800 by 400.
  SvgFitSize(width, height, 800, 600);
  EXPECT_EQ(width, 800);
  EXPECT_EQ(height, 400);
}

TEST(SvgValueTest, ScriptSettersOfAPaintDispatchByType) {
  const struct {
    SvgPaintType type;
    SvgPaintType stored;
    const char16_t* uri;
    int result;
  } cases[] = {
      {SvgPaintType::Rgb, SvgPaintType::Rgb, u"", 3},
      {SvgPaintType::None, SvgPaintType::None, u"", 3},
      {SvgPaintType::Uri, SvgPaintType::Uri, u"#g", 3},
      {SvgPaintType::UriColor, SvgPaintType::UriColor, u"#g", 3},
      {SvgPaintType::Inherit, SvgPaintType::CurrentColor, u"", 3},  // Changes nothing.
  };
  for (const auto& c : cases) {
    // Starts as CurrentColor so that a call which changes nothing can be told apart from one that
    // stores a type.
    SvgPaint paint(SvgPaintType::CurrentColor);
    // Every case passes both a URI and a colour; the URI is kept just for the two types that use
    // one. The result 3 does not prove a change, since Inherit returns it too.
    EXPECT_EQ(paint.SetPaint(c.type, u"#g", u"lime"), c.result) << static_cast<int>(c.type);
    EXPECT_EQ(paint.type, c.stored) << static_cast<int>(c.type);
    EXPECT_EQ(paint.uri, c.uri) << static_cast<int>(c.type);
  }
  SvgPaint paint(SvgPaintType::None);
  // Text that is no colour returns 2 and leaves the old type in place.
  EXPECT_EQ(paint.SetColorText(SvgPaintType::Rgb, u"not a colour"), 2);
  EXPECT_EQ(paint.type, SvgPaintType::None);
  EXPECT_EQ(paint.SetColorText(SvgPaintType::Rgb, u"#00ff00"), 3);
  EXPECT_EQ(paint.type, SvgPaintType::Rgb);
  EXPECT_TRUE(paint.uri.empty());
}

TEST(SvgValueTest, ListRangesGoAndATransformListFoldsIntoOneMatrix) {
  SvgValueList numbers(SvgValueKind::Number);
  for (float n : {1, 2, 3, 4}) ASSERT_EQ(numbers.Add(new SvgNumberValue(n)), STATUS_OK);
  // The arguments are a start index and a count, so this removes the items 2 and 3.
  numbers.RemoveRange(1, 2);
  EXPECT_EQ(Print(numbers), "1 4");
  numbers.RemoveRange(1, 100);  // A count past the end stops there.
  numbers.RemoveRange(5, 1);    // A start past the end removes nothing.
  EXPECT_EQ(Print(numbers), "1");

  SvgValueList transforms(SvgValueKind::Transform);
  SvgTransformValue* translate = new SvgTransformValue();
  translate->SetMatrix(SvgMatrix{1, 0, 0, 1, 10, 0});
  SvgTransformValue* scale = new SvgTransformValue();
  scale->SetMatrix(SvgMatrix::Scaling(2, 2));
  ASSERT_EQ(transforms.Add(translate), STATUS_OK);
  ASSERT_EQ(transforms.Add(scale), STATUS_OK);
  // Taken before Consolidate, which replaces the two items with a single one that must hold this
  // same matrix.
  const SvgMatrix folded = transforms.FoldTransforms();
  transforms.Consolidate();
  ASSERT_EQ(transforms.Count(), 1u);
  EXPECT_EQ(transforms.ItemAs<SvgTransformValue>(0)->ToMatrix(), folded);
  // The last item acts on the point first: (1,1) is scaled to (2,2), then moved to (12,2). The
  // opposite order would give (22,2).
  EXPECT_EQ(folded.TransformPoint(1, 1), (SvgPoint{12, 2}));

  numbers.Consolidate();  // Only transform lists fold.
  EXPECT_EQ(Print(numbers), "1");
}

TEST(SvgValueTest, AnOrientTakesItsAngleFromAnother) {
  const SvgAngleValue other(2, SvgAngleUnit::Rad);
  Ref<SvgOrientValue> without = SvgOrientValue::Create(SvgOrientCode::Auto);
  // With no angle of its own, the orient makes a separate copy, so it never shares the other's
  // object.
  without->SetAngleFrom(other);
  ASSERT_TRUE(without->angle);
  EXPECT_NE(without->angle.get(), &other);
  EXPECT_TRUE(without->angle->Equals(other));

  Ref<SvgOrientValue> with = SvgOrientValue::Create(SvgOrientCode::Angle);
  with->SetAngleDegrees(30);
  // Kept to show that the existing angle object is reused: its value and unit are overwritten,
  // turning 30 degrees into 2 radians.
  const SvgAngleValue* kept = with->angle.get();
  with->SetAngleFrom(other);
  EXPECT_EQ(with->angle.get(), kept);  // Copied into the angle it holds.
  EXPECT_EQ(with->angle->value, 2);
  EXPECT_EQ(with->angle->unit, SvgAngleUnit::Rad);
}

TEST(SvgValueTest, BoxesScalesAndWholePixels) {
  // The factor is the square root of the determinant's size: sqrt(2*8) = 4. A quarter turn gives 1
  // and a singular matrix 0.
  EXPECT_FLOAT_EQ((SvgMatrix{2, 0, 0, 8, 5, 5}).ExpansionFactor(), 4);
  EXPECT_FLOAT_EQ((SvgMatrix{0, 1, -1, 0, 0, 0}).ExpansionFactor(), 1);
  EXPECT_FLOAT_EQ((SvgMatrix{1, 2, 2, 4, 0, 0}).ExpansionFactor(), 0);

  SvgBounds box;
  // Uniting with an empty rectangle must not pull the origin into the box.
  box.UniteRect({});
  EXPECT_TRUE(box.IsEmpty());
  box.UniteRect({1, 2, 3, 4});
  box.UniteRect({-1, 0, 1, 1});
  // Rectangles hold a position and a size, bounds hold corners: {1,2,3,4} covers 1 to 4 across and
  // 2 to 6 down.
  EXPECT_EQ(box, (SvgBounds{-1, 0, 4, 6}));

  // The far edge rounds outwards: 1.5 to 2.5 covers pixels 1 to 3, so the width is 2. The near
  // edge drops its fraction towards zero, so -1.5 gives -1. Huge sizes are capped at 1 << 30, and
  // a size that is not a number becomes 0.
  const struct {
    SvgRect rect;
    SvgPixelRect pixels;
  } cases[] = {
      {{1.5f, 2.5f, 1, 1}, {1, 2, 2, 2}},
      {{-1.5f, 0, 1, 0.2f}, {-1, 0, 1, 1}},
      {{0, 0, 1e20f, std::nanf("")}, {0, 0, 1 << 30, 0}},
  };
  for (const auto& c : cases) EXPECT_EQ(SvgRectToPixels(c.rect), c.pixels) << c.rect.x;
}

TEST(SvgViewportTest, DirectionsOfLengthAttributes) {
  const struct {
    AttrKey key;
    SvgDirection direction;
  } cases[] = {
      {SvgAttr::Cx, SvgDirection::Horizontal},
      {SvgAttr::Width, SvgDirection::Horizontal},
      {SvgAttr::Fy, SvgDirection::Vertical},
      {SvgAttr::XHeight, SvgDirection::Vertical},
      {SvgAttr::R, SvgDirection::Other},
      {AttrKey{static_cast<AttrCode>(SvgAttr::X), NamespaceType::Xlink}, SvgDirection::Other},
  };
  // The namespace is part of the key: the code of x in the xlink namespace has no direction.
  for (const auto& c : cases) EXPECT_EQ(SvgLengthDirection(c.key), c.direction) << c.key.code;
}

TEST(SvgViewportTest, ExplicitLengthsAndInsets) {
  // A percentage of no direction is of the diagonal over the square root of 2: here 10 % of 50.
  EXPECT_NEAR(SvgLengthToUserUnitsExplicit(10, SvgLengthUnit::Percent, 96, 10, 4, SvgDirection::Other, 30, 40), 3.5355f,
              1e-3);
  // Uses the x-height of 4 that is passed in, giving 12; half the font size of 10 would have given
  // 15.
  EXPECT_FLOAT_EQ(SvgLengthToUserUnitsExplicit(3, SvgLengthUnit::Ex, 96, 10, 4, SvgDirection::Other, 30, 40), 12);
  EXPECT_FLOAT_EQ(SvgLengthToUserUnitsExplicit(1, SvgLengthUnit::In, 72, 10, 4, SvgDirection::Vertical, 30, 40), 72);
  EXPECT_FLOAT_EQ(SvgLengthToUserUnitsExplicit(50, SvgLengthUnit::Percent, 96, 10, 4, SvgDirection::Vertical, 30, 40),
                  20);

  // The insets run left, right, top, bottom: the width is 100 - 10 - 5 = 85 and the height 50 - 3
  // - 7 = 40.
  EXPECT_EQ(SvgInsetRect({0, 0, 100, 50}, {10, 5, 3, 7}), (SvgRect{10, 3, 85, 40}));
  // "Not set" insets are skipped; what is left cannot go below nothing.
  EXPECT_EQ(SvgInsetRect({0, 0, 100, 50}, {-32768, -32767, INT32_MIN, INT32_MIN + 1}), (SvgRect{0, 0, 100, 50}));
  // The insets exceed the size both ways, so width and height stop at 0 while the origin still
  // moves to (8,20).
  EXPECT_EQ(SvgInsetRect({0, 0, 10, 10}, {8, 8, 20, 0}), (SvgRect{8, 20, 0, 0}));
}

}  // namespace
}  // namespace torvi
