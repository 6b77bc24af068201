/*
 * Checks how SVG properties are parsed, cascaded, inherited and read back. Most tests are tables
 * handed to Check, which loads each row's markup into a new document and compares one computed
 * value of the element "t". The others load once and look into the computed properties themselves.
 * The markup sits in a div whose fill is blue, so a blue result means that the fill was inherited
 * from outside the svg element.
 */
#include "style/computed_style.h"
#include "style/styled_document_test.h"

namespace torvi {
namespace {

/// Markup inside an svg element, a property of its element "t", and the computed value.
struct Case {
  std::string_view markup;
  std::string_view property;
  std::string_view expected;
};

class SvgStyleTest : public StyledDocumentTest {
 protected:
  /// SVG shows inline in XHTML, where HTML elements pass inherited SVG properties on as well.
  void LoadSvg(std::string_view inside, std::string_view style_sheet = {}) {
    // The base fixture's Load is not used because the syntax must be forced to XML before the data
    // arrives. The markup must therefore be well formed, with quoted attributes and closed
    // elements.
    document_ = std::make_unique<LogicalDocument>(nullptr);
    document_->ForceSyntax(DocumentSyntax::Xml);
    const std::string markup = "<html xmlns='http://www.w3.org/1999/xhtml'><head><style>" + std::string(style_sheet) +
                               "</style></head><body><div id='outer' style='fill: blue'>"
                               "<svg xmlns='http://www.w3.org/2000/svg' id='root'>" +
                               std::string(inside) + "</svg></div></body></html>";
    document_->LoadData(UrlApi::GetUrl(u"http://example.test/a/page.xhtml"), FromUtf8(markup), false);
    Restyle();
  }

  void Check(std::initializer_list<Case> cases) {
    // Shows the markup on failure, since many rows ask for the same property.
    for (const auto& [markup, property, expected] : cases) {
      LoadSvg(markup);
      EXPECT_EQ(Computed(property), expected) << markup;
    }
  }
};

TEST_F(SvgStyleTest, PresentationAttributesAreTheLowestAuthorLevel) {
  // A style attribute beats the presentation attribute, hence lime over red. A bare length counts
  // as pixels, 2em at a 10px font is 20px, a percentage stays one, and an opacity of 7 is clamped
  // to 1.
  Check({
      {"<rect id='t' fill='red' />", "fill", "rgb(255, 0, 0)"},
      {"<rect id='t' fill='red' style='fill: lime' />", "fill", "rgb(0, 255, 0)"},
      {"<rect id='t' stroke-width='3' />", "stroke-width", "3px"},
      {"<rect id='t' stroke-width='2em' style='font-size: 10px' />", "stroke-width", "20px"},
      {"<rect id='t' stroke-width='5%' />", "stroke-width", "5%"},
      {"<rect id='t' fill-opacity='0.5' />", "fill-opacity", "0.5"},
      {"<rect id='t' fill-opacity='7' />", "fill-opacity", "1"},
      {"<rect id='t' fill-rule='evenodd' />", "fill-rule", "evenodd"},
      {"<rect id='t' pointer-events='boundingBox' />", "pointer-events", "boundingBox"},
      {"<rect id='t' fill='url(#g) currentColor' />", "fill", "url(\"#g\") currentColor"},
      {"<rect id='t' clip-path='url(#c)' />", "clip-path", "url(\"#c\")"},
      {"<stop id='t' stop-color='red' stop-opacity='0.25' />", "stop-opacity", "0.25"},
  });
}

TEST_F(SvgStyleTest, InvalidValuesLeaveTheCascadeToWhatComesBefore) {
  // A rejected declaration acts as if it were not written. An inherited property then takes the
  // parent's value, such as evenodd from the g or blue from the outer div; where no ancestor sets
  // one, the initial value shows, such as 1px for the stroke width or 4 for the miter limit.
  Check({
      {"<g fill-rule='evenodd'><rect id='t' fill-rule='odd' /></g>", "fill-rule", "evenodd"},
      {"<rect id='t' stroke-width='-1' />", "stroke-width", "1px"},
      // SVG's words are written in their own case.
      {"<rect id='t' stroke-linejoin='ROUND' />", "stroke-linejoin", "miter"},
      {"<rect id='t' stroke-miterlimit='0.5' />", "stroke-miterlimit", "4"},
      {"<rect id='t' stroke-dasharray='5 -1' />", "stroke-dasharray", "none"},
      {"<rect id='t' fill='bogus' />", "fill", "rgb(0, 0, 255)"},
      // Only viewport-fill and a paint's fallback take none.
      {"<stop id='t' stop-color='none' />", "stop-color", "rgb(0, 0, 0)"},
      {"<stop id='t' style='stop-color: none' />", "stop-color", "rgb(0, 0, 0)"},
      {"<filter><feFlood id='t' flood-color='none' /></filter>", "flood-color", "rgb(0, 0, 0)"},
      {"<svg id='t' viewport-fill='none' />", "viewport-fill", "none"},
  });
}

// Angles and a number that stands in for auto read as SVG writes them: exponents, a blank before the unit.
TEST_F(SvgStyleTest, AnglesAndAlternativesTakeSvgsGrammar) {
  // 1e1 reads as 10, and a blank may stand before deg, but the unit's case counts, so 90DEG falls
  // back to auto. The line increment takes a bare number only, which is why 5px is refused.
  Check({
      {"<text id='t' glyph-orientation-vertical='1e1' />", "glyph-orientation-vertical", "10"},
      {"<text id='t' glyph-orientation-horizontal='90 deg' />", "glyph-orientation-horizontal", "90"},
      {"<text id='t' glyph-orientation-vertical='90DEG' />", "glyph-orientation-vertical", "auto"},
      {"<textArea id='t' line-increment='1e1' />", "line-increment", "10"},
      {"<textArea id='t' line-increment='5px' />", "line-increment", "auto"},
  });
}

TEST_F(SvgStyleTest, InheritsAsSvgSays) {
  // Stop colour and clip path do not pass to children unless the child says inherit, while fill,
  // stroke and markers do. A dash list of odd length is repeated once to make it even: 1 2 3
  // becomes six entries.
  Check({
      {"<rect id='t' />", "fill", "rgb(0, 0, 255)"},
      {"<g stroke='red' stroke-width='4'><rect id='t' /></g>", "stroke-width", "4px"},
      {"<g fill='red'><rect id='t' fill='inherit' /></g>", "fill", "rgb(255, 0, 0)"},
      {"<g stop-color='red'><stop id='t' /></g>", "stop-color", "rgb(0, 0, 0)"},
      {"<g stop-color='red'><stop id='t' stop-color='inherit' /></g>", "stop-color", "rgb(255, 0, 0)"},
      {"<g clip-path='url(#c)'><rect id='t' /></g>", "clip-path", "none"},
      {"<g marker-end='url(#m)'><path id='t' /></g>", "marker-end", "url(\"#m\")"},
      {"<g stroke-dasharray='1, 2 3'><path id='t' /></g>", "stroke-dasharray", "1px 2px 3px 1px 2px 3px"},
  });
}

TEST_F(SvgStyleTest, CurrentColorFollowsThePaintedElement) {
  // The rect inherits its fill from a group with another colour, which tells apart whether the
  // keyword or the resolved colour is passed on.
  LoadSvg(
      "<g id='g' fill='currentColor' color='red'><rect id='t' color='lime' /><stop id='s' stop-color='currentColor' "
      "/></g>");
  // The keyword itself is inherited, so the rect paints with its own lime and not with the group's
  // red.
  EXPECT_EQ(Computed("fill"), "currentColor");
  EXPECT_EQ(Compute(&Element()).color, CssColor::FromRgb(0x00FF00));
  // A stop colour is resolved when computed, here to the red that the stop inherits as its colour.
  EXPECT_EQ(Computed("stop-color", u"s"), "rgb(255, 0, 0)");
}

TEST_F(SvgStyleTest, OnlyADeclaredPaintGetsANewSerial) {
  LoadSvg("<g id='g' fill='red'><rect id='a' /><rect id='b' fill='red' /></g>");
  // The group is computed once and handed to both children, so that the serials below are compared
  // with one and the same computation of its paint.
  const LayoutProperties group = Compute(&Element(u"g"));
  LayoutProperties inheriting, declaring;
  inheriting.Compute(Element(u"a"), group, profile());
  declaring.Compute(Element(u"b"), group, profile());
  EXPECT_EQ(inheriting.svg.fill.serial.value, group.svg.fill.serial.value);
  EXPECT_NE(declaring.svg.fill.serial.value, group.svg.fill.serial.value);
  // The two paints compare equal although their serials differ, so equality looks at the paint and
  // not at the serial.
  EXPECT_EQ(inheriting.svg.fill, declaring.svg.fill);
}

TEST_F(SvgStyleTest, TextKeepsTheExactSpacing) {
  LoadSvg("<g letter-spacing='.3'><text id='t' word-spacing='2em' style='font-size: 10px'/></g>");
  const LayoutProperties style = Compute(&Element());
  // The SVG field keeps the fraction inherited from the group, while the general letter spacing
  // comes out as 0. The word spacing is 2em of the text's own 10px font.
  EXPECT_FLOAT_EQ(style.svg.letter_spacing, 0.3f);
  EXPECT_EQ(style.letter_spacing, 0);
  EXPECT_FLOAT_EQ(style.svg.word_spacing, 20);
}

TEST_F(SvgStyleTest, StyleSheetsReachSvgElements) {
  // The class rule beats the fill attribute on the same element, and hexadecimal 12, 34 and 56 are
  // 18, 52 and 86.
  LoadSvg("<circle id='t' class='c' fill='red' />", ".c { fill: #123456; stroke-linecap: square }");
  EXPECT_EQ(Computed("fill"), "rgb(18, 52, 86)");
  EXPECT_EQ(Compute(&Element()).svg.stroke_linecap, SvgLineCap::Square);
}

TEST_F(SvgStyleTest, ScriptsReadComputedAndDeclaredValues) {
  LoadSvg("<rect id='t' stroke-width='2em' style='font-size: 10px' fill-opacity='0.5' />");
  // Yields an empty string if the property has no declaration to read.
  const auto read = [&](CssProperty property, StyleReading reading) {
    WideString text;
    if (const auto declaration = GetSvgStyleDeclaration(Element(), property, reading))
      declaration->value.Serialize(text);
    return ToUtf8(text);
  };
  EXPECT_EQ(read(CssProperty::StrokeWidth, StyleReading::Computed), "20px");
  // The specified reading keeps the 2em as written, where the computed one resolves it against the
  // 10px font.
  EXPECT_EQ(read(CssProperty::StrokeWidth, StyleReading::Specified), "2em");
  EXPECT_EQ(read(CssProperty::FillOpacity, StyleReading::Computed), "0.5");
  // The rect declares no fill, yet the computed reading finds the one inherited from the outer
  // div.
  EXPECT_EQ(read(CssProperty::Fill, StyleReading::Computed), "rgb(0, 0, 255)");
}

}  // namespace
}  // namespace torvi
