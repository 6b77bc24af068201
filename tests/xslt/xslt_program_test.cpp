/*
 * Checks how stylesheet programs are built and how template rules are arranged into dispatchers.
 * The builder test drives XsltProgramBuilder by hand and reads back the finished program. The
 * dispatcher tests share a fixture that is also the engine's document loader: a test puts any
 * extra stylesheets into files_, calls Compile, then asks engine_ for a dispatcher and flattens it
 * with Rules for comparison. Files must be registered before Compile so that imports and includes
 * can be found.
 */
#include "xslt/engine/xslt_program.h"

#include <gtest/gtest.h>

#include <map>

#include "document/parsed_document_test.h"
#include "url/url_api.h"
#include "xml/xml_parser.h"
#include "xslt/tree/stored_tree.h"

namespace torvi {
namespace {

TEST(XsltProgramBuilderTest, InternsStringsAndNamesButNotExpressionsAndEndsEveryProgram) {
  const WideString result_uri = u"urn:result";
  // The resolver maps a namespace URI to its replacement and returns null when there is none.
  // Names are compared after that mapping, so the urn:alias and urn:result names below share index
  // 0.
  XsltProgramBuilder builder([&](const WideString& uri) { return uri == u"urn:alias" ? &result_uri : nullptr; });
  EXPECT_EQ(builder.AddString(u"a"), 0u);
  EXPECT_EQ(builder.AddString(u"b"), 1u);
  EXPECT_EQ(builder.AddString(u"a"), 0u);
  EXPECT_EQ(builder.AddExpression(u"1", nullptr), 0u);
  EXPECT_EQ(builder.AddExpression(u"1", nullptr), 1u);
  EXPECT_EQ(builder.AddName({u"urn:alias", u"x", u"p"}), 0u);
  EXPECT_EQ(builder.AddName({u"urn:result", u"x", u"p"}), 0u);
  const size_t jump = builder.EmitJump(XsltOpcode::JumpIfFalse);
  builder.PatchJump(jump);
  const size_t later = builder.EmitJump(XsltOpcode::Jump);
  builder.Emit(XsltOpcode::SetText, 0);
  builder.Emit(XsltOpcode::Text, 0);
  builder.PatchJump(later);

  XsltProgram program(XsltProgramKind::Plain);
  builder.Finish(program);
  ASSERT_EQ(program.instructions.size(), 5u);
  // A jump operand is the distance from the jump itself, not an absolute index: the jump at 0 goes
  // to 0 + 1 = 1, and the one at 1 goes to 1 + 3 = 4, the End that Finish appends.
  EXPECT_EQ(program.instructions[0].operand, 1u);
  EXPECT_EQ(program.instructions[1].operand, 3u);
  EXPECT_EQ(program.instructions.back().opcode, XsltOpcode::End);
  EXPECT_EQ(program.strings.size(), 2u);
  EXPECT_EQ(program.expressions.size(), 2u);
  ASSERT_EQ(program.names.size(), 1u);
  EXPECT_EQ(program.names[0].uri, u"urn:result");
  EXPECT_EQ(program.names[0].prefix, u"p");

  XsltProgram empty(XsltProgramKind::Template);
  XsltProgramBuilder().Finish(empty);
  ASSERT_EQ(empty.instructions.size(), 1u);
  EXPECT_EQ(empty.instructions[0].opcode, XsltOpcode::End);
}

constexpr std::string_view kXslStart =
    "<xsl:stylesheet version='1.0' xmlns:xsl='http://www.w3.org/1999/XSL/Transform'>";

class XsltDispatcherTest : public ParsedDocumentTest, public XsltDocumentLoader {
 protected:
  XmlTreeAccessor* LoadTree(XsltResource, const Url& url) override {
    // Only the part after the last slash is looked up, so keys in files_ are bare file names. An
    // unknown name gives null.
    const std::string address = ToUtf8(url.UniName());
    const auto found = files_.find(address.substr(address.rfind('/') + 1));
    return found == files_.end() ? nullptr : Parse(found->second);
  }

  XmlTreeAccessor* Parse(const std::string& text) {
    auto tree = std::make_unique<StoredTree>();
    XmlParser parser(nullptr, static_cast<MessageHandler*>(nullptr), *tree, Url());
    // EXPECT rather than ASSERT, because ASSERT needs a void function. After a failed parse the
    // tree is still stored and returned.
    EXPECT_EQ(parser.Parse(FromUtf8(text), false), STATUS_OK);
    trees_.push_back(std::move(tree));
    return trees_.back().get();
  }

  void Compile(const std::string& body) {
    // Relative hrefs resolve against this base, and its last segment is the "main.xsl" that Rules
    // reports.
    const Url base = UrlApi::GetRelativeUrlNarrow(Url(), "http://example.test/main.xsl");
    ASSERT_EQ(engine_.Compile(*Parse(std::string(kXslStart) + body + "</xsl:stylesheet>"), base), STATUS_OK)
        << ToUtf8(engine_.error());
  }

  /// The rules of a dispatcher in the order they are tried: the texts of each rule's patterns, joined by "|", and
  /// the address of the document of its template.
  static std::vector<std::pair<std::string, std::string>> Rules(const XsltProgram& dispatcher) {
    std::vector<std::pair<std::string, std::string>> rules;
    for (const XsltInstruction& instruction : dispatcher.instructions) {
      if (instruction.opcode != XsltOpcode::MatchPatterns) continue;
      std::string texts;
      std::string address;
      // One operand packs both the start and the length of a run in dispatcher.patterns; a run
      // holds the alternatives that were kept together as one rule.
      const size_t start = XsltPatternRunStart(instruction.operand);
      for (size_t i = 0; i < XsltPatternRunCount(instruction.operand); ++i) {
        const XsltEngine::Pattern& pattern = *dispatcher.patterns[start + i];
        texts += (texts.empty() ? "" : "|") + ToUtf8(pattern.pattern->text());
        const std::string url = ToUtf8(pattern.at.sheet->base.UniName());
        address = url.substr(url.rfind('/') + 1);
      }
      rules.emplace_back(texts, address);
    }
    return rules;
  }

  std::map<std::string, std::string> files_;
  // Owns the parsed trees. Through unique_ptr, the pointers Parse hands out stay valid when the
  // vector grows.
  std::vector<std::unique_ptr<StoredTree>> trees_;
  // Declared last, so it is destroyed before the trees and files.
  XsltEngine engine_{*this};
};

using RuleList = std::vector<std::pair<std::string, std::string>>;

TEST_F(XsltDispatcherTest, SplitsAlternativesByDefaultPriorityUnlessAPriorityIsGiven) {
  Compile("<xsl:template match='*|a|b/a'/><xsl:template match='x|y/x' priority='-1' mode='m'/>");
  // Default priorities are 0.5 for b/a, 0 for a and -0.5 for *, so the split alternatives come out
  // in the reverse of their written order.
  EXPECT_EQ(Rules(engine_.GetModeDispatcher(nullptr)),
            (RuleList{{"b/a", "main.xsl"}, {"a", "main.xsl"}, {"*", "main.xsl"}}));
  const XmlExpandedName mode{u"", u"m"};
  const XsltProgram& moded = engine_.GetModeDispatcher(&mode);
  EXPECT_EQ(Rules(moded), (RuleList{{"x|y/x", "main.xsl"}}));
  ASSERT_TRUE(moded.mode_name());
  EXPECT_EQ(moded.mode_name()->local_part, u"m");
  // The built-in rule comes after every rule.
  ASSERT_GE(moded.instructions.size(), 2u);
  EXPECT_EQ(moded.instructions[moded.instructions.size() - 2].opcode, XsltOpcode::BuiltInRule);
}

TEST_F(XsltDispatcherTest, OrdersRulesByImportPrecedenceThenPriorityThenLaterFirst) {
  files_["low.xsl"] = std::string(kXslStart) + "<xsl:template match='a' priority='9'/></xsl:stylesheet>";
  files_["same.xsl"] = std::string(kXslStart) + "<xsl:template match='c'/></xsl:stylesheet>";
  Compile(
      "<xsl:import href='low.xsl'/><xsl:include href='same.xsl'/><xsl:template match='a'/>"
      "<xsl:template match='b'/><xsl:template match='p/a'/>");
  // p/a leads with 0.5. The others in main.xsl and same.xsl tie at 0, since an include keeps the
  // includer's precedence, so the later goes first: b, a, c. The imported rule is last despite its
  // priority of 9, because precedence is compared before priority.
  EXPECT_EQ(Rules(engine_.GetModeDispatcher(nullptr)),
            (RuleList{{"p/a", "main.xsl"}, {"b", "main.xsl"}, {"a", "main.xsl"}, {"c", "same.xsl"}, {"a", "low.xsl"}}));
}

TEST_F(XsltDispatcherTest, CallsATemplateThatMatchesEveryTextNodeWithoutTestingIt) {
  Compile("<xsl:template match='text()'/><xsl:template match='*'/><xsl:template match='comment()|p/comment()'/>");
  const XsltProgram& text = engine_.GetKindDispatcher(nullptr, XPathNodeType::Text);
  EXPECT_EQ(text.kind(), XsltProgramKind::Template);
  // The element rule can never match a comment, and the rule of the more specific alternative is tried first.
  const XsltProgram& comment = engine_.GetKindDispatcher(nullptr, XPathNodeType::Comment);
  EXPECT_EQ(comment.kind(), XsltProgramKind::ModeDispatcher);
  // Plain comment() is absent because Rules lists only MatchPatterns instructions, and a pattern
  // that fits any comment needs no test.
  EXPECT_EQ(Rules(comment), (RuleList{{"p/comment()", "main.xsl"}}));
}

TEST_F(XsltDispatcherTest, KeepsOnlyTheRulesThatCanMatchWhatTheSelectGives) {
  Compile("<xsl:template match='a'/><xsl:template match='b|text()'/><xsl:template match='@b'/>");
  const auto set_of = [](WideView text) {
    XPathExpression expression(text);
    Ref<XPathEvaluation> evaluation;
    EXPECT_EQ(XPathEvaluation::Create(evaluation, {text, &expression}), STATUS_OK);
    // Returned by value, since the set is reached through an evaluation that ends with this
    // lambda. The pointer is dereferenced unchecked, so pass only expressions that have a node
    // test set.
    return *evaluation->GetNodeTestSet();
  };
  const XPathNodeTestSet b = set_of(u"x/b");
  // The select x/b yields only b elements, which pattern b matches without further testing, so the
  // template itself is returned instead of a dispatcher.
  EXPECT_EQ(engine_.GetDispatcher(nullptr, nullptr, &b, true).kind(), XsltProgramKind::Template);
  const XPathNodeTestSet elements = set_of(u"*");
  // With * an element may have any name, so both rules keep their tests. The text() half of
  // b|text() drops out, and b precedes a as the later of two equal priorities.
  EXPECT_EQ(Rules(engine_.GetDispatcher(nullptr, nullptr, &elements, true)),
            (RuleList{{"b", "main.xsl"}, {"a", "main.xsl"}}));
  const XPathNodeTestSet attributes = set_of(u"@*");
  EXPECT_EQ(Rules(engine_.GetDispatcher(nullptr, nullptr, &attributes, true)), (RuleList{{"@b", "main.xsl"}}));
}

}  // namespace
}  // namespace torvi
