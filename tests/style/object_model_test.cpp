/*
 * Drives the script-facing style objects against a small document: declarations of an element,
 * rules of a sheet and the media list of a rule. An edit through these objects changes the style
 * data only, so a test calls Restyle before it reads a computed value. Refused edits are checked
 * both by their result code and by what a later read still shows.
 */
#include "style/object_model/css_dom_declaration.h"
#include "style/object_model/css_dom_media_list.h"
#include "style/object_model/css_dom_style_sheet.h"
#include "style/styled_document_test.h"

namespace torvi {
namespace {

using enum CssDomResult;
using ObjectModelTest = StyledDocumentTest;

TEST_F(ObjectModelTest, EditsAnElementsOwnStyle) {
  Load("<p id=t>");
  auto style = CssDomDeclaration::MakeInline(Element(), nullptr);
  EXPECT_EQ(style.SetProperty(u"MARGIN", u"1px 2em", u"Important"), Ok);
  // A value that does not fit the property still answers Ok but changes nothing, as the margin
  // read below shows. Only an unknown property name is reported.
  EXPECT_EQ(style.SetProperty(u"margin-top", u"red"), Ok);
  EXPECT_EQ(style.SetProperty(u"nothing", u"0"), NoSuchProperty);
  EXPECT_EQ(style.GetPropertyValue(u"margin"), u"1px 2em");
  EXPECT_EQ(style.GetPropertyPriority(u"margin"), u"important");
  // The shorthand is stored as its four sides in the order top, right, bottom, left, so item 1 is
  // the right one.
  EXPECT_EQ(style.Item(1), u"margin-right");
  // The bare number keeps the unit already there: 2em becomes 3em, which is 48px at a font size of
  // 16px.
  EXPECT_EQ(style.SetPosValue(CssProperty::MarginLeft, u"3"), Ok);
  Restyle();
  EXPECT_EQ(Computed("margin-left"), "48px");

  WideString removed;
  EXPECT_EQ(style.RemoveProperty(u"margin", removed), Ok);
  // The removed sides are joined in order with nothing between them, and the left one shows the
  // 3em set above.
  EXPECT_EQ(removed, u"1px2em1px3em");
  EXPECT_EQ(style.Length(), 0u);
}

TEST_F(ObjectModelTest, ReadsComputedAndSpecifiedValues) {
  Load("<style>p { color: red; font: 20px/1.5 serif; padding: 1em } p:before { content: 'a' }</style><p id=t>");
  auto computed = CssDomDeclaration::MakeComputed(Element(), nullptr);
  const auto current = CssDomDeclaration::MakeCurrent(Element(), nullptr);
  EXPECT_EQ(computed.GetPropertyValue(u"color"), u"rgb(255, 0, 0)");
  EXPECT_EQ(current.GetPropertyValue(u"color"), u"red");
  // The factor 1.5 is applied to the 20px font, and 1em of padding likewise becomes 20px; the
  // current style keeps both colour and padding as written.
  EXPECT_EQ(computed.GetPropertyValue(u"line-height"), u"30px");
  EXPECT_EQ(computed.GetPropertyValue(u"padding"), u"20px");
  EXPECT_EQ(current.GetPropertyValue(u"padding"), u"1em");
  EXPECT_EQ(computed.SetProperty(u"color", u"blue"), NotModifiable);
  EXPECT_EQ(CssDomDeclaration::MakeComputed(Element(), nullptr, u"::BEFORE").GetPropertyValue(u"content"), u"\"a\"");
  // No rule makes an :after here, so even a property that has a value on the element reads as
  // empty.
  EXPECT_EQ(CssDomDeclaration::MakeComputed(Element(), nullptr, u":after").GetPropertyValue(u"color"), u"");
}

TEST_F(ObjectModelTest, EditsRules) {
  Load("<style id=s>p { top: 1px }</style><p id=t>");
  CssDomStyleSheet sheet(Element(u"s"));
  // The sheet holds one rule, so 0 and 1 are the places to insert at, and 1 appends. The next two
  // fail for other reasons: two rules in one text, and an @import behind a style rule.
  EXPECT_EQ(sheet.InsertRule(u"p {}", 2), IndexOutOfRange);
  EXPECT_EQ(sheet.InsertRule(u"p {} q {}", 0), SyntaxError);
  EXPECT_EQ(sheet.InsertRule(u"@import 'a.css';", 1), Misplaced);
  EXPECT_EQ(sheet.InsertRule(u"@media print {}", 1), Ok);
  CssDomMediaRule media(sheet.RuleAt(1));
  EXPECT_EQ(media.InsertRule(u"q { top: 2px }", 0), Ok);

  // The reference keeps the handle usable after its rule is deleted below.
  const Ref<CssRuleHandle> inner = media.RuleAt(0);
  EXPECT_EQ(inner->GetParentRule(), sheet.RuleAt(1));
  EXPECT_EQ(inner->SetSelectorText(u"p >"), SyntaxError);
  EXPECT_EQ(inner->SetText(u"p { top: 3px }"), Ok);
  Restyle();
  // The inner rule now matches the paragraph, but its media is print and the cascade runs for the
  // screen.
  EXPECT_EQ(Computed("top"), "1px");

  CssDomMediaList list(sheet.RuleAt(1));
  // A list that does not parse leaves the old one whole: tv was not taken over, so deleting it
  // finds nothing, and print is still there when screen is appended.
  EXPECT_EQ(list.SetText(u"tv, ("), SyntaxError);
  EXPECT_EQ(list.Delete(u"tv"), NotFound);
  EXPECT_EQ(list.Append(u"SCREEN"), Ok);
  EXPECT_EQ(list.GetText(), u"print, screen");
  Restyle();
  // With screen in the list both rules match with equal specificity, and the later one wins.
  EXPECT_EQ(Computed("top"), "3px");

  EXPECT_EQ(sheet.DeleteRule(1), Ok);
  // The handle outlives the deleted media rule and then reads as empty text.
  EXPECT_EQ(inner->GetText(), u"");
  Restyle();
  EXPECT_EQ(Computed("top"), "1px");
}

}  // namespace
}  // namespace torvi
