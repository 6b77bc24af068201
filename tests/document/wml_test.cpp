#include <random>

#include "document/parsed_document_test.h"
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

TEST_F(WmlTest, SubstitutesVariables) {
  const auto context = MakeRef<WmlContext>(nullptr);
  context->SetVariable(u"a", u"x/y");
  EXPECT_EQ(ToUtf8(context->SubstituteVariables(u"$a $(a)b $$ $(a:escape) $none.")), "x/y x/yb $ x%2Fy .");
  EXPECT_EQ(ToUtf8(context->SubstituteVariables(u"$a/$(a:noesc)", WmlEscaping::Url)), "x%2Fy/x/y");
}

TEST_F(WmlTest, BinaryDeckBecomesATree) {
  LogicalDocument document(nullptr);
  document.ForceSyntax(DocumentSyntax::Wml);
  document.LoadData(url_, WbxmlToText(kDeck), false);
  ASSERT_TRUE(document.IsParsed());
  EXPECT_EQ(Outline(*document.document_element()), "card(p('<$$$(v:escape)\u00A0'))") << ToUtf8(WbxmlToText(kDeck));
  EXPECT_TRUE(document.GetElementById(u"a"));
}

TEST_F(WmlTest, DamagedBinaryDeckGivesBoundedText) {
  std::mt19937 random(1);
  for (int round = 0; round < 20'000; ++round) {
    std::string bytes(kDeck.substr(0, 1 + random() % kDeck.size()));
    for (int count = 0; count < 3; ++count) bytes[random() % bytes.size()] = static_cast<char>(random());
    ASSERT_LT(WbxmlToText(bytes).size(), 2000u);
  }
}

TEST_F(WmlTest, MalformedDeckShowsTheErrorPage) {
  LogicalDocument document(nullptr);
  document.ForceSyntax(DocumentSyntax::Wml);
  document.LoadData(url_, u"<wml><card></wml>", false);
  EXPECT_TRUE(document.IsParsed());
  EXPECT_TRUE(document.CanReparseAsHtml());
  EXPECT_TRUE(document.GetBodyElement());
}

}  // namespace
}  // namespace torvi
