/*
 * Builds one small StoredTree through its writing calls and checks what can be read back: shape,
 * string values, filtered walks, document order and namespaces. The fixture's constructor writes
 * the tree anew for each test, Walk turns a traversal into a string to compare, and StringValue
 * reads the text of a node. Filters are state of the tree itself and affect each later navigation
 * call, so the tests reset them before they look for other nodes.
 */
#include "xslt/tree/stored_tree.h"

#include <gtest/gtest.h>

#include "foundation/strings/wide_string.h"

namespace torvi {
namespace {

/// <r xmlns:p="urn:p"><a id="1">x<b/>y</a><!--c--><p:a>z</p:a><?t d?></r>, written as a transformation would.
class StoredTreeTest : public testing::Test {
 protected:
  StoredTreeTest() {
    tree_.StartElement({{}, u"r", {}});
    // A namespace declaration is written as an attribute in the xmlns namespace, and GetAttributes
    // counts it unless told to skip such declarations.
    tree_.AddAttribute({kXmlnsNamespaceUri, u"p", u"xmlns"}, u"urn:p", {});
    tree_.StartElement({{}, u"a", {}});
    // The is_id flag is what lets GetElementById find this element by "1", as there is no DTD to
    // declare it.
    tree_.AddAttribute({{}, u"id", {}}, u"1", {.is_id = true});
    EXPECT_TRUE(tree_.Text(u"x", false));
    tree_.AddAttribute({{}, u"late", {}}, u"dropped", {});
    tree_.StartElement({{}, u"b", {}});
    tree_.EndElement({{}, u"b", {}});
    EXPECT_TRUE(tree_.Text(u"y", false));
    tree_.EndElement({{}, u"a", {}});
    tree_.Comment(u"c");
    tree_.StartElement({u"urn:p", u"a", u"p"});
    EXPECT_TRUE(tree_.Text(u"z", false));
    // Two writes in a row make one text node: the walk shows a single 2 here, while the string
    // value has both letters.
    EXPECT_TRUE(tree_.Text(u"z", false));
    tree_.EndElement({u"urn:p", u"a", u"p"});
    tree_.ProcessingInstruction(u"t", u"d");
    tree_.EndElement({{}, u"r", {}});
  }

  // Starts after the given node, so a walk from the root begins with r. Elements give their local
  // name and other nodes the number of their type: 2 for text, 4 for a comment, 5 for a processing
  // instruction.
  std::string Walk(XmlTreeNode from) {
    std::string names;
    for (XmlTreeNode node = tree_.GetNextInDocument(from); node != XmlTreeNode::None;
         node = tree_.GetNextInDocument(node)) {
      const XmlTreeNodeType type = tree_.GetNodeType(node);
      names += type == XmlTreeNodeType::Element ? ToUtf8(tree_.GetName(node).local_part)
                                                : std::to_string(static_cast<int>(type));
      names += ' ';
    }
    return names;
  }

  std::string StringValue(XmlTreeNode node) {
    // The buffer is declared beside the view so that it is still alive when a value that may point
    // into it is converted.
    WideString buffer;
    WideView value;
    EXPECT_EQ(tree_.GetStringValue(value, node, buffer), STATUS_OK);
    return ToUtf8(value);
  }

  StoredTree tree_;
};

TEST_F(StoredTreeTest, KeepsTheShapeThatWasWritten) {
  const XmlTreeNode r = tree_.GetDocumentElement();
  EXPECT_EQ(Walk(tree_.GetRoot()), "r a 2 b 2 4 a 2 5 ");
  const XmlTreeNode a = tree_.GetFirstChild(r);
  EXPECT_EQ(tree_.GetAttributes(a, {.skip_namespace_declarations = true}).Count(), 1)
      << "an attribute after a child is dropped";
  EXPECT_EQ(tree_.GetAttributes(r, {.skip_namespace_declarations = true}).Count(), 0)
      << "namespace declarations are skipped";
  EXPECT_EQ(tree_.GetAttributes(r, {}).Count(), 1);
  EXPECT_EQ(StringValue(tree_.GetRoot()), "xyzz");
  EXPECT_EQ(StringValue(tree_.GetLastChild(tree_.GetLastChild(r))), "") << "a processing instruction has no text";
  XmlTreeNode found;
  ASSERT_EQ(tree_.GetElementById(found, u"1"), STATUS_OK);
  EXPECT_EQ(found, a);
  EXPECT_FALSE(tree_.Text(u"raw", true)) << "a fragment refuses unescaped text";
}

TEST_F(StoredTreeTest, WalksSkipWhatFailsTheFilter) {
  const XmlTreeNode r = tree_.GetDocumentElement();
  ASSERT_EQ(tree_.SetFilterName({{}, u"a", {}}), STATUS_OK);
  EXPECT_EQ(Walk(tree_.GetRoot()), "a a ") << "the name test matches any namespace when none is wanted";
  EXPECT_EQ(ToUtf8(tree_.GetName(tree_.GetLastChild(r)).uri), "urn:p") << "the last child that passes";
  tree_.ResetFilter();
  // An empty local name leaves only the namespace to be tested, so just the second a passes.
  ASSERT_EQ(tree_.SetFilterName({u"urn:p", {}, {}}), STATUS_OK);
  EXPECT_EQ(Walk(tree_.GetRoot()), "a ");
  tree_.ResetFilter();
  const XmlTreeNode first_a = tree_.GetNextInDocument(r);
  tree_.SetFilterType(XmlTreeNodeType::Text, true);
  tree_.SetFilterStop(tree_.GetLastChild(r));
  // These are x, y and the joined "zz", found at different depths; the elements and the comment
  // between them are passed over.
  EXPECT_EQ(Walk(first_a), "2 2 2 ");
  tree_.ResetFilter();
  ASSERT_EQ(tree_.SetFilterAttributeValue(u"1"), STATUS_OK);
  EXPECT_EQ(Walk(tree_.GetRoot()), "a ");
  tree_.ResetFilter();
  EXPECT_EQ(Walk(tree_.GetRoot()), "r a 2 b 2 4 a 2 5 ");
}

TEST_F(StoredTreeTest, OrdersAndRelatesNodes) {
  const XmlTreeNode r = tree_.GetDocumentElement();
  const XmlTreeNode a = tree_.GetFirstChild(r);
  // The first child of a is the text x, so its next sibling is b.
  const XmlTreeNode b = tree_.GetNextSibling(tree_.GetFirstChild(a));
  const XmlTreeNode pa = tree_.GetPreviousSibling(tree_.GetLastChild(r));
  EXPECT_TRUE(tree_.Precedes(a, b));
  EXPECT_TRUE(tree_.Precedes(b, pa));
  EXPECT_FALSE(tree_.Precedes(pa, b));
  EXPECT_FALSE(tree_.Precedes(b, a));
  EXPECT_TRUE(tree_.IsAncestorOrSelf(r, b));
  // Without this filter the walk backwards would also meet the comment and the texts x and y.
  tree_.SetFilterType(XmlTreeNodeType::Element, false);
  // The preceding axis of the second "a" holds b and the first a, not r.
  EXPECT_EQ(tree_.GetPreviousPreceding(pa, pa), b);
  // The second argument stays the node whose axis is walked. The first a is an ancestor of b but
  // not of pa, so it belongs to the axis.
  EXPECT_EQ(tree_.GetPreviousPreceding(b, pa), a);
  EXPECT_EQ(tree_.GetPreviousPreceding(a, pa), XmlTreeNode::None);
  tree_.ResetFilter();
}

TEST_F(StoredTreeTest, ListsNamespacesInScope) {
  const XmlTreeNode pa = tree_.GetPreviousSibling(tree_.GetLastChild(tree_.GetDocumentElement()));
  XmlTreeNamespaceIterator* namespaces = nullptr;
  ASSERT_EQ(tree_.OpenNamespaces(namespaces, pa), STATUS_OK);
  ASSERT_EQ(namespaces->Count(), 1) << "the prefix xml is not among them";
  WideView uri, prefix;
  ASSERT_TRUE(namespaces->Get(0, uri, prefix));
  EXPECT_EQ(ToUtf8(prefix), "p");
  // The result is the position in the list, and -1 when the prefix is in scope but bound to
  // another URI.
  EXPECT_EQ(tree_.FindNamespace(pa, u"urn:p", u"p"), 0);
  EXPECT_EQ(tree_.FindNamespace(pa, u"urn:q", u"p"), -1);
}

}  // namespace
}  // namespace torvi
