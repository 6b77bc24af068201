/*
 * Checks, on parsed SVG documents, how attribute text becomes typed values and how readers,
 * animation and code then see them. The fixture parses a fragment into document_ and hands back
 * the element with id 'e'; ById reaches the other elements of that document. Tests read values
 * with SvgGetValue or a narrower reader and compare them with the raw text, the status or the
 * printed form. The animation test writes into a layer above the base value, so its slot, start
 * and stop calls depend on their order. The last two tests question the attribute tables directly
 * and load no document.
 */
#include "svg/values/svg_attribute.h"

#include <gmock/gmock.h>

#include "document/parsed_document_test.h"
#include "foundation/console/message_console.h"
#include "svg/svg_engine.h"
#include "svg/values/svg_attribute_tables.h"
#include "svg/values/svg_paint.h"
#include "svg/values/svg_parse.h"
#include "svg/values/svg_path.h"
#include "svg/values/svg_value_list.h"
#include "svg/values/svg_viewport.h"

namespace torvi {
namespace {

class SvgAttributeTest : public ParsedDocumentTest {
 protected:
  /// An SVG document whose root holds `body`.
  HtmlElement& LoadSvg(std::string_view body) {
    // The root binds SVG as the default namespace, xlink for the href tests, and p to a namespace
    // that is neither, which the qualified-name test needs. A second call replaces document_.
    document_ = Parse(FromUtf8("<svg xmlns='http://www.w3.org/2000/svg' xmlns:xlink='http://www.w3.org/1999/xlink' "
                               "xmlns:p='urn:other'>" +
                               std::string(body) + "</svg>"),
                      WideView::npos, DocumentSyntax::Xml);
    // The body has to hold an element with id 'e', even in tests that ignore the result.
    return ById(u"e");
  }

  static std::string Text(const HtmlElement& element, AttrKey key) {
    // A missing attribute reads as "(absent)", so a failed comparison tells it apart from an empty
    // one.
    return ToUtf8(element.GetAttrAsText(key).value_or(u"(absent)"));
  }
};

// One attribute key can carry different value classes. On rect, fill is a paint; on set, the same
// key is a keyword looked up in SvgKeywords::AnimationFill, where "freeze" answers 0. Code that
// reads an attribute must therefore know the element too.
TEST_F(SvgAttributeTest, TheKindOfAnAttributeDependsOnItsElement) {
  HtmlElement& rect = LoadSvg("<rect id='e' fill='red'/><set id='s' fill='freeze'/>");
  const auto* paint = SvgGetValue<SvgPaintValue>(rect, SvgAttr::Fill);
  ASSERT_TRUE(paint);
  EXPECT_EQ(paint->paint.type, SvgPaintType::Rgb);
  EXPECT_EQ(SvgGetKeyword(ById(u"s"), SvgAttr::Fill, SvgKeywords::AnimationFill), 0);
}

// Parsing must not normalise the text that scripts read back: "2.50" keeps its trailing zero, ".5"
// gains no leading one, and the white space around a paint survives.
TEST_F(SvgAttributeTest, AttributesReadBackAsWritten) {
  HtmlElement& element = LoadSvg(
      "<path id='e' d='M10,20 l5 5 z' fill=' url(#g)  none' stroke-width='2.50' class='a b' opacity='.5' "
      "transform='translate(1,2)' stroke-dasharray='1 2 3' unknownattr='x'/>");
  EXPECT_EQ(Text(element, SvgAttr::D), "M10,20 l5 5 z");
  EXPECT_EQ(Text(element, SvgAttr::StrokeWidth), "2.50");
  EXPECT_EQ(Text(element, SvgAttr::Opacity), ".5");
  EXPECT_EQ(Text(element, SvgAttr::Class), "a b");
  EXPECT_EQ(Text(element, SvgAttr::Transform), "translate(1,2)");
  EXPECT_EQ(Text(element, SvgAttr::Fill), " url(#g)  none");
  // This attribute has no SvgAttr key, so it is looked up by name, but its text is kept all the
  // same.
  EXPECT_EQ(*element.GetAttrByName(u"unknownattr"), u"x");
  EXPECT_EQ(SvgEngine::Get().GetClassName(element), u"a b");
}

// A failed parse can still leave a usable value, so the status is the way to learn of the error.
// The attribute reader answers SVG_STATUS_NEGATIVE_VALUE for the bad path and the bad length
// alike, while SvgParseLength itself answers SVG_STATUS_SYNTAX_ERROR for "10 px".
TEST_F(SvgAttributeTest, ParseErrorsKeepTheValueMarked) {
  HtmlElement& element = LoadSvg("<path id='e' d='M 0 0 L 10 10 X' width='10 px' stroke='blue'/>");
  Status status = STATUS_OK;
  const auto* path = SvgGetValue<SvgPathValue>(element, SvgAttr::D, &status);
  ASSERT_TRUE(path);
  EXPECT_EQ(status, SVG_STATUS_NEGATIVE_VALUE);
  // The move and the line before the unknown X stay in the list.
  EXPECT_EQ(path->list().Count(), 2u);
  SvgGetValue<SvgLengthValue>(element, SvgAttr::Width, &status);
  EXPECT_EQ(status, SVG_STATUS_NEGATIVE_VALUE);
  // The status still holds the error of the width here, so STATUS_OK proves that a good read
  // writes it as well.
  SvgGetValue<SvgPaintValue>(element, SvgAttr::Stroke, &status);
  EXPECT_EQ(status, STATUS_OK);
}

// A number is read as far as it goes, and what follows it is no error: only the number's own text can be wrong.
TEST_F(SvgAttributeTest, ANumberIgnoresTheTextAfterIt) {
  LoadSvg("<stop id='e' offset='40%x'/><path id='p' pathLength='12.5 units'/><path id='bad' pathLength='x1'/>");
  // The first entry names std::tuple to fix the type of the list; the braced second entry is
  // converted to it.
  for (const auto& [id, attr, expected] :
       {std::tuple(u"e", SvgAttr::Offset, 0.4f), {u"p", SvgAttr::PathLength, 12.5f}}) {
    // Starting from an error makes sure that the read itself reports success.
    Status status = STATUS_ERROR;
    const auto* number = SvgGetValue<SvgNumberValue>(ById(id), attr, &status);
    ASSERT_TRUE(number) << ToUtf8(id);
    EXPECT_EQ(status, STATUS_OK) << ToUtf8(id);
    EXPECT_FLOAT_EQ(number->value, expected) << ToUtf8(id);
  }
  // With no digits at the start there is nothing to read, so there is no value at all, unlike
  // "12.5 units".
  EXPECT_FALSE(SvgGetValue<SvgNumberValue>(ById(u"bad"), SvgAttr::PathLength));
}

TEST_F(SvgAttributeTest, SpecialCasesOfTheDispatch) {
  HtmlElement& element = LoadSvg(
      "<g id='e' stroke-dasharray='1 2 3' fill='inherit' font-size='inherit'/>"
      "<stop id='stop' offset='50%'/><rect id='rect' offset='50%'/>"
      "<animate id='bad' keyTimes='0;1.2'/><animate id='good' keyTimes='0;0.5;1'/>"
      "<font-face id='face' font-size='inherit'/><svg id='view' viewport-fill='none'/>"
      "<stop id='stopnone' stop-color='none'/>");
  const auto* dashes = SvgGetValue<SvgValueList>(element, SvgAttr::StrokeDasharray);
  ASSERT_TRUE(dashes);
  // An odd number of dashes is doubled while the value is made: 1 2 3 becomes 1 2 3 1 2 3, so
  // dashes and gaps pair up. The printed value shows the doubled list and not the text as written.
  EXPECT_EQ(dashes->Count(), 6u);
  WideString printed;
  ASSERT_EQ(dashes->PrintValue(printed), STATUS_OK);
  EXPECT_EQ(printed, u"1 2 3 1 2 3");

  const auto* fill = SvgGetValue<SvgPaintValue>(element, SvgAttr::Fill);
  ASSERT_TRUE(fill);
  // For a paint, inherit shows up twice, as a flag on the value and as the paint's own type, and
  // both must agree.
  EXPECT_TRUE(fill->HasFlag(SvgValueFlag::Inherit));
  EXPECT_EQ(fill->paint.type, SvgPaintType::Inherit);
  const auto* size = SvgGetValue<SvgFontSizeValue>(element, SvgAttr::FontSize);
  ASSERT_TRUE(size && size->HasFlag(SvgValueFlag::Inherit));
  // font-face does not take inherit, so the text goes to the grammar, which finds no size.
  EXPECT_FALSE(SvgGetValue<SvgFontSizeValue>(ById(u"face"), SvgAttr::FontSize));
  EXPECT_EQ(Text(ById(u"face"), SvgAttr::FontSize), "inherit");

  // On a stop, "50%" is scaled to 0.5.
  EXPECT_EQ(SvgGetNumber(ById(u"stop"), SvgAttr::Offset), 0.5f);
  // Elsewhere "%" is no hundredth but text after the number.
  EXPECT_EQ(SvgGetNumber(ById(u"rect"), SvgAttr::Offset), 50.0f);

  // Key times have to lie within 0 to 1, so 1.2 costs the whole list and not just its item. The
  // text stays readable.
  EXPECT_FALSE(SvgGetValue<SvgValueList>(ById(u"bad"), SvgAttr::KeyTimes));
  EXPECT_EQ(ToUtf8(ById(u"bad").GetAttrAsText(SvgAttr::KeyTimes).value_or(u"")), "0;1.2");
  ASSERT_TRUE(SvgGetValue<SvgValueList>(ById(u"good"), SvgAttr::KeyTimes));

  // Whether a colour may be "none" depends on the attribute: viewport-fill takes it, stop-color
  // does not.
  const auto* fill_none = SvgGetValue<SvgColorValue>(ById(u"view"), SvgAttr::ViewportFill);
  ASSERT_TRUE(fill_none);
  EXPECT_EQ(fill_none->spec.type, SvgColorType::None);
  EXPECT_FALSE(SvgGetValue<SvgColorValue>(ById(u"stopnone"), SvgAttr::StopColor));
}

TEST_F(SvgAttributeTest, XlinkHrefIsAUrlAndOtherXlinkAttributesStayText) {
  HtmlElement& element = LoadSvg("<use id='e' xlink:href='#target' xlink:title='t'/>");
  const auto* href = SvgGetValue<SvgUrlValue>(element, XLinkAttr::Href);
  ASSERT_TRUE(href);
  EXPECT_EQ(href->text, u"#target");
  // The value keeps the reference as written; GetHrefUrl resolves it against the address of the
  // document.
  EXPECT_EQ(SvgEngine::Get().GetHrefUrl(element).UniNameWithRelative(), u"http://example.com/folder/page.html#target");
  EXPECT_EQ(element.GetTextAttr(XLinkAttr::Title), u"t");
  SvgValueRef value;
  // A title has no value class, so the parser refuses it with a status of its own and it is
  // readable only as text.
  EXPECT_EQ(SvgEngine::ParseXlinkAttribute(element, nullptr, XLinkAttr::Title, u"t", value), SVG_STATUS_WRONG_KIND);
}

TEST_F(SvgAttributeTest, AnimationLayersCoverTheBaseValue) {
  HtmlElement& element = LoadSvg("<rect id='e' fill='red' width='10'/>");
  SvgValue* slot = nullptr;
  // Asking for the slot makes a separate value marked as an animation target. Writing to it leaves
  // the base value red, and readers do not see it until the animation is started.
  ASSERT_EQ(SvgGetAnimatedValueSlot(element, SvgAttr::Fill, SvgValueRequest::Effective, slot), STATUS_OK);
  ASSERT_TRUE(slot);
  EXPECT_TRUE(slot->HasFlag(SvgValueFlag::AnimationTarget));
  SvgValueAs<SvgPaintValue>(slot)->paint.Init(SvgPaintType::None);
  // Taken after the slot has been written, so the next comparison isolates what starting the
  // animation does.
  const uint32_t serial = SvgGetAttributeSerial(element, SvgAttr::Fill);

  ASSERT_TRUE(SvgStartAttributeAnimation(element, SvgAttr::Fill, SvgValueRequest::Effective));
  EXPECT_EQ(SvgGetAttributeSerial(element, SvgAttr::Fill), serial);
  // While the animation runs, a plain read answers the animated paint, and only a Base request
  // still reaches the red from the markup.
  EXPECT_EQ(SvgGetValue<SvgPaintValue>(element, SvgAttr::Fill)->paint.type, SvgPaintType::None);
  EXPECT_EQ(SvgGetValue<SvgPaintValue>(element, SvgAttr::Fill, nullptr, SvgValueRequest::Base)->paint.type,
            SvgPaintType::Rgb);

  ASSERT_TRUE(SvgStopAttributeAnimation(element, SvgAttr::Fill));
  EXPECT_EQ(SvgGetValue<SvgPaintValue>(element, SvgAttr::Fill)->paint.type, SvgPaintType::Rgb);
  // Putting a value into the Override layer moves the serial, where starting an animation did not.
  SvgFindAttribute(element, SvgAttr::Fill)->SetLayerValue(SvgLayer::Override, new SvgPaintValue());
  EXPECT_NE(SvgGetAttributeSerial(element, SvgAttr::Fill), serial);

  // An attribute that only animation made has no base value, and readers answer their defaults.
  SvgValue* base = nullptr;
  SvgValue* animated = nullptr;
  // The rect has no height, so a base value is made up for the animation to work from. Its
  // AnimationBase flag is what makes SvgGetLength answer nothing, while the written width is still
  // found.
  ASSERT_EQ(SvgGetBaseAndAnimated(element, SvgAttr::Height, base, animated), STATUS_OK);
  ASSERT_TRUE(base);
  EXPECT_TRUE(base->HasFlag(SvgValueFlag::AnimationBase));
  EXPECT_FALSE(SvgGetLength(element, SvgAttr::Height));
  EXPECT_TRUE(SvgGetLength(element, SvgAttr::Width));
}

// Commas in the source print as spaces, and reading the printed text again must give an equal
// list.
TEST_F(SvgAttributeTest, PointsPrintAsTheirGrammarReadsThem) {
  HtmlElement& element = LoadSvg("<polygon id='e' points='1,2 3,4'/>");
  const auto* points = SvgGetValue<SvgValueList>(element, SvgAttr::Points);
  ASSERT_TRUE(points);
  WideString printed;
  ASSERT_EQ(points->PrintValue(printed), STATUS_OK);
  EXPECT_EQ(printed, u"1 2 3 4");
  // The list is made for polygon points first, because SvgParseList receives only the text and the
  // list, so the item kind and separator have to come from the list.
  Ref<SvgValueList> again = SvgValueListCreateForAttribute(SvgElementType::Polygon, SvgAttr::Points);
  ASSERT_EQ(SvgParseList(printed, *again), STATUS_OK);
  EXPECT_TRUE(again->Equals(*points));
}

// A value made without any text starts from the attribute's default, here 3 for order. An id has
// no value class, which the tables express as SvgValueKind::Any, so nothing can be made for it.
TEST_F(SvgAttributeTest, ValuesMadeForAnAttribute) {
  HtmlElement& element = LoadSvg("<feConvolveMatrix id='e'/>");
  SvgValueRef order;
  ASSERT_EQ(SvgCreateAttributeValue(element, SvgAttr::Order, order), STATUS_OK);
  WideString printed;
  ASSERT_EQ(order->PrintValue(printed), STATUS_OK);
  EXPECT_EQ(printed, u"3");
  SvgValueRef id;
  EXPECT_EQ(SvgCreateAttributeValue(element, SvgAttr::Id, id), STATUS_ERROR);
}

TEST_F(SvgAttributeTest, TransformsOfAttributes) {
  HtmlElement& element = LoadSvg("<g id='e' transform='translate(10,20) scale(2)'/><g id='none'/>");
  // The scale applies first and the translation after it: (1,1) becomes (2,2) and then (12,22). An
  // element without the attribute yields the identity, so callers need no check for absence.
  EXPECT_EQ(SvgGetTransformMatrix(element, SvgAttr::Transform).TransformPoint(1, 1), (SvgPoint{12, 22}));
  EXPECT_TRUE(SvgGetTransformMatrix(ById(u"none"), SvgAttr::Transform).IsIdentity());
}

TEST_F(SvgAttributeTest, QualifiedNamesOfAnimatedAttributes) {
  HtmlElement& element = LoadSvg("<rect id='e'/>");
  EXPECT_EQ(SvgAttrCodeFromQualifiedName(element, u"fill"), AttrKey(SvgAttr::Fill));
  EXPECT_EQ(SvgAttrCodeFromQualifiedName(element, u"xlink:href"), AttrKey(XLinkAttr::Href));
  // A known namespace with an unknown local name still gives a key, one that carries the
  // namespace. The last three names below give none: an unbound prefix, a prefix bound to another
  // namespace, and an empty local name.
  EXPECT_EQ(SvgAttrCodeFromQualifiedName(element, u"xlink:foo"), AttrKey(kNamedAttr, NamespaceType::Xlink));
  EXPECT_EQ(SvgAttrCodeFromQualifiedName(element, u"marker"), AttrKey(SvgAttrMarker));
  EXPECT_FALSE(SvgAttrCodeFromQualifiedName(element, u"nosuch:fill"));
  EXPECT_FALSE(SvgAttrCodeFromQualifiedName(element, u"p:fill"));
  EXPECT_FALSE(SvgAttrCodeFromQualifiedName(element, u"xlink:"));
}

// The shape readers do no unit conversion: "1in" stays 1 with the unit In. Absent attributes come
// back empty, so a caller can tell them from zero.
TEST_F(SvgAttributeTest, ShapeAndViewportReadersTakeLengthsAsWritten) {
  HtmlElement& rect = LoadSvg(
      "<rect id='e' x='1in' width='10%' height='4' rx='-2' ry='3'/><circle id='c' r='-1'/>"
      "<line id='l' x1='1' y2='2em'/><svg id='v' x='5' width='-1'/><svg id='w' y='2' height='50%'/>");
  const SvgRectAttributes shape = SvgGetRectAttributes(rect);
  EXPECT_EQ(shape.x, (SvgLength{1, SvgLengthUnit::In}));
  EXPECT_EQ(shape.width, (SvgLength{10, SvgLengthUnit::Percent}));
  EXPECT_FALSE(shape.y);
  EXPECT_FALSE(shape.rx);  // A negative radius counts as absent.
  EXPECT_EQ(shape.ry->value, 3);

  SvgCircleAttributes circle;
  // A negative circle radius is an error, whereas a negative rx on a rect merely counts as absent.
  EXPECT_EQ(SvgGetCircleAttributes(ById(u"c"), circle), SVG_STATUS_NEGATIVE_VALUE);
  const SvgLineAttributes line = SvgGetLineAttributes(ById(u"l"));
  EXPECT_EQ(line.x1->value, 1);
  EXPECT_EQ(line.y2, (SvgLength{2, SvgLengthUnit::Em}));
  EXPECT_FALSE(line.x2);

  const SvgLengthContext context{200, 100, 10, 96, 96};
  // The sevens are a filler that shows which members the call has written.
  SvgRect viewport{7, 7, 7, 7};
  EXPECT_EQ(SvgGetViewportRect(ById(u"v"), context, viewport), SVG_STATUS_NEGATIVE_VALUE);
  // The x of 5 is valid, but the negative width fails the call, and then nothing is written, not
  // even x.
  EXPECT_EQ(viewport, (SvgRect{7, 7, 7, 7}));
  // The height of 50% is resolved against the 100 in the context and gives 50.
  ASSERT_EQ(SvgGetViewportRect(ById(u"w"), context, viewport), STATUS_OK);
  EXPECT_EQ(viewport, (SvgRect{7, 2, 7, 50}));  // What is absent stays as it was.
}

TEST_F(SvgAttributeTest, BaseValuesSetByCodeAndTheirAnimationMark) {
  HtmlElement& element = LoadSvg("<rect id='e' width='10'/>");
  SvgSetBaseValue(element, SvgAttr::Width, new SvgLengthValue(SvgLength{20, SvgLengthUnit::Px}));
  EXPECT_EQ(SvgGetLength(element, SvgAttr::Width)->value, 20);
  // No height was in the markup, so this call also has to create the attribute.
  SvgSetBaseValue(element, SvgAttr::Height, new SvgLengthValue(SvgLength{5, SvgLengthUnit::Px}));  // A new holder.
  EXPECT_EQ(SvgGetLength(element, SvgAttr::Height)->value, 5);

  const SvgAttribute* holder = SvgFindAttribute(element, SvgAttr::Width);
  EXPECT_TRUE(holder->HasValue(SvgValueRequest::Base, SvgLayerMode::All));
  // A holder made with a null value exists but has nothing in any layer, so finding a holder does
  // not mean that there is a value.
  EXPECT_FALSE(
      SvgCreateAttributeHolder(element, SvgAttr::Y, nullptr).HasValue(SvgValueRequest::Base, SvgLayerMode::All));

  // A value that animation made where no text was becomes an ordinary one once its mark is cleared.
  SvgValue* base = nullptr;
  SvgValue* animated = nullptr;
  ASSERT_EQ(SvgGetBaseAndAnimated(element, SvgAttr::X, base, animated), STATUS_OK);
  EXPECT_FALSE(SvgGetLength(element, SvgAttr::X));
  SvgClearAttributeDefaultFlag(element, SvgAttr::X);
  // The flag goes from the very object handed out earlier, so the pointer in base is still the
  // attribute's value.
  EXPECT_FALSE(base->HasFlag(SvgValueFlag::AnimationBase));
  EXPECT_TRUE(SvgGetLength(element, SvgAttr::X));
}

// Without an element the tables answer the general kind, and an element can override it: x is a
// length, but a list on text. Fill on animate refuses inherit because there it is the animation
// keyword and not a paint.
TEST(SvgAttributeTables, KindsItemsAndInheritanceByElement) {
  EXPECT_EQ(SvgAttrKindOf(std::nullopt, SvgAttr::StrikethroughThickness), SvgValueKind::Number);
  EXPECT_EQ(SvgAttrKindOf(std::nullopt, SvgAttr::ColorInterpolationFilters), SvgValueKind::Keyword);
  EXPECT_EQ(SvgAttrKindOf(std::nullopt, SvgAttr::NavDownRight), SvgValueKind::NavTarget);
  EXPECT_EQ(SvgAttrKindOf(std::nullopt, SvgAttr::X), SvgValueKind::Length);
  EXPECT_EQ(SvgAttrKindOf(SvgElementType::Text, SvgAttr::X), SvgValueKind::List);
  EXPECT_EQ(SvgAttrKindOf(SvgElementType::TextArea, SvgAttr::Width), SvgValueKind::Alternative);
  EXPECT_EQ(SvgAttrKindOf(std::nullopt, SvgAttrMarker), SvgValueKind::String);
  EXPECT_EQ(SvgAttrKindOf(std::nullopt, SvgAttr::Id), SvgValueKind::Any);
  EXPECT_EQ(SvgAttrListSeparator(SvgElementType::FeColorMatrix, SvgAttr::Values), SvgListSeparator::Space);
  EXPECT_EQ(SvgAttrListItemKind(SvgElementType::FeColorMatrix, SvgAttr::Values), SvgValueKind::Number);
  EXPECT_TRUE(SvgAttrIsPresentation(SvgAttr::TextAlign));
  EXPECT_FALSE(SvgAttrAllowsInherit(SvgAttr::Fill, SvgElementType::Animate));
}

TEST_F(SvgAttributeTest, ACodePastTheTablesFailsLoudly) {
  // The end code is the first one past the tables, so it catches a bound that is off by one.
  const auto outside = static_cast<SvgAttr>(SvgAttrCodeEnd());
#ifdef NDEBUG
  // A release build answers as for an attribute without a value class, and says why.
  const uint32_t before = MessageConsole::Get().LastId();
  EXPECT_EQ(SvgAttrKindOf(std::nullopt, outside), SvgValueKind::Any);
  EXPECT_FALSE(SvgAttrIsPresentation(outside));
  // Each of the two lookups logs one message, hence the 2. The assertion stops the test before a
  // message that was never logged is dereferenced.
  ASSERT_EQ(MessageConsole::Get().LastId(), before + 2);
  const ConsoleMessage* message = MessageConsole::Get().GetMessage(before + 1);
  EXPECT_EQ(message->severity, ConsoleSeverity::Critical);
  EXPECT_THAT(ToUtf8(message->message),
              testing::HasSubstr("code " + std::to_string(SvgAttrCodeEnd()) + " is past the attribute tables"));
#else
  // A debug build ends the process, so the lookup runs in a death test, which matches the text
  // printed on the way out.
  EXPECT_DEATH((void)SvgAttrKindOf(std::nullopt, outside), "past the attribute tables");
#endif
}

}  // namespace
}  // namespace torvi
