#include "xslt/xpath/xpath.h"

#include <gtest/gtest.h>

#include <array>
#include <span>

#include "document/parsed_document_test.h"
#include "document/tree/logical_tree_accessor.h"
#include "xslt/tree/stored_tree.h"

namespace torvi {
namespace {

/// What an evaluation gave, in a line: "number 3", "string x", "boolean true", the nodes, or the error.
std::string Outcome(XmlTreeAccessor& tree, XmlTreeNode context, std::string_view text,
                    XPathResolver* resolver = nullptr) {
  const WideString source = FromUtf8(text);
  XPathExpression expression(source);
  EXPECT_EQ(expression.SetNamespace(u"p", u"urn:p"), STATUS_OK);
  WideString error;
  Ref<XPathEvaluation> evaluation;
  if (IsError(XPathEvaluation::Create(evaluation, {source, &expression, resolver, &error})))
    return "error " + ToUtf8(error);
  const std::unique_ptr<XPathRunner> runner = evaluation->AcquireRunner();
  runner->SetContext(XPathNode::Create(tree, context));
  XPathResultTypes type;
  const auto failure = [&] { return "error " + ToUtf8(*runner->GetErrorMessage()); };
  if (runner->GetResultType(type) != XPATH_DONE) return failure();
  if (type == XPathResultType::Number) {
    double number = 0;
    if (runner->GetNumber(number) != XPATH_DONE) return failure();
    return "number " + ToUtf8(XPathNumberToString(number));
  }
  if (type == XPathResultType::Boolean) {
    bool boolean = false;
    if (runner->GetBoolean(boolean) != XPATH_DONE) return failure();
    return boolean ? "true" : "false";
  }
  if (type == XPathResultType::String) {
    WideView value;
    if (runner->GetString(value) != XPATH_DONE) return failure();
    return "string " + ToUtf8(value);
  }
  std::string nodes;
  while (true) {
    Ref<XPathNode> node;
    if (runner->IterateNext(node) != XPATH_DONE) return failure();
    if (!node) break;
    static constexpr std::string_view kKinds[] = {"root", "", "text", "@", "ns:", "pi:", "comment", "doctype"};
    const XPathTreeNode& each = node->tree_node();
    nodes += nodes.empty() ? "" : " ";
    nodes += kKinds[static_cast<size_t>(node->GetType())];
    if (node->GetType() == XPathNodeType::Element || node->GetType() == XPathNodeType::Attribute)
      nodes += ToUtf8(each.GetQualifiedName());
    if (node->GetType() == XPathNodeType::ProcessingInstruction || node->GetType() == XPathNodeType::Namespace)
      nodes += ToUtf8(node->GetExpandedName().local_part);
  }
  return "nodes " + nodes;
}

/// What an expression keeps while it is evaluated, as its compilation counted it.
XPathSlotCounts SlotCountsOf(std::string_view text, XPathResolver* resolver = nullptr) {
  const WideString source = FromUtf8(text);
  XPathExpression expression(source);
  EXPECT_EQ(expression.SetNamespace(u"p", u"urn:p"), STATUS_OK);
  Ref<XPathEvaluation> evaluation;
  if (IsError(XPathEvaluation::Create(evaluation, {source, &expression, resolver, nullptr}))) {
    ADD_FAILURE() << text << " does not compile";
    return {};
  }
  return evaluation->slot_counts();
}

/// An expression and what it keeps of each of three kinds of slot.
struct SlotRow {
  std::string_view expression;
  std::array<uint32_t, 3> counts;
};

void ExpectSlotCounts(std::span<const SlotRow> rows, std::array<XPathSlotKind, 3> kinds, XPathResolver* resolver) {
  for (const SlotRow& row : rows) {
    const XPathSlotCounts counts = SlotCountsOf(row.expression, resolver);
    for (size_t kind = 0; kind < kinds.size(); ++kind)
      EXPECT_EQ(counts.Of(kinds[kind]), row.counts[kind]) << row.expression << ", kind " << kind;
  }
}

struct Case {
  std::string_view expression;
  std::string_view outcome;
};

class XPathTest : public ParsedDocumentTest {
 protected:
  XPathTest() {
    document_ = Parse(
        u"<!DOCTYPE r [<!ATTLIST e id ID #IMPLIED>]><r xmlns:p='urn:p' xml:lang='en-GB'>"
        u"<e id='e1' a='1' p:b='2'>one<![CDATA[two]]>three</e><!--c--><e id='e2' a='5'><f/>x</e>"
        u"<?pi data?><p:g a='3'/></r>",
        WideView::npos, DocumentSyntax::Xml);
    EXPECT_EQ(document_->CreateTreeAccessor(nullptr, nullptr, nullptr, tree_, root_), STATUS_OK);
  }

  void ExpectOutcomes(std::span<const Case> cases) {
    for (const Case& each : cases) EXPECT_EQ(Outcome(*tree_, root_, each.expression), each.outcome) << each.expression;
  }

  std::unique_ptr<LogicalTreeAccessor> tree_;
  XmlTreeNode root_{};
};

TEST_F(XPathTest, WalksTheAxes) {
  constexpr Case kCases[] = {
      {"/r/*", "nodes e e p:g"},
      {"/r/node()[2]", "nodes comment"},
      {"/r/e[1]/@*", "nodes @id @a @p:b"},
      {"/r/e[1]/@p:*", "nodes @p:b"},
      {"count(/r/e[1]/text())", "number 1"},
      {"string(/r/e[1])", "string onetwothree"},
      {"//f/ancestor::*", "nodes r e"},
      {"//f/ancestor::*[1]", "nodes e"},
      {"//f/ancestor-or-self::node()[last()]", "nodes root"},
      {"/r/e[1]/@a/following::*", "nodes e f p:g"},
      {"/r/e[1]/@a/ancestor::*", "nodes r e"},
      {"/r/e[1]/@a/..", "nodes e"},
      {"//f/preceding::node()", "nodes doctype e text comment"},
      {"//e/following-sibling::*[1]", "nodes e p:g"},
      {"//e[last()]", "nodes e"},
      {"(//e)[last()]/@id", "nodes @id"},
      {"//e/@a | /r/e", "nodes e @a e @a"},
      {"//processing-instruction('pi')", "nodes pi:pi"},
      {"//processing-instruction('x')", "nodes "},
      {"/r/namespace::*", "nodes ns:p ns:xml"},
      {"/r/e[1]/@a/child::node() | /r/e[1]/@a/@a", "nodes "},
      {"/r/e[1]/text()/following-sibling::node()", "nodes "},
      {"/descendant-or-self::e/child::*", "nodes f"},
      {"/", "nodes root"},
      {"//*[local-name() = 'g']", "nodes p:g"},
      {"id('e2  e1 e2')", "nodes e e"},
      {"//*[lang('en')]", "nodes r e e f p:g"},
      {"//f[lang('EN-gb')]", "nodes f"},
      {"//f[lang('en-us')]", "nodes "},
  };
  ExpectOutcomes(kCases);
}

// A predicate that bounds the position alone ends the walk of its axis early; the nodes it keeps are the same.
TEST_F(XPathTest, KeepsTheSameNodesWhereAPositionBoundEndsTheWalk) {
  constexpr Case kCases[] = {
      {"string(/r/p:g/preceding-sibling::*[2]/@id)", "string e1"},
      {"string(/r/p:g/preceding-sibling::*[position() <= 1.5]/@id)", "string e2"},
      {"count(/r/p:g/preceding-sibling::node()[position() < 3])", "number 2"},
      {"count(/r/p:g/preceding-sibling::node()[3 > position()])", "number 2"},
      {"count(/r/p:g/preceding-sibling::node()[position() = 2.5])", "number 0"},
      {"count(/r/p:g/preceding-sibling::node()[position() < 0])", "number 0"},
      {"count(/r/p:g/preceding-sibling::node()[0])", "number 0"},
      {"string(/r/p:g/preceding-sibling::node()[position() < 3][last()]/@id)", "string e2"},
      {"count(/r/p:g/preceding-sibling::node()[position() > 1])", "number 3"},
      {"count(/r/p:g/preceding-sibling::node()[last() > 2][1])", "number 1"},
      {"count(/r/e[1]/following::node()[position() <= 3])", "number 3"},
      {"//f/ancestor-or-self::*[2]", "nodes e"},
      {"/r/e[1]/self::*[1]/@id", "nodes @id"},
  };
  ExpectOutcomes(kCases);
}

TEST_F(XPathTest, ComputesValues) {
  constexpr Case kCases[] = {
      {"1 + 2 * 3 - 4 div 8", "number 6.5"},
      {"1 - 2 - 3", "number -4"},
      {"- - 1", "number 1"},
      {"5 mod -2", "number 1"},
      {"-5 mod 2", "number -1"},
      {"0 div 0", "number NaN"},
      {"-1 div 0", "number -Infinity"},
      {"1 div round(-0.5)", "number -Infinity"},
      {"round(2.5) + round(-2.5)", "number 1"},
      {"1000000 * 1000000 * 1000000 * 1000", "number 1000000000000000000000"},
      {"0.0000001 * 1.5", "number 0.00000015"},
      {"number(' 12 ')", "number 12"},
      {"number('12a')", "number NaN"},
      // A string reads as a number with a sign, a fraction, an exponent or a named value, between blanks only.
      {"number('-1.5')", "number -1.5"},
      {"number('.5') + number('5.')", "number 5.5"},
      {"number(' 12 ')", "number 12"},
      {"number('1e3')", "number 1000"},
      {"number('+1')", "number 1"},
      {"number('-Infinity')", "number -Infinity"},
      {"number('nan')", "number NaN"},
      {"number('12a')", "number NaN"},
      {"number('1e')", "number NaN"},
      {"number('0x10')", "number NaN"},
      {"number('- 1')", "number NaN"},
      {"number('-')", "number NaN"},
      {"number('  ')", "number NaN"},
      {"number(//nothing)", "number NaN"},
      {"string(//nothing)", "string "},
      {"boolean(//nothing)", "false"},
      {"number(/r/p:g/preceding-sibling::e/@a)", "number 1"},
      {"string(/r/p:g/preceding-sibling::*)", "string onetwothree"},
      {"sum(//@a)", "number 9"},
      {"count(//e | //e)", "number 2"},
      {"string-length('a\xF0\x9F\x98\x80')", "number 3"},
      {"substring('12345', 1.5, 2.6)", "string 234"},
      {"substring('12345', 0, 3)", "string 12"},
      {"substring('12345', -42, 1 div 0)", "string 12345"},
      {"substring('12345', 1, 0 div 0)", "string "},
      {"translate('--aaa--', 'abc-', 'ABC')", "string AAA"},
      {"normalize-space('  a \n  b  ')", "string a b"},
      {"substring-after('abc', '')", "string abc"},
      {"concat(name(//@p:b), '|', namespace-uri(//p:g), '|', local-name(//p:g))", "string p:b|urn:p|g"},
      {"1 = 1.0", "true"},
      {"0 div 0 != 0 div 0", "true"},
      {"'1' = 1", "true"},
      {"true() = 'x'", "true"},
      {"//e/@a = 5", "true"},
      {"//e/@a = //p:g/@a", "false"},
      {"//e/@a < //p:g/@a", "true"},
      {"//e/@a > //p:g/@a", "true"},
      {"//e/@a != //e/@a", "true"},
      {"//nothing != 'x'", "false"},
      {"//nothing = false()", "true"},
      {"not(true())", "false"},
      {"1 or (0 div 0 = 0 div 0)", "true"},
  };
  ExpectOutcomes(kCases);
}

TEST_F(XPathTest, ReportsErrorsWhereTheyAre) {
  constexpr Case kCases[] = {
      {"count(1 2)", "error parse error (characters 9-9): expected ')' got '2'"},
      {"1 plus 2", "error syntax error at offset 3: expected operator name, got 'plus'"},
      {"foo::x", "error syntax error at offset 1: invalid axis name: 'foo'"},
      {"'open", "error syntax error at offset 1: unterminated string literal"},
      {"a!b", "error syntax error at offset 2: unexpected '!'"},
      {"", "error parse error (character 1): unexpected token '<EOF>'"},
      {"a//", "error parse error (character 4): expected axis name, got '<EOF>'"},
      {"1 2", "error parse error (characters 3-3): expected '<EOF>', got '2'"},
      {"q:a", "error parse error (characters 1-3): undeclared prefix in qualified name: 'q'"},
      {"1 | 2", "error compilation error (characters 1-1, \"1\"): expected node-set expression"},
      {"1/a", "error compilation error (characters 1-1, \"1\"): expected node-set expression"},
      {"'x'[1]", "error compilation error (characters 1-3, \"'x'\"): expected node-set expression"},
      {"count('a')", "error compilation error (characters 7-9, \"'a'\"): expected node-set expression"},
      {"$v", "error compilation error (characters 1-2, \"$v\"): reference to undefined variable: 'v'"},
      {"string(1, 2)",
       "error compilation error (characters 1-12, \"string(1, 2)\"): too many arguments to function: "
       "'string'"},
      {"boolean()",
       "error compilation error (characters 1-9, \"boolean()\"): wrong number of arguments to "
       "function 'boolean'"},
      {"p:f()", "error compilation error (characters 1-5, \"p:f()\"): unknown function called: '{ urn:p, f }'"},
  };
  ExpectOutcomes(kCases);
  std::string chain = "1";
  for (int index = 0; index < 5000; ++index) chain += " + 1";
  for (const std::string& deep : {std::string(400, '(') + "1" + std::string(400, ')'), std::string(400, '-') + "1",
                                  std::string(400, '(') + "//e" + std::string(400, ')') + "[1]", chain})
    EXPECT_EQ(Outcome(*tree_, root_, deep).substr(0, 18), "error compilation ") << "nesting is bounded";
  EXPECT_EQ(Outcome(*tree_, root_, std::string(400, '(') + "1" + std::string(400, ')')),
            "error compilation error (character 257): expression nested too deeply")
      << "an empty range quotes nothing";
  // Past 65535 characters a 16-bit offset would wrap and name an early place: the place is unknown instead, and a
  // syntax error, which counts from the token itself, still gives the true offset.
  const std::string spaced = "1" + std::string(70000, ' ');
  EXPECT_EQ(Outcome(*tree_, root_, spaced + "+"), "error parse error (unknown location): unexpected token '<EOF>'");
  EXPECT_EQ(Outcome(*tree_, root_, spaced + "plus 2"),
            "error syntax error at offset 70002: expected operator name, got 'plus'");
  std::string long_enough = "1";
  for (int index = 0; index < 200; ++index) long_enough += " + 1";
  EXPECT_EQ(Outcome(*tree_, root_, long_enough), "number 201");
}

/// A variable that is not ready the first time it is asked, and a function that doubles its argument.
class PausingHost final : public XPathResolver {
 public:
  class Variable final : public XPathVariable {
   public:
    explicit Variable(PausingHost& host) : host_(host) {}
    XPathHostTypes ResultKinds() const override { return XPathHostType::Number; }
    XPathHostStatus GetValue(XPathValueReceiver& receiver, uintptr_t, std::unique_ptr<XPathHostState>&) override {
      if (host_.fetches++ == 0) return XPathHostStatus::Paused;
      receiver.SetNumber(7);
      return XPathHostStatus::Finished;
    }

   private:
    PausingHost& host_;
  };

  class Twice final : public XPathExtensionFunction {
   public:
    XPathHostTypes ResultType(std::span<const XPathHostTypes> arguments) const override {
      return arguments.size() == 1 ? XPathHostTypes(XPathHostType::Number) : XPathHostTypes();
    }
    XPathHostStatus Call(XPathValueReceiver& receiver, uintptr_t, XPathCallRecord& call,
                         std::unique_ptr<XPathHostState>&) override {
      double number = 0;
      const Status status = call.arguments[0]->GetNumber(number);
      if (status == XPATH_PAUSED) return XPathHostStatus::Paused;
      if (status != XPATH_DONE) return XPathHostStatus::Failed;
      receiver.SetNumber(2 * number);
      return XPathHostStatus::Finished;
    }
  };

  /// Pauses once in every call, and then gives its argument back.
  class Slow final : public XPathExtensionFunction {
   public:
    explicit Slow(PausingHost& host) : host_(host) {}
    XPathHostTypes ResultType(std::span<const XPathHostTypes>) const override { return XPathHostType::String; }
    XPathHostStatus Call(XPathValueReceiver& receiver, uintptr_t, XPathCallRecord& call,
                         std::unique_ptr<XPathHostState>& state) override {
      ++host_.calls;
      if (!state) {
        state = std::make_unique<XPathHostState>();
        return XPathHostStatus::Paused;
      }
      WideView text;
      if (call.arguments[0]->GetString(text) != XPATH_DONE) return XPathHostStatus::Failed;
      return IsOk(receiver.SetString(text)) ? XPathHostStatus::Finished : XPathHostStatus::OutOfMemory;
    }

   private:
    PausingHost& host_;
  };

  Status ResolveFunction(std::unique_ptr<XPathExtensionFunction>& function, const XmlExpandedName& name) override {
    if (name.uri != u"urn:p") return STATUS_ERROR;
    if (name.local_part == u"twice") function = std::make_unique<Twice>();
    if (name.local_part == u"slow") function = std::make_unique<Slow>(*this);
    return function ? STATUS_OK : STATUS_ERROR;
  }
  Status ResolveVariable(std::unique_ptr<XPathVariable>& variable, const XmlExpandedName& name) override {
    if (name.local_part != u"v") return STATUS_ERROR;
    variable = std::make_unique<Variable>(*this);
    return STATUS_OK;
  }

  int fetches = 0;
  int calls = 0;
};

TEST_F(XPathTest, RefusesToRunWhatNeedsMoreRoomThanAnEvaluationHolds) {
  // The start of a path and each of its steps keep 1 and 3 state words; an evaluation holds 1024 of them.
  const auto path = [](int steps) {
    std::string text = "/r";
    for (int step = 1; step < steps; ++step) text += "/self::node()";
    return text;
  };
  EXPECT_EQ(Outcome(*tree_, root_, path(341)), "nodes r");
  EXPECT_EQ(Outcome(*tree_, root_, path(342)), "error unknown error");
  EXPECT_EQ(Outcome(*tree_, root_, "count(" + path(341) + ")"), "error unknown error");
  // Each addition keeps a number: 50 groups make 800 additions, 100 groups 1600.
  const auto sum = [](int groups) {
    std::string text = "1";
    for (int group = 0; group < groups; ++group) text += "+(1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1)";
    return text;
  };
  EXPECT_EQ(Outcome(*tree_, root_, sum(50)), "number 801");
  EXPECT_EQ(Outcome(*tree_, root_, sum(100)), "error unknown error");
  // Each substring() keeps two numbers: 513 of them need 1026 numbers, though only 514 state words.
  // and a comparison of two numbers one more.
  const auto substrings = [](int count, int comparisons = 0) {
    std::string text = "concat('x'";
    for (int each = 0; each < count; ++each) text += ", substring('ab', 2)";
    for (int each = 0; each < comparisons; ++each) text += ", 1 < 2";
    return text + ")";
  };
  EXPECT_EQ(Outcome(*tree_, root_, substrings(512)), "string x" + std::string(512, 'b'));
  EXPECT_EQ(Outcome(*tree_, root_, substrings(513)), "error unknown error");
  EXPECT_EQ(Outcome(*tree_, root_, substrings(511, 2)), "string x" + std::string(511, 'b') + "truetrue");
  EXPECT_EQ(Outcome(*tree_, root_, substrings(511, 3)), "error unknown error");
}

TEST_F(XPathTest, CountsTheRoomOfCollectingTheNodesAPredicateCounts) {
  // A predicate that asks for its group's size has the group collected first, which keeps one more state word:
  // the step and its predicate [last() > 0] then keep 7, a plain step 3, the start of the path and its first 4.
  const auto sized = [](int predicates, int steps) {
    std::string text = "/r";
    for (int each = 0; each < predicates; ++each) text += "/self::node()[last() > 0]";
    for (int each = 0; each < steps; ++each) text += "/self::node()";
    return text;
  };
  EXPECT_EQ(Outcome(*tree_, root_, sized(144, 4)), "nodes r");
  EXPECT_EQ(Outcome(*tree_, root_, sized(145, 2)), "error unknown error");
  // A union gives its nodes in no order, so a position over it has them collected in order first: (/r|/r)[1]
  // keeps 11 state words with that, a further "|" 1 and a further path /r 4. The union at the top is read in
  // document order and once each, which collects it twice more: 2.
  const auto unions = [](int filtered, std::string_view tail) {
    std::string text = "(/r|/r)[1]";
    for (int each = 1; each < filtered; ++each) text += " | (/r|/r)[1]";
    return text + std::string(tail);
  };
  EXPECT_EQ(Outcome(*tree_, root_, unions(84, " | /r | /r | /r")), "nodes r");
  EXPECT_EQ(Outcome(*tree_, root_, unions(84, " | /r/self::node() | /r/self::node()")), "error unknown error");
  // [last()] on a step keeps only the last node, and collects nothing: each such step keeps 5.
  std::string lasts = "/r";
  for (int each = 0; each < 204; ++each) lasts += "/self::node()[last()]";
  EXPECT_EQ(Outcome(*tree_, root_, lasts), "nodes r");
  // Past the start of the path (4 state words), each repetition keeps what its steps and predicates keep: 3 a
  // step, 1 a predicate that only counts positions, [n] for a whole n from 1 and [last()] on a child step walked
  // backwards for it, and 2 any other predicate, [0] and [1.5] among them. [@a] lets the child step be walked
  // backwards still, and keeps 4 for its relative path and 1 for reading whether it has a node. Nodes of a step walked
  // backwards come out of order, so they are collected twice more to be read: 2.
  struct Repeated {
    std::string_view unit;
    int times, steps;
    std::string_view outcome;
  };
  const auto repeated = [](const Repeated& each) {
    std::string text = "/r";
    for (int time = 0; time < each.times; ++time) text += each.unit;
    for (int step = 0; step < each.steps; ++step) text += "/self::node()";
    return text;
  };
  static constexpr Repeated kRepeated[] = {
      {"/self::node()[0]", 204, 0, "nodes "},   {"/self::node()[0]", 203, 2, "error unknown error"},
      {"/self::node()[1.5]", 204, 0, "nodes "}, {"/self::node()[1.5]", 203, 2, "error unknown error"},
      {"/*[last()]/..", 142, 8, "nodes r"},     {"/*[last()]/..", 143, 6, "error unknown error"},
      {"/*[@a][last()]/..", 71, 8, "nodes r"},  {"/*[@a][last()]/..", 70, 13, "error unknown error"},
  };
  for (const Repeated& each : kRepeated)
    EXPECT_EQ(Outcome(*tree_, root_, repeated(each)), each.outcome) << each.unit << " " << each.times;
}

TEST_F(XPathTest, CountsWhatEachFormOfPredicateKeeps) {
  // Only a number written as a whole position only counts positions: [2 - 1] is tested as any other predicate.
  // [last()] that cannot turn its step round keeps the last node of each group besides its candidate; a
  // predicate that counts positions before it leaves the step as it is. The step walked backwards gives its nodes
  // out of order, which are collected twice more to be read: 2.
  struct Counted {
    std::string_view expression;
    uint32_t state_words, nodes;
  };
  static constexpr Counted kCounted[] = {
      {"/r/self::node()[1]", 8, 6}, {"/r/self::node()[0]", 9, 6},      {"/r/self::node()[2 - 1]", 10, 6},
      {"/r/*[last()]", 10, 6},      {"/r/self::node()[last()]", 9, 7}, {"/r/*[1][last()]", 10, 8},
      {"(/r)[last()]", 6, 5},
  };
  for (const Counted& each : kCounted) {
    const XPathSlotCounts counts = SlotCountsOf(each.expression);
    EXPECT_EQ(counts.Of(XPathSlotKind::StateWord), each.state_words) << each.expression;
    EXPECT_EQ(counts.Of(XPathSlotKind::Node), each.nodes) << each.expression;
  }
}

TEST_F(XPathTest, CountsTheCollectingOfNodesOnlyWhereTheyMayNotComeAsAsked) {
  // A position over nodes that may come out of document order has them collected in order first, and a size over
  // nodes that are not counted beforehand has them counted: a list with a state word and a position, and a set in
  // place of the list where the same node may come twice. Past the start of the union, each repeated filter keeps
  // the state words given with it and one for its "|"; each further " | /r" 5, each further step 3; the union at
  // the top is collected twice more to be read, 2.
  struct Repeated {
    std::string_view unit;
    int state_words;
    std::string_view outcome;
  };
  static constexpr Repeated kRepeated[] = {
      {"(/r/ancestor-or-self::node())[1]", 9, "nodes root r"},  // Reverse document order.
      {"(//e/f)[1]", 12, "nodes r f"},                          // Children of descendants, out of order.
      {"(/r)[last() > 0]", 8, "nodes r"},                       // A size not known beforehand.
      {"((/r)[1])[last() > 0]", 9, "nodes r"},                  // The same over a filter.
      {"id('e1')[1]", 4, "nodes r e"},                          // Nodes in the order of the ids.
  };
  // The units, then enough further paths to keep `total` state words.
  const auto repeated = [](const Repeated& each, int total) {
    std::string text(each.unit);
    int kept = each.state_words + 2;
    while (kept + each.state_words + 1 + 15 <= total) {
      text += " | " + std::string(each.unit);
      kept += each.state_words + 1;
    }
    int rest = total - kept;
    int paths = 1;
    while ((rest - 5 * paths) % 3 != 0) ++paths;
    for (int path = 0; path < paths; ++path) text += " | /r";
    for (rest -= 5 * paths; rest > 0; rest -= 3) text += "/self::node()";
    return text;
  };
  for (const Repeated& each : kRepeated) {
    EXPECT_EQ(Outcome(*tree_, root_, repeated(each, 1024)), each.outcome) << each.unit;
    EXPECT_EQ(Outcome(*tree_, root_, repeated(each, 1025)), "error unknown error") << each.unit;
  }
  // How the nodes are collected: a union of branches that cannot meet into a list, of others into a set. These
  // differ in sets and lists, of which an expression cannot keep as many as of state words.
  static constexpr SlotRow kCollected[] = {
      {"(/r)[1]", {5, 0, 0}},
      {"(/r|/r)[1]", {11, 2, 1}},
      {"(/r|/r)[last() > 0]", {13, 1, 0}},
      {"(/r/e|/r/f)[last() > 0]", {19, 0, 1}},
      {"(/r/e|/r/comment())[last() > 0]", {19, 0, 1}},
      {"(/r/e|/r/p:e)[last() > 0]", {19, 1, 0}},
      {"(/r/e|/r/*)[last() > 0]", {19, 1, 0}},
      {"((/r|/r)[1])[1]", {12, 2, 1}},
      // What is read at the top in document order and once each, or once each in any order, is collected when
      // it may not come so: the first once each when it comes once each in document order.
      {"/r", {4, 0, 0}},
      {"/r|/r", {11, 2, 1}},
      {"/r/e|/r/f", {16, 0, 1}},
      // An extension function may read the nodes of an argument each of the three ways. The call itself keeps
      // 2 state words and a list for the nodes its producer form delivers, and its argument 9 state words.
      {"p:twice(/r)", {15, 0, 1}},
      {"p:twice(/r|/r)", {22, 2, 2}},
      {"p:twice(/r/e|/r/f)", {28, 0, 3}},
      // count() and sum() let the same node through once.
      {"count(/r)", {5, 0, 0}},
      {"count(/r|/r)", {10, 1, 0}},
      {"sum(/r/e|/r/f)", {15, 0, 0}},
      {"sum(/r/e|/r/e)", {15, 1, 0}},
      {"count(id('e1'))", {3, 1, 0}},
  };
  PausingHost host;
  ExpectSlotCounts(kCollected, {XPathSlotKind::StateWord, XPathSlotKind::NodeSet, XPathSlotKind::NodeList}, &host);
}

TEST_F(XPathTest, CountsTheFirstNodeThatAConversionReads) {
  // A node-set read as a string, a number or a boolean is read for its first node, which keeps a state word, the
  // node and a position, unless it has one node at most, as / and . have. A variable or an extension call keeps
  // the kind it delivered, and has nodes it may deliver collected in document order for a number or a string.
  static constexpr SlotRow kConverted[] = {
      {"string(/r)", {5, 4, 0}},
      {"string(/)", {1, 1, 0}},
      {"boolean(/r)", {5, 4, 0}},
      {"not(/r)", {5, 4, 0}},
      {"/r + 1", {6, 4, 0}},
      {"-/r", {5, 4, 0}},
      {"/r and /r", {11, 8, 0}},
      {"local-name(/r)", {5, 4, 0}},
      {"concat(/r, .)", {10, 7, 0}},
      // The call keeps 2 state words and a list, and its argument 9 state words and its context node.
      {"p:twice(1) + 1", {14, 1, 2}},
      {"p:twice(1) and true()", {13, 1, 1}},
      // A predicate or a comparison with a boolean tests whether a node-set has a node.
      {"/r/self::node()[e]", {14, 10, 0}},
      {"/r/self::node()[e = true()]", {15, 10, 0}},
      {"/r/self::node()[. = true()]", {14, 9, 0}},
      // A variable or an extension call as the predicate keeps the kind it delivered.
      {"/r/self::node()[p:twice(0.5)]", {21, 7, 1}},
  };
  PausingHost host;
  ExpectSlotCounts(kConverted, {XPathSlotKind::StateWord, XPathSlotKind::Node, XPathSlotKind::NodeList}, &host);
  // concat() keeps 1, each string(/r) 5 and each substring() 1.
  const auto strings = [](int substrings) {
    std::string text = "concat('x'";
    for (int each = 0; each < 204; ++each) text += ", string(/r)";
    for (int each = 0; each < substrings; ++each) text += ", substring('ab', 2)";
    return text + ")";
  };
  std::string expected = "string x";
  for (int each = 0; each < 204; ++each) expected += "onetwothreex";
  EXPECT_EQ(Outcome(*tree_, root_, strings(3)), expected + "bbb");
  EXPECT_EQ(Outcome(*tree_, root_, strings(4)), "error unknown error");
  // Past the start of the path (4), each step with p:twice(0.5) as its predicate keeps 17: 3 the step, 2 the
  // predicate, 1 the kind the call delivered, 2 the call and 9 its argument; each further step 3 and [1] 1.
  std::string predicated = "/r";
  for (int each = 0; each < 57; ++each) predicated += "/self::node()[p:twice(0.5)]";
  for (int each = 0; each < 17; ++each) predicated += "/self::node()";
  EXPECT_EQ(Outcome(*tree_, root_, predicated, &host), "nodes r");
  EXPECT_EQ(Outcome(*tree_, root_, predicated + "[1]", &host), "error unknown error");
}

TEST_F(XPathTest, ResumesAfterAHostPauses) {
  PausingHost host;
  const WideString source = u"p:twice($v) + $v";
  XPathExpression expression(source);
  ASSERT_EQ(expression.GetPrefixCount(), 1);
  expression.SetNamespaceAt(0, u"urn:p");
  Ref<XPathEvaluation> evaluation;
  ASSERT_EQ(XPathEvaluation::Create(evaluation, {source, &expression, &host, nullptr}), STATUS_OK);
  const std::unique_ptr<XPathRunner> runner = evaluation->AcquireRunner();
  runner->SetContext(XPathNode::Create(*tree_, root_));
  double number = 0;
  EXPECT_EQ(runner->GetNumber(number), XPATH_PAUSED);
  EXPECT_EQ(runner->GetNumber(number), XPATH_DONE);
  EXPECT_EQ(number, 21);
  EXPECT_EQ(host.fetches, 2) << "both references share one fetch";

  // Each call is made until it finishes, and not again once it has.
  const WideString predicate = u"//e[p:slow(string(@id)) = 'e2']";
  ASSERT_EQ(XPathEvaluation::Create(evaluation, {predicate, &expression, &host, nullptr}), STATUS_OK);
  const std::unique_ptr<XPathRunner> second = evaluation->AcquireRunner();
  second->SetContext(XPathNode::Create(*tree_, root_));
  size_t length = 0;
  int pauses = 0;
  Status status;
  while ((status = second->GetSnapshotLength(length)) == XPATH_PAUSED) ++pauses;
  EXPECT_EQ(status, XPATH_DONE);
  EXPECT_EQ(length, 1u);
  EXPECT_EQ(pauses, 2);
  EXPECT_EQ(host.calls, 4);

  EXPECT_EQ(Outcome(*tree_, root_, "p:twice(1, 2)", &host),
            "error compilation error (characters 1-13, \"p:twice(1, 2)\"): invalid arguments to function: "
            "'{ urn:p, twice }'");
}

/// A variable that holds the number 7, which no step can continue.
class NumberHost final : public XPathResolver {
 public:
  class Variable final : public XPathVariable {
   public:
    XPathHostTypes ResultKinds() const override { return kXPathAnyHostType; }
    XPathHostStatus GetValue(XPathValueReceiver& receiver, uintptr_t, std::unique_ptr<XPathHostState>&) override {
      receiver.SetNumber(7);
      return XPathHostStatus::Finished;
    }
  };

  Status ResolveFunction(std::unique_ptr<XPathExtensionFunction>&, const XmlExpandedName&) override {
    return STATUS_ERROR;
  }
  Status ResolveVariable(std::unique_ptr<XPathVariable>& variable, const XmlExpandedName& name) override {
    if (name.local_part != u"n") return STATUS_ERROR;
    variable = std::make_unique<Variable>();
    return STATUS_OK;
  }
};

// A variable's kind is known only once it is read, so where it gives no node-set the message names what it gave.
TEST_F(XPathTest, NamesTheKindThatAVariableGaveWhereNodesAreNeeded) {
  NumberHost host;
  constexpr Case kCases[] = {
      {"count($n)", "error evaluation error (characters 7-8, \"$n\"): expected node-set, got number"},
      {"$n/e", "error evaluation error (characters 1-2, \"$n\"): expected node-set, got number"},
      {"$n[1]", "error evaluation error (characters 1-2, \"$n\"): expected node-set, got number"},
      {"$n + 1", "number 8"},
  };
  for (const Case& each : kCases)
    EXPECT_EQ(Outcome(*tree_, root_, each.expression, &host), each.outcome) << each.expression;

  // A runner that serves every kind as an iterator reports the iterator type, and fails once it is read.
  const WideString source = u"$n";
  Ref<XPathEvaluation> evaluation;
  ASSERT_EQ(XPathEvaluation::Create(evaluation, {source, nullptr, &host, nullptr}), STATUS_OK);
  const std::unique_ptr<XPathRunner> runner = evaluation->AcquireRunner();
  runner->SetContext(XPathNode::Create(*tree_, root_));
  runner->SetWantedType(XPathResultType::Iterator);
  XPathResultTypes type;
  ASSERT_EQ(runner->GetResultType(type), XPATH_DONE);
  EXPECT_EQ(type, XPathResultType::Iterator);
  Ref<XPathNode> node;
  EXPECT_EQ(runner->IterateNext(node), STATUS_ERROR);
  ASSERT_TRUE(runner->GetErrorMessage());
  EXPECT_EQ(ToUtf8(*runner->GetErrorMessage()),
            "evaluation error (characters 1-2, \"$n\"): expected node-set, got number");
}

TEST_F(XPathTest, CountsTheRoomAVariableKeeps) {
  NumberHost host;
  // The binding keeps its fetch state, the host's state and the value once for the expression; each reference its
  // own state word and position.
  const XPathSlotCounts counts = SlotCountsOf("$n + $n", &host);
  EXPECT_EQ(counts.Of(XPathSlotKind::VariableState), 1u);
  EXPECT_EQ(counts.Of(XPathSlotKind::Value), 1u);
  EXPECT_EQ(counts.Of(XPathSlotKind::Position), 2u);
  // /r[$n] keeps 9 state words: 4 the path, 3 the predicate, 1 the binding and 1 the reference; each further [$n]
  // 4, /self::node() 3 and [1] 1.
  std::string path = "/r";
  for (int each = 0; each < 254; ++each) path += "[$n]";
  path += "/self::node()";
  EXPECT_EQ(Outcome(*tree_, root_, path, &host), "nodes ");
  EXPECT_EQ(Outcome(*tree_, root_, path + "[1]", &host), "error unknown error");
}

TEST_F(XPathTest, ReadsADetachedSubtree) {
  HtmlElement* f = document_->GetElementById(u"e2")->first_child();
  ASSERT_EQ(ToUtf8(f->GetName()), "f");
  HtmlElement* e2 = f->parent();
  e2->Unlink();
  const std::unique_ptr<HtmlElement> owned(e2);
  std::unique_ptr<LogicalTreeAccessor> tree;
  XmlTreeNode start{};
  ASSERT_EQ(document_->CreateTreeAccessor(f, nullptr, nullptr, tree, start), STATUS_OK);
  EXPECT_EQ(Outcome(*tree, start, "/*"), "nodes e");
  EXPECT_EQ(Outcome(*tree, start, "ancestor::node()"), "nodes root e");
  EXPECT_EQ(Outcome(*tree, start, "count(//node())"), "number 3");
  EXPECT_EQ(Outcome(*tree, start, "//e/following::node()"), "nodes ");
}

TEST_F(XPathTest, MatchesHtmlNamesWithoutCase) {
  document_ = Parse(u"<div id=a><P class=x>t</P></div>");
  ASSERT_EQ(document_->CreateTreeAccessor(nullptr, nullptr, nullptr, tree_, root_), STATUS_OK);
  EXPECT_FALSE(tree_->IsCaseSensitive());
  EXPECT_EQ(Outcome(*tree_, root_, "count(//p) + count(//P)"), "number 2");
  EXPECT_EQ(Outcome(*tree_, root_, "string(//DIV/@ID)"), "string a");
}

TEST(XPathStoredTreeTest, ReadsAFragment) {
  StoredTree tree;
  tree.StartElement({{}, u"a", {}});
  tree.StartElement({{}, u"b", {}});
  EXPECT_TRUE(tree.Text(u"1", false));
  tree.EndElement({{}, u"b", {}});
  tree.StartElement({{}, u"b", {}});
  EXPECT_TRUE(tree.Text(u"2", false));
  tree.EndElement({{}, u"b", {}});
  tree.EndElement({{}, u"a", {}});
  EXPECT_EQ(Outcome(tree, tree.GetRoot(), "sum(/a/b) + count(//b[. = 2]/preceding-sibling::b)"), "number 4");
}

}  // namespace
}  // namespace torvi

namespace torvi {
namespace {

TEST_F(XPathTest, TellsWhichNodesAPathCanGive) {
  const auto set_of = [](std::string_view text) {
    const WideString source = FromUtf8(text);
    XPathExpression expression(source);
    Ref<XPathEvaluation> evaluation;
    EXPECT_EQ(XPathEvaluation::Create(evaluation, {source, &expression}), STATUS_OK);
    const XPathNodeTestSet* set = evaluation->GetNodeTestSet();
    return set ? std::optional<XPathNodeTestSet>(*set) : std::nullopt;
  };
  const auto e1 = XPathNode::Create(*tree_, TreeAccessorNodeFromElement(document_->GetElementById(u"e1")));
  const auto text = XPathNode::Create(*tree_, tree_->GetFirstChild(e1->GetTreeNode()));
  const auto attribute = XPathNode::CreateAttribute(*tree_, e1->GetTreeNode(), {{}, u"a", {}});

  const auto elements = set_of("//e");
  ASSERT_TRUE(elements);
  EXPECT_TRUE(elements->Matches(*e1));
  EXPECT_FALSE(elements->Matches(*text));
  EXPECT_FALSE(elements->Matches(*attribute));
  const auto attributes = set_of("e/@*");
  ASSERT_TRUE(attributes);
  EXPECT_TRUE(attributes->Matches(*attribute));
  EXPECT_FALSE(attributes->IsElementLike());
  const auto any = set_of("self::node()");
  ASSERT_TRUE(any);
  EXPECT_TRUE(any->Matches(*attribute) && any->Matches(*text));
  EXPECT_FALSE(set_of("1 + 1")) << "no path";

  const XPathNodeTestSet texts(XPathNodeType::Text);
  EXPECT_TRUE(texts.Matches(*text));
  EXPECT_FALSE(texts.Matches(*e1) || texts.Matches(*attribute));
  EXPECT_EQ(ToUtf8(texts.text()), "text()");
  EXPECT_TRUE(XPathNodeTestSet(XPathNodeType::Attribute).Matches(*attribute));

  EXPECT_TRUE(XPathIsCoreFunctionName({{}, u"substring-after"}));
  EXPECT_FALSE(XPathIsCoreFunctionName({{}, u"substring-"}));
  EXPECT_FALSE(XPathIsCoreFunctionName({{}, u"string,number"}));
  EXPECT_FALSE(XPathIsCoreFunctionName({u"urn:p", u"count"}));
}

TEST(XPathExpressionTest, ClassifiesPathsByCost) {
  constexpr XPathExprFlags kShort{XPathExprFlag::ShortPath}, kLong{XPathExprFlag::LongPath}, kNeither{};
  const struct {
    std::u16string_view text;
    XPathExprFlags cost;
  } kCases[] = {
      {u"child::a/child::b/child::c", kShort},
      {u"a/b/c/d/e", kShort},
      {u"a/b/c/d/e/f", kLong},
      {u"a[@x]/b/c/d", kShort},
      {u"a[@x]/b/c/d/e", kLong},  // The predicate counts as a step.
      {u"descendant::a", kLong},
      {u"//a", kLong},
      {u"a/following::b", kLong},
      {u"a[2]", kLong},
      {u"a[last()]", kLong},
      {u"a[b]", kLong},  // The predicate walks a path of its own.
      {u"self::node()", kNeither},
      {u"@x", kNeither},
      {u"../@x", kNeither},
      {u"/", kNeither},
      {u"id('x')/a", kLong},
  };
  for (const auto& each : kCases) {
    WideString error;
    Ref<XPathEvaluation> evaluation;
    ASSERT_EQ(XPathEvaluation::Create(evaluation, {each.text, nullptr, nullptr, &error}), STATUS_OK) << ToUtf8(error);
    const XPathExprFlags flags = evaluation->expression().GetFlags();
    const XPathExprFlags cost = flags & XPathExprFlags{XPathExprFlag::ShortPath, XPathExprFlag::LongPath};
    EXPECT_EQ(cost, each.cost) << ToUtf8(each.text);
    EXPECT_TRUE(flags.Has(XPathExprFlag::NodeSetExpr)) << ToUtf8(each.text);
  }
}

TEST(XPathExpressionTest, APrefixCanBeTakenAwayAgain) {
  XPathExpression expression;
  ASSERT_EQ(expression.SetNamespace(u"p", u"urn:p"), STATUS_OK);
  ASSERT_EQ(expression.SetNamespace(u"q", u"urn:q"), STATUS_OK);
  EXPECT_EQ(expression.RemoveNamespace(u"p"), STATUS_OK);
  EXPECT_EQ(expression.RemoveNamespace(u"p"), STATUS_ERROR);
  EXPECT_EQ(expression.GetPrefixCount(), 1);
  EXPECT_FALSE(expression.LookupNamespace(u"p"));
  EXPECT_EQ(expression.LookupNamespace(u"q"), u"urn:q");
  EXPECT_EQ(expression.RemoveNamespace(u"xml"), STATUS_ERROR);
  EXPECT_TRUE(expression.LookupNamespace(u"xml"));
}

}  // namespace
}  // namespace torvi
