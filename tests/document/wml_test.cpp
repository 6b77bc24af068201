/*
 * Exercises WML: variable substitution, binary decks, malformed decks and the format masks of
 * input fields. A binary deck reaches the tree in two steps, first turned into text by WbxmlToText
 * and then loaded with the Wml syntax forced. The mask tests need only a lone INPUT element and no
 * document.
 */
#include <random>

#include "document/parsed_document_test.h"
#include "document/wml/input_format_mask.h"
#include "document/wml/wbxml.h"
#include "document/wml/wml_context.h"

namespace torvi {
namespace {

using namespace std::string_view_literals;
using WmlTest = ParsedDocumentTest;

// <wml><card id="a"><p> with a text, a variable from the string table and a character entity.
constexpr std::string_view kDeck =
    "\x03\x0A\x6A\x02v\0\x7F\xE7\x55\x03"
    "a\0\x01\x60\x03<$\0\x80\x00\x02\x81\x20\x01\x01\x01"sv;

// "$$" gives one dollar, an unset variable gives nothing, and parentheses end a name, so "$(a)b"
// is the value followed by "b". The second argument sets the escaping of references that name
// none: with Url, "$a" becomes "x%2Fy", while "$(a:noesc)" keeps its slash.
TEST_F(WmlTest, SubstitutesVariables) {
  const auto context = MakeRef<WmlContext>(nullptr);
  context->SetVariable(u"a", u"x/y");
  EXPECT_EQ(ToUtf8(context->SubstituteVariables(u"$a $(a)b $$ $(a:escape) $none.")), "x/y x/yb $ x%2Fy .");
  EXPECT_EQ(ToUtf8(context->SubstituteVariables(u"$a/$(a:noesc)", WmlEscaping::Url)), "x%2Fy/x/y");
}

// The tree keeps variables as references, not values. A literal dollar is therefore written as
// "$$", as a single one would start a reference; here it stands right before "$(v:escape)".
TEST_F(WmlTest, BinaryDeckBecomesATree) {
  LogicalDocument document(nullptr);
  document.ForceSyntax(DocumentSyntax::Wml);
  document.LoadData(url_, WbxmlToText(kDeck), false);
  ASSERT_TRUE(document.IsParsed());
  EXPECT_EQ(Outline(*document.document_element()), "card(p('<$$$(v:escape)\u00A0'))") << ToUtf8(WbxmlToText(kDeck));
  EXPECT_TRUE(document.GetElementById(u"a"));
}

// The generator has a fixed seed, so a failing round can be repeated. The size limit catches
// damage that makes a short deck expand without end.
TEST_F(WmlTest, DamagedBinaryDeckGivesBoundedText) {
  std::mt19937 random(1);
  for (int round = 0; round < 20'000; ++round) {
    // At least one byte is kept, so the modulo by bytes.size() below is never by zero.
    std::string bytes(kDeck.substr(0, 1 + random() % kDeck.size()));
    for (int count = 0; count < 3; ++count) bytes[random() % bytes.size()] = static_cast<char>(random());
    ASSERT_LT(WbxmlToText(bytes).size(), 2000u);
  }
}

// A malformed deck still counts as parsed, because the error page takes the place of its tree;
// CanReparseAsHtml is what tells the two apart.
TEST_F(WmlTest, MalformedDeckShowsTheErrorPage) {
  LogicalDocument document(nullptr);
  document.ForceSyntax(DocumentSyntax::Wml);
  document.LoadData(url_, u"<wml><card></wml>", false);
  EXPECT_TRUE(document.IsParsed());
  EXPECT_TRUE(document.CanReparseAsHtml());
  EXPECT_TRUE(document.GetBodyElement());
}

// "NNN" wants exactly three digits, "3N" at most three, and "*N" any number of them, even none. A
// backslash makes the next character literal. "A" takes capitals and signs such as "-" but no
// digit. "2NA", where a counted code is not last, accepts even "anything", so that mask restricts
// nothing.
TEST_F(WmlTest, FormatMasksAcceptWhatTheirCharactersAllow) {
  struct Case {
    std::u16string_view format;
    std::u16string_view text;
    bool accepted;
  };
  const Case cases[] = {
      {u"NNN", u"123", true},
      {u"NNN", u"12", false},
      {u"NNN", u"1234", false},
      {u"NNN", u"12a", false},
      {u"*N", u"", true},
      {u"*N", u"0123456789", true},
      {u"*N", u"1a", false},
      {u"3N", u"", true},
      {u"3N", u"123", true},
      {u"3N", u"1234", false},
      {u"A*a", u"Hello", true},
      {u"A*a", u"H", true},
      {u"A*a", u"hello", false},
      {u"\\(NNN\\)", u"(123)", true},
      {u"\\(NNN\\)", u"123", false},
      {u"2NA", u"anything", true},
      {u"A", u"-", true},
      {u"A", u"$", true},
      {u"A", u"1", false},
      {u"A", u"\u00AB", false},
      {u"<any>N", u"x1", true},
  };
  // One element serves each row in turn, its mask replaced by SetAttr.
  auto element = HtmlElement::Construct(nullptr, NamespaceIndex::Html, ElementType::Input);
  for (const Case& c : cases) {
    element->SetAttr(WmlAttr::Format, AttrValue::Text(c.format));
    EXPECT_EQ(InputFormatMatches(*element, c.text), c.accepted) << ToUtf8(c.format) << " " << ToUtf8(c.text);
  }
}

// "*N" by itself accepts an empty text, but an explicit false for emptyok overrules the mask.
TEST_F(WmlTest, EmptyOkDecidesAboutAnEmptyFormattedText) {
  auto element = HtmlElement::Construct(nullptr, NamespaceIndex::Html, ElementType::Input);
  element->SetAttr(WmlAttr::Format, AttrValue::Text(u"*N"));
  EXPECT_TRUE(InputFormatMatches(*element, u""));
  element->SetAttr(WmlAttr::Emptyok, AttrValue::Bool(false));
  EXPECT_FALSE(InputFormatMatches(*element, u""));
}

}  // namespace
}  // namespace torvi
