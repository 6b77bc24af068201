/*
 * Parses style text and compares what the parser keeps, printed back in normal form, with the
 * expected text. Declarations does this for the inside of a block and Sheet for whole style
 * sheets, so the tests cover parser and printer together without loading a page. Random and deeply
 * nested input then checks that any text is survived and that printing is stable. The last tests
 * call the colour, media query and collapsed border code directly.
 */
#include "style/css_parser.h"

#include <gtest/gtest.h>

#include <random>

#include "document/attributes/css_keyword.h"
#include "foundation/services/ui_info.h"
#include "style/border_edge.h"
#include "style/sheets/css_rule.h"
#include "xml/names/xml_namespace_table.h"

namespace torvi {
namespace {

struct Case {
  std::string_view input;
  std::string_view expected;
};

class CssParserTest : public testing::Test {
 protected:
  // Printing normalizes the result, so an expected text differs from its input in case, spacing
  // and units: "top: 0" comes back as "top: 0px".
  static std::string Declarations(std::string_view text, bool quirks = false) {
    return ToUtf8(CssDeclarationList(CssParseDeclarationText(FromUtf8(text), {.quirks = quirks})).ToText());
  }

  // The rules are joined with nothing between them, which is why expected texts contain runs such
  // as "p { }q { left: 0px }".
  static std::string Sheet(std::string_view text) {
    const Ref<StyleSheet> sheet = StyleSheet::Parse(FromUtf8(text), StyleOrigin::Author, {});
    std::string rules;
    for (const auto& rule : sheet->rules()) rules += ToUtf8(rule->ToText());
    return rules;
  }

 private:
  XmlNamespaceTable namespaces_;
};

// Each bad declaration stands between two good ones. The first must survive it, and the second
// shows that reading resumed at the right semicolon.
TEST_F(CssParserTest, AnInvalidDeclarationDropsOnlyItself) {
  // A semicolon inside brackets of any kind does not end a declaration, so the color:red within
  // the braces must not come through. An open string ends at its line break. The escape 212A is
  // the Kelvin sign, which full Unicode folding would turn into k and so into "black"; keywords
  // fold ASCII letters alone.
  for (const std::string bad : {"color",
                                "color:",
                                "color{;color:red}",
                                "color: red red",
                                "colour: red",
                                "color: 'red'",
                                "width: -1px",
                                "width: 10",
                                "width: 1 px",
                                "width: + 1px",
                                "z-index: 1.5",
                                "color: red !imp",
                                "color: red ! important x",
                                "content: 'open\n",
                                "*color: red",
                                "color: (;)",
                                "color: [;}]",
                                "color: #12",
                                "color: rgb(1, 2%, 3)",
                                "color: blac\\212A",
                                "margin: 1px inherit",
                                "border: solid dotted",
                                "font: 12px",
                                "font-weight: 450",
                                "quotes: 'a'",
                                "background-position: top 1px",
                                "background: url(a b)",
                                "list-style: none none disc",
                                "clip: rect(0, 0 0, 0)",
                                "font-family: a, inherit",
                                "content: counter(a, b, c)",
                                "text-decoration: blink blink",
                                "}"})
    EXPECT_EQ(Declarations("top: 0; " + bad + "; left: 0"), "top: 0px; left: 0px") << bad;
}

TEST_F(CssParserTest, ReadsValues) {
  // An escape takes hex digits up to a space or another character, so \6f followed by a space is
  // o, and \67 before "reen" is g. A block after an unknown at-word needs no semicolon. Here 50%
  // of 255 rounds to 128, values beyond the range are clamped, and the end of the text closes an
  // open function. A quoted 'serif' remains a name, distinct from the generic family.
  for (const auto& [input, expected] : std::initializer_list<Case>{
           {"COLOR/**/:/**/GREEN", "color: green"},
           {"c\\6f lor: \\67reen", "color: green"},
           {"color: red !important; color: blue", "color: red !important"},
           {"@x { y: z } color: #0f8", "color: rgb(0, 255, 136)"},
           {"color: rgb(50%, 200%, -1%", "color: rgb(128, 255, 0)"},
           {"width: +.5EM", "width: 0.5em"},
           {"content: 'a\\\nb\\a ' attr(x) counters(c, '.', lower-roman) open-quote",
            "content: \"ab\\a \" attr(x) counters(c, \".\", lower-roman) open-quote"},
           {"font-family: Times  New Roman, 'serif', serif", "font-family: \"Times New Roman\", \"serif\", serif"},
           {"background-position: top", "background-position: center top"},
           {"counter-increment: a b -2", "counter-increment: a 1 b -2"},
           {"-wap-accesskey: 1, #", "-wap-accesskey: \"1\", \"#\""},
           {"fill: url(#g) red", "fill: url(\"#g\") red"}})
    EXPECT_EQ(Declarations(input), expected);
}

// The line-height stays a plain 2 in both modes, because a bare number is valid there and must not
// gain a unit.
TEST_F(CssParserTest, OnlyQuirksModeForgivesMissingUnitsAndHashes) {
  constexpr std::string_view kText = "width: 10; color: 00ff00; line-height: 2";
  EXPECT_EQ(Declarations(kText), "line-height: 2");
  EXPECT_EQ(Declarations(kText, true), "width: 10px; color: rgb(0, 255, 0); line-height: 2");
}

// The shorthand is read back from its separate parts. A later margin-left shows up as the fourth
// value, while a border whose left width differs has no single value and gives empty text. In
// "none square" the none goes to the image, so just the type is printed.
TEST_F(CssParserTest, ShorthandsAreExpandedAndComposedAgain) {
  for (const auto& [input, expected] : std::initializer_list<Case>{
           {"margin: 1px 2px 1px 2px", "1px 2px"},
           {"margin: 1px 2px 3px; margin-left: auto", "1px 2px 3px auto"},
           {"padding: inherit", "inherit"},
           {"border: red 1px solid", "1px solid red"},
           {"border: 1px solid; border-left-width: 0", ""},
           {"font: bold normal italic 12px/1.5 a, serif", "italic bold 12px/1.5 \"a\", serif"},
           {"background: no-repeat right 2em url(a.png) blue", "blue url(\"a.png\") no-repeat right 2em"},
           {"list-style: none inside", "none inside"},
           {"list-style: none square", "square"},
           {"overflow: hidden", "hidden"}}) {
    const WideString text = FromUtf8(input);
    const CssDeclarationList list(CssParseDeclarationText(text, {}));
    // The property to read is the name before the first colon of the input. The lookup result is
    // used without a check, so each case has to begin with a known property.
    EXPECT_EQ(ToUtf8(list.GetValueText(*CssPropertyLookup(text.substr(0, text.find(u':'))))), expected) << input;
  }
}

// The bad text must vanish without harm to the rules around it. One bad selector drops its whole
// list, a stray brace or semicolon becomes part of the next selector and takes that rule along,
// and an @import after a rule comes too late. The last block is left open on purpose to show that
// the end of the sheet closes it.
TEST_F(CssParserTest, RecoversFromMalformedRules) {
  for (const std::string bad :
       {"a, & { top: 0 }", "#1 { top: 0 }", ".1 { top: 0 }", "a:unknown { top: 0 }", "a::before b { top: 0 }",
        "a > { top: 0 }", "a[b=1] { top: 0 }", "x|a { top: 0 }", "a:not(:not(b)) { top: 0 }", "a:nth-child(n+) {}",
        "@unknown { a { top: 0 } }", "@unknown (;) [{}];", "@import 'late.css';", "@charset \"x\";", "@media;",
        "} a { top: 0 }", "; a { top: 0 }", "a* { top: 0 }", "<!-- -->"})
    EXPECT_EQ(Sheet("p {} " + bad + " q { left: 0"), "p { }q { left: 0px }") << bad;
}

// The printer puts :not() ahead of the other pseudo-classes, writes -n as -1n and gives :AFTER two
// colons. Rules that were dropped do not count as rules before an @import, so the one after "@bad;
// & {}" is kept, whereas one after "a {;}" is not. A media query that cannot be read turns into
// "not all".
TEST_F(CssParserTest, PrintsRulesInTheirNormalForm) {
  for (const auto& [input, expected] : std::initializer_list<Case>{
           {"a>b+c~d  e,*.\\31 x#i[t|='u']:hover:AFTER{}", "a > b + c ~ d e, *.\\31 x#i[t|=\"u\"]:hover::after { }"},
           {"li:nth-child( -n + 3 ):not(.a):lang(en){}", "li:not(.a):nth-child(-1n+3):lang(en) { }"},
           {"a {;} @bad; @import url(x);", "a { }"},
           {"@bad; & {} @import url( a.css ) PRINT,(;", "@import url(\"a.css\") print, not all;"},
           {"@namespace s 'u'; s|a, |b, *|*[s|c] {}", "@namespace s url(\"u\");s|a, |b, *|*[s|c] { }"},
           {"@media tv{a{top:0}@import 'x';}", "@media tv { a { top: 0px } }"},
           {"@page :FIRST{size:portrait}", "@page :first { size: portrait }"}})
    EXPECT_EQ(Sheet(input), expected);
}

TEST_F(CssParserTest, AnyTextParsesAndWhatItPrintsParsesToTheSame) {
  // These are openers without closers, half-finished functions, an oversized number and ordinary
  // parts, so that random joins often come close to valid rules. The last entry gives its length
  // explicitly, since a view made from the bare literal would stop at the zero character and be
  // empty.
  constexpr std::string_view kPieces[] = {"{",
                                          "}",
                                          "(",
                                          ")",
                                          "[",
                                          "]",
                                          ";",
                                          ":",
                                          ",",
                                          "\"",
                                          "\\",
                                          "\n",
                                          " ",
                                          "/*",
                                          "*/",
                                          "url(",
                                          "rgb(",
                                          "@media",
                                          "@import",
                                          "@page",
                                          "a",
                                          "#a",
                                          ".b",
                                          "*",
                                          "|",
                                          ">",
                                          "-",
                                          "1e9",
                                          "99999999999999999999px",
                                          "font:",
                                          "content:",
                                          "clip:rect(",
                                          "a{",
                                          "margin:0",
                                          ":not(",
                                          ":nth-child(",
                                          "!important",
                                          {"\0", 1}};
  // The seed is fixed and the generator's sequence is set by the standard, so a failing text comes
  // up again on every run.
  std::mt19937 random(1);
  for (int round = 0; round < 3000; ++round) {
    std::string text;
    for (size_t count = random() % 24; count > 0; --count) text += kPieces[random() % std::size(kPieces)];
    // The first print may drop or rewrite much of the text, so it is not compared with the input.
    // Parsing and printing it once more must change nothing.
    const std::string printed = Sheet(text);
    ASSERT_EQ(Sheet(printed), printed) << text;
  }
  // Any code units at all, lone surrogates and controls among them, as a sheet and as a style attribute.
  for (int round = 0; round < 2000; ++round) {
    WideString text;
    // About three units in four are ASCII, which keeps the syntax busy, and the others come from
    // the whole 16-bit range. The results are discarded: these rounds ask that parsing and
    // printing come to an end without a crash.
    for (size_t count = random() % 64; count > 0; --count)
      text += static_cast<char16_t>(random() % 4 ? random() % 0x80 : random() % 0x10000);
    (void)StyleSheet::Parse(text, StyleOrigin::Author, {.quirks = round % 2 == 0});
    (void)CssDeclarationList(CssParseDeclarationText(text, {})).ToText();
  }
  // Fifty thousand levels would exhaust the stack of a parser that recursed without a limit. The
  // bound on the printed size also shows that the depth is not kept: the opener "a " alone would
  // otherwise print a selector of some 100000 characters.
  for (const std::string_view opener : {"(", "a{", "@media all{", "a ", "a:not("}) {
    std::string text;
    for (int count = 0; count < 50000; ++count) text += opener;
    EXPECT_LT(Sheet(text + "{}").size(), 200u);
  }
}

// Rgba packs alpha in the highest byte, then blue, green and red. So rgba(1, 2, 300, .5) is 7F,
// FF, 02, 01, with 300 clamped to 255. Fractions are cut here, and 50% gives 127 where a style
// sheet gives 128. A hue of -240 turns round to 120, which is green. Text left over after the
// colour makes the whole parse fail.
TEST(CssColorTest, ReadsAWholeTextAsOneColour) {
  EXPECT_EQ(CssParseSimpleToken(u"Red")->Rgba(), 0xFF0000FFu);
  EXPECT_EQ(CssParseSimpleToken(u"transparent")->Rgba(), 0u);
  EXPECT_EQ(CssParseSimpleToken(u"rgba(1, 2, 300, .5)")->Rgba(), 0x7FFF0201u);
  EXPECT_EQ(CssParseSimpleToken(u"rgb(50%, 0%, 0%)")->red, 127);
  EXPECT_EQ(CssParseSimpleToken(u"hsl(-240, 100%, 50%)")->Rgba(), 0xFF00FF00u);
  for (const WideView text : {u"", u"red blue", u"ff0000", u"rgb(1, 2, 3, 4)", u"currentColor"})
    EXPECT_FALSE(CssParseSimpleToken(text));
}

TEST(CssColorTest, ReadsASystemColourAsTheDeviceShowsIt) {
  UiInfo info;
  const std::optional<CssColor> shadow = CssParseSimpleToken(u"ThreeDDarkShadow");
  ASSERT_TRUE(shadow);
  // The mask removes the alpha byte, so the colour bytes are compared with the device's value and
  // alpha is checked on its own below.
  EXPECT_EQ(shadow->Rgba() & 0xFFFFFFu, info.GetUiColor(static_cast<int>(CssKeyword::ThreeDDarkShadow)));
  EXPECT_EQ(shadow->alpha, 255);
  EXPECT_FALSE(CssParseSimpleToken(u"ThreeDDarkShadow red"));
}

TEST(MediaQueryTest, MatchesTypesAndFeatures) {
  const auto matches = [](WideView text) {
    // The numbers are the width and height of the view, then those of the device: 480 by 700 is
    // portrait, and 480 by 800 gives 3/5.
    return MediaQueryList::Parse(text).Matches({MediaType::Screen, 480, 700, 480, 800});
  };
  // An empty list matches everything, and one matching query is enough, even next to an unreadable
  // one. The 30em limit is 480px at 16px per em, so it is met exactly.
  for (const WideView text : {u"", u"print, SCREEN", u"not print", u"only all and (max-width: 30em) and (color)",
                              u"(orientation: portrait)", u"(device-aspect-ratio: 3/5)", u"&, screen"})
    EXPECT_TRUE(matches(text)) << ToUtf8(text);
  // An unknown feature makes its query false before "not" can turn it round, so "not screen and
  // (unknown)" does not match. A length needs its unit, hence (width: 480) fails although the view
  // is 480 wide.
  for (const WideView text : {u"handheld", u"(min-width: 481px)", u"not screen and (unknown)", u"screen and",
                              u"(min-width)", u"(width: 480)"})
    EXPECT_FALSE(matches(text)) << ToUtf8(text);
}

TEST(BorderEdgeTest, CollapsesByHiddenThenWidthThenStyle) {
  // The edge is taken by value, so each merge works on a copy and the samples below can be used
  // again.
  const auto winner = [](BorderEdge edge, const BorderEdge& other) {
    edge.MergeCollapsed(other);
    return edge;
  };
  const BorderEdge hidden{.style = BorderStyle::Hidden}, wide{.width = 3, .style = BorderStyle::Inset};
  const BorderEdge solid{.width = 2, .style = BorderStyle::Solid}, dashed{.width = 2, .style = BorderStyle::Dashed};
  // Hidden wins from either side, although its width is smaller than the other's 3. Next the
  // greater width decides, so inset at 3 beats solid at 2, and at equal width solid beats dashed.
  EXPECT_EQ(winner(wide, hidden), hidden);
  EXPECT_EQ(winner(hidden, wide), hidden);
  EXPECT_EQ(winner(solid, wide), wide);
  EXPECT_EQ(winner(dashed, solid), solid);
  EXPECT_EQ(winner({}, dashed), dashed);
  // Width and style tie here and the colours differ. The edge that was there first stays, so the
  // order of merging decides the colour.
  EXPECT_EQ(winner(solid, {.width = 2, .color = kCssWhite, .style = BorderStyle::Solid}), solid);
}

}  // namespace
}  // namespace torvi
