/*
 * Parses small pieces of markup and asks the resulting tree for names and codes, attribute values,
 * node links, form numbers, access keys and what the head says. Most tests go through Load, which
 * fills document_, and then fetch nodes with ById; a node fetched before one load must not be used
 * after the next. Other tests build nodes by hand and pass ownership between unique_ptr and the
 * tree: a node below a parent belongs to that tree, and one that was unlinked needs an owner or a
 * delete. Where a fast lookup is under test, a slow walk or a plain map kept beside it supplies
 * the expected answer.
 */
#include <chrono>
#include <map>
#include <random>
#include <string>

#include "document/access_keys.h"
#include "document/dom_access/dom_nodes.h"
#include "document/parsed_document_test.h"
#include "document/tree/attribute_access.h"
#include "document/tree/element_range.h"
#include "document/tree/image_maps.h"

namespace torvi {
namespace {

using ElementTest = ParsedDocumentTest;

// Makes a round trip through 512 codes in three vocabularies: the name of a code must lead back to
// that code. Codes without a name give an empty view and are passed over. Two names are exempt
// because they can lead to another code: image reads as Img in HTML, and seqnum gives the code of
// Start, as the checks after the loop show.
TEST_F(ElementTest, NamesAndCodesAgree) {
  for (NamespaceType vocabulary : {NamespaceType::Html, NamespaceType::Wml, NamespaceType::Svg})
    for (AttrCode code = 0; code < 512; ++code) {
      const WideView attribute = AttrNameFromCode(code, vocabulary);
      EXPECT_TRUE(attribute.empty() || attribute == u"seqnum" || AttrCodeFromName(attribute, vocabulary) == code)
          << ToUtf8(attribute);
      const WideView element = ElementNameFromType(static_cast<ElementType>(code), vocabulary);
      EXPECT_TRUE(element.empty() || element == u"image" ||
                  ElementTypeFromName(element, vocabulary) == static_cast<ElementType>(code))
          << ToUtf8(element);
    }
  EXPECT_EQ(HtmlElementTypeFromName(u"image"), ElementType::Img);
  EXPECT_EQ(AttrKey(HtmlAttr::Start).code, HtmlAttrCodeFromName(u"seqnum"));
  EXPECT_EQ(HtmlElementTypeFromName(u"tAbLe"), ElementType::Table);
  // With exact case the capitals no longer match, although the line above accepts any mix of them.
  EXPECT_EQ(HtmlElementTypeFromName(u"TABLE", NameCase::Exact), ElementType::Unknown);
  // Element names fold A-Z alone; attribute names fold by their Unicode lower case, outside XML.
  EXPECT_EQ(HtmlElementTypeFromName(u"\u0130mg"), ElementType::Unknown);
  EXPECT_EQ(HtmlAttrCodeFromName(u"lin\u212A"), AttrKey(HtmlAttr::Link).code);
  EXPECT_EQ(HtmlAttrCodeFromName(u"\u0130D"), AttrKey(HtmlAttr::Id).code);
  EXPECT_EQ(HtmlAttrCodeFromName(u"lin\u212A", NameCase::Exact), kNamedAttr);
  EXPECT_EQ(HtmlAttrCodeFromName(u"l\u00EDnk"), kNamedAttr);
}

TEST_F(ElementTest, ReadsColours) {
  // A colour name is first read as a code with kNamedColorBit, so the code is resolved to its RGB
  // value before comparing; names and hex digits can then stand in the same checks. In the lenient
  // syntax 102030 means the same as it does with a number sign.
  const auto colour = [](WideView text) { return ResolveColorValue(ColorFromAttrText(text, ColorSyntax::Lenient)); };
  EXPECT_EQ(colour(u"Navy"), RgbColorValue(0, 0, 0x80));
  EXPECT_EQ(colour(u"#102030"), RgbColorValue(0x10, 0x20, 0x30));
  EXPECT_EQ(colour(u"102030"), RgbColorValue(0x10, 0x20, 0x30));
  // Walks the table up to the first empty name. Each name must lead back to its own index, so a
  // name listed twice would fail here: the lookup can return just one of its two places.
  for (uint32_t index = 0; !ColorNameFromIndex(index).empty(); ++index)
    EXPECT_EQ(ColorCodeFromName(ColorNameFromIndex(index)), kNamedColorBit | index);
  // The web's values where they differ from the X11 ones, names that early browsers added, and the longest name,
  // which is the last of the table.
  const std::pair<const char16_t*, ColorValue> named[] = {
      {u"Green", RgbColorValue(0, 0x80, 0)},
      {u"grey", RgbColorValue(0x80, 0x80, 0x80)},
      {u"maroon", RgbColorValue(0x80, 0, 0)},
      {u"PURPLE", RgbColorValue(0x80, 0, 0x80)},
      {u"brass", RgbColorValue(0xB5, 0xA6, 0x42)},
      {u"verylightgrey", RgbColorValue(0xCD, 0xCD, 0xCD)},
      {u"slategrey1", RgbColorValue(0xC6, 0xE2, 0xFF)},
      {u"grey100", RgbColorValue(0xFF, 0xFF, 0xFF)},
      // Names fold by their Unicode lower case: the Kelvin sign and the capital I with a dot.
      {u"\u212Ahaki", RgbColorValue(0xF0, 0xE6, 0x8C)},
      {u"L\u0130ME", RgbColorValue(0, 0xFF, 0)},
  };
  for (const auto& [name, value] : named) EXPECT_EQ(colour(name), value) << ToUtf8(name);
  // Index 706 is the last one, so 707 already gives the empty name that ends the walk above. One
  // letter more than the longest name matches nothing, and the result is nullopt rather than the
  // closest name.
  EXPECT_EQ(ColorCodeFromName(u"LightGoldenrodYellow"), kNamedColorBit | 706);
  EXPECT_TRUE(ColorNameFromIndex(707).empty());
  EXPECT_EQ(ColorCodeFromName(u"lightgoldenrodyellowx"), std::nullopt);
}

TEST_F(ElementTest, ConvertsAttributes) {
  // Of the two colspans the first one counts, and 3x is read as 3 because reading stops at the
  // first character that is no digit. A percentage is stored as a negative number, 50% as -50,
  // which tells it from the plain length 20. The text as written is still what a script gets back.
  Load("<table><td id=a COLSPAN=3x width=50% height=20 nowrap colspan=9 data-x='&lt;'>");
  const HtmlElement& cell = ById(u"a");
  EXPECT_EQ(cell.GetNumberAttr(HtmlAttr::Colspan), 3);
  EXPECT_EQ(cell.GetNumberAttr(HtmlAttr::Width), -50);
  EXPECT_EQ(cell.GetNumberAttr(HtmlAttr::Height), 20);
  EXPECT_TRUE(cell.GetBoolAttr(HtmlAttr::Nowrap));
  EXPECT_EQ(DomGetAttribute(cell, u"width", std::nullopt), u"50%");
  EXPECT_EQ(DomGetAttribute(cell, u"DATA-X", std::nullopt), u"<");
}

// FindNumberAttr gives the number stored for an attribute, or nullopt where just the text was
// kept. The same word can give different numbers on different elements: align=absmiddle is 84 on
// an image and 0 on a table cell. Values out of range are held to a limit or replaced:
// rowspan=40000 becomes 32767, but colspan=2000 becomes 1. A relative font size counts from 3, so
// +2 gives 5, while -9 and 12 end at 1 and 7.
TEST_F(ElementTest, StoresTheNumbersThatAttributeValuesStandFor) {
  const struct {
    const char* markup;  ///< The element with id a.
    HtmlAttr attr;
    std::optional<int32_t> number;  ///< None: kept as text only.
  } kCases[] = {
      {"<table><td id=a width=' 100'>", HtmlAttr::Width, 100},
      {"<table><td id=a colspan=2000>", HtmlAttr::Colspan, 1},
      {"<table><td id=a colspan=-3>", HtmlAttr::Colspan, 0},
      {"<table><td id=a rowspan=40000>", HtmlAttr::Rowspan, 32767},
      {"<img id=a hspace=300>", HtmlAttr::Hspace, 253},
      {"<table id=a border=thick>", HtmlAttr::Border, 1},
      {"<img id=a border=thick>", HtmlAttr::Border, 0},
      {"<img id=a width=wide>", HtmlAttr::Width, std::nullopt},
      {"<canvas id=a width=0>", HtmlAttr::Width, std::nullopt},
      {"<img id=a align=absmiddle>", HtmlAttr::Align, 84},
      {"<table><td id=a align=absmiddle>", HtmlAttr::Align, 0},
      {"<table><td id=a align=middle>", HtmlAttr::Align, 67},
      {"<table id=a align=middle>", HtmlAttr::Align, 0},
      {"<p id=a align=sideways>", HtmlAttr::Align, 65},
      {"<img id=a align=sideways>", HtmlAttr::Align, 69},
      {"<table><caption id=a align=middle>", HtmlAttr::Align, 0},
      {"<ol id=a type=I>", HtmlAttr::Type, 354},
      {"<ul id=a type=CIRCLE>", HtmlAttr::Type, 97},
      {"<input id=a type=sideways>", HtmlAttr::Type, 1},
      {"<button id=a type=sideways>", HtmlAttr::Type, 4},
      {"<input id=a type=BUTTON>", HtmlAttr::Type, 9},
      {"<area id=a shape=circ>", HtmlAttr::Shape, 2},
      {"<area id=a shape=oval>", HtmlAttr::Shape, 1},
      {"<br id=a clear=both>", HtmlAttr::Clear, 3},
      {"<iframe id=a scrolling=maybe></iframe>", HtmlAttr::Scrolling, 2},
      {"<marquee id=a direction=up>", HtmlAttr::Direction, 164},
      {"<table id=a frame=vsides>", HtmlAttr::Frame, 151},
      {"<table id=a rules=sometimes>", HtmlAttr::Rules, std::nullopt},
      {"<img id=a start='mouseover,fileopen'>", HtmlAttr::Start, 2},
      {"<img id=a start='fileopen'>", HtmlAttr::Start, 0},
      {"<img id=a start='MouseOver'>", HtmlAttr::Start, 1},
      {"<ol id=a start=' 7'>", HtmlAttr::Start, 7},
      {"<ol id=a start=seven>", HtmlAttr::Start, 1},
      {"<ol id=a start=-0>", HtmlAttr::Start, 1},
      {"<ol id=a start=0>", HtmlAttr::Start, 0},
      {"<font id=a size=+2>", HtmlAttr::Size, 5},
      {"<font id=a size=-9>", HtmlAttr::Size, 1},
      {"<font id=a size=12>", HtmlAttr::Size, 7},
      {"<font id=a size=+>", HtmlAttr::Size, 0},
      {"<hr id=a size=3px>", HtmlAttr::Size, std::nullopt},
      {"<hr id=a size='3 px'>", HtmlAttr::Size, 3},
      {"<div id=a tabindex=12a>", HtmlAttr::Tabindex, std::nullopt},
      {"<div id=a tabindex=12345678901234567890>", HtmlAttr::Tabindex, std::nullopt},
      {"<marquee id=a loop=Infinite>", HtmlAttr::Loop, INT32_MAX},
      {"<div id=a hidden=FALSE>", HtmlAttr::Hidden, 0},
      {"<iframe id=a frameborder=yes></iframe>", HtmlAttr::Frameborder, 0},
      {"<li id=a value=4>", HtmlAttr::Value, 4},
      {"<input id=a value=4>", HtmlAttr::Value, std::nullopt},
  };
  // Each row gets a document of its own, since all rows use the id a. The element is asserted
  // before use, so a row whose markup loses it stops the test instead of following a null pointer.
  for (const auto& [markup, attr, number] : kCases) {
    Load(std::string("<body>") + markup);
    const HtmlElement* element = document_->GetElementById(u"a");
    ASSERT_TRUE(element) << markup;
    EXPECT_EQ(element->FindNumberAttr(attr), number) << markup;
  }
}

// One lookup goes by the attribute's code, the other by its name, and both must return the very
// same entry, as the pointers are compared. The markup holds what could part them: a second id in
// capitals, data-id, which merely ends in id, names with the prefixes xml and xlink, and elements
// in SVG.
TEST_F(ElementTest, AnAttributeFoundByItsKeyIsTheOneItsNameFinds) {
  Load(
      "<div id=a ID=b title=t></div><p data-id=1 lang=x id=c></p><span xml:id=x id=d></span>"
      "<svg><g id=e xml:id=f title=s/></svg><b xlink:title=l title=m></b><em xml:lang=q></em>");
  const HtmlElement* root = document_->root();
  int compared = 0;
  for (const HtmlElement& element : ActualSubtree(*root)) {
    if (!element.IsElement()) continue;
    for (const HtmlAttr attr : {HtmlAttr::Id, HtmlAttr::Title, HtmlAttr::Lang, HtmlAttr::Class}) {
      const WideView name = AttrNameFromCode(static_cast<AttrCode>(attr), NamespaceType::Html);
      EXPECT_EQ(element.FindAttrNamedAs(attr, element.name_case()),
                element.FindAttr(name, std::nullopt, element.name_case()))
          << ToUtf8(ElementNameFromType(element.type(), element.ns_type())) << " " << ToUtf8(name);
      // Two null results also compare as equal, so the loop could pass without finding anything.
      // Counting the hits rules that out: div, p and g have two each and span and b one each,
      // which makes the eight that the check below asks for.
      compared += element.FindAttrNamedAs(attr, element.name_case()) != nullptr;
    }
  }
  EXPECT_GE(compared, 8);
}

TEST_F(ElementTest, TheLastAttributeTakesThePlaceOfARemovedOne) {
  Load("<p id=p title=t lang=l dir=ltr></p>");
  HtmlElement& element = ById(u"p");
  const auto names = [&element] {
    // The entries may include some without a name, which are left out, so the list holds the named
    // attributes in the order in which they are stored.
    std::vector<WideString> names;
    for (const HtmlAttrEntry& entry : element.attributes())
      if (!entry.Name().empty()) names.emplace_back(entry.Name());
    return names;
  };
  // The order before is id, title, lang, dir. Removing title moves the last entry, dir, into the
  // second place and leaves lang where it was. Set again, title is a new name and goes to the end,
  // whereas id exists and keeps its place with a new value.
  DomRemoveAttribute(element, document_.get(), u"title", std::nullopt);
  EXPECT_EQ(names(), (std::vector<WideString>{u"id", u"dir", u"lang"}));
  DomSetAttribute(element, document_.get(), u"title", NamespaceIndex::None, u"u");
  DomSetAttribute(element, document_.get(), u"id", NamespaceIndex::None, u"q");
  EXPECT_EQ(names(), (std::vector<WideString>{u"id", u"dir", u"lang", u"title"}));
  // This time title is itself the last, so its removal moves no other entry.
  DomRemoveAttribute(element, document_.get(), u"title", std::nullopt);
  EXPECT_EQ(names(), (std::vector<WideString>{u"id", u"dir", u"lang"}));
}

TEST_F(ElementTest, AnAreaWithTooFewCoordinatesIsNeverHit) {
  // The point 3,3 lies inside every shape that has enough coordinates: it is about 2.8 from the
  // circle's centre, whose radius is 4, and its sum of 6 keeps it within the triangle's slanted
  // side, where the sum is 10. The short forms have three numbers for a rectangle, two for a
  // circle and one for a polygon, and must be missed at the same point.
  Load(R"(<img id=i usemap=#m><map name=m>
      <area id=rect shape=rect coords="0,0,10,10"><area id=short-rect shape=rect coords="0,0,10">
      <area id=circle shape=circle coords="5,5,4"><area id=short-circle shape=circle coords="5,5">
      <area id=poly shape=poly coords="0,0,10,0,0,10"><area id=short-poly shape=poly coords="0"></map>)");
  const struct {
    WideView id;
    bool hit;
  } cases[] = {{u"rect", true},          {u"short-rect", false}, {u"circle", true},
               {u"short-circle", false}, {u"poly", true},        {u"short-poly", false}};
  for (const auto& [id, hit] : cases) EXPECT_EQ(HitImageMapArea(ById(id), ById(u"i"), {3, 3}), hit) << ToUtf8(id);
}

// Spatial navigation takes a circle to lie in the square around its centre, and a rectangle to reach as far as its
// coordinates say, beyond the image too; a polygon lies in the box of its whole pairs of coordinates.
TEST_F(ElementTest, AnAreaLiesForNavigationWhereItsCoordinatesSay) {
  Load(R"(<img id=i usemap=#m><map name=m><area id=circle shape=circle coords="50,40,10">
      <area id=rect shape=rect coords="90,10,130,30"><area id=poly shape=poly coords="10,20,30,5,20,50,7"></map>)");
  // The coordinates count from the image's corner at 100,200. The circle's square starts at
  // 100+50-10=140 and 200+40-10=230 and is 20 wide. The rectangle ends at 130, past the image's
  // width of 100, and is not cut off. The polygon's final 7 has no partner and is ignored; the
  // rest spans 10 to 30 across and 5 to 50 down, hence 110,205 and 20 by 45.
  const Rect image{100, 200, 100, 100};
  const std::pair<WideView, Rect> cases[] = {
      {u"circle", {140, 230, 20, 20}}, {u"rect", {190, 210, 40, 20}}, {u"poly", {110, 205, 20, 45}}};
  for (const auto& [id, rect] : cases) EXPECT_EQ(AreaNavigationRect(ById(id), ById(u"i"), image), rect) << ToUtf8(id);
}

TEST_F(ElementTest, ObjectDataFollowsItsCodebaseUnlessThatNamesAPlayersInstaller) {
  // The codebase is resolved against the document's address and the data against the result. In
  // resolving, the last segment of the base falls away, so lib/archive.cab leaves folder/lib/ for
  // movie.swf to follow. Where the codebase is a known installer's address it is left out, and the
  // data resolves against the document alone.
  const std::pair<std::string_view, WideView> kCases[] = {
      {"http://example.org/lib/", u"http://example.org/lib/movie.swf"},
      {"lib/archive.cab", u"http://example.com/folder/lib/movie.swf"},
      {"http://download.macromedia.com/pub/shockwave/cabs/flash/swflash.cab#version=6,0,0,0",
       u"http://example.com/folder/movie.swf"},
      {"http://activex.microsoft.com/activex/controls/mplayer/en/nsmp2inf.cab", u"http://example.com/folder/movie.swf"},
      // The installer's host in any letter case, as hosts compare; its path only as written.
      {"HTTP://Download.Macromedia.COM/pub/shockwave/cabs/flash/swflash.cab", u"http://example.com/folder/movie.swf"},
      {"http://download.macromedia.com/PUB/shockwave/cabs/",
       u"http://download.macromedia.com/PUB/shockwave/cabs/movie.swf"},
  };
  for (const auto& [codebase, resolved] : kCases) {
    Load("<object id=o data=movie.swf codebase='" + std::string(codebase) + "'></object>");
    EXPECT_EQ(ById(u"o").GetUrlAttr(HtmlAttr::Data, document_.get()).UniName(), resolved) << codebase;
  }
}

TEST_F(ElementTest, AddressFollowsBaseAndChanges) {
  // The spaces around the first address and the line break inside it are dropped when it is
  // resolved, so it equals the plain one.html of the area. The link names no target itself and
  // gets pane from the BASE element, as the last check shows.
  Load("<base href='/other/' target=pane><a id=a href=' one\n.html '><map><area id=b href=one.html></map>");
  for (const WideView id : {u"a", u"b"}) {
    HtmlElement& link = ById(id);
    const auto href = [&] { return DomGetAttribute(link, u"href", std::nullopt, UrlForm::Resolved); };
    EXPECT_EQ(href(), u"http://example.com/other/one.html");
    EXPECT_EQ(link.GetLinkUrl(nullptr).UniName(), u"http://example.com/other/one.html");
    // Both ways of asking have already answered once for the old value, so an address kept from
    // then would show up here. The script's view and GetLinkUrl must change together.
    DomSetAttribute(link, document_.get(), u"href", NamespaceIndex::None, u"two.html");
    EXPECT_EQ(href(), u"http://example.com/other/two.html");
    EXPECT_EQ(link.GetLinkUrl(nullptr).UniName(), u"http://example.com/other/two.html");
  }
  EXPECT_EQ(ById(u"a").GetLinkTarget(), u"pane");
}

TEST_F(ElementTest, KeepsAnyNumberOfAttributes) {
  std::string markup;
  for (int index = 0; index < 300; ++index) markup += " a" + std::to_string(index) + "='" + std::to_string(index) + "'";
  for (const DocumentSyntax syntax : {DocumentSyntax::Html, DocumentSyntax::Xml}) {
    document_ = Parse(FromUtf8("<p id='p'" + markup + "/>"), WideView::npos, syntax);
    // The HTML parser puts the paragraph inside a body, so it is found by its id; in XML it is the
    // document element itself.
    HtmlElement& element = syntax == DocumentSyntax::Html ? ById(u"p") : *document_->document_element();
    // The HTML tokenizer keeps the first 245 of a tag; XML has no such limit.
    const int parsed = syntax == DocumentSyntax::Html ? 244 : 300;
    // The id takes one of the 245 places, so an HTML element has a0 to a243 and lacks a244, while
    // in XML a299 is the last and a300 was never written. The two checks look at either side of
    // that edge.
    EXPECT_EQ(DomGetAttribute(element, FromUtf8("a" + std::to_string(parsed - 1)), std::nullopt),
              FromUtf8(std::to_string(parsed - 1)));
    EXPECT_FALSE(DomGetAttribute(element, FromUtf8("a" + std::to_string(parsed)), std::nullopt));
    // The tokenizer's limit does not bind the element: another 300 names set by a script are added
    // to the parsed ones, and the first as well as the last can be found afterwards.
    for (int index = 0; index < 300; ++index)
      DomSetAttribute(element, document_.get(), FromUtf8("b" + std::to_string(index)), NamespaceIndex::None, u"b");
    for (const char* name : {"id", "a0", "b0", "b299"})
      EXPECT_TRUE(DomGetAttribute(element, FromUtf8(name), std::nullopt)) << name;
  }
}

// Setting each new name looked through all the names before it. The attributes keep the order in which they came,
// a changed one keeps its place, and a removed one's place goes to the last.
TEST_F(ElementTest, SetsManyAttributesInLinearTimeAndKeepsTheirOrder) {
  constexpr int kCount = 50'000;
  Load("<p id=p>");
  HtmlElement& element = ById(u"p");
  const auto name = [](int index) { return FromUtf8("a" + std::to_string(index)); };
  const auto started = std::chrono::steady_clock::now();
  for (int index = 0; index < kCount; ++index)
    DomSetAttribute(element, document_.get(), name(index), NamespaceIndex::None, u"v");
  // Looking through all earlier names at each insertion would come to about 1.25 billion
  // comparisons for 50,000 names, half of 50,000 squared. The time covers the insertions alone.
  EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(10));
  DomSetAttribute(element, document_.get(), u"a7", NamespaceIndex::None, u"w");
  DomRemoveAttribute(element, document_.get(), u"a10", std::nullopt);
  DomSetAttribute(element, document_.get(), u"title", NamespaceIndex::None, u"t");
  std::vector<WideString> names;
  for (const HtmlAttrEntry& entry : element.attributes())
    if (!entry.Name().empty()) names.emplace_back(entry.Name());
  // The id, the 50,000 set names less a10, and title make 50,001. With id at 0, name n stands at
  // n+1, so a7 is at 8 and a10 was at 11. The last name, a49999, took that place, which leaves
  // a49998 at 49,999 and the new title behind it at 50,000.
  ASSERT_EQ(names.size(), size_t{kCount} + 1);
  EXPECT_EQ(names[0], u"id");
  EXPECT_EQ(names[8], u"a7");
  EXPECT_EQ(names[11], name(kCount - 1));
  EXPECT_EQ(names[kCount - 1], name(kCount - 2));
  EXPECT_EQ(names[kCount], u"title");
  EXPECT_EQ(DomGetAttribute(element, u"a7", std::nullopt), u"w");
  EXPECT_FALSE(DomGetAttribute(element, u"a10", std::nullopt));
  EXPECT_EQ(element.GetTextAttr(HtmlAttr::Title), u"t");
  EXPECT_EQ(element.GetTextAttr(HtmlAttr::Id), u"p");
}

// Names come and go in any case, on either side of the count at which an element starts to index its attributes;
// each is found with its last value, and none that went.
TEST_F(ElementTest, FindsEachAttributeAsNamesComeAndGo) {
  Load("<p id=p>");
  HtmlElement& element = ById(u"p");
  // The map mirrors what the element should hold and is the measure for every lookup below.
  std::map<std::string, std::string> present = {{"id", "p"}};
  // The seed is fixed, and a Mersenne Twister gives the same sequence for it everywhere, so a
  // failure at some step comes back at the same step.
  std::mt19937 random(7);
  for (int step = 0; step < 3000; ++step) {
    const int number = static_cast<int>(random() % 40);
    // The element is asked with a capital or a small n, while the map always uses the small one:
    // N5 and n5 must be the same attribute, because names fold in an HTML document.
    const WideString asked = FromUtf8((random() % 2 ? "N" : "n") + std::to_string(number));
    const std::string name = "n" + std::to_string(number);
    if (random() % 3 == 0) {
      // The name drawn may not be there, in which case the removal must change nothing.
      DomRemoveAttribute(element, document_.get(), asked, std::nullopt);
      present.erase(name);
    } else {
      DomSetAttribute(element, document_.get(), asked, NamespaceIndex::None, FromUtf8(std::to_string(step)));
      present[name] = std::to_string(step);
    }
    // All 40 names are looked up after each step, not just the one that changed: a removal moves
    // the last attribute into the freed place, so a mistake would show in the lookup of another
    // name.
    for (int each = 0; each < 40; ++each) {
      const std::string looked_for = "n" + std::to_string(each);
      const std::optional<WideString> value = DomGetAttribute(element, FromUtf8(looked_for), std::nullopt);
      const auto expected = present.find(looked_for);
      ASSERT_EQ(value.has_value(), expected != present.end()) << looked_for << " at step " << step;
      if (value) {
        ASSERT_EQ(ToUtf8(*value), expected->second) << looked_for << " at step " << step;
      }
    }
    ASSERT_EQ(element.GetTextAttr(HtmlAttr::Id), u"p");
  }
}

// What scripts see of the attributes, counted and taken by their place, matches a walk through them while named
// and internal ones come and go on either side of the count at which an element indexes its attributes; a removal
// gives the removed place to the last, internal or not.
TEST_F(ElementTest, CountsAndPlacesTheAttributesThatScriptsSee) {
  Load("<p id=p>");
  HtmlElement& element = ById(u"p");
  constexpr InternalAttr kInternal[] = {InternalAttr::SerialNumber, InternalAttr::FormNumber, InternalAttr::FontNumber,
                                        InternalAttr::FormControlCount};
  std::mt19937 random(11);
  for (int step = 0; step < 4000; ++step) {
    // Of ten choices, two touch an internal attribute, three remove a named one and five set one.
    // With 60 names and more settings than removals, the number of attributes first grows and then
    // wavers instead of staying on one side.
    const int choice = static_cast<int>(random() % 10);
    if (choice < 2) {
      const InternalAttr internal = kInternal[random() % std::size(kInternal)];
      if (random() % 2)
        element.SetAttr(internal, AttrValue::Number(step));
      else
        element.RemoveAttr(internal);
    } else {
      const WideString name = FromUtf8("n" + std::to_string(random() % 60));
      if (choice < 5)
        DomRemoveAttribute(element, document_.get(), name, std::nullopt);
      else
        DomSetAttribute(element, document_.get(), name, NamespaceIndex::None, u"v");
    }
    // The walk is the measure. The count and the access by place must agree with it after each
    // step, down to the address of the entry, and the place just past the last gives null.
    const std::vector<const HtmlAttrEntry*> walked = DomAttributes(element);
    ASSERT_EQ(DomAttributeCount(element), walked.size()) << "at step " << step;
    for (size_t at = 0; at < walked.size(); ++at) ASSERT_EQ(DomAttributeAt(element, at), walked[at]) << step;
    ASSERT_EQ(DomAttributeAt(element, walked.size()), nullptr);
  }
}

TEST_F(ElementTest, DeepTreesNeedNoDeepStack) {
  // One nested call per level would need 200,000 stack frames. Reading the text, writing the
  // markup and copying must therefore follow the links or keep a stack of their own, and so must
  // freeing the tree.
  constexpr int kDepth = 200'000;
  Load("<div id=top></div>");
  // Linked directly: each insertion for a script looks through the new parent's ancestors and the new subtree.
  HtmlElement* parent = &ById(u"top");
  for (int level = 0; level < kDepth; ++level) {
    // Released because the tree owns the node once it is linked below a parent; the bare pointer
    // just serves to continue from it on the next level.
    HtmlElement* const child = DomCreateElement(document_.get(), u"b", NamespaceIndex::Html).release();
    child->AppendTo(*parent);
    parent = child;
  }
  DomCreateTextOrComment(document_.get(), ElementType::Text, u"x").release()->AppendTo(*parent);
  EXPECT_EQ(GetDomTextContent(ById(u"top")), u"x");
  // Each level writes a start tag of three characters and an end tag of four, seven in all, and
  // the text adds one. The extent Content leaves out the div itself.
  EXPECT_EQ(WriteMarkup(ById(u"top"), MarkupForm::Html, MarkupExtent::Content).size(), kDepth * 7 + 1);
  EXPECT_EQ(WriteMarkup(ById(u"top"), MarkupForm::Xml, MarkupExtent::Content).size(), kDepth * 7 + 1);
  const std::unique_ptr<HtmlElement> copy = DomCloneNode(document_.get(), ById(u"top"), true);
  EXPECT_EQ(GetDomTextContent(*copy), u"x");

  std::string deep;
  for (int level = 0; level < kDepth; ++level) deep += "<b>";
  deep += "x";
  for (int level = 0; level < kDepth; ++level) deep += "</b>";
  document_ = Parse(FromUtf8(deep), WideView::npos, DocumentSyntax::Xml);
  ASSERT_TRUE(document_->IsParsed());
  ASSERT_FALSE(document_->CanReparseAsHtml());
  // Elements nested beyond what layout takes are kept as siblings of the deepest one that is open.
  int elements = 0;
  // Next goes through the whole tree in document order, so siblings count as well as nested
  // elements, and none of the 200,000 may be missing. The root is not an element, or the sum would
  // be one higher.
  for (const HtmlElement* node = document_->root(); node; node = node->Next()) elements += node->IsElement();
  EXPECT_EQ(elements, kDepth);
  EXPECT_EQ(GetDomTextContent(*document_->root()), u"x");
}

/// The children by name, read forwards and, reversed, backwards, with each end's outer link checked.
std::string ChildrenBothWays(const HtmlElement& parent) {
  std::string forwards;
  for (const HtmlElement* child = parent.first_child(); child; child = child->next()) {
    EXPECT_EQ(child->parent(), &parent);
    forwards += ToUtf8(child->GetText());
  }
  // Going from the last child to the first, each text is put in front of the others. Both strings
  // thus come out in document order and differ as soon as a next and a previous link disagree.
  std::string backwards;
  for (const HtmlElement* child = parent.last_child(); child; child = child->previous())
    backwards.insert(0, ToUtf8(child->GetText()));
  EXPECT_EQ(forwards, backwards);
  // A parent without children has no ends whose outer links could be looked at.
  if (parent.first_child()) {
    EXPECT_EQ(parent.first_child()->previous(), nullptr);
    EXPECT_EQ(parent.last_child()->next(), nullptr);
  }
  return forwards;
}

TEST_F(ElementTest, SiblingLinksHoldThroughEveryInsertionAndRemoval) {
  const std::unique_ptr<HtmlElement> parent = HtmlElement::Construct(nullptr, NamespaceIndex::Html, ElementType::Div);
  // Bare pointers, because the owner changes: a linked node is freed by the parent, an unlinked
  // one by nobody. At the end a, b and c hang below the parent again, and d and e are deleted by
  // hand.
  std::array<HtmlElement*, 5> nodes{};
  for (size_t i = 0; i < nodes.size(); ++i)
    nodes[i] = HtmlElement::ConstructText(WideString(1, static_cast<char16_t>(u'a' + i))).release();
  const auto node = [&](char name) { return nodes[name - 'a']; };

  // After the first node, the insertions cover each position: a goes before the front, e after the
  // end, and b and d between two neighbours, once by InsertAfter and once by InsertBefore.
  node('c')->AppendTo(*parent);
  node('a')->InsertBefore(*node('c'));
  node('e')->InsertAfter(*node('c'));
  node('b')->InsertAfter(*node('a'));
  node('d')->InsertBefore(*node('e'));
  EXPECT_EQ(ChildrenBothWays(*parent), "abcde");
  // Prev steps back in document order, so from the first child it reaches the parent, where
  // previous gives null.
  EXPECT_EQ(parent->first_child()->Prev(), parent.get());
  EXPECT_EQ(node('e')->PrevSiblingOrParentSibling(), node('d'));

  struct Removal {
    char name;
    std::string left;
  };
  // The nodes leave from the middle, the front and the end, then from a pair, and finally as the
  // only child, so both end pointers of the parent have to change and at last become null.
  for (const auto& [name, left] :
       {Removal{'c', "abde"}, Removal{'a', "bde"}, Removal{'e', "bd"}, Removal{'d', "b"}, Removal{'b', ""}}) {
    node(name)->Unlink();
    EXPECT_EQ(node(name)->previous(), nullptr);
    EXPECT_EQ(ChildrenBothWays(*parent), left) << "after removing " << name;
  }
  // Unlinked nodes go in again at either end.
  node('b')->AppendTo(*parent);
  node('a')->InsertBefore(*node('b'));
  // AppendChild takes ownership through a unique_ptr, and since c was unlinked no other owner
  // exists. AppendTo instead links the node it is called on.
  parent->AppendChild(std::unique_ptr<HtmlElement>(node('c')));
  EXPECT_EQ(ChildrenBothWays(*parent), "abc");
  EXPECT_EQ(parent->LastDescendant(), node('c'));
  for (char name : {'d', 'e'}) delete node(name);
}

// The top that every node keeps must be the one its parents lead to after any move, within a tree, between trees and
// into and out of the document, as must what follows from it.
TEST_F(ElementTest, EveryNodeKnowsTheTopOfItsTreeThroughEveryMove) {
  Load("<div id=a><div id=b><div id=c></div></div><div id=d></div></div>");
  std::vector<HtmlElement*> nodes = {&ById(u"a"), &ById(u"b"), &ById(u"c"), &ById(u"d"), ById(u"a").parent()};
  std::vector<std::unique_ptr<HtmlElement>> detached;
  for (int i = 0; i < 4; ++i) {
    detached.push_back(HtmlElement::Construct(nullptr, NamespaceIndex::Html, ElementType::Span));
    nodes.push_back(detached.back().get());
  }
  // The body is 4; 5 to 8 are detached: 5 holds 6, 6 holds 7; 8 is alone.
  detached[1].release()->AppendTo(*nodes[5]);
  detached[2].release()->AppendTo(*nodes[6]);
  // Finds the top by following the parent links, without relying on anything a node has stored.
  // GetTop and what depends on it are held against this.
  const auto climbed = [](const HtmlElement* node) {
    while (node->parent()) node = node->parent();
    return node;
  };
  // Asks every node after each step, also those that did not move. The questions themselves may
  // make nodes remember a top, which the next move then has to outdate.
  const auto check = [&](const std::string& step) {
    for (const HtmlElement* node : nodes) {
      EXPECT_EQ(node->GetTop(), climbed(node)) << step;
      EXPECT_EQ(document_->Contains(*node), climbed(node) == document_->root()) << step;
      EXPECT_EQ(node->document_root() != nullptr, climbed(node) == document_->root()) << step;
      for (const HtmlElement* other : nodes) {
        // The climb starts at the other node itself, so IsAncestorOf is expected to be true for a
        // node and itself.
        bool above = false;
        for (const HtmlElement* at = other; at; at = at->parent()) above |= at == node;
        EXPECT_EQ(node->IsAncestorOf(other), above) << step;
      }
      EXPECT_EQ(document_->root()->IsAncestorOf(node), climbed(node) == document_->root()) << step;
    }
  };
  check("as built");
  // Each row takes a node with everything below it, and no row may put a node below itself. The
  // first brings 6, with 7 under it, from a detached tree into the document; the second cuts out 1
  // and takes them along. By the eleventh row all the others have gathered under 8 and enter the
  // body together, and the last cuts out 1 again.
  const struct {
    int moved;
    int parent;  // -1 unlinks
  } moves[] = {{6, 2}, {1, -1}, {5, 7}, {0, 1}, {8, 3}, {6, 8}, {8, -1}, {1, 8}, {2, -1}, {2, 7}, {8, 4}, {1, -1}};
  for (const auto& [moved, parent] : moves) {
    HtmlElement& node = *nodes[moved];
    // Read before Unlink, which clears the parent. A node that had a parent belonged to its tree,
    // one without belongs to an entry of detached. On its way into a tree such an entry must be
    // released, or the node would be freed twice; a node cut loose gets a new entry, or it would
    // leak.
    const bool was_owned = node.parent() != nullptr;
    node.Unlink();
    if (!was_owned && parent >= 0) {
      for (auto& owned : detached)
        if (owned.get() == &node) owned.release();
    }
    if (parent >= 0) node.AppendTo(*nodes[parent]);
    if (was_owned && parent < 0) detached.emplace_back(&node);
    check("after moving " + std::to_string(moved) + " to " + std::to_string(parent));
  }
}

// A subtree too large to be mended node by node when it leaves its tree: what its nodes learnt of the top before
// must not lead them past it afterwards, however they are searched from.
TEST_F(ElementTest, ALargeSubtreeThatLeavesItsTreeTakesNoOldTopAlong) {
  Load("<div id=a></div>");
  HtmlElement& body = *ById(u"a").parent();
  std::vector<HtmlElement*> chain;
  // Each span goes inside the one before, so node 299 lies 300 levels below the body, and cutting
  // at any place takes all higher numbers along.
  for (int i = 0; i < 300; ++i) {
    HtmlElement& parent = chain.empty() ? body : *chain.back();
    chain.push_back(&parent.AppendChild(HtmlElement::Construct(nullptr, NamespaceIndex::Html, ElementType::Span)));
  }
  const auto expect_tops = [&](const HtmlElement* expected, const std::string& step) {
    // Every fourth node, from the bottom up, so that each search meets short cuts that an earlier one left.
    for (size_t i = chain.size(); i-- > 0;) {
      const HtmlElement* climbed = chain[i];
      while (climbed->parent()) climbed = climbed->parent();
      // The deepest node, 299, is no multiple of four and is therefore named separately; as the
      // loop counts down, it is the first one asked.
      if (i % 4 == 0 || i + 1 == chain.size()) {
        EXPECT_EQ(chain[i]->GetTop(), climbed) << step << " at " << i;
      }
    }
    // Just the deepest node is held against the expected top. After the cut at 100 the nodes above
    // it still lead to the document's root, so no single top fits the whole chain.
    EXPECT_EQ(chain.back()->GetTop(), expected) << step;
  };
  expect_tops(document_->root(), "as built");
  std::unique_ptr<HtmlElement> outside = HtmlElement::Construct(nullptr, NamespaceIndex::Html, ElementType::Div);
  // Nodes 100 to 299 leave together with 100 as their new top. They have no owner until 100 goes
  // below the outside div a few lines on.
  chain[100]->Unlink();
  expect_tops(chain[100], "cut at 100");
  EXPECT_FALSE(document_->Contains(*chain.back()));
  EXPECT_EQ(chain[99]->GetTop(), document_->root());
  chain[100]->AppendTo(*outside);
  expect_tops(outside.get(), "under a tree of its own");
  EXPECT_TRUE(outside->IsAncestorOf(chain.back()));
  EXPECT_FALSE(document_->root()->IsAncestorOf(chain.back()));
  // The own tree goes in above where the subtree was, and a small piece leaves it again.
  outside.release()->AppendTo(*chain[50]);
  // The way up from 299 now passes 100, the outside div and 50 before it reaches the root, so the
  // top that was right a moment ago, the outside div, has to be given up again. The document owns
  // all of it from here.
  expect_tops(document_->root(), "back in");
  EXPECT_NE(chain.back()->document_root(), nullptr);
  // This time just two nodes leave, 298 and 299. They stay loose, and deleting 298 at the end
  // frees 299 with it.
  chain[298]->Unlink();
  EXPECT_EQ(chain.back()->GetTop(), chain[298]);
  EXPECT_EQ(chain[297]->GetTop(), document_->root());
  delete chain[298];
}

// A script that moves parsed nodes makes them its own, also a parsed node that was added below one that it made its
// own earlier; what layout made keeps its kind.
TEST_F(ElementTest, MovingASubtreeMakesEveryParsedNodeInItSecondary) {
  Load("<div id=a><p id=b><b id=c>x</b></p><i id=d></i></div>");
  HtmlElement& a = ById(u"a");
  // A text of the kind that layout makes, placed inside the parsed i element, so the walk meets it
  // among nodes that must change.
  HtmlElement& generated = ById(u"d").AppendChild(HtmlElement::ConstructText(u"g", {}, InsertionKind::Generated));
  a.MakeSubtreeSecondary();
  for (const HtmlElement& node : Subtree(a))
    EXPECT_EQ(node.insertion_kind(), &node == &generated ? InsertionKind::Generated : InsertionKind::Secondary);
  // By now c is Secondary itself. A walk that stopped at nodes already Secondary would not reach
  // this new one below it.
  HtmlElement& parsed = ById(u"c").AppendChild(HtmlElement::Construct(nullptr, NamespaceIndex::Html, ElementType::Em));
  HtmlElement& provisional = ById(u"b").AppendChild(
      HtmlElement::Construct(nullptr, NamespaceIndex::Html, ElementType::Em, {}, InsertionKind::Secondary));
  // A Provisional node below a parsed paragraph must become Secondary too; of the kinds tried
  // here, Generated alone is kept.
  provisional.set_insertion_kind(InsertionKind::Provisional);
  a.MakeSubtreeSecondary();
  EXPECT_EQ(parsed.insertion_kind(), InsertionKind::Secondary);
  EXPECT_EQ(provisional.insertion_kind(), InsertionKind::Secondary);
  EXPECT_EQ(generated.insertion_kind(), InsertionKind::Generated);
}

TEST_F(ElementTest, ATextKeepsItsCharactersWhateverReplacesThem) {
  const std::unique_ptr<HtmlElement> text = HtmlElement::ConstructText(u"short");
  const auto expect_text = [&](WideView expected) {
    EXPECT_EQ(text->GetText(), expected);
    // Reads one character past the end of the view, which is allowed just because the node keeps a
    // terminating null there, also when the text is empty.
    EXPECT_EQ(text->GetText().data()[expected.size()], u'\0') << "the text is terminated";
  };
  const WideString longer = u"a text that is longer than the one the node was made with";
  struct Step {
    WideString text;
    const char* why;
  };
  // The lengths go from the first five characters to four, then far beyond, down to 30, to none
  // and back to five, so the text has to fit whatever room the step before left.
  for (const Step& step : {Step{u"tiny", "shorter"}, Step{longer, "longer"}, Step{longer.substr(0, 30), "a piece"},
                           Step{u"", "none"}, Step{u"short", "as long as the first"}}) {
    text->ReplaceText(step.text);
    expect_text(step.text);
  }
  // A piece of the node's own text, whether it lies in the node or beside it.
  text->ReplaceText(text->GetText().substr(1, 3));
  // The view handed in pointed into the very text being replaced, so its characters must be taken
  // over before the old ones are overwritten or freed. Characters 1 to 3 of short give hor; the
  // same is done next with the long text.
  expect_text(u"hor");
  text->ReplaceText(longer);
  text->ReplaceText(text->GetText().substr(2, 10));
  expect_text(longer.substr(2, 10));

  const std::unique_ptr<HtmlElement> copy = HtmlElement::ConstructCopy(nullptr, *text);
  EXPECT_EQ(copy->GetText(), text->GetText());
  // The two ends of the range: an empty text can be copied, and one of exactly kMaxTextLength
  // characters is taken whole.
  EXPECT_TRUE(HtmlElement::ConstructCopy(nullptr, *HtmlElement::ConstructText(u""))->GetText().empty());
  EXPECT_EQ(HtmlElement::ConstructText(WideString(HtmlElement::kMaxTextLength, u'x'))->GetText().size(),
            HtmlElement::kMaxTextLength);
}

TEST_F(ElementTest, IdsFollowTheTree) {
  Load("<p id=a><b id=b></b></p><p id=b>");
  HtmlElement& first = ById(u"a");
  // Two elements have the id b, and the lookup gives the first in document order, the one inside
  // a.
  EXPECT_EQ(&ById(u"b"), first.first_child());
  DomSetAttribute(first, document_.get(), u"id", NamespaceIndex::None, u"c");
  EXPECT_FALSE(document_->GetElementById(u"a"));
  // This frees the b element inside as well, and the reference named first must not be used
  // afterwards. The lookup then has to fall back to the second holder of the id, the paragraph.
  ById(u"c").RemoveAndFree(document_.get());
  EXPECT_TRUE(ById(u"b").IsMatchingType(ElementType::P));
}

TEST_F(ElementTest, WalksLookThroughGeneratedElements) {
  Load("<div id=a><b id=b></b><u id=c><i id=d></i></u></div>");
  HtmlElement& inner = ById(u"d");
  // Once the u element counts as made by layout, the Actual calls look through it: its child i
  // appears as the next sibling of b and as the last child of a, although its real parent is u.
  ById(u"c").set_insertion_kind(InsertionKind::Generated);
  EXPECT_EQ(ById(u"b").NextSiblingActual(), &inner);
  EXPECT_EQ(inner.PrevSiblingActual(), &ById(u"b"));
  EXPECT_EQ(inner.ParentActual(), &ById(u"a"));
  EXPECT_EQ(ById(u"a").LastChildActual(), &inner);
  EXPECT_TRUE(ById(u"b").Precedes(&inner));
}

TEST_F(ElementTest, FormsAreNumberedAsParsedAndTheirControlsByTheOpenForm) {
  Load("<form id=a><input id=x></form><input id=y><form id=b><input id=z>");
  // The 0 comes back when the attribute is missing, which keeps that case apart from a stored -1,
  // the number of a control that belongs to no form. So x gets 1, y between the forms gets -1, and
  // z gets 2.
  const auto form_number = [this](WideView id) { return ById(id).GetNumberAttr(InternalAttr::FormNumber, 0); };
  EXPECT_EQ(ById(u"a").GetNumberAttr(InternalAttr::SerialNumber, 0), 1);
  EXPECT_EQ(ById(u"b").GetNumberAttr(InternalAttr::SerialNumber, 0), 2);
  EXPECT_EQ(form_number(u"x"), 1);
  EXPECT_EQ(form_number(u"y"), -1);
  EXPECT_EQ(form_number(u"z"), 2);

  // While form b is open, a control that a script made belongs to no form by where it stands.
  DocumentProfile& profile = document_->profile();
  for (const InsertionKind kind : {InsertionKind::Markup, InsertionKind::Secondary}) {
    auto input = HtmlElement::Construct(&profile, NamespaceIndex::Html, ElementType::Input, {}, kind);
    // The reference is taken before the move: afterwards the unique_ptr is empty, while the node
    // lives on in the tree.
    const HtmlElement& control = *input;
    profile.InsertElement(ById(u"b"), std::move(input));
    EXPECT_EQ(control.GetNumberAttr(InternalAttr::FormNumber, 0), kind == InsertionKind::Markup ? 2 : -1);
  }

  // Once it is closed, a copy of a form that layout makes starts no new form; a parsed one does.
  DocumentProfile& closed = Load("<form id=a></form><p id=p>").profile();
  // The generated form comes first on purpose of the count: it must get no serial number, read as
  // 0 here, and the parsed one after it must still get 2, the next after form a.
  for (const InsertionKind kind : {InsertionKind::Generated, InsertionKind::Markup}) {
    auto made = HtmlElement::Construct(&closed, NamespaceIndex::Html, ElementType::Form, {}, kind);
    const HtmlElement& form = *made;
    closed.InsertElement(ById(u"p"), std::move(made));
    EXPECT_EQ(form.GetNumberAttr(InternalAttr::SerialNumber, 0), kind == InsertionKind::Markup ? 2 : 0);
  }
  EXPECT_EQ(closed.form_numbering().form_count, 2);
}

TEST_F(ElementTest, RemovalLeavesNoAuxLinkBehind) {
  // The b element is closed while i and u inside it are still open, which gives it an aux link
  // that ends within u. Removing u frees that end, so the link must then name a node that is still
  // below b.
  Load("<b id=a><i>a<u id=b>b</b>c");
  ById(u"b").RemoveAndFree(document_.get());
  EXPECT_TRUE(ById(u"a").IsAncestorOf(ById(u"a").aux_link()));
}

// The end of an aux link is found from the subtrees that hold it also after it moved below new elements, as it does
// when wrappers are put around it, and after each removal handed the link on to one of them.
TEST_F(ElementTest, AnAuxLinkIsHandedOnFromBelowElementsThatItMovedUnder) {
  Load("<b id=a><i id=i>a<u id=b>b</b>c");
  HtmlElement& owner = ById(u"a");
  HtmlElement& holder = ById(u"b");
  ASSERT_TRUE(holder.IsAncestorOf(owner.aux_link()));
  const auto make_div = [] { return HtmlElement::Construct(nullptr, NamespaceIndex::Html, ElementType::Div); };
  std::unique_ptr<HtmlElement> outer = make_div(), prior = make_div(), inner = make_div();
  // Unlink and AppendTo are given no document to tell, so the link goes on ending inside the
  // holder while this moves. In the end outer hangs below i and holds prior and inner, and inner
  // holds the holder.
  holder.Unlink();
  holder.AppendTo(*inner);
  prior->AppendTo(*outer);
  inner->AppendTo(*outer);
  outer->AppendTo(ById(u"i"));
  // The three unique_ptrs still own their nodes although these hang in the tree, so all of them
  // must be unlinked before the test ends, or they would be freed twice. Inner leaves first with
  // the end of the link, then prior, then outer, so a node that received the link may be the next
  // to go.
  for (HtmlElement* leaving : {inner.get(), prior.get(), outer.get()}) {
    leaving->UnlinkAndNotify(document_.get());
    ASSERT_TRUE(owner.aux_link());
    EXPECT_TRUE(owner.IsAncestorOf(owner.aux_link()));
    EXPECT_FALSE(leaving->IsAncestorOf(owner.aux_link()));
  }
}

TEST_F(ElementTest, CopiesASubtree) {
  // The copy is compared by its markup, which covers the class, the style, an unknown attribute
  // and the nested element at once.
  const HtmlElement& body = *Load("<p class=a style='color: red' x=y>a<b>b</b>").GetBodyElement();
  EXPECT_EQ(WriteMarkup(*DomCloneNode(document_.get(), body, true), MarkupForm::Html, MarkupExtent::Element),
            WriteMarkup(body, MarkupForm::Html, MarkupExtent::Element));
}

TEST_F(ElementTest, ReadsTheHead) {
  const DocumentProfile& profile =
      Load("<meta http-equiv=Refresh content='5; URL=next.html'><link rel='Shortcut Icon' href=a><title>b</title>")
          .profile();
  ASSERT_TRUE(profile.refresh());
  EXPECT_EQ(profile.refresh()->seconds, 5);
  EXPECT_TRUE(profile.refresh()->url == UrlApi::GetRelativeUrl(url_, u"next.html"));
  // A rel with two words makes one record, not two, and its kind is Icon because shortcut adds no
  // kind of its own.
  ASSERT_EQ(profile.link_records().size(), 1u);
  EXPECT_EQ(profile.link_records()[0].kind(), LinkKind::Icon);
  EXPECT_EQ(document_->GetTitle(), u"b");
}

TEST_F(ElementTest, DescribesAccessKeys) {
  // The key x is given twice, the second time as a capital. Letters are folded to capitals and the
  // first element keeps the key, so X leads to the link that has the address h.
  const AccessKeys& keys =
      Load(
          "<a accesskey=x href=h>Hello <b>world</b></a><a accesskey=X>again</a><a accesskey=yz>z</a>"
          "<a accesskey=i><img alt=one><img alt=two></a>after<a accesskey=t title=tip>text</a>"
          "<form><input type=checkbox accesskey=c value=Yes title=box><input type=radio accesskey=r>"
          "<input type=hidden accesskey=h value=kept><button accesskey=b value=v title=press>Press</button>"
          "<input type=submit accesskey=s value=Send title=Go><input type=email accesskey=e value=a@b.c>"
          "<input type=password accesskey=p value=secret title=Pass></form>")
          .profile()
          .access_keys();
  // Only check boxes, radio buttons, hidden fields and BUTTONs are known by their values; a field's content, a
  // password's above all, is no label, and the other INPUTs go by their titles.
  const struct {
    char16_t key;
    std::u16string_view description;
  } kCases[] = {{u'X', u"Hello world"}, {u'I', u"two"}, {u'T', u"tip"}, {u'C', u"Yes"}, {u'R', u"on"},
                {u'H', u"kept"},        {u'B', u"v"},   {u'S', u"Go"},  {u'E', u""},    {u'P', u"Pass"}};
  // The link with the key i holds two images and is described by the alternative text of the last
  // one. The one with t has both a title and a text, and the title wins. A radio button without a
  // value counts as on, and the email field, which has no title, gets an empty description
  // although it has a value.
  for (const auto& [key, description] : kCases) {
    ASSERT_TRUE(keys.Find(key)) << static_cast<char>(key);
    EXPECT_EQ(keys.Find(key)->GetDescription(), description);
  }
  EXPECT_EQ(keys.Find(u'X')->GetLinkAddress(), UrlApi::GetRelativeUrl(url_, u"h").UniNameWithRelative());
  // An accesskey of two characters makes no key at all, neither from its first nor from its last
  // letter.
  EXPECT_FALSE(keys.Find(u'Y'));
  EXPECT_FALSE(keys.Find(u'Z'));
}

// Each header of a Link META makes a LINK, whose parameters are read up to the first one that a LINK does not take.
TEST_F(ElementTest, ALinkMetaMakesALinkOfEachHeader) {
  const DocumentProfile& profile =
      Load(
          "<meta http-equiv=Link content='<a.css>; rel=stylesheet; type=text/css, <b.css>; title=x; rel=stylesheet, "
          "<c.ico>; REL=icon'>")
          .profile();
  std::map<std::u16string, LinkKind> kinds;
  for (const LinkRelation& link : profile.link_records()) {
    // The records hold resolved addresses, so the part after the last slash serves as the key.
    // Without a slash, npos + 1 is 0 and the whole address is used.
    const WideString address = link.GetHrefUrl().UniName();
    kinds[address.substr(address.rfind(u'/') + 1)] = link.kind();
  }
  EXPECT_EQ(kinds[u"a.css"], LinkKind::StyleSheet);
  // Reading stops at title, so the rel behind it is not seen and the link has no kind. For the
  // first header the order is rel, then type, and both are taken.
  EXPECT_EQ(kinds[u"b.css"], LinkKind::None);
  EXPECT_EQ(kinds[u"c.ico"], LinkKind::Icon);
}

TEST_F(ElementTest, ReadsRefreshOrders) {
  // A result of 9 means that the first META was passed over and the second one counted. No url
  // word is needed after the seconds, as in the row with x.html, and a tab inside the address is
  // dropped. A pair of quotes is removed, and so is a single quote that is never closed, but an
  // unclosed double quote stays part of the address.
  const struct {
    const char* content;
    /// A content that begins with neither a digit nor ".", or whose "url" no "=" follows, leaves the order to the next
    /// META.
    int seconds;
    std::u16string_view url;
  } kCases[] = {
      {"5;url='ne\txt.html'", 5, u"next.html"},
      {" 0", 0, u""},
      {"2; x.html", 2, u"x.html"},
      {"3 url", 9, u""},
      {"3; URL next.html", 9, u""},
      {"url=a.html", 9, u""},
      {"1;URL=#top", 1, u"#top"},
      {"4;url='lone.html", 4, u"lone.html"},
      {"6;url=&quot;open.html", 6, u"\"open.html"},
      {"7;url=&quot;both.html&quot;", 7, u"both.html"},
  };
  for (const auto& [content, seconds, url] : kCases) {
    const DocumentProfile& profile =
        Load(std::string("<meta http-equiv=refresh content=\"") + content + "\"><meta http-equiv=refresh content=9>")
            .profile();
    ASSERT_TRUE(profile.refresh()) << content;
    EXPECT_EQ(profile.refresh()->seconds, seconds) << content;
    // An empty text in the row stands for an empty Url. Resolving it would instead give the
    // document's own address.
    const Url expected = url.empty() ? Url() : UrlApi::GetRelativeUrl(url_, url);
    EXPECT_TRUE(profile.refresh()->url == expected) << content;
  }
}

TEST_F(ElementTest, ReadsLinkRelations) {
  EXPECT_EQ(LinkRelationKind(u"StyleSheet"), LinkKind::StyleSheet);
  EXPECT_EQ(LinkRelationKind(u"alternate stylesheet"), LinkKind::AlternateStyleSheet);
  EXPECT_EQ(LinkRelationKind(u"prev"), LinkKind::Previous);
  EXPECT_EQ(LinkRelationKind(u"nofollow"), LinkKind::None);

  // The first keyword fixes the kind, but stylesheet wins over any; alternate counts only beside stylesheet.
  const struct {
    std::u16string_view rel;
    LinkKind kind;
  } kOrders[] = {{u"Alternate  StyleSheet", LinkKind::AlternateStyleSheet},
                 {u"icon shortcut", LinkKind::Icon},
                 {u"help index", LinkKind::Help},
                 {u"index stylesheet", LinkKind::StyleSheet},
                 {u"alternate next", LinkKind::Alternate},
                 {u"next\tprev", LinkKind::None},
                 {u"", LinkKind::None}};
  // Two spaces in a row make no empty keyword between them. A tab does not separate keywords, so
  // next, tab and prev read as one unknown word and give None. In help index the first word
  // decides, but in index stylesheet the second one does.
  for (const auto& [rel, kind] : kOrders) EXPECT_EQ(LinkRelationKind(rel), kind) << ToUtf8(rel);

  // Only the first 4095 characters count.
  EXPECT_EQ(LinkRelationKind(WideString(4093, u' ') + u"next"), LinkKind::None);
  // After 4093 spaces just two letters of the word fit, and ne is no keyword; after 4000 the whole
  // word lies within the limit.
  EXPECT_EQ(LinkRelationKind(WideString(4000, u' ') + u"next"), LinkKind::Next);
}

}  // namespace
}  // namespace torvi
