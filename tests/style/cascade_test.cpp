/*
 * Loads small pages into a styled document and checks which selectors match, which declaration
 * wins and what value comes out. Tables of cases go through Check, which loads each page and reads
 * one computed value of element "t". Selectors go through Select, which turns matches into a
 * string of ids, and counters and quotes through Generated, which walks the tree in document
 * order. Other tests load a page themselves; those that then change a class or set the hover flag
 * run the cascade again before they look at the outcome.
 */
#include <algorithm>
#include <chrono>

#include "foundation/files/file_object.h"
#include "prefs/collections/file_prefs.h"
#include "style/cascade/narrow_screen.h"
#include "style/cascaded_style.h"
#include "style/counter_list.h"
#include "style/css_parser.h"
#include "style/document_style_sheets.h"
#include "style/style_manager.h"
#include "style/styled_document_test.h"
#include "text/files/text_file.h"

namespace torvi {
namespace {

/// A page, a property of its element "t", and the computed value.
struct Case {
  // The markup must contain an element with the id "t", as that is the one whose value is
  // compared.
  std::string_view markup;
  std::string_view property;
  std::string_view expected;
};

class CascadeTest : public StyledDocumentTest {
 protected:
  // An empty doctype selects quirks mode, as HasItsQuirks does; without the argument the pages
  // load in standards mode. A failure prints the markup, which tells the cases of one table apart.
  void Check(std::initializer_list<Case> cases, std::string_view doctype = kStandardsMode) {
    for (const auto& [markup, property, expected] : cases) {
      Load(markup, doctype);
      EXPECT_EQ(Computed(property), expected) << markup;
    }
  }

  /// The ids of the elements that a selector matches.
  std::string Select(const std::string& selector) {
    // The matched rule sets z-index because that property is not inherited: a match on the div
    // does not show up on its children. The selector is pasted in front of the block, so a case
    // can also put an @namespace rule before it.
    Load("<style>" + selector + R"({ z-index: 1 }</style>
         <div id=a class="x y" lang=en-GB><p id=b title="one two"></p> text <p id=c><a id=d href=z>.</a></p>
         <hr id=e align=LEFT><p id=f class=X>.</p></div>)");
    std::string ids;
    // Elements without an id, such as the root and the body, add nothing to the result even when
    // they match. The ids are single letters, so "cf" reads as c, then f, in tree order.
    for (HtmlElement& node : Subtree(*document_->root()))
      if (node.IsElement() && Compute(&node).z_index) ids += ToUtf8(node.GetId());
    return ids;
  }

  /// All the text of ::before and ::after, in document order.
  std::string Generated(HtmlElement& element, CounterList& counters) {
    // A subtree that is not displayed is left before the counter list hears of it, so it neither
    // prints nor counts.
    if (!element.cascade_cache() || Compute(&element).display == Display::None) return {};
    // ResolveContent is the one call that shows an element to the counter list, so it runs for
    // both pseudo-elements even where they have no content. An element's own counter-increment has
    // to take effect there too.
    const auto text_of = [&](PseudoElement pseudo) {
      LayoutProperties properties;
      properties.ComputePseudoElement(element, pseudo, Compute(&element), profile());
      const auto pieces = counters.ResolveContent(element, pseudo, properties);
      return pieces.empty() ? "" : ToUtf8(pieces.front().text);
    };
    // The three steps stand in separate statements because they change the shared counters:
    // before, children, after. Within a single sum, C++ would not fix the order in which the
    // operands run.
    std::string text = text_of(PseudoElement::Before);
    for (HtmlElement& child : Children(element)) text += Generated(child, counters);
    return text + text_of(PseudoElement::After);
  }

  // Each page gets a fresh counter list, so numbers and quote depth do not carry over from the
  // previous one.
  std::string Generated(std::string_view markup) {
    Load(markup);
    CounterList counters;
    return Generated(*document_->document_element(), counters);
  }
};

// Some expectations hang on the fixture's details. Element positions skip the text between the
// paragraphs, so the children of the div are b, c, e, f and the even ones are c and f. The value
// of align compares without regard to case, while that of title does not. The link d has no lang
// of its own and takes en-GB from the div.
TEST_F(CascadeTest, SelectorsMatch) {
  for (const auto& [selector, ids] : std::initializer_list<std::pair<std::string, std::string>>{
           {"P", "bcf"},
           {".x.y", "a"},
           {".X", "f"},
           {"#a > *", "bcef"},
           {".y a", "d"},
           {"div > a", ""},
           {"p + p", "c"},
           {"#b ~ p", "cf"},
           {"#b + p a:link", "d"},
           {"a:visited", ""},
           {"[title~=two]", "b"},
           {"[title='ONE two']", ""},
           {"[align=left]", "e"},
           {"[lang|=en]", "a"},
           {"[title^=on][title$=wo][title*='e t']", "b"},
           {"a:lang(EN)", "d"},
           {"p:first-child", "b"},
           {"p:last-child", "f"},
           {"div :only-child", "d"},
           {"div > :nth-child(even)", "cf"},
           {"p:nth-last-of-type(2)", "c"},
           {"p:empty", "b"},
           {"p:not([title]):not(.X)", "c"},
           {":root > * > div", "a"},
           {"@namespace 'urn:other'; p", ""},
           {"@namespace h 'http://www.w3.org/1999/xhtml'; h|a", "d"}})
    EXPECT_EQ(Select(selector), ids) << selector;
}

// A long class list is found by name, follows every change of the attribute, and costs a selector no more to test
// than a short one.
TEST_F(CascadeTest, ALongClassListMatchesByNameAndFollowsItsChanges) {
  // Every name is followed by a tab and a space, so the list also has runs of mixed white space to
  // split: names("x", 2) gives x0 and x1, each with both characters after it.
  const auto names = [](std::string_view prefix, int count) {
    std::string list;
    for (int index = 0; index < count; ++index) list += std::string(prefix) + std::to_string(index) + "\t ";
    return list;
  };
  // Each rule sets a different property, so one page shows separately whether the exact name, the
  // name in another case, the bare prefix and the later y name match.
  const std::string rules = "<style>.x7 i { top: 1px } .X39 i { left: 2px } .x i { right: 3px } .y5 i { bottom: 4px }";
  const auto markup = [&](const std::string& classes) {
    return rules + "</style><div id=d class='" + classes + "'><i id=t>";
  };
  Load(markup(names("x", 40)));
  EXPECT_EQ(Computed("top"), "1px");
  EXPECT_EQ(Computed("left"), "auto");   // Case counts outside quirks mode.
  EXPECT_EQ(Computed("right"), "auto");  // A name is whole: "x" is in none of them.
  // The same page in quirks mode: now .X39 finds x39.
  Load(markup(names("x", 40)), "");
  EXPECT_EQ(Computed("left"), "2px");

  // The new list shares no name with the old one, so a stale lookup would show either as a top
  // that stays or as a bottom that never comes.
  Element(u"d").SetAttr(HtmlAttr::Class, AttrValue::Text(FromUtf8(names("y", 40))));
  Restyle();
  EXPECT_EQ(Computed("top"), "auto");
  EXPECT_EQ(Computed("bottom"), "4px");
  Element(u"d").RemoveAttr(HtmlAttr::Class);
  Restyle();
  EXPECT_EQ(Computed("bottom"), "auto");

  // The selector asks for the last name of the list, .x19 for 20 names, and is tried for each of
  // the 4000 spans. The clock starts after the load, so parsing the long attribute is not part of
  // the result.
  const auto restyle_time = [&](int count) {
    std::string spans;
    for (int index = 0; index < 4000; ++index) spans += "<span><i></i></span>";
    Load(rules + ".x" + std::to_string(count - 1) + " span { top: 1px }</style><div class='" + names("x", count) +
         "'>" + spans);
    const auto start = std::chrono::steady_clock::now();
    Restyle();
    return std::chrono::steady_clock::now() - start;
  };
  // The least of a few turns each, taken in alternation, so that a busy machine's pause falls on neither alone.
  restyle_time(20);
  // The result of the call before this one is dropped, which keeps the cost of a first run out of
  // both figures.
  auto few = restyle_time(20), many = restyle_time(20000);
  for (int turn = 0; turn < 3; ++turn) {
    few = std::min(few, restyle_time(20));
    many = std::min(many, restyle_time(20000));
  }
  // The long list has a thousand times as many names, so a test that walked the list would go far
  // past the factor of five, which leaves room for noise.
  EXPECT_LT(many, few * 5) << "20 names: " << std::chrono::duration<double>(few).count()
                           << " s, 20000 names: " << std::chrono::duration<double>(many).count() << " s";
}

// One id outweighs two classes and a type, whatever the order. With equal weight the later rule
// wins, even from a style element inside the paragraph. The width attribute and the browser's own
// paragraph margins both lose to a bare * rule. Sheets for print or tv do not apply, which leaves
// top at auto.
TEST_F(CascadeTest, WeighsImportanceSpecificityAndOrder) {
  Check({{"<style>#t{top:1px} p.a.b{top:2px}</style><p id=t class='a b'>", "top", "1px"},
         {"<style>p{top:1px}</style><p id=t><style>p{top:2px}</style>", "top", "2px"},
         {"<style>#t{top:1px}</style><p id=t style='top:2px'>", "top", "2px"},
         {"<style>*{top:1px!important}</style><p id=t style='top:2px'>", "top", "1px"},
         {"<style>*{width:1px}</style><img id=t width=2>", "width", "1px"},
         {"<style>*{margin:0}</style><p id=t>", "margin-top", "0px"},
         {"<style media=print>p{top:1px}</style><style>@media tv{p{top:1px}}</style><p id=t>", "top", "auto"}});
}

// Between important declarations the user beats the author's style attribute, and between normal
// ones the author beats the user. The normal margin-top still wins over the browser's default, as
// the page sets none.
TEST_F(CascadeTest, TheUsersSheetWinsOnlyWhenImportant) {
  TextFileWriter file;
  ASSERT_EQ(file.Open(FilePrefs::Get().GetFile(FilePref::LocalCss), "utf-8"), STATUS_OK);
  file.WriteText(u"p { top: 1px !important; left: 1px; margin-top: 1px }");
  ASSERT_EQ(file.Close(), STATUS_OK);
  // The reload comes after the sheet is written and closed, and before the pages load, so that
  // they are styled with it.
  StyleManager::Get().ReloadStyleSheets();
  constexpr std::string_view kPage = "<p id=t style='top: 2px !important; left: 2px'>";
  Check({{kPage, "top", "1px"}, {kPage, "left", "2px"}, {kPage, "margin-top", "1px"}});
}

// An em follows the element's final font size, even when that is declared later: 150% of 20px is
// 30px, so 2em gives 60px. Children inherit the computed length, so 2em at 96px stays 192px under
// a 9px font. Likewise 150% of 16px stays 24px. Huge lengths stop at 16777216px, and a border
// without a style has no width.
TEST_F(CascadeTest, ComputesValues) {
  Check({{"<p style='font-size:20px'><b id=t style='margin-left:2em;font-size:150%'>", "margin-left", "60px"},
         {"<p style='width:2em;font-size:1in'><b id=t style='width:inherit;font-size:9px'>", "width", "192px"},
         {"<p style='line-height:150%'><b id=t style='font-size:40px'>", "line-height", "24px"},
         {"<p id=t style='font-size:1px;width:100em'>", "width", "100px"},
         {"<p id=t style='width:99999999999in'>", "width", "16777216px"},
         {"<p id=t style='vertical-align:-50%;line-height:20px'>", "vertical-align", "-10px"},
         {"<p id=t style='border-width:9px'>", "border-top-width", "0px"},
         {"<p id=t style='border-style:solid;color:lime'>", "border-left-color", "rgb(0, 255, 0)"},
         {"<b><b id=t>", "font-weight", "900"},
         {"<i id=t style='float:left;display:inline-table'>", "display", "table"},
         {"<i id=t style='float:left;position:fixed'>", "float", "none"},
         {"<p id=t dir=rtl>", "text-align", "right"},
         {"<p id=t style='overflow-x:hidden'>", "overflow-y", "auto"},
         {"<p id=t style='background:url(../b.png)'>", "background-image", "url(\"http://example.test/b.png\")"}});
}

// Several values come from an ancestor's attribute: cellpadding, border and rules of the table
// reach the cell, and align of the row replaces a header cell's centring. A font size of +2 counts
// from 3, and size 5 is 24px. Inside center a table is centred by its margins, while its cells
// start again at left.
TEST_F(CascadeTest, HonoursPresentationalAttributes) {
  Check({{"<body id=t bgcolor=#ff0000>", "background-color", "rgb(255, 0, 0)"},
         {"<body link=lime><a id=t href=x>.", "color", "rgb(0, 255, 0)"},
         {"<font id=t size=+2>.", "font-size", "24px"},
         {"<img id=t align=right>", "float", "right"},
         {"<table cellpadding=7><tr><td id=t>", "padding-left", "7px"},
         {"<table border=5><tr><td id=t>", "border-top-width", "1px"},
         {"<table rules=rows><tr><td id=t>", "border-top-style", "solid"},
         {"<table><tr valign=top><td id=t>", "vertical-align", "top"},
         {"<table><tr align=right><th id=t>", "text-align", "right"},
         {"<table id=t width=50%>", "width", "50%"},
         {"<center><table id=t>", "margin-left", "auto"},
         {"<center><table><tr><td id=t>", "text-align", "left"},
         {"<ol type=I><li id=t>", "list-style-type", "upper-roman"},
         {"<br id=t clear=all>", "clear", "both"}});
}

// Quirks mode ignores the case of class names, reads a bare 10 as 10px, and keeps a table from
// inheriting the surrounding 30px.
TEST_F(CascadeTest, HasItsQuirks) {
  Check({{"<style>.Ab{width:10}</style><p id=t class=aB>", "width", "10px"},
         {"<div style='font-size:30px'><table><tr><td id=t>", "font-size", "16px"}},
        "");
}

TEST_F(CascadeTest, DecorationsKeepTheirColourAndStopAtFloats) {
  Load("<u style='color:red'><i id=t style='color:blue'></i><i id=f style='float:left'></i></u>");
  // Red sits in the lowest byte of the number, so 0xFF is pure red. The line keeps the colour of
  // the u element that draws it, not the blue of the text.
  EXPECT_EQ(Compute(&Element()).decoration_colors.underline, CssColor::FromRgb(0xFF));
  EXPECT_TRUE(Compute(&Element(u"f")).decoration_colors.IsEmpty());
}

// The three rules reach t through its ::after, b as a descendant and n as the next sibling. The b
// outside the list does not qualify, since no li is above it.
TEST_F(CascadeTest, AHoverTouchesOnlyTheElementsThatDependOnIt) {
  Load(
      "<style>li:hover b { color: red } li:hover + li { width: 1px } li:hover::after { content: '' }</style>"
      "<ul id=u><li id=t><b id=b></b><i id=i></i><li id=n></ul><b id=other></b>");
  for (const WideView id : {u"t", u"b", u"n"}) EXPECT_TRUE(Element(id).HasFlag(ElementFlag::HasDynamicRules));
  for (const WideView id : {u"u", u"i", u"other"}) EXPECT_FALSE(Element(id).HasFlag(ElementFlag::HasDynamicRules));
  EXPECT_EQ(profile().style_sheets().MaxEnabledOrder(), 1);

  // The flag is set by hand on t, and each element then reports the least work its change needs:
  // generated content brings new properties, a colour a repaint, a width a new layout.
  Element().SetFlag(ElementFlag::Hover);
  EXPECT_EQ(Cascade(Element()), StyleChange::NewProperties);
  EXPECT_EQ(Cascade(Element(u"b")), StyleChange::Repaint);
  EXPECT_EQ(Cascade(Element(u"n")), StyleChange::Relayout);
  EXPECT_TRUE(Cascade(Element(u"i")).IsEmpty());
}

TEST_F(CascadeTest, CountsAndQuotesInDocumentOrder) {
  // The hidden item is not counted, so 2.2 follows 2.1, and the second outer list starts again at
  // 1.
  EXPECT_EQ(Generated("<style>ol{counter-reset:n} li:before{counter-increment:n;content:counters(n,'.') ' '}</style>"
                      "<ol><li><li><ol><li><li style='display:none'><li></ol></ol><ol><li></ol>"),
            "1 2 2.1 2.2 1 ");
  EXPECT_EQ(Generated("<style>p{counter-increment:c 2} p:after{content:counter(c,upper-roman) attr(title)}</style>"
                      "<p title=,></p><p></p>"),
            "II,IV");
  // The close-quote in i comes with no quote open, so it prints nothing and leaves the depth at
  // zero. The third nested q has no pair of its own and uses the last one again.
  EXPECT_EQ(Generated("<style>body{quotes:'(' ')' '[' ']'} i:before{content:close-quote}</style>"
                      "<body><i></i><q><q><q></q></q></q>"),
            "([[]])");
}

TEST_F(CascadeTest, ASingleColumnDropsWhatWouldWidenThePage) {
  Load("<table><tr><td id=long><p>b</table><img id=img>");
  const auto adapt = [&](WideView id, WideView text) {
    std::vector<CssDeclaration> kept;
    for (const CssDeclaration& declaration : CssParseDeclarationText(text, {})) {
      const NarrowScreenSettings settings{.single_column = true};
      // An empty result means that the declaration is dropped; otherwise the returned one,
      // possibly with another value, takes its place.
      if (auto adapted = AdaptToNarrowScreen(declaration, StyleOrigin::Author, Element(id), settings))
        kept.push_back(*adapted);
    }
    return ToUtf8(CssDeclarationList(kept).ToText());
  };
  // The cell loses its width, float and position, its 20em margin shrinks to 3px, and pre becomes
  // pre-wrap so that lines can break.
  EXPECT_EQ(adapt(u"long",
                  u"display:table-cell; width:900px; float:left; position:absolute; margin-left:20em; white-space:pre"),
            "display: table-cell; margin-left: 3px; white-space: pre-wrap");
  // An image keeps both its width and its float, so the outcome depends on the element as well as
  // the property.
  EXPECT_EQ(adapt(u"img", u"width:90px; float:left"), "width: 90px; float: left");
}

}  // namespace
}  // namespace torvi
