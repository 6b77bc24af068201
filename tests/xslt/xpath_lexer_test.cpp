/*
 * Runs XPathLexer over short expressions and compares the kind and text of the tokens, or the
 * error message. Tokens turns a whole expression into one string for the table of cases, while the
 * other tests look at single tokens. The lexer reports an error by raising, so each test reads
 * tokens inside TrapFrame::Run, which turns that into a Status.
 */
#include "xslt/xpath/xpath_lexer.h"

#include <gtest/gtest.h>

#include "foundation/status.h"

namespace torvi {
namespace {

/// The tokens of a text as "kind:text" words, or the message of its lexical error.
std::string Tokens(WideView text) {
  // Indexed by the numeric value of XPathTokenKind, so the words must keep the order of that
  // enumeration.
  static constexpr std::string_view kKinds[] = {"none", "lit",  "num",  "op",   "punct", "fn",
                                                "var",  "name", "type", "axis", "end"};
  WideString error;
  XPathLexer lexer(text);
  lexer.SetErrorText(&error);
  std::string words;
  const Status status = TrapFrame::Run([&] {
    // Peek gives the first token without moving on; from there Advance steps and returns the token
    // it reaches.
    for (const XPathToken* token = &lexer.Peek(); !token->IsKind(XPathTokenKind::End); token = &lexer.Advance())
      words += std::string(kKinds[static_cast<size_t>(token->kind)]) + ":" + ToUtf8(token->text) + " ";
  });
  return IsError(status) ? ToUtf8(error) : words;
}

TEST(XPathLexerTest, ClassifiesByWhatComesBeforeAndAfter) {
  // After an operand a name or star is an operator, so the middle div differs from its neighbours.
  // What follows counts too, even past blanks: node is a type only before a parenthesis. Error
  // offsets count from 1, so the second colon of a:b:c, at index 3, is reported as 4.
  const std::pair<WideView, std::string_view> kCases[] = {
      {u"2*3", "num:2 op:* num:3 "},
      {u"*/@*", "name:* op:/ punct:@ name:* "},
      {u"div div div", "name:div op:div name:div "},
      {u"a-b - c", "name:a-b op:- name:c "},
      {u"-1", "op:- num:1 "},
      {u"node", "name:node "},
      {u"node ( )", "type:node punct:( punct:) "},
      {u"f(x)", "fn:f punct:( name:x punct:) "},
      {u"child :: x", "axis:child punct::: name:x "},
      {u"p:*|p:a", "name:p:* op:| name:p:a "},
      {u"$ ", "var: "},
      {u"$p:v", "var:p:v "},
      {u"5. .5 1.2.3", "num:5. num:.5 num:1.2 num:.3 "},
      {u"..[.]", "punct:.. punct:[ punct:. punct:] "},
      {u"'a\"b' \"c'd\"", "lit:a\"b lit:c'd "},
      {u"a\u00A0!=\u00A0b", "name:a op:!= name:b "},
      {u"a<=b>=c", "name:a op:<= name:b op:>= name:c "},
      {u"", ""},
      {u"a:b:c", "syntax error at offset 4: unexpected ':'"},
      {u"1 x", "syntax error at offset 3: expected operator name, got 'x'"},
      {u"#", "syntax error at offset 1: unexpected '#'"},
  };
  for (const auto& [text, tokens] : kCases) EXPECT_EQ(Tokens(text), tokens) << ToUtf8(text);
}

TEST(XPathLexerTest, RaisesSilentlyWithoutErrorText) {
  XPathLexer lexer(u"'open");
  EXPECT_EQ(TrapFrame::Run([&] { lexer.Peek(); }), STATUS_ERROR);
}

TEST(XPathLexerTest, OnlyALiteralEqualsItsText) {
  XPathLexer lexer(u"'a b' = ab");
  const Status status = TrapFrame::Run([&] {
    const XPathToken& literal = lexer.Peek();
    EXPECT_TRUE(literal.LiteralEquals(u"a b"));
    EXPECT_FALSE(literal.LiteralEquals(u"a"));
    // A quoted text must not pass for a name or an operator of the same spelling, so the two
    // comparisons exclude each other.
    EXPECT_FALSE(literal.Equals("a b"));
    // Steps onto the equals sign; the next call reaches ab.
    lexer.Advance();
    const XPathToken& name = lexer.Advance();
    EXPECT_TRUE(name.Equals("ab"));
    EXPECT_FALSE(name.LiteralEquals(u"ab"));
  });
  EXPECT_EQ(status, STATUS_OK);
}

}  // namespace
}  // namespace torvi
