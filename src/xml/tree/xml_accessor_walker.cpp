/*
 * Answers navigation, attribute, namespace, text and ID queries on a tree by stepping through its
 * parent, child and sibling links. Successor and Predecessor follow document order, and the
 * searches built on them return the first node that Passes accepts, or None. Those searches end at
 * filter_.stop and do not return it. While walking_ is above zero, MatchesFilter accepts every
 * node, so that during a walk the filter is applied by Passes alone.
 */
#include "xml/tree/xml_accessor_walker.h"

#include "xml/names/xml_namespace_declaration.h"

namespace torvi {

// An empty part of the wanted name accepts anything: with only the local part "a" given, an "a" of
// any namespace matches.
bool XmlNameMatchesWanted(const XmlNameRef& name, const XmlExpandedName& wanted) {
  return (wanted.local_part.empty() || name.local_part == wanted.local_part) &&
         (wanted.uri.empty() || name.uri == wanted.uri);
}

void XmlAccessorWalker::SetFilterType(XmlTreeNodeType type, bool text_and_cdata) {
  filter_.type = type;
  filter_.text_and_cdata = text_and_cdata;
}

Status XmlAccessorWalker::SetFilterName(const XmlNameRef& name) {
  filter_.name = XmlExpandedName{WideString(name.uri), WideString(name.local_part)};
  return STATUS_OK;
}

Status XmlAccessorWalker::SetFilterAttribute(const XmlNameRef& name) {
  filter_.attribute = XmlExpandedName{WideString(name.uri), WideString(name.local_part)};
  return STATUS_OK;
}

Status XmlAccessorWalker::SetFilterAttributeValue(WideView value) {
  filter_.value = WideString(value);
  return STATUS_OK;
}

// A count rather than a flag, since walks nest: GetPreviousPreceding calls IsAncestorOrSelf, which
// starts a walk of its own.
bool XmlAccessorWalker::MatchesFilter(XmlTreeNode node) { return walking_ > 0 || Passes(node); }

bool XmlAccessorWalker::Passes(XmlTreeNode node) {
  const XmlTreeNodeType type = tree_.GetNodeType(node);
  if (filter_.type && type != *filter_.type) return false;
  if (filter_.name && (type != XmlTreeNodeType::Element || !XmlNameMatchesWanted(tree_.GetName(node), *filter_.name)))
    return false;
  if (!filter_.attribute && !filter_.value) return true;
  if (type != XmlTreeNodeType::Element) return false;
  XmlTreeAttributeIterator& attributes = tree_.OpenAttributes(node, {.skip_namespace_declarations = true});
  WideString buffer;
  for (int index = 0, count = attributes.Count(); index < count; ++index) {
    XmlTreeAttribute attribute;
    if (IsError(attributes.Get(index, attribute, buffer))) continue;
    // One attribute has to meet both conditions: when a="1" is wanted, an element with a="2" and
    // b="1" does not pass.
    if (filter_.attribute && !XmlNameMatchesWanted(attribute.name, *filter_.attribute)) continue;
    if (filter_.value && attribute.value != *filter_.value) continue;
    return true;
  }
  return false;
}

// Gives the first node after the whole subtree in document order, by climbing until a node has a
// next sibling. Climbing up to the stop node gives None, so walks inside it stay there.
XmlTreeNode XmlAccessorWalker::AfterSubtree(XmlTreeNode node) const {
  for (XmlTreeNode each = node; each != XmlTreeNode::None; each = tree_.GetParent(each)) {
    if (each == filter_.stop) return XmlTreeNode::None;
    if (const XmlTreeNode next = tree_.GetNextSibling(each); next != XmlTreeNode::None) return next;
  }
  return XmlTreeNode::None;
}

XmlTreeNode XmlAccessorWalker::Successor(XmlTreeNode node) const {
  if (const XmlTreeNode child = tree_.GetFirstChild(node); child != XmlTreeNode::None) return child;
  return AfterSubtree(node);
}

// The reverse of Successor: the deepest last descendant of the previous sibling, or else the
// parent. If b holds c and d, and e follows b, then e leads to d, and c to b.
XmlTreeNode XmlAccessorWalker::Predecessor(XmlTreeNode node) const {
  XmlTreeNode previous = tree_.GetPreviousSibling(node);
  if (previous == XmlTreeNode::None) return tree_.GetParent(node);
  // The stop node is not entered, so that the calling loop meets it and ends.
  while (previous != filter_.stop) {
    const XmlTreeNode last = tree_.GetLastChild(previous);
    if (last == XmlTreeNode::None) break;
    previous = last;
  }
  return previous;
}

XmlTreeNode XmlAccessorWalker::GetDocumentElement() {
  const Walking walking(*this);
  XmlTreeNode child = tree_.GetFirstChild(tree_.GetRoot());
  while (child != XmlTreeNode::None && tree_.GetNodeType(child) != XmlTreeNodeType::Element)
    child = tree_.GetNextSibling(child);
  return child;
}

XmlTreeNode XmlAccessorWalker::GetNextAncestor(XmlTreeNode node) {
  const Walking walking(*this);
  for (XmlTreeNode each = tree_.GetParent(node); each != XmlTreeNode::None; each = tree_.GetParent(each)) {
    if (each == filter_.stop) return XmlTreeNode::None;
    if (Passes(each)) return each;
  }
  return XmlTreeNode::None;
}

XmlTreeNode XmlAccessorWalker::GetNextInDocument(XmlTreeNode node) {
  const Walking walking(*this);
  for (XmlTreeNode each = Successor(node); each != XmlTreeNode::None && each != filter_.stop; each = Successor(each))
    if (Passes(each)) return each;
  return XmlTreeNode::None;
}

// Starting behind the subtree leaves out the node's descendants; the nodes after it are entered as
// usual.
XmlTreeNode XmlAccessorWalker::GetFirstFollowing(XmlTreeNode node) {
  const Walking walking(*this);
  for (XmlTreeNode each = AfterSubtree(node); each != XmlTreeNode::None && each != filter_.stop; each = Successor(each))
    if (Passes(each)) return each;
  return XmlTreeNode::None;
}

// Goes on from a node in the subtree up to the first node behind it. With c and d in subtree b and
// no filter set, c leads to d, and d to None.
XmlTreeNode XmlAccessorWalker::GetNextDescendant(XmlTreeNode node, XmlTreeNode subtree) {
  const Walking walking(*this);
  const XmlTreeNode end = AfterSubtree(subtree);
  for (XmlTreeNode each = Successor(node); each != XmlTreeNode::None && each != end && each != filter_.stop;
       each = Successor(each))
    if (Passes(each)) return each;
  return XmlTreeNode::None;
}

XmlTreeNode XmlAccessorWalker::GetPreviousInDocument(XmlTreeNode node) {
  const Walking walking(*this);
  for (XmlTreeNode each = Predecessor(node); each != XmlTreeNode::None && each != filter_.stop;
       each = Predecessor(each))
    if (Passes(each)) return each;
  return XmlTreeNode::None;
}

// Predecessor also passes through ancestors, which are left out here. They are judged against
// origin, not node, so a caller can pass each result as the next node and keep origin fixed.
XmlTreeNode XmlAccessorWalker::GetPreviousPreceding(XmlTreeNode node, XmlTreeNode origin) {
  const Walking walking(*this);
  for (XmlTreeNode each = Predecessor(node); each != XmlTreeNode::None && each != filter_.stop;
       each = Predecessor(each))
    if (!IsAncestorOrSelf(each, origin) && Passes(each)) return each;
  return XmlTreeNode::None;
}

bool XmlAccessorWalker::IsAncestorOrSelf(XmlTreeNode ancestor, XmlTreeNode node) {
  const Walking walking(*this);
  for (XmlTreeNode each = node; each != XmlTreeNode::None; each = tree_.GetParent(each))
    if (each == ancestor) return true;
  return false;
}

int XmlAccessorWalker::Depth(XmlTreeNode node) const {
  int depth = 0;
  for (XmlTreeNode each = tree_.GetParent(node); each != XmlTreeNode::None; each = tree_.GetParent(each)) ++depth;
  return depth;
}

// Brings both nodes to the same depth, then climbs in step until they share a parent. With depths
// 4 and 2, a climbs two steps first.
bool XmlAccessorWalker::Precedes(XmlTreeNode a, XmlTreeNode b) {
  const Walking walking(*this);
  int depth_a = Depth(a);
  int depth_b = Depth(b);
  // An ancestor comes before its descendants.
  for (; depth_a > depth_b; --depth_a) {
    a = tree_.GetParent(a);
    if (a == b) return false;
  }
  for (; depth_b > depth_a; --depth_b) {
    b = tree_.GetParent(b);
    if (b == a) return true;
  }
  while (tree_.GetParent(a) != tree_.GetParent(b)) {
    a = tree_.GetParent(a);
    b = tree_.GetParent(b);
  }
  // The two are siblings now, and b comes first only if it is found to the left of a.
  for (XmlTreeNode each = tree_.GetPreviousSibling(a); each != XmlTreeNode::None; each = tree_.GetPreviousSibling(each))
    if (each == b) return false;
  return true;
}

// An attribute that cannot be read ends the search with its error, unlike in Passes, which skips
// it. Without a match the result is STATUS_ERROR and out is left alone.
Status XmlAccessorWalker::FindAttribute(XmlTreeAttributeIterator& attributes, const XmlNameRef& name,
                                        XmlTreeAttribute& out, WideString& buffer) {
  for (int index = 0, count = attributes.Count(); index < count; ++index) {
    // Cleared before each read but not after the match, since out may refer to it.
    buffer.clear();
    XmlTreeAttribute attribute;
    RETURN_IF_ERROR(attributes.Get(index, attribute, buffer));
    if (attribute.name.SameExpandedName(name)) {
      out = attribute;
      return STATUS_OK;
    }
  }
  return STATUS_ERROR;
}

Status XmlAccessorWalker::GetAttribute(XmlTreeNode node, const XmlNameRef& name, XmlTreeAttribute& out,
                                       WideString& buffer) {
  return FindAttribute(tree_.OpenAttributes(node, {.skip_namespace_declarations = true}), name, out, buffer);
}

int XmlAccessorWalker::FindAttributeIndex(XmlTreeAttributeIterator& attributes, const XmlNameRef& name) {
  WideString buffer;
  for (int index = 0, count = attributes.Count(); index < count; ++index) {
    XmlTreeAttribute attribute;
    if (IsOk(attributes.Get(index, attribute, buffer)) && attribute.name.SameExpandedName(name)) return index;
  }
  return -1;
}

// The index counts without namespace declarations, so it fits only an iterator opened with the
// same option.
int XmlAccessorWalker::GetAttributeIndex(XmlTreeNode node, const XmlNameRef& name) {
  return FindAttributeIndex(tree_.OpenAttributes(node, {.skip_namespace_declarations = true}), name);
}

bool XmlAccessorWalker::HasAttributeIn(XmlTreeAttributeIterator& attributes, const XmlNameRef& name,
                                       std::optional<WideView> value) {
  WideString buffer;
  XmlTreeAttribute attribute;
  if (IsError(FindAttribute(attributes, name, attribute, buffer))) return false;
  return !value || attribute.value == *value;
}

bool XmlAccessorWalker::HasAttribute(XmlTreeNode node, const XmlNameRef& name, std::optional<WideView> value) {
  return HasAttributeIn(tree_.OpenAttributes(node, {.skip_namespace_declarations = true}), name, value);
}

// Lists the namespaces in scope at the node. The walker has a single iterator for this, so opening
// it for another node replaces the earlier list, while a repeated call for the same node reuses
// it.
Status XmlAccessorWalker::OpenNamespaces(XmlTreeNamespaceIterator*& out, XmlTreeNode node) {
  out = &namespaces_;
  if (namespaces_.IsOpenFor(node)) return STATUS_OK;
  namespaces_.Close();
  const Walking walking(*this);
  std::vector<XmlTreeNode> path;
  // Collected from the node upwards and used from the back, so declarations are processed from the
  // root inwards and the nearest ends up innermost.
  for (XmlTreeNode each = node; each != XmlTreeNode::None; each = tree_.GetParent(each)) path.push_back(each);
  XmlNamespaceChain chain;
  WideString buffer;
  for (int level = 0; !path.empty(); ++level, path.pop_back()) {
    if (tree_.GetNodeType(path.back()) != XmlTreeNodeType::Element) continue;
    XmlTreeAttributeIterator& attributes = tree_.OpenAttributes(path.back(), {.specified_only = true});
    for (int index = 0, count = attributes.Count(); index < count; ++index) {
      XmlTreeAttribute attribute;
      RETURN_IF_ERROR(attributes.Get(index, attribute, buffer));
      RETURN_IF_ERROR(chain.ProcessAttribute(attribute.name, attribute.value, level));
    }
  }
  // The prefixed declarations, innermost first, then the default namespace, also one that undeclares it.
  std::vector<XmlTreeNamespaceIterator::Entry> entries;
  // A prefix declared again further in is found there first, so the outer declaration is left out.
  for (const XmlNamespaceDeclaration* each = chain.Innermost(); each; each = each->next.get())
    if (!each->prefix.empty() && chain.FindPrefix(each->prefix) == each) entries.push_back({each->uri, each->prefix});
  if (const XmlNamespaceDeclaration* default_declaration = chain.FindPrefix({}))
    entries.push_back({default_declaration->uri, {}});
  namespaces_.Open(node, std::move(entries));
  return STATUS_OK;
}

// Joins the text and CDATA nodes of the subtree in document order; without any, out is empty. A
// single piece that the tree holds itself is not copied, so out may refer to the tree or to
// buffer.
Status XmlAccessorWalker::GetStringValue(WideView& out, XmlTreeNode node, WideString& buffer) {
  const Walking walking(*this);
  const XmlTreeNode end = AfterSubtree(node);
  out = {};
  int pieces = 0;
  WideString scratch;
  for (XmlTreeNode each = node; each != XmlTreeNode::None && each != end; each = Successor(each)) {
    const XmlTreeNodeType type = tree_.GetNodeType(each);
    if (type != XmlTreeNodeType::Text && type != XmlTreeNodeType::Cdata) continue;
    WideView text;
    RETURN_IF_ERROR(tree_.GetNodeValue(text, each, scratch));
    if (++pieces == 1) {
      out = text;
      // A piece that the tree built in the scratch buffer would not outlive the next one.
      if (text.data() == scratch.data()) out = buffer.assign(text);
      continue;
    }
    // The first piece may still lie in the tree and has to be in buffer before the second is
    // appended.
    if (pieces == 2) buffer.assign(out);
    buffer.append(text);
    // Renewed each time, since appending may move the buffer's text.
    out = buffer;
  }
  return STATUS_OK;
}

// The first call walks the tree and fills ids_; later calls only look up. An unknown ID gives
// STATUS_OK with None.
Status XmlAccessorWalker::GetElementById(XmlTreeNode& out, WideView id) {
  if (!ids_built_) {
    const Walking walking(*this);
    WideString buffer;
    for (XmlTreeNode each = tree_.GetRoot(); each != XmlTreeNode::None; each = Successor(each)) {
      if (tree_.GetNodeType(each) != XmlTreeNodeType::Element) continue;
      XmlTreeAttributeIterator& attributes = tree_.OpenAttributes(each, {.skip_namespace_declarations = true});
      for (int index = 0, count = attributes.Count(); index < count; ++index) {
        XmlTreeAttribute attribute;
        if (IsError(attributes.Get(index, attribute, buffer)) || !attribute.is_id) continue;
        // With a duplicate ID, the first element in document order keeps it.
        if (!attribute.value.empty()) ids_.try_emplace(WideString(attribute.value), each);
        // Only the first readable ID attribute of an element counts, even when its value is empty.
        break;
      }
    }
    ids_built_ = true;
  }
  const auto found = ids_.find(WideString(id));
  out = found == ids_.end() ? XmlTreeNode::None : found->second;
  return STATUS_OK;
}

}  // namespace torvi
