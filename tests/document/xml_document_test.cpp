/*
 * Checks that XML text gives the right tree, and that the result does not depend on how the text
 * is cut up or on another document being parsed in between. Results are compared as markup: a text
 * is parsed whole, one character at a time, and interleaved with a second text, and the three
 * outcomes must agree. Damaged texts put error pages through the same comparison. Their generator
 * has a fixed seed, so a failing round can be repeated.
 */
#include <random>

#include "document/parsed_document_test.h"

namespace torvi {
namespace {

// Tests pick these by index, and BuildsTheTree spells out the markup of the first, so a change
// there has to be made in both places. The first has a DTD with an entity and a default attribute,
// the second is XHTML with SVG inside, and the third has mixed quotes, preserved space and
// characters beyond ASCII.
constexpr WideView kDocuments[] = {
    u"<?xml version='1.0'?>\n<!DOCTYPE a [<!ENTITY e 'x<b>y</b>'><!ATTLIST a d CDATA 'z'>]>\n"
    u"<a xmlns='urn:a' xmlns:p='urn:p'>\n <p:c p:f='1 &amp; 2'>&e;&amp;&#x1F600;\r\n</p:c>"
    u"<![CDATA[<&>]]><!--c--><?pi data?></a>\n",
    u"<!DOCTYPE html PUBLIC '-//W3C//DTD XHTML 1.0 Strict//EN' 'x'>\n<html xmlns='http://www.w3.org/1999/xhtml'>"
    u"<head><title>t</title><style>p { color: red }</style></head><body><p id='a' class='b'>&nbsp;te&lt;xt<br/>"
    u"</p><table><tr><td colspan='2'>c</td></tr></table><svg xmlns='http://www.w3.org/2000/svg'><rect width='1'/>"
    u"</svg></body></html>",
    u"<r xml:lang='en' xml:space='preserve'>  <s a=\"'\" b='\"'>\u00E9\u4E2D</s>\t<t/></r>",
};

class XmlDocumentTest : public ParsedDocumentTest {
 protected:
  // Carries its syntax along, so that a pair can set XML beside HTML.
  struct Text {
    WideString text;
    DocumentSyntax syntax;
  };

  // Written in the XML form, unlike MarkupOf, so that the result can be parsed as XML again.
  static WideString XmlMarkupOf(const LogicalDocument& document) {
    return WriteMarkup(*document.root(), MarkupForm::Xml, MarkupExtent::Content);
  }

  /// The tree, or the error page without its excerpt of the source: that is read again from the address's stored
  /// data, which documents fed here have none of.
  static std::string Outcome(const LogicalDocument& document) {
    std::string markup = ToUtf8(XmlMarkupOf(document));
    const size_t excerpt = markup.find("<pre>");
    // Only an error page is cut, so a PRE in a good document stays. An excerpt can have several
    // blocks, hence the cut from the first "<pre>" to the last "</pre>\n", whose length is the 7.
    if (document.CanReparseAsHtml() && excerpt != markup.npos)
      markup.erase(excerpt, markup.rfind("</pre>\n") + 7 - excerpt);
    return markup;
  }

  /// Parses two documents at once, a character of each in turn.
  std::pair<std::unique_ptr<LogicalDocument>, std::unique_ptr<LogicalDocument>> Interleave(const Text& first,
                                                                                           const Text& second) const {
    const Text* texts[] = {&first, &second};
    std::unique_ptr<LogicalDocument> documents[2];
    for (size_t which : {0, 1}) {
      documents[which] = std::make_unique<LogicalDocument>(nullptr);
      documents[which]->ForceSyntax(texts[which]->syntax);
    }
    // `at` goes one past the last character on purpose. For "ab" the calls are "a" and "b", both
    // with more to come, then an empty piece with false, which ends the document. The shorter text
    // ends while the longer one is still being fed.
    for (size_t at = 0; at <= std::max(first.text.size(), second.text.size()); ++at)
      for (size_t which : {0, 1})
        if (at <= texts[which]->text.size())
          documents[which]->LoadData(url_, WideView(texts[which]->text).substr(at, 1), at < texts[which]->text.size());
    return {std::move(documents[0]), std::move(documents[1])};
  }

  /// The tree of each whole text, a character at a time, and interleaved with the other.
  void ExpectTheSameTreesHoweverTheyArrive(const Text& first, const Text& second) const {
    const auto [one, two] = Interleave(first, second);
    const std::pair<const Text*, LogicalDocument*> kCases[] = {{&first, one.get()}, {&second, two.get()}};
    for (const auto& [text, interleaved] : kCases) {
      // The whole text in one call is the reference for the other two. Parse marks the last
      // character itself as the end, whereas Interleave ends with an empty piece, so both ways of
      // finishing are covered.
      const auto whole = Parse(text->text, WideView::npos, text->syntax);
      const auto by_character = Parse(text->text, 1, text->syntax);
      ASSERT_TRUE(whole->IsParsed());
      EXPECT_EQ(whole->CanReparseAsHtml(), interleaved->CanReparseAsHtml()) << ToUtf8(text->text);
      EXPECT_EQ(Outcome(*interleaved), Outcome(*whole)) << ToUtf8(text->text);
      EXPECT_EQ(Outcome(*by_character), Outcome(*whole)) << ToUtf8(text->text);
    }
  }
};

// The entity's replacement text is parsed as markup, so its <b> becomes an element. The default
// attribute d is added, "\r\n" becomes a single newline, and the space around the root element is
// dropped.
TEST_F(XmlDocumentTest, BuildsTheTree) {
  const auto document = Parse(kDocuments[0], WideView::npos, DocumentSyntax::Xml);
  ASSERT_FALSE(document->CanReparseAsHtml());
  EXPECT_EQ(ToUtf8(XmlMarkupOf(*document)),
            "<a xmlns=\"urn:a\" xmlns:p=\"urn:p\" d=\"z\">\n <p:c p:f=\"1 &amp; 2\">x<b>y</b>&amp;\U0001F600\n</p:c>"
            "<![CDATA[<&>]]><!--c--><?pi data?></a>");
}

// The line is counted from one but the character from zero: on the third line, two spaces and
// "<c>" take up 0 to 4, so the "</b>" that does not match starts at 5.
TEST_F(XmlDocumentTest, MalformedTextShowsWhereTheErrorIs) {
  const auto document = Parse(u"<a>\n<b>\n  <c></b></a>", WideView::npos, DocumentSyntax::Xml);
  ASSERT_TRUE(document->CanReparseAsHtml());
  EXPECT_NE(document->root()->GetTextContent().find(u"(Line 3, Character 5)"), WideString::npos)
      << ToUtf8(document->root()->GetTextContent());
}

// The second pair interleaves XML with misnested HTML, so state shared between the two kinds of
// parser would show as a changed tree.
TEST_F(XmlDocumentTest, GivesTheSameTreesHoweverTheTextArrives) {
  ExpectTheSameTreesHoweverTheyArrive({WideString(kDocuments[0]), DocumentSyntax::Xml},
                                      {WideString(kDocuments[1]), DocumentSyntax::Xml});
  ExpectTheSameTreesHoweverTheyArrive({WideString(kDocuments[2]), DocumentSyntax::Xml},
                                      {u"<p>a<b>b<table><td>c</b>d&amp;</table>", DocumentSyntax::Html});
}

/// Damaged documents fail at many different places, and each error page shows where.
TEST_F(XmlDocumentTest, GivesTheSameErrorsHoweverTheTextArrives) {
  constexpr WideView kScraps[] = {u"<", u">", u"&", u";", u"'", u"\"", u"/", u"]]>", u"<!--", u"\n", u"\x01", u"x:"};
  std::mt19937 random(3);
  const auto damaged = [&] {
    WideString text(kDocuments[random() % std::size(kDocuments)]);
    // Three changes remove at most 12 characters, far fewer than the shortest document has, so the
    // modulo by text.size() is never by zero.
    for (size_t count = 1 + random() % 3; count > 0; --count) {
      const size_t at = random() % text.size();
      if (random() % 2)
        text.erase(at, 1 + random() % 4);
      else
        text.insert(at, kScraps[random() % std::size(kScraps)]);
    }
    return Text{text, DocumentSyntax::Xml};
  };
  // A change can leave a text well-formed; then trees are compared instead of error pages.
  for (int round = 0; round < 300; ++round) ExpectTheSameTreesHoweverTheyArrive(damaged(), damaged());
}

// The source itself need not come back, since the first parse expands entities and adds default
// attributes. What must hold is that a second round changes nothing more.
TEST_F(XmlDocumentTest, SerializedTreeParsesToItself) {
  for (const WideView text : kDocuments) {
    const WideString written = XmlMarkupOf(*Parse(text, WideView::npos, DocumentSyntax::Xml));
    const auto again = Parse(written, WideView::npos, DocumentSyntax::Xml);
    ASSERT_FALSE(again->CanReparseAsHtml()) << ToUtf8(written);
    EXPECT_EQ(ToUtf8(XmlMarkupOf(*again)), ToUtf8(written));
  }
}

// An HTML title inside foreignObject does not count, even when it comes first, while an SVG title
// nested in a group does. Of two titles the first wins, and with none the title is empty.
TEST_F(XmlDocumentTest, DrawingIsTitledByItsOwnTitleElement) {
  constexpr std::string_view kSvg = "xmlns='http://www.w3.org/2000/svg' xmlns:h='http://www.w3.org/1999/xhtml'";
  const std::pair<std::string, WideView> kCases[] = {
      {"<foreignObject><h:title>html</h:title></foreignObject><g><title>drawing</title></g>", u"drawing"},
      {"<foreignObject><h:title>html</h:title></foreignObject>", u""},
      {"<title>first</title><title>second</title>", u"first"},
  };
  for (const auto& [content, title] : kCases) {
    const std::string text = "<svg " + std::string(kSvg) + ">" + content + "</svg>";
    EXPECT_EQ(Parse(FromUtf8(text), WideView::npos, DocumentSyntax::Svg)->GetTitle(), title) << content;
  }
}

}  // namespace
}  // namespace torvi
