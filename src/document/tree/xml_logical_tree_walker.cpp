/*
 * Shows a subtree of the element tree as XML nodes, one at a time. A successful move picks a
 * target, and Read then fills node_ for it from scratch. A null current_ is a place of its own,
 * one step above the start, from which the first child is the start again. Nodes without an XML
 * form are passed over among children and siblings.
 */
#include "document/tree/xml_logical_tree_walker.h"

#include "document/html_element.h"

namespace torvi {
namespace {

using Kind = XmlTreeWalker::Kind;

/// Nothing for a node that XML has no form for.
std::optional<Kind> KindOf(const HtmlElement& node) {
  if (node.IsElement()) return Kind::Element;
  if (node.IsTextOrGroup()) return node.IsCdata() ? Kind::Cdata : Kind::Text;
  switch (node.type()) {
    case ElementType::Root: return Kind::Document;
    case ElementType::Comment: return Kind::Comment;
    case ElementType::ProcessingInstruction: return Kind::ProcessingInstruction;
    case ElementType::Doctype:
      return node.parent() && node.parent()->IsRoot() ? std::optional(Kind::Doctype) : std::nullopt;
    default: return std::nullopt;
  }
}

const HtmlElement* FirstReportedFrom(const HtmlElement* node) {
  while (node && !KindOf(*node)) node = node->NextSiblingActual();
  return node;
}

// The nearest xml:space on the element or an ancestor decides, so an inner value other than
// preserve turns off an outer preserve.
bool PreservesSpace(const HtmlElement* element) {
  for (; element; element = element->ParentActual())
    if (const auto value = element->GetAttrAsText(XmlAttr::Space)) return value == u"preserve";
  return false;
}

XmlNameRef NameOf(const HtmlAttrEntry& attribute) {
  return XmlNamespaceTable::Get().MakeName(attribute.ns, attribute.Name());
}

}  // namespace

XmlLogicalTreeWalker::XmlLogicalTreeWalker(const HtmlElement& start, const HtmlElement* designated_root)
    : start_(start), designated_root_(designated_root ? designated_root : &start), current_(&start) {
  Read();
}

bool XmlLogicalTreeWalker::Move(Direction direction) {
  const bool below_start = !IsAboveStart() && current_ != &start_;
  const HtmlElement* target = nullptr;
  switch (direction) {
    case Direction::FirstChild:
      if (IsAboveStart())
        target = &start_;
      else if (!current_->IsTextOrGroup())
        target = FirstReportedFrom(current_->FirstChildActual());
      break;
    case Direction::NextSibling:
      if (below_start) target = FirstReportedFrom(current_->NextSiblingActual());
      break;
    case Direction::Parent:
      if (below_start) target = current_->ParentActual();
      break;
  }
  // Only a start that is an element can be left upwards. The target stays null then, and Read
  // leaves node_ empty. A move that fails changes nothing.
  const bool rises_above_start = direction == Direction::Parent && current_ == &start_ && start_.IsElement();
  if (!target && !rises_above_start) return false;
  current_ = target;
  Read();
  return true;
}

void XmlLogicalTreeWalker::Read() {
  node_ = {};
  texts_.clear();
  if (IsAboveStart()) return;
  // The start is not filtered by KindOf, so it may have no XML form and is then given as text.
  node_.kind = KindOf(*current_).value_or(Kind::Text);
  if (node_.kind == Kind::Element) return ReadElement();
  if (node_.kind == Kind::ProcessingInstruction) node_.name.local_part = current_->GetPiTarget();
  node_.text = current_->IsTextOrGroup() ? WideView(texts_.emplace_back(current_->GetTextContent()))
                                         : current_->GetTextAttr(HtmlAttr::Content);
}

void XmlLogicalTreeWalker::ReadElement() {
  node_.name = XmlNameOfElement(*current_);
  node_.is_designated_root = current_ == designated_root_;
  node_.preserves_space = PreservesSpace(current_);
  node_.is_html = current_->ns_index() == NamespaceIndex::Html;
  for (const HtmlAttrEntry& entry : current_->attributes()) {
    if (entry.key.IsInternal()) continue;
    // The attributes borrow their values from texts_. A deque keeps its elements in place as it
    // grows, where a vector would move them and break the earlier views.
    node_.attributes.push_back(
        {NameOf(entry), texts_.emplace_back(current_->AttrValueText(entry)), entry.specified, entry.is_id});
  }
}

XmlNameRef XmlNameOfElement(const HtmlElement& element) {
  return XmlNamespaceTable::Get().MakeName(element.ns_index(), element.GetName());
}

Status XmlNamespaceDeclarationsOfElement(XmlNamespaceChain& chain, const HtmlElement& element) {
  // The path is gathered from the element upwards and used from its back, so outer declarations
  // come first. For c in b in a, the levels are 0 for a, 1 for b and 2 for c.
  std::vector<const HtmlElement*> path;
  for (const HtmlElement* each = &element; each && !each->IsRoot(); each = each->ParentActual()) path.push_back(each);
  for (int level = 0; !path.empty(); ++level, path.pop_back()) {
    for (const HtmlAttrEntry& entry : path.back()->attributes())
      if (!entry.key.IsInternal())
        RETURN_IF_ERROR(chain.ProcessAttribute(NameOf(entry), path.back()->AttrValueText(entry), level));
  }
  return STATUS_OK;
}

}  // namespace torvi
