/*
 * Checks XPathPattern: which nodes a pattern matches, how it is classified against a node test
 * set, its default priority, its syntax errors, and the index it uses for some patterns. Compile
 * makes a pattern from text, AllNodes lists the nodes of a parsed document, and Matching tests
 * each of them and joins their labels. When a pattern needs a full evaluation, it calls back into
 * RunnerHost, which counts the calls. The index is kept in an XPathPatternIndexCache that the
 * caller passes along with the host.
 */
#include "xslt/xpath/xpath_pattern.h"

#include <gtest/gtest.h>

#include "document/parsed_document_test.h"
#include "document/tree/logical_tree_accessor.h"

namespace torvi {
namespace {

/// Evaluates as a transformation would, without variables, and counts how often it was asked.
class RunnerHost final : public XPathPatternHost {
 public:
  // Runs the evaluation with the given context node, asks which type the result has, and only then
  // fetches it with the getter of that type. Whatever is not a number, boolean or string is read
  // as a node set.
  XPathValue EvaluateForPattern(const Ref<XPathEvaluation>& evaluation, const XPathTreeNode& context) override {
    ++evaluations;
    const std::unique_ptr<XPathRunner> runner = evaluation->AcquireRunner();
    runner->SetContext(MakeRef<XPathNode>(context));
    // Node sets are asked for as a snapshot in document order, so that they can be read by length
    // and index below.
    runner->SetWantedTypes(XPathResultType::Number, XPathResultType::Boolean, XPathResultType::String,
                           {XPathResultType::Snapshot, XPathResultType::InDocumentOrder});
    XPathResultTypes type;
    EXPECT_EQ(runner->GetResultType(type), XPATH_DONE);
    if (type == XPathResultType::Number) {
      double number = 0;
      EXPECT_EQ(runner->GetNumber(number), XPATH_DONE);
      return XPathValue::Number(number);
    }
    if (type == XPathResultType::Boolean) {
      bool boolean = false;
      EXPECT_EQ(runner->GetBoolean(boolean), XPATH_DONE);
      return XPathValue::Boolean(boolean);
    }
    if (type == XPathResultType::String) {
      WideView text;
      EXPECT_EQ(runner->GetString(text), XPATH_DONE);
      return XPathValue::String(WideString(text));
    }
    size_t length = 0;
    EXPECT_EQ(runner->GetSnapshotLength(length), XPATH_DONE);
    XPathNodeSet nodes;
    for (size_t i = 0; i < length; ++i) {
      Ref<XPathNode> node;
      EXPECT_EQ(runner->GetSnapshotItem(node, i), STATUS_OK);
      nodes.push_back(node->tree_node());
    }
    return XPathValue::Nodes(std::move(nodes));
  }

  int evaluations = 0;
};

// Returns null for text that is no pattern, and writes the message to error only then. The prefix
// p is the one that is bound, which is why q:a is refused.
std::unique_ptr<XPathPattern> Compile(std::string_view text, WideString* error = nullptr) {
  const WideString source = FromUtf8(text);
  XPathExpression expression(source);
  EXPECT_EQ(expression.SetNamespace(u"p", u"urn:p"), STATUS_OK);
  WideString message;
  std::unique_ptr<XPathPattern> pattern;
  if (IsError(XPathPattern::Create(pattern, {source, &expression, nullptr, &message}))) {
    if (error) *error = message;
    return nullptr;
  }
  return pattern;
}

/// Every node of the tree in document order, each element followed by its attributes.
std::vector<XPathTreeNode> AllNodes(XmlTreeAccessor& tree) {
  std::vector<XPathTreeNode> nodes;
  // The accessor keeps its filter between calls, and one left set by earlier matching would hide
  // nodes from this walk.
  tree.ResetFilter();
  for (XmlTreeNode handle = tree.GetRoot(); handle != XmlTreeNode::None; handle = tree.GetNextInDocument(handle)) {
    const XPathTreeNode node = XPathTreeNode::OfRunStart(tree, handle);
    // Handles that map to the node just stored are skipped, so a run of text counts as one node.
    if (!nodes.empty() && nodes.back().Equals(node)) continue;
    nodes.push_back(node);
    // In XPath a namespace declaration is no attribute node, so xmlns:p on r must not show up
    // among the labels.
    XmlTreeAttributeIterator& attributes =
        tree.GetAttributes(handle, {.specified_only = true, .skip_namespace_declarations = true});
    for (int i = 0; i < attributes.Count(); ++i) {
      XmlTreeAttribute attribute;
      WideString buffer;
      EXPECT_EQ(attributes.Get(i, attribute, buffer), STATUS_OK);
      const XmlCompleteName name(attribute.name);
      nodes.push_back(XPathTreeNode::Attribute(tree, handle, name.AsRef()));
    }
    // Has to come before the loop steps on, since GetNextInDocument obeys the filter.
    tree.ResetFilter();
  }
  return nodes;
}

// Attributes get an @ and texts get quotes, so that an element, an attribute and a text of the
// same spelling stay apart in the expected strings.
std::string Label(const XPathTreeNode& node) {
  switch (node.kind) {
    case XPathNodeKind::Root: return "/";
    case XPathNodeKind::Element: return ToUtf8(node.GetQualifiedName());
    case XPathNodeKind::Attribute: return "@" + ToUtf8(node.GetQualifiedName());
    case XPathNodeKind::Text: return "'" + ToUtf8(node.GetStringValue()) + "'";
    case XPathNodeKind::Comment: return "comment";
    case XPathNodeKind::ProcessingInstruction: return "pi:" + ToUtf8(node.GetExpandedName().local_part);
    default: return "?";
  }
}

class XPathPatternTest : public ParsedDocumentTest {
 protected:
  std::unique_ptr<LogicalDocument> Document(std::u16string_view text, std::unique_ptr<LogicalTreeAccessor>& tree) {
    std::unique_ptr<LogicalDocument> document = Parse(text, WideView::npos, DocumentSyntax::Xml);
    // The call hands back a start node as well, which is not needed because AllNodes begins at the
    // root.
    XmlTreeNode start{};
    EXPECT_EQ(document->CreateTreeAccessor(nullptr, nullptr, nullptr, tree, start), STATUS_OK);
    return document;
  }

  /// The labels of the nodes of the tree that match, in document order.
  std::string Matching(XmlTreeAccessor& tree, const XPathPattern& pattern) {
    std::string labels;
    for (const XPathTreeNode& node : AllNodes(tree)) {
      if (!pattern.Matches(node, cache_, host_)) continue;
      labels += labels.empty() ? "" : " ";
      labels += Label(node);
    }
    return labels;
  }

  // Shared by all calls of Matching within a test, for every pattern and tree. A second pass over
  // the same tree can therefore find the index of the first.
  XPathPatternIndexCache cache_;
  RunnerHost host_;
};

// The DTD declares id as an ID, without which id('e1') would find no element.
constexpr std::u16string_view kDocument =
    u"<!DOCTYPE r [<!ATTLIST e id ID #IMPLIED>]><r xmlns:p='urn:p'>"
    u"<e id='e1' a='1' p:b='2'>one<f/></e><!--c--><e id='e2'><f a='x'/><g><f/></g></e>"
    u"<?pi data?><p:g a='3'>two</p:g></r>";

TEST_F(XPathPatternTest, MatchesTheNodesThatTheSelectionFromTheRootWouldGive) {
  std::unique_ptr<LogicalTreeAccessor> tree;
  const auto document = Document(kDocument, tree);
  struct Case {
    std::string_view pattern;
    std::string_view matching;
    // True for patterns with a position, such as f[1], and for those that begin with id(). A
    // predicate like [@a='x'] can be tested on the node itself and needs no index.
    bool indexed;
  };
  constexpr Case kCases[] = {
      {"f", "f f f", false},
      {"e/f", "f f", false},
      {"e//f", "f f f", false},
      {"/r/e", "e e", false},
      {"/e", "", false},
      {"//g", "g", false},
      {"/", "/", false},
      {"*", "r e f e f g f p:g", false},
      {"p:*", "p:g", false},
      {"@p:*", "@p:b", false},
      {"@*", "@id @a @p:b @id @a @a", false},
      {"@node()", "@id @a @p:b @id @a @a", false},
      {"@text()", "", false},
      {"@a/f", "", false},
      {"g//@a", "", false},
      {"r//@a", "@a @a @a", false},
      {"text()", "'one' 'two'", false},
      {"node()", "r e 'one' f comment e f g f pi:pi p:g 'two'", false},
      {"comment() ", "comment", false},
      {"processing-instruction('pi')", "pi:pi", false},
      {"processing-instruction('x')", "", false},
      {"f[@a='x']", "f", false},
      {"e[@id='e2']//f", "f f", false},
      {"e[f[@a]]/g/f", "f", false},
      {"child::e/attribute::a", "@a", false},
      {"attribute::node()", "@id @a @p:b @id @a @a", false},
      {"f[1]", "f f f", true},
      {"e/*[last()]", "f g", true},
      {"id('e2 e1')", "e e", true},
      {"id('e1')/f", "f", true},
  };
  for (const Case& each : kCases) {
    SCOPED_TRACE(each.pattern);
    const std::unique_ptr<XPathPattern> pattern = Compile(each.pattern);
    ASSERT_TRUE(pattern);
    EXPECT_EQ(Matching(*tree, *pattern), each.matching);
    EXPECT_EQ(pattern->IsIndexed(), each.indexed);
  }
}

TEST(XPathPatternClassifyTest, TellsWhetherAPatternMatchesAllSomeOrNoneOfWhatASetAdmits) {
  // Compiles the text as an ordinary expression and returns the set of node tests its result can
  // have. The set belongs to the evaluation, which is released on return, so it is copied out.
  const auto set_of = [](std::string_view text) {
    const WideString source = FromUtf8(text);
    XPathExpression expression(source);
    EXPECT_EQ(expression.SetNamespace(u"p", u"urn:p"), STATUS_OK);
    Ref<XPathEvaluation> evaluation;
    EXPECT_EQ(XPathEvaluation::Create(evaluation, {source, &expression}), STATUS_OK);
    const XPathNodeTestSet* set = evaluation->GetNodeTestSet();
    EXPECT_TRUE(set) << text;
    return set ? *set : XPathNodeTestSet();
  };
  using Fit = XPathPatternFit;
  struct Case {
    std::string_view set;
    std::string_view pattern;
    Fit fit;
  };
  // Always and Never are promises about each node the set admits; Maybe promises nothing. So b
  // against p/b is Maybe, as the parent is unknown, and so is b against a[last()], although the
  // names differ. The parent step may yield the root, which node() does not match, hence Maybe
  // there too.
  const Case cases[] = {
      {"b", "b", Fit::Always},
      {"b", "*", Fit::Always},
      {"b", "node()", Fit::Always},
      {"b", "a", Fit::Never},
      {"b", "text()", Fit::Never},
      {"b", "@b", Fit::Never},
      {"b", "p/b", Fit::Maybe},
      {"b", "b[@x]", Fit::Maybe},
      {"b", "/", Fit::Never},
      {"b", "a[last()]", Fit::Maybe},
      {"@*", "@*", Fit::Always},
      {"@*", "@id", Fit::Maybe},
      {"@*", "b", Fit::Never},
      {"p:*", "p:b", Fit::Maybe},
      {"p:*", "b", Fit::Never},
      {"p:*", "p:*", Fit::Always},
      {"text()", "text()", Fit::Always},
      {"text()", "p/text()", Fit::Maybe},
      {"text()", "*", Fit::Never},
      {"..", "node()", Fit::Maybe},
      {"..", "*", Fit::Maybe},
      {"*", "b", Fit::Maybe},
      {"node()", "comment()", Fit::Maybe},
  };
  for (const Case& each : cases) {
    const std::unique_ptr<XPathPattern> pattern = Compile(each.pattern);
    ASSERT_TRUE(pattern) << each.pattern;
    EXPECT_EQ(pattern->Classify(set_of(each.set)), each.fit) << each.pattern << " against " << each.set;
  }
  const std::unique_ptr<XPathPattern> text = Compile("text()");
  // Here the sets are made straight from a node type, without an expression.
  EXPECT_EQ(text->Classify(XPathNodeTestSet(XPathNodeType::Text)), Fit::Always);
  EXPECT_EQ(text->Classify(XPathNodeTestSet(XPathNodeType::Comment)), Fit::Never);
  EXPECT_EQ(Compile("comment()")->Classify(XPathNodeTestSet(XPathNodeType::Comment)), Fit::Always);
}

TEST_F(XPathPatternTest, GivesXsltDefaultPriorities) {
  struct Case {
    std::string_view pattern;
    float priority;
  };
  // A single test for a name gives 0, for a whole namespace -0.25 and for a mere kind of node
  // -0.5; a further step, a predicate, a leading slash or id() gives 0.5. A processing instruction
  // with a target counts as named. All these values are exact in binary, so they can be compared
  // for equality.
  constexpr Case kCases[] = {
      {"a", 0},
      {"p:a", 0},
      {"@a", 0},
      {"child::a", 0},
      {"p:*", -0.25f},
      {"@p:*", -0.25f},
      {"*", -0.5f},
      {"node()", -0.5f},
      {"text()", -0.5f},
      {"@*", -0.5f},
      {"processing-instruction()", -0.5f},
      {"processing-instruction('x')", 0},
      {"a/b", 0.5f},
      {"a[1]", 0.5f},
      {"a[@b]", 0.5f},
      {"/a", 0.5f},
      {"//a", 0.5f},
      {"/", 0.5f},
      {"id('x')", 0.5f},
  };
  for (const Case& each : kCases) {
    const std::unique_ptr<XPathPattern> pattern = Compile(each.pattern);
    ASSERT_TRUE(pattern) << each.pattern;
    EXPECT_EQ(pattern->GetPriority(), each.priority) << each.pattern;
  }
}

TEST_F(XPathPatternTest, RefusesWhatIsNoPattern) {
  // Only the child and attribute axes, and no step that is not a node test.
  for (std::string_view text : {"count(a)", "a[", "a/b(", "q:a", "a[1 +]", "descendant::g", "a/self::a", "a/..", ".",
                                "a + 1", "id('e1') f", "a//"}) {
    WideString error;
    // Both are required: no pattern comes back, and the reason is told.
    EXPECT_FALSE(Compile(text, &error)) << text;
    EXPECT_FALSE(error.empty()) << text;
  }
  WideString error;
  // The returned pointer is dropped, as only the message matters here.
  Compile("count(a)", &error);
  EXPECT_EQ(error, u"invalid function called in pattern: 'count'");
  for (std::string_view text : {"//", "id('e1')//"}) {
    Compile(text, &error);
    EXPECT_EQ(error, u"unexpected end of pattern") << text;
  }
  // A pattern does not know this axis, so the word is reported where a node test should stand.
  Compile("descendant::g", &error);
  EXPECT_EQ(error, u"expected node test, got 'descendant'");
}

TEST_F(XPathPatternTest, BuildsAnIndexOncePerTree) {
  std::unique_ptr<LogicalTreeAccessor> first_tree;
  std::unique_ptr<LogicalTreeAccessor> second_tree;
  const auto first = Document(u"<r><a/><b/><a/></r>", first_tree);
  const auto second = Document(u"<r><b/><a/></r>", second_tree);
  const std::unique_ptr<XPathPattern> pattern = Compile("a[1]");
  ASSERT_TRUE(pattern);

  // Every node of the tree is tested, yet the host is asked once: that one evaluation answers for
  // the whole tree. The second a is not the first of its parent, so a single label remains.
  EXPECT_EQ(Matching(*first_tree, *pattern), "a");
  EXPECT_EQ(host_.evaluations, 1);
  EXPECT_EQ(Matching(*first_tree, *pattern), "a");
  EXPECT_EQ(host_.evaluations, 1);
  // A node of another document is tested against an index of its own.
  EXPECT_EQ(Matching(*second_tree, *pattern), "a");
  EXPECT_EQ(host_.evaluations, 2);
  // The index of the second tree has not cost the first one's place in any way this test sees; it
  // serves its own tree again without a new evaluation.
  EXPECT_EQ(Matching(*second_tree, *pattern), "a");
  EXPECT_EQ(host_.evaluations, 2);
}

TEST_F(XPathPatternTest, NodeSetKeepsAttributesByOwnerAndNameAndGrowsAtHalfFull) {
  std::unique_ptr<LogicalTreeAccessor> tree;
  const auto document = Document(u"<r a='1' b='2'/>", tree);
  XPathPatternNodeSet set;
  const XmlTreeNode element = tree->GetDocumentElement();
  // Attributes are kept apart from other nodes, so this one does not show in node_count below.
  set.Add(XPathTreeNode::Attribute(*tree, element, {u"", u"a", u""}));
  // Made anew, as another walk would.
  EXPECT_TRUE(set.Contains(XPathTreeNode::Attribute(*tree, element, {u"", u"a", u""})));
  EXPECT_FALSE(set.Contains(XPathTreeNode::Attribute(*tree, element, {u"", u"b", u""})));
  EXPECT_FALSE(set.Contains(XPathTreeNode::Of(*tree, element)));
  EXPECT_EQ(set.node_count(), 0u);

  // Makes up element nodes with distinct handles, so that a document of one element can supply as
  // many as the test needs. They serve as keys to add and look up.
  const auto fake = [&](uintptr_t n) {
    XPathTreeNode node;
    node.kind = XPathNodeKind::Element;
    node.tree = tree.get();
    node.handle = static_cast<XmlTreeNode>(n * 8);
    return node;
  };
  for (uintptr_t n = 1; n <= 16; ++n) set.Add(fake(n));
  // Adding a node again changes nothing: 16 nodes stay 16, which is exactly half of 32 and does
  // not yet make the set grow.
  set.Add(fake(16));
  EXPECT_EQ(set.node_count(), 16u);
  EXPECT_EQ(set.node_capacity(), 32u);
  // The 17th node would pass half of 32, so the capacity doubles to 64.
  set.Add(fake(17));
  EXPECT_EQ(set.node_capacity(), 64u);
  // Growing has to carry over all earlier nodes, so each is looked up again, and one that was not
  // added must still be absent.
  for (uintptr_t n = 1; n <= 17; ++n) EXPECT_TRUE(set.Contains(fake(n))) << n;
  EXPECT_FALSE(set.Contains(fake(18)));
}

}  // namespace
}  // namespace torvi
