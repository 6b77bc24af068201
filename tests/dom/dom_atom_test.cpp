/*
 * Checks the table that turns script names into atoms, and the lookups from an atom to a CSS
 * property, an HTML attribute or an SVG attribute. The first tests hold the table's order and
 * numbers in place and show that a name matches only as a whole and exactly. The later ones go
 * from the atoms to their codes, with names that follow the usual pattern beside those that do
 * not.
 */
#include "dom/core/dom_atom.h"

#include <gtest/gtest.h>

namespace torvi {
namespace {

TEST(DomAtomTest, EveryNameFindsItsOwnAtomAndTheTableIsInByteOrder) {
  // Goes through the whole table. Each name must lead back to its own atom, and each must be
  // strictly greater than the one before, which rules out duplicates as well as disorder. Capitals
  // sort before small letters in byte order, which is why URL has a number as low as 5.
  for (size_t i = 0; i < kDomAtomCount; ++i) {
    const auto atom = static_cast<DomAtom>(i);
    const std::string_view name = DomAtomGetName(atom);
    const WideString wide(name.begin(), name.end());
    EXPECT_EQ(DomAtomFromName(wide), atom) << name;
    if (i > 0) {
      EXPECT_LT(DomAtomGetName(static_cast<DomAtom>(i - 1)), name);
    }
  }
}

TEST(DomAtomTest, TheNumbersThatClassesUseAsConstantsHold) {
  // The numbers follow from the sorted order, so a name added or removed in the middle shifts all
  // later ones. Checks at the start, in the middle and at the far end notice such a shift.
  EXPECT_EQ(static_cast<int>(DomAtom::TBackgroundSize), 0);
  EXPECT_EQ(static_cast<int>(DomAtom::URL), 5);
  EXPECT_EQ(static_cast<int>(DomAtom::Prototype), 559);
  EXPECT_EQ(static_cast<int>(DomAtom::ZoomAndPan), 822);
  // The table spells this name with an underscore, so the hyphenated form finds nothing in the
  // next test.
  EXPECT_EQ(DomAtomGetName(DomAtom::FillOpacity), "fill_opacity");
}

TEST(DomAtomTest, OnlyExactFullLengthNamesMatch) {
  // The misses differ from real names by little: by case, by one letter too few or too many at the
  // end, or by one unit outside ASCII. The empty name and one that sorts behind the others must
  // also end in None.
  const struct {
    const char16_t* name;
    DomAtom atom;
  } cases[] = {
      {u"URL", DomAtom::URL},
      {u"url", DomAtom::None},
      {u"Url", DomAtom::None},
      {u"TBackgroundSize", DomAtom::TBackgroundSize},
      {u"zoomAndPan", DomAtom::ZoomAndPan},
      {u"", DomAtom::None},
      {u"zzz", DomAtom::None},
      {u"A", DomAtom::None},
      {u"zoomAndPa", DomAtom::None},
      {u"zoomAndPans", DomAtom::None},
      {u"nodeTyp", DomAtom::None},
      {u"nodeTypes", DomAtom::None},
      {u"fill-opacity", DomAtom::None},
      {u"n\u00f6deType", DomAtom::None},
      {u"\u016eRL", DomAtom::None},
  };
  for (const auto& [name, atom] : cases) EXPECT_EQ(DomAtomFromName(name), atom) << ToUtf8(name);
}

TEST(DomAtomTest, AWideUnitThatAgreesInItsLowByteIsNoMatch) {
  // 'U' + 0x100: a comparison that truncated the unit to eight bits would find "URL".
  const char16_t name[] = {u'U' + 0x100, u'R', u'L', 0};
  EXPECT_EQ(DomAtomFromName(name), DomAtom::None);
}

TEST(DomAtomTest, CodesFollowTheNamesAndTheIrregularRows) {
  EXPECT_EQ(DomAtomGetCssProperty(DomAtom::BackgroundColor), CssProperty::BackgroundColor);
  EXPECT_EQ(DomAtomGetCssProperty(DomAtom::ZIndex), CssProperty::ZIndex);
  EXPECT_EQ(DomAtomGetCssProperty(DomAtom::FillOpacity), CssProperty::FillOpacity);
  // Several names may lead to one property: cssFloat and styleFloat both mean float, and posTop
  // means top. An atom without a CSS meaning gives no value, and so does None.
  EXPECT_EQ(DomAtomGetCssProperty(DomAtom::CssFloat), CssProperty::Float);
  EXPECT_EQ(DomAtomGetCssProperty(DomAtom::StyleFloat), CssProperty::Float);
  EXPECT_EQ(DomAtomGetCssProperty(DomAtom::PosTop), CssProperty::Top);
  EXPECT_EQ(DomAtomGetCssProperty(DomAtom::Volume), CssProperty::XvVoiceVolume);
  EXPECT_EQ(DomAtomGetCssProperty(DomAtom::Prototype), std::nullopt);
  EXPECT_EQ(DomAtomGetCssProperty(DomAtom::None), std::nullopt);

  EXPECT_EQ(DomAtomGetHtmlAttribute(DomAtom::AccessKey), HtmlAttr::Accesskey);
  EXPECT_EQ(DomAtomGetHtmlAttribute(DomAtom::ALink), HtmlAttr::Alink);
  // Here the script name and the attribute name differ: className stands for class, htmlFor for
  // for, and defaultValue for value.
  EXPECT_EQ(DomAtomGetHtmlAttribute(DomAtom::ClassName), HtmlAttr::Class);
  EXPECT_EQ(DomAtomGetHtmlAttribute(DomAtom::HtmlFor), HtmlAttr::For);
  EXPECT_EQ(DomAtomGetHtmlAttribute(DomAtom::DefaultValue), HtmlAttr::Value);
  EXPECT_EQ(DomAtomGetHtmlAttribute(DomAtom::Ch), HtmlAttr::Char);
  EXPECT_EQ(DomAtomGetHtmlAttribute(DomAtom::NodeType), std::nullopt);

  EXPECT_EQ(DomAtomGetSvgAttribute(DomAtom::ClassName), SvgAttr::Class);
  EXPECT_EQ(DomAtomGetSvgAttribute(DomAtom::BaseFrequencyX), DomAtomGetSvgAttribute(DomAtom::BaseFrequencyY));
  // Needed beside the line above, since two lookups that both found nothing would be equal too.
  EXPECT_NE(DomAtomGetSvgAttribute(DomAtom::BaseFrequencyX), std::nullopt);
  EXPECT_EQ(DomAtomGetSvgAttribute(DomAtom::In1), SvgAttr::In);
  EXPECT_EQ(DomAtomGetSvgAttribute(DomAtom::StrokeDasharray), SvgAttr::StrokeDasharray);
  EXPECT_EQ(DomAtomGetSvgAttribute(DomAtom::NodeType), std::nullopt);
}

// The lookups are independent, so one atom can answer both. Width, for example, is a style
// property and also an attribute, and a change for one must not take away the other.
TEST(DomAtomTest, TheTenNamesWithBothCssAndHtmlMeaningsHaveBoth) {
  for (const DomAtom atom : {DomAtom::Background, DomAtom::Border, DomAtom::Clear, DomAtom::Color, DomAtom::Content,
                             DomAtom::Direction, DomAtom::Height, DomAtom::RowSpan, DomAtom::Size, DomAtom::Width}) {
    EXPECT_NE(DomAtomGetCssProperty(atom), std::nullopt) << DomAtomGetName(atom);
    EXPECT_NE(DomAtomGetHtmlAttribute(atom), std::nullopt) << DomAtomGetName(atom);
  }
}

}  // namespace
}  // namespace torvi
