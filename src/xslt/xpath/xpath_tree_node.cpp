/*
 * Presents the nodes of a tree as XPath nodes and answers what expressions ask of them: identity,
 * hash, document order, names and string values. An attribute or namespace node borrows its
 * element's handle and is told apart by its name, so equality, hashing and ordering look at the
 * name only for those two kinds. Adjacent text and CDATA siblings count as one node, and whatever
 * reads such text first walks back to the start of the run. Equality compares handles, however, so
 * text nodes of one run compare equal only when they were built from the same member, which
 * OfRunStart ensures.
 */
#include "xslt/xpath/xpath_tree_node.h"

#include <functional>

#include "xml/names/xml_characters.h"

namespace torvi {

// CDATA folds into Text, so no later code that looks at the kind can tell the two apart. The
// return after the switch is reached only by a value outside the enumeration.
XPathNodeKind XPathKindOfTreeType(XmlTreeNodeType type) {
  switch (type) {
    case XmlTreeNodeType::Root: return XPathNodeKind::Root;
    case XmlTreeNodeType::Element: return XPathNodeKind::Element;
    case XmlTreeNodeType::Text:
    case XmlTreeNodeType::Cdata: return XPathNodeKind::Text;
    case XmlTreeNodeType::Comment: return XPathNodeKind::Comment;
    case XmlTreeNodeType::ProcessingInstruction: return XPathNodeKind::ProcessingInstruction;
    case XmlTreeNodeType::Doctype: return XPathNodeKind::Doctype;
  }
  return XPathNodeKind::Element;
}

namespace {

bool IsTextType(XmlTreeNodeType type) { return type == XmlTreeNodeType::Text || type == XmlTreeNodeType::Cdata; }

/// The sibling in one direction. Callers see that no filter is set.
XmlTreeNode UnfilteredSibling(XmlTreeAccessor& tree, XmlTreeNode node, bool next) {
  return next ? tree.GetNextSibling(node) : tree.GetPreviousSibling(node);
}

// The given node is taken to be text without a check. For siblings element, text, CDATA, text, a
// start at the last one steps back twice and stops at the first text, because the element ends the
// run. The cost grows with the length of the run.
XmlTreeNode RunStart(XmlTreeAccessor& tree, XmlTreeNode node) {
  for (XmlTreeNode previous = UnfilteredSibling(tree, node, false);
       previous != XmlTreeNode::None && IsTextType(tree.GetNodeType(previous));
       previous = UnfilteredSibling(tree, node, false))
    node = previous;
  return node;
}

}  // namespace

// For "ab" the hash starts at 2, becomes 98 + 3 * 2 = 104 with the b, then 97 + 3 * 104 = 409 with
// the a. Overflow wraps, as the arithmetic is unsigned.
uint32_t XPathTextHash(WideView text) {
  uint32_t hash = static_cast<uint32_t>(text.size());
  for (size_t index = text.size(); index-- > 0;) hash = text[index] + 3 * hash;
  return text.empty() ? 0 : hash;
}

// The handle is kept as given, even for text in the middle of a run. Such a node reads the same
// string value as the run's first node but does not equal it.
XPathTreeNode XPathTreeNode::Of(XmlTreeAccessor& tree, XmlTreeNode handle) {
  XPathTreeNode node;
  node.tree = &tree;
  node.handle = handle;
  node.kind = XPathKindOfTreeType(tree.GetNodeType(handle));
  return node;
}

XPathTreeNode XPathTreeNode::OfRunStart(XmlTreeAccessor& tree, XmlTreeNode handle) {
  XPathTreeNode node = Of(tree, handle);
  if (node.kind == XPathNodeKind::Text) node.handle = RunStart(tree, handle);
  return node;
}

// The element is not searched for the name here. An attribute that does not exist shows up only
// later, for example as an empty string value.
XPathTreeNode XPathTreeNode::Attribute(XmlTreeAccessor& tree, XmlTreeNode element, const XmlNameRef& name) {
  XPathTreeNode node;
  node.tree = &tree;
  node.handle = element;
  node.kind = XPathNodeKind::Attribute;
  node.name = XmlCompleteName(name);
  return node;
}

XPathTreeNode XPathTreeNode::Namespace(XmlTreeAccessor& tree, XmlTreeNode element, WideView prefix, WideView uri) {
  XPathTreeNode node;
  node.tree = &tree;
  node.handle = element;
  node.kind = XPathNodeKind::Namespace;
  node.name.uri = uri;
  node.name.local_part = prefix;
  return node;
}

// The name is compared only for attributes and namespaces, where several nodes share one handle
// and kind. For the other kinds the handle within its tree is already unique.
bool XPathTreeNode::Equals(const XPathTreeNode& other) const {
  if (this == &other) return true;
  if (kind != other.kind || handle != other.handle || tree != other.tree) return false;
  return !IsAttributeOrNamespace() || name == other.name;
}

// Agrees with Equals, since what goes in is equal for equal nodes. Tree and kind are left out, so
// the same handle in two trees collides and Equals has to decide. The shift drops two bits:
// handles 4 to 7 all give 1.
size_t XPathTreeNode::Hash() const {
  size_t hash = static_cast<size_t>(handle) >> 2;
  if (IsAttributeOrNamespace()) hash ^= XPathTextHash(name.local_part) ^ XPathTextHash(name.uri);
  return hash;
}

// The position counts only real attributes, as namespace declarations are skipped. It is
// comparable only between attributes of the same element.
int XPathTreeNode::AttributeIndex() const {
  return tree->FindAttributeIndex(tree->GetAttributes(handle, {.skip_namespace_declarations = true}), name.AsRef());
}

bool XPathTreeNode::PrecedesOrEquals(const XPathTreeNode& other) const {
  if (Equals(other)) return true;
  // Two trees may share a base URL, and then their addresses decide. std::less gives a total order
  // even for unrelated pointers, which sorting relies on; that order holds only while the trees
  // live.
  if (tree != other.tree) {
    const WideString mine = tree->GetBaseUrl().UniName();
    const WideString theirs = other.tree->GetBaseUrl().UniName();
    if (mine != theirs) return mine < theirs;
    return std::less<const XmlTreeAccessor*>()(tree, other.tree);
  }
  if (handle == other.handle) {
    if (kind == other.kind) {
      // Equal nodes have already returned, so the two names differ and a strict comparison is
      // enough.
      if (kind == XPathNodeKind::Attribute) return AttributeIndex() < other.AttributeIndex();
      if (kind == XPathNodeKind::Namespace)
        return tree->FindNamespace(handle, name.uri, name.local_part) <
               tree->FindNamespace(handle, other.name.uri, other.name.local_part);
      return true;
    }
    // The element, then its namespace nodes, then its attributes.
    const auto rank = [](XPathNodeKind each) {
      return each == XPathNodeKind::Attribute ? 2 : each == XPathNodeKind::Namespace ? 1 : 0;
    };
    // With an attribute on the left and its element on the right this is 2 < 0, so false; the
    // other way round it is true.
    return rank(kind) < rank(other.kind);
  }
  // Attributes and namespaces take part with their element's handle, so they come before the
  // element's children, just as the element does.
  return tree->Precedes(handle, other.handle);
}

XmlNameRef XPathTreeNode::GetExpandedName() const {
  switch (kind) {
    case XPathNodeKind::Element: return tree->GetName(handle);
    case XPathNodeKind::Attribute: return name.AsRef();
    case XPathNodeKind::Namespace: return {{}, name.local_part, {}};
    case XPathNodeKind::ProcessingInstruction: return {{}, tree->GetPITarget(handle), {}};
    default: return {};
  }
}

WideString XPathTreeNode::GetQualifiedName() const {
  const XmlNameRef qualified = kind == XPathNodeKind::Element ? tree->GetName(handle) : name.AsRef();
  return qualified.QName();
}

// Text is added behind what the buffer already holds. A failure in the middle of a run leaves the
// pieces appended so far.
void XPathTreeNode::AppendStringValue(WideString& buffer) const {
  WideString scratch;
  WideView text;
  switch (kind) {
    case XPathNodeKind::Root:
    case XPathNodeKind::Element:
      RaiseIfError(tree->GetStringValue(text, handle, scratch));
      buffer.append(text);
      return;
    case XPathNodeKind::Text:
      // Starting from the run's first node gives the whole text whichever member the handle names:
      // text a, CDATA b and text c give "abc" from each of them.
      for (XmlTreeNode each = RunStart(*tree, handle); each != XmlTreeNode::None && IsTextType(tree->GetNodeType(each));
           each = UnfilteredSibling(*tree, each, true)) {
        RaiseIfError(tree->GetNodeValue(text, each, scratch));
        buffer.append(text);
      }
      return;
    case XPathNodeKind::Attribute: {
      XmlTreeAttribute attribute;
      // A lookup that fails adds nothing and is not raised, unlike the failures of the other
      // kinds.
      if (IsOk(tree->FindAttribute(tree->GetAttributes(handle, {.skip_namespace_declarations = true}), name.AsRef(),
                                   attribute, scratch)))
        buffer.append(attribute.value);
      return;
    }
    case XPathNodeKind::Namespace: buffer.append(name.uri); return;
    case XPathNodeKind::ProcessingInstruction:
    case XPathNodeKind::Comment:
      RaiseIfError(tree->GetNodeValue(text, handle, scratch));
      buffer.append(text);
      return;
    case XPathNodeKind::Doctype: return;
  }
}

bool XPathTreeNode::StringValueEquals(WideView text) const {
  // A doctype appends nothing to a string value, yet it must not equal even an empty text, so it
  // is refused before the comparison.
  if (kind == XPathNodeKind::Doctype) return false;
  return GetStringValue() == text;
}

// Looks at the run from its start and stops at the first piece that is not white space, so the
// answer is the same for every member of the run.
bool XPathTreeNode::IsWhitespaceRun() const {
  if (kind != XPathNodeKind::Text) return true;
  for (XmlTreeNode each = RunStart(*tree, handle); each != XmlTreeNode::None && IsTextType(tree->GetNodeType(each));
       each = UnfilteredSibling(*tree, each, true))
    if (!tree->IsWhitespaceText(each)) return false;
  return true;
}

}  // namespace torvi
