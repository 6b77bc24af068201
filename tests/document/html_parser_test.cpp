/*
 * Parses pieces of markup and compares the resulting trees with expected ones, mostly as one-line
 * outlines of the tree. Load leaves the parsed document in document_, which the references taken
 * from it depend on, while Parse hands the document to its caller and leaves document_ alone.
 * Tests that need control over arrival call LoadData on a document of their own, where the last
 * argument says whether more text will follow. The later tests go beyond fixed cases: they write
 * trees out and parse them again, make allocations fail, and feed in random text from fixed seeds.
 */
#include <random>

#include "document/dom_access/dom_nodes.h"
#include "document/parsed_document_test.h"
#include "document/parser/character_references.h"
#include "document/parser/html_tokenizer.h"
#include "document/tree/element_type_set.h"
#include "prefs/collections/doc_prefs.h"
#include "support/allocation_failure.h"

namespace torvi {
namespace {

using HtmlParserTest = ParsedDocumentTest;

// One row of a table: markup to parse and the tree it must give. In an outline a node's children
// stand in parentheses, text is in single quotes without escaping, and # stands for a comment, an
// instruction or a doctype. Attributes do not show, so a test that cares about them has to read
// them itself.
struct Case {
  const char* markup;
  const char* outline;
};

// Pairs of markup and the contents of body. Among the rules held here: a stray end tag of p or br
// makes an empty element, any heading's end tag closes an open h1, text straight inside a table
// becomes its caption, and an end tag in a cell does not close a b outside the table. An
// instruction runs to its ?> past a lone >, yet one without ?> ends at the first >. The round trip
// test below parses these rows too, so a new row must also survive being written out.
constexpr Case kBodies[] = {
    {"<p>a<p>b", "p('a') p('b')"},
    {"<p>a<div>b</div>", "p('a') div('b')"},
    {"a</p>b</br>", "'a' p 'b' br"},
    {"<ul><li>a<ul><li>b</ul><li>c</ul>", "ul(li('a' ul(li('b'))) li('c'))"},
    {"<dl><dt>a<dd>b<dt>c</dl>", "dl(dt('a') dd('b') dt('c'))"},
    {"<h1>a</h2>b", "h1('a') 'b'"},
    {"<b>a<i>b</b>c</i>d", "b~('a' i('b' 'c')) 'd'"},
    {"<div><b>a</div>b", "div(b('a')) 'b'"},
    {"<a href=a>a<a href=b>b", "a('a') a('b')"},
    {"<a name=a>a<p>b", "a('a') p('b')"},
    {"<table><td>a<td>b<tr><th>c</table>d", "table(tbody(tr(td('a') td('b')) tr(th('c')))) 'd'"},
    {"<table>a<tr><td>b</table>", "table(caption('a') tbody(tr(td('b'))))"},
    {"<b><table><td>a</b>b</table>", "b(table(tbody(tr(td('a' 'b')))))"},
    {"<table><table>", "table table"},
    {"a<td>b</td>", "'a' 'b'"},
    // An end tag of an unknown name closes an unknown element whose name begins with it.
    {"a<foobar>b</FOO>c</foobar>d", "'a' foobar('b') 'c' 'd'"},
    {"a<foo>b</foobar>c</foo>d", "'a' foo('b' 'c') 'd'"},
    {"<xmp><b>&amp;</xmp>a", "xmp('<b>&amp;') 'a'"},
    {"a<iframe src=f><p>&amp;</iframe>b", "'a' iframe('<p>&amp;') 'b'"},
    {"<pre>\r\na</pre>", "pre('a')"},
    {"<plaintext></plaintext>", "plaintext('</plaintext>')"},
    {"a<script>if (a<b) c('</p>')</script >b", "'a' script('if (a<b) c('</p>')') 'b'"},
    {"a < b &lt; &#x41;&copy<!-- <p> -->", "'a < b < A\u00A9' #"},
    {"a<img alt='>'>b</body></html>c", "'a' img 'b' 'c'"},
    {"<p>a<?php if ($a > 1) ?>b<?x>c", "p('a' # 'b' # 'c')"},
};

TEST_F(HtmlParserTest, BuildsBodies) {
  for (const Case& test : kBodies) EXPECT_EQ(Outline(*Load(test.markup).GetBodyElement()), test.outline) << test.markup;
}

// Input that stops inside a construct must still give a tree. A partial end tag in a textarea
// comes out as text after the element, an unclosed script keeps all it has, and a lone < at the
// end of a title is dropped.
TEST_F(HtmlParserTest, EndsWhatTheLastTextLeavesUnfinished) {
  constexpr Case kCases[] = {
      {"a<!x<p", "'a' # 'x<p'"},
      {"<textarea>a</text", "textarea('a') '</text'"},
      {"x<script>a<b", "'x' script('a<b')"},
      {"x<title>a<", "'x' title('a')"},
  };
  for (const Case& test : kCases) EXPECT_EQ(Outline(*Load(test.markup).GetBodyElement()), test.outline) << test.markup;
}

// The > in the condition does not end the data; only ?> does. The target is split off into its own
// value, and the space before ?> stays in the content.
TEST_F(HtmlParserTest, KeepsTheDataOfAnInstructionUpToItsEnd) {
  const HtmlElement& instruction = *Load("<p><?php if ($a > 1) ?>").GetBodyElement()->first_child()->first_child();
  EXPECT_EQ(instruction.GetPiTarget(), u"php");
  EXPECT_EQ(instruction.GetTextAttr(HtmlAttr::Content), u"if ($a > 1) ");
}

TEST_F(HtmlParserTest, KeepsAsManyAttributesAsATagHasRoomFor) {
  // Entries with an empty name are left out of the count, so only attributes that kept a name of
  // their own are compared with the limit.
  const auto count_named = [](const HtmlElement& element) {
    return std::ranges::count_if(element.attributes(),
                                 [](const HtmlAttrEntry& entry) { return !entry.Name().empty(); });
  };
  std::string attributes;
  // Names run from a0 to a299, all different, so none can be lost as a duplicate. The test shows
  // the limit only while kMaxAttributes is below 300.
  for (int count = 0; count < 300; ++count) attributes += " a" + std::to_string(count);
  const HtmlElement& body = *Load("<p" + attributes + "><foo" + attributes + ">").GetBodyElement();
  EXPECT_EQ(count_named(*body.first_child()), HtmlTokenizer::kMaxAttributes);
  // An unknown element's name needs one of the places.
  EXPECT_EQ(count_named(*body.first_child()->first_child()), HtmlTokenizer::kMaxAttributes - 1);
  EXPECT_EQ(body.first_child()->first_child()->GetName(), u"foo");
}

// Outlines start at the root here, so implied elements show. In these rows an empty head appears
// only where the page writes an html tag; otherwise head is there only when something goes into
// it. White space before head or an implied head is dropped, while the line break between a
// written head and body is kept.
TEST_F(HtmlParserTest, ImpliesSections) {
  constexpr Case kCases[] = {
      {"<title>a \n b</title>c", "html(head(title('a b')) body('c'))"},
      {"<html><body>a<body><head>", "html(head body('a'))"},
      {"<foo>a", "html(body(foo('a')))"},
      {"<frameset>a<frame><p></frameset>", "html(frameset(frame))"},
      {"<html>\n <head><title>a</title></head>\n<body>b", "html(head(title('a')) '\n' body('b'))"},
      {"<html>\n<body>b", "html(head body('b'))"},
  };
  for (const Case& test : kCases) EXPECT_EQ(Outline(*Load(test.markup).root()), test.outline) << test.markup;
}

// The second tag fills in only what the first left out: title stays a, and lang is added.
TEST_F(HtmlParserTest, RepeatedBodyAddsAttributes) {
  const HtmlElement& body = *Load("<body title=a><body title=b lang=c>").GetBodyElement();
  EXPECT_EQ(body.GetTextAttr(HtmlAttr::Title), u"a");
  EXPECT_EQ(body.GetTextAttr(HtmlAttr::Lang), u"c");
}

TEST_F(HtmlParserTest, LimitsDepth) {
  std::string page;
  for (int count = 0; count < 5000; ++count) page += "<div>";
  // Asserting inside the walk ends the test at the first node that is too deep, which avoids a
  // long climb to the root for each of thousands of nodes.
  for (const HtmlElement* node = Load(page).root(); node; node = node->Next()) {
    int depth = 0;
    // Counts the steps up to the node without a parent, so the root itself has depth 0.
    for (const HtmlElement* outer = node; outer->parent(); outer = outer->parent()) ++depth;
    ASSERT_LE(depth, 251);
  }
}

// Long text must end up as a single TextGroup under body, whether it arrives whole or in parts,
// with its references decoded and its nodes reasonably full.
TEST_F(HtmlParserTest, KeepsLongTextInOneGroupOfLongPieces) {
  WideString words, letters, references;
  while (words.size() < 100'000) words += u"word &amp; ";
  letters.assign(100'000, u'x');
  while (references.size() < 100'000) references += u"&amp;x";
  // Decoded lengths follow from the repeated unit: "word &amp; " is 11 characters and decodes to
  // 7, "&amp;x" is 6 and decodes to 2. With words, 9091 repeats make 100001 characters and decode
  // to 63637. Each string is a whole number of units, so dividing first loses nothing.
  const std::pair<const WideString&, size_t> kCases[] = {
      {words, words.size() / 11 * 7}, {letters, letters.size()}, {references, references.size() / 6 * 2}};
  for (const auto& [text, decoded_length] : kCases) {
    // 1000 is a multiple of neither 11 nor 6, so cuts also fall inside references; the first one
    // in the third text comes just before a semicolon.
    for (size_t piece : {WideView::npos, size_t{1000}}) {
      document_ = Parse(text, piece);
      const HtmlElement& group = *document_->GetBodyElement()->first_child();
      EXPECT_TRUE(group.IsMatchingType(ElementType::TextGroup));
      EXPECT_FALSE(group.next());
      EXPECT_EQ(group.CountTextLength(), decoded_length);
      // Text that cannot be broken is cut where a node is full, not a character at a time.
      size_t pieces = 0;
      for (const HtmlElement* node = group.first_child(); node; node = node->next()) ++pieces;
      // The bound lets nodes be half full on average. It is taken from the length before decoding,
      // so texts with references have more room.
      EXPECT_LE(pieces, 2 * text.size() / HtmlElement::kMaxTextLength + 1) << ToUtf8(text.substr(0, 12));
    }
  }
}

TEST_F(HtmlParserTest, ALongScriptOrStyleSheetHoldsWhatHasArrivedOfIt) {
  for (const std::string name : {"script", "style"}) {
    const WideString open = FromUtf8("<" + name + ">");
    // Loaded by hand rather than through Load, because the tree is examined between the parts.
    LogicalDocument document(nullptr);
    document.LoadData(url_, open + WideString(1500, u'x'), true);
    // Up to a point, the text waits for the end tag.
    HtmlElement* element = document.root()->Next();
    while (element && element->GetName() != FromUtf8(name)) element = element->Next();
    ASSERT_TRUE(element) << name;
    EXPECT_EQ(element->CountTextLength(), 0u) << name;
    // An end tag that may be on its way is not taken for text, nor one in a comment for the end.
    const std::string comment = "<!-- a </" + name + "> --> b ";
    document.LoadData(url_, WideString(1000, u'x') + FromUtf8(comment + "</" + name), true);
    // For script the comment text is 23 characters, so 2523 are expected: the 1500 held back
    // earlier, the 1000 new ones and the comment, but not the unfinished end tag. The same element
    // pointer is used throughout, so the parser has to go on filling this node and not replace it.
    EXPECT_EQ(element->CountTextLength(), 2500 + comment.size()) << name;
    document.LoadData(url_, u">c", false);
    EXPECT_EQ(ToUtf8(element->GetTextContent().substr(2500)), comment) << name;
    EXPECT_EQ(Outline(*document.GetBodyElement()), "'c'") << name;
  }
}

// The flag is the expected quirks mode. A missing or late doctype gives quirks, as does stray text
// after the identifiers, even with a strict DTD. The 4.01 Transitional DTD needs its system
// identifier to avoid quirks. In the last row neither the quoted > nor the one closing the entity
// declaration ends the doctype.
TEST_F(HtmlParserTest, DoctypeChoosesMode) {
  constexpr std::pair<const char*, bool> kCases[] = {
      {"", true},
      {"<!doctype html>", false},
      {"<!DOCTYPE HTML PUBLIC '-//W3C//DTD HTML 3.2 Final//EN'>", true},
      {"<!DOCTYPE HTML PUBLIC \"-//W3C//DTD HTML 4.01//EN\">", false},
      {"<!DOCTYPE HTML PUBLIC \"-//W3C//DTD HTML 4.01 Transitional//EN\">", true},
      {"<!DOCTYPE HTML PUBLIC \"-//W3C//DTD HTML 4.01 Transitional//EN\" \"http://www.w3.org/TR/html4/loose.dtd\">",
       false},
      {"<p><!doctype html>", true},
      {"<!DOCTYPE HTML PUBLIC \"-//W3C//DTD HTML 4.01//EN\" \"http://www.w3.org/TR/html4/strict.dtd\" x>", true},
      {"<!DOCTYPE html SYSTEM \"about:legacy-compat\" [<!ENTITY a 'b>'>] >", false},
  };
  for (const auto& [markup, quirks] : kCases) EXPECT_EQ(Load(markup).profile().IsQuirksMode(), quirks) << markup;
}

/// A transitional DTD stays almost standards whatever makes the page quirky after it, which shows when standards mode
/// is forced; text before its identifier hides it.
TEST_F(HtmlParserTest, ATransitionalDtdIsAlmostStandardsAsItIsNamed) {
  constexpr std::pair<const char*, bool> kCases[] = {
      {"<!DOCTYPE html PUBLIC \"-//W3C//DTD XHTML 1.0 Transitional//EN\" \"x\" stray>", true},
      {"<!DOCTYPE html PUBLIC stray \"-//W3C//DTD XHTML 1.0 Transitional//EN\">", false},
      {"<!DOCTYPE HTML PUBLIC \"-//W3C//DTD HTML 4.01 Transitional//EN\" \"x\" stray>", true},
      {"<!DOCTYPE HTML PUBLIC \"-//W3C//DTD HTML 4.01 Transitional//EN\" stray \"x\">", false},
      {"<!DOCTYPE HTML PUBLIC \"-//W3C//DTD HTML 4.01 Transitional//EN\">", false},
  };
  ASSERT_EQ(DocPrefs::Get().Write(DocPref::CompatModeOverride, 2), STATUS_OK);
  // The checks in this loop must not return early, or the override would not be written back to 0
  // below; the setting belongs to DocPrefs and not to a document.
  for (const auto& [markup, almost] : kCases) {
    const DocumentProfile& profile = Load(markup).profile();
    EXPECT_FALSE(profile.IsQuirksMode()) << markup;
    EXPECT_EQ(profile.almost_standards(), almost) << markup;
  }
  ASSERT_EQ(DocPrefs::Get().Write(DocPref::CompatModeOverride, 0), STATUS_OK);
}

TEST_F(HtmlParserTest, KeepsTheDoctypeBeforeTheDocumentElementOnly) {
  const HtmlElement& root = *Load("<!doctype html>\n<title>a</title>").root();
  EXPECT_EQ(Outline(root), "# html(head(title('a')))");
  EXPECT_EQ(root.first_child()->type(), ElementType::Doctype);
  EXPECT_EQ(Outline(*Load("<p><!doctype html>").root()), "html(body(p))");
}

// &#128; gives the euro sign, as the Windows-1252 reading of that number does, and unknown names
// and a lone ampersand stay as written. In an attribute, &copy without a semicolon is left alone
// before =, which keeps query strings whole; in text it is decoded, as a row of kBodies shows.
TEST_F(HtmlParserTest, DecodesReferences) {
  EXPECT_EQ(DecodeCharacterReferences(u"&euro;&#128;&#x1F600;&none;&", ReferenceContext::Text),
            u"\u20AC\u20AC\U0001F600&none;&");
  EXPECT_EQ(DecodeCharacterReferences(u"?a=1&copy=2&amp;b", ReferenceContext::Attribute), u"?a=1&copy=2&b");
}

// The same td markup is kept or reduced to its text depending on the element it is parsed for.
// Content added to the page must also be found by id afterwards.
TEST_F(HtmlParserTest, ParsesFragmentInItsContext) {
  Load("<table><tr id=row></tr></table><div id=page></div>");
  ASSERT_FALSE(IsError(ParseFragment(ById(u"row"), document_.get(), u"<td>a<td id=cell>b")));
  EXPECT_EQ(Outline(ById(u"row")), "td('a') td('b')");
  EXPECT_EQ(document_->GetElementById(u"cell"), ById(u"row").last_child());

  // Built apart for an element of the page, a fragment keeps the page's rules; for an element of no page, anything
  // goes.
  const auto apart = [this](const HtmlElement* context) {
    const auto container = HtmlElement::Construct(&document_->profile(), NamespaceIndex::Html, ElementType::Root);
    EXPECT_FALSE(IsError(ParseFragment(*container, document_.get(), u"<td>c</td>", context)));
    return Outline(*container);
  };
  EXPECT_EQ(apart(&ById(u"page")), "'c'");
  EXPECT_EQ(apart(&ById(u"row")), "td('c')");
  const auto detached = HtmlElement::Construct(&document_->profile(), NamespaceIndex::Html, ElementType::Div);
  EXPECT_EQ(apart(detached.get()), "td('c')");
}

// Writes a tree out, parses that, and compares both trees in XML form, which covers attributes
// that an outline leaves out. The page holds cases a writer can get wrong, such as a title with
// both a quote and a <, and a pre whose text begins with a line break that a parser would drop if
// it were written only once.
TEST_F(HtmlParserTest, SerializedTreeParsesToItself) {
  constexpr WideView kPage =
      u"<title>a &amp; b</title><body bgcolor=red><p align=center class='x y' title='\"&lt;'>a&nbsp;&lt;<br>"
      u"<font size=+1 color=#102030>b</font><table width=50% border><td nowrap colspan=2>c</table><!-- d -->"
      u"<script>a<b</script><pre>\n\ne</pre><foo bar=baz>f</foo><a href='?a&amp;b' style='color: red'>g";
  const auto first = Parse(kPage);
  const auto second = Parse(MarkupOf(*first));
  EXPECT_EQ(ToUtf8(WriteMarkup(*second->root(), MarkupForm::Xml, MarkupExtent::Content)),
            ToUtf8(WriteMarkup(*first->root(), MarkupForm::Xml, MarkupExtent::Content)));
  for (const Case& test : kBodies) {
    // Load puts the original tree in document_, and the Parse below does not disturb it, so the
    // two can be compared.
    const WideString written = MarkupOf(Load(std::string("<body>") + test.markup));
    EXPECT_EQ(WriteMarkup(*Parse(written)->root(), MarkupForm::Xml, MarkupExtent::Content),
              WriteMarkup(*document_->root(), MarkupForm::Xml, MarkupExtent::Content))
        << ToUtf8(written);
  }
}

TEST_F(HtmlParserTest, SurvivesLackOfMemory) {
  const auto parse = [this] {
    Parse(u"<title>a</title><p id=a class=b style='color: red'>b<b><i>c</b>d<table>e<td width=1><a href=f>g", 20);
  };
  // A complete run comes first, so that anything allocated on first use and then kept already
  // exists when leaks are looked for.
  parse();
  ExpectNoLeakWhenAllocationsFail(parse);
}

WideView AnyNameOutsideForms(std::mt19937& random) {
  using enum ElementType;
  constexpr ElementTypeSet kControls{Input, Select, Keygen, Button, Output, Textarea, Isindex};
  // Picks one of 120 consecutive types starting at Unknown; form controls are swapped for Span.
  const auto type = static_cast<ElementType>(static_cast<size_t>(Unknown) + random() % 120);
  return ElementNameFromType(kControls.Has(type) ? Span : type, NamespaceType::Html);
}

// Builds up to 59 random parts. Out of eight draws, on average four are start tags, one of them
// with an attribute, two are end tags, one is a scrap of syntax and one a single character. Two
// thirds of the names come from the short common list, so that tags often match or interfere with
// each other.
WideString TagSoup(std::mt19937& random) {
  constexpr WideView kScraps[] = {u"<",  u">", u"</", u"<!--", u"-->", u"<![CDATA[", u"]]>", u"<?",  u"<!doctype html>",
                                  u"\"", u"'", u"=",  u" ",    u"\n",  u"&amp",      u"&#",  u"text"};
  constexpr WideView kCommon[] = {u"table", u"tr",   u"td",   u"b",    u"p",   u"a",  u"div",  u"li",
                                  u"form",  u"html", u"body", u"head", u"foo", u"h1", u"nobr", u"caption"};
  WideString soup;
  for (size_t count = random() % 60; count > 0; --count) {
    const WideView name = random() % 3 ? kCommon[random() % std::size(kCommon)] : AnyNameOutsideForms(random);
    switch (random() % 8) {
      case 0: soup += kScraps[random() % std::size(kScraps)]; break;
      // Half of these are ASCII and the rest any 16-bit unit, so null characters and unpaired
      // surrogates occur.
      case 1: soup += static_cast<char16_t>(random() % (random() % 2 ? 0x80 : 0x10000)); break;
      case 2:
      case 3: soup.append(u"</").append(name).append(u">"); break;
      case 4:
        soup.append(u"<").append(name).append(u" ").append(AttrNameFromCode(random() % 200, NamespaceType::Html));
        // The value may itself be a quote, a > or a whole doctype, so the tag can end early or
        // swallow what follows.
        soup.append(u"=").append(kScraps[random() % std::size(kScraps)]).append(u">");
        break;
      default: soup.append(u"<").append(name).append(u">");
    }
  }
  return soup;
}

// Two documents take their texts in turn, one character at a time, and each must match a parse of
// its whole text. This catches both state lost between calls and state shared between documents.
TEST_F(HtmlParserTest, AnyTextGivesTheSameTreeHoweverItArrives) {
  std::mt19937 random(1);
  for (int round = 0; round < 3000; ++round) {
    const WideString texts[] = {TagSoup(random), TagSoup(random)};
    LogicalDocument interleaved[] = {LogicalDocument(nullptr), LogicalDocument(nullptr)};
    // Runs one step past the last character: for a text of three, steps 0 to 2 pass a character
    // each with more to come, and step 3 passes an empty piece that ends the document. The check
    // against the size keeps substr in range once the shorter text is finished.
    for (size_t at = 0; at <= std::max(texts[0].size(), texts[1].size()); ++at)
      for (size_t which : {0, 1})
        if (at <= texts[which].size())
          interleaved[which].LoadData(url_, texts[which].substr(at, 1), at < texts[which].size());
    for (size_t which : {0, 1}) {
      const auto whole = Parse(texts[which]);
      ASSERT_TRUE(whole->IsParsed());
      ASSERT_EQ(Outline(*interleaved[which].root()), Outline(*whole->root())) << ToUtf8(texts[which]);
      ASSERT_EQ(MarkupOf(interleaved[which]), MarkupOf(*whole)) << ToUtf8(texts[which]);
    }
  }
}

TEST_F(HtmlParserTest, AnyTextIsAFragmentOfAnyElement) {
  std::mt19937 random(2);
  for (int round = 0; round < 3000; ++round) {
    document_ = Parse(TagSoup(random));
    HtmlElement* target = document_->root();
    // Goes up to 11 nodes on from the root, stopping at the last one if the tree is smaller.
    for (size_t steps = random() % 12; steps > 0 && target->Next(); --steps) target = target->Next();
    if (!target->IsElement()) continue;
    RemoveAllChildrenForDom(*target, document_.get());
    // Only the absence of an error is asserted, since random markup in a random element has no
    // expected tree.
    ASSERT_FALSE(IsError(ParseFragment(*target, document_.get(), TagSoup(random))));
  }
}

}  // namespace
}  // namespace torvi
