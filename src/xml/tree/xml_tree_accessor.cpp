/*
 * Gives the derived tree operations their default bodies by handing each call to the walker the
 * accessor owns, which in turn reads the tree through its virtual primitives. CreateWalker has to
 * run before any of these defaults, since they dereference the walker pointer without a test. The
 * node filter lives in that walker too, so what one caller sets stays in force for the next until
 * ResetFilter. FindNamespace is the exception that does its own work, on top of OpenNamespaces.
 */
#include "xml/tree/xml_tree_accessor.h"

#include "xml/tree/xml_accessor_walker.h"

namespace torvi {

// The views point into the stored entries, so the next Open or Close ends them. On false both
// outputs keep their old values.
bool XmlTreeNamespaceIterator::Get(int index, WideView& uri, WideView& prefix) const {
  if (index < 0 || index >= Count()) return false;
  uri = entries_[static_cast<size_t>(index)].uri;
  prefix = entries_[static_cast<size_t>(index)].prefix;
  return true;
}

XmlTreeAccessor::XmlTreeAccessor() = default;
// Defined here, where XmlAccessorWalker is a complete type: the header only declares it, and the
// unique_ptr needs the full type to delete it.
XmlTreeAccessor::~XmlTreeAccessor() = default;

// The walker's constructor only binds the reference, so a tree can call this from its own
// constructor. A second call replaces the walker and drops its filter.
void XmlTreeAccessor::CreateWalker() { walker_ = std::make_unique<XmlAccessorWalker>(*this); }

XmlTreeNode XmlTreeAccessor::GetDocumentElement() { return walker_->GetDocumentElement(); }
XmlTreeNode XmlTreeAccessor::GetNextAncestor(XmlTreeNode node) { return walker_->GetNextAncestor(node); }
XmlTreeNode XmlTreeAccessor::GetNextInDocument(XmlTreeNode node) { return walker_->GetNextInDocument(node); }
XmlTreeNode XmlTreeAccessor::GetNextDescendant(XmlTreeNode node, XmlTreeNode subtree) {
  return walker_->GetNextDescendant(node, subtree);
}
XmlTreeNode XmlTreeAccessor::GetFirstFollowing(XmlTreeNode node) { return walker_->GetFirstFollowing(node); }
XmlTreeNode XmlTreeAccessor::GetPreviousInDocument(XmlTreeNode node) { return walker_->GetPreviousInDocument(node); }
XmlTreeNode XmlTreeAccessor::GetPreviousPreceding(XmlTreeNode node, XmlTreeNode origin) {
  return walker_->GetPreviousPreceding(node, origin);
}
bool XmlTreeAccessor::IsAncestorOrSelf(XmlTreeNode ancestor, XmlTreeNode node) {
  return walker_->IsAncestorOrSelf(ancestor, node);
}
bool XmlTreeAccessor::Precedes(XmlTreeNode a, XmlTreeNode b) { return walker_->Precedes(a, b); }

void XmlTreeAccessor::SetFilterStop(XmlTreeNode node) { walker_->SetFilterStop(node); }
void XmlTreeAccessor::SetFilterType(XmlTreeNodeType type, bool text_and_cdata) {
  walker_->SetFilterType(type, text_and_cdata);
}
// The name cache is ignored and keeps the values it came with.
Status XmlTreeAccessor::SetFilterName(const XmlNameRef& name, XmlTreeNameCache*) {
  return walker_->SetFilterName(name);
}
Status XmlTreeAccessor::SetFilterAttribute(const XmlNameRef& name) { return walker_->SetFilterAttribute(name); }
Status XmlTreeAccessor::SetFilterAttributeValue(WideView value) { return walker_->SetFilterAttributeValue(value); }
void XmlTreeAccessor::ResetFilter() { walker_->ResetFilter(); }
bool XmlTreeAccessor::MatchesFilter(XmlTreeNode node) { return walker_->MatchesFilter(node); }

Status XmlTreeAccessor::FindAttribute(XmlTreeAttributeIterator& attributes, const XmlNameRef& name,
                                      XmlTreeAttribute& out, WideString& buffer) {
  return walker_->FindAttribute(attributes, name, out, buffer);
}
Status XmlTreeAccessor::GetAttribute(XmlTreeNode node, const XmlNameRef& name, XmlTreeAttribute& out,
                                     WideString& buffer) {
  return walker_->GetAttribute(node, name, out, buffer);
}
int XmlTreeAccessor::FindAttributeIndex(XmlTreeAttributeIterator& attributes, const XmlNameRef& name) {
  return walker_->FindAttributeIndex(attributes, name);
}
int XmlTreeAccessor::GetAttributeIndex(XmlTreeNode node, const XmlNameRef& name) {
  return walker_->GetAttributeIndex(node, name);
}
bool XmlTreeAccessor::HasAttributeIn(XmlTreeAttributeIterator& attributes, const XmlNameRef& name,
                                     std::optional<WideView> value) {
  return walker_->HasAttributeIn(attributes, name, value);
}
bool XmlTreeAccessor::HasAttribute(XmlTreeNode node, const XmlNameRef& name, std::optional<WideView> value) {
  return walker_->HasAttribute(node, name, value);
}
Status XmlTreeAccessor::OpenNamespaces(XmlTreeNamespaceIterator*& out, XmlTreeNode node) {
  return walker_->OpenNamespaces(out, node);
}
// Both texts must match exactly. With the entries (u, a) and (v, empty), asking for v with an
// empty prefix gives 1, while v with a gives -1.
int XmlTreeAccessor::FindNamespace(XmlTreeNode node, WideView uri, WideView prefix) {
  XmlTreeNamespaceIterator* namespaces = nullptr;
  // A failed open also yields -1, so the caller cannot tell it from an absent namespace.
  if (IsError(OpenNamespaces(namespaces, node))) return -1;
  WideView each_uri, each_prefix;
  // Get turning false at the count is what ends the loop.
  for (int index = 0; namespaces->Get(index, each_uri, each_prefix); ++index)
    if (each_uri == uri && each_prefix == prefix) return index;
  return -1;
}
Status XmlTreeAccessor::GetStringValue(WideView& out, XmlTreeNode node, WideString& buffer) {
  return walker_->GetStringValue(out, node, buffer);
}
Status XmlTreeAccessor::GetElementById(XmlTreeNode& out, WideView id) { return walker_->GetElementById(out, id); }

}  // namespace torvi
