/*
 * Builds a linked node tree and answers tree queries on it. Parser tokens and transformation
 * output end in the same Add functions, which hang nodes below `current_`; starting an element
 * moves it down and ending one moves it up, so calls must come in document order. Readers get node
 * addresses as handles, and navigation passes over nodes that the accessor's filter rejects.
 * Attributes are kept in their element, not as nodes, and those flagged as ids also fill the map
 * behind GetElementById.
 */
#include "xslt/tree/stored_tree.h"

#include "xml/names/xml_characters.h"
#include "xml/xml_parser.h"

namespace torvi {

StoredTree::StoredTree() { CreateWalker(); }
StoredTree::~StoredTree() = default;

// Each node is allocated on its own, so the raw links, `current_` and handles given out stay valid
// when `nodes_` grows. `current_` is left alone; only AddElement moves it down.
StoredTree::Node& StoredTree::Append(XmlTreeNodeType type) {
  Node& node = *nodes_.emplace_back(std::make_unique<Node>());
  node.type = type;
  node.parent = current_;
  // The old last child must be read before `last_child` is overwritten below: it becomes the
  // previous sibling and receives the forward link.
  node.previous = current_->last_child;
  (current_->last_child ? current_->last_child->next : current_->first_child) = &node;
  current_->last_child = &node;
  return node;
}

void StoredTree::AddElement(const XmlNameRef& name) {
  Node& element = Append(XmlTreeNodeType::Element);
  element.name = XmlCompleteName(name);
  current_ = &element;
}

void StoredTree::AddAttribute(const XmlNameRef& name, WideView value, AttributeFlags flags) {
  if (current_->type != XmlTreeNodeType::Element || current_->first_child) return;
  const Attribute& attribute =
      current_->attributes.emplace_back(Attribute{XmlCompleteName(name), WideString(value), flags.is_id});
  // The first element to claim an id keeps it; a later duplicate leaves the map unchanged.
  if (flags.is_id) ids_.try_emplace(attribute.value, current_);
}

void StoredTree::AddText(WideView text) {
  // Text right after text is joined to it. Since CDATA also comes here, "a" followed by a CDATA
  // section "b" gives one node "ab".
  if (current_->last_child && current_->last_child->type == XmlTreeNodeType::Text) {
    current_->last_child->text.append(text);
    return;
  }
  Append(XmlTreeNodeType::Text).text = text;
}

void StoredTree::AddComment(WideView text) { Append(XmlTreeNodeType::Comment).text = text; }

void StoredTree::AddProcessingInstruction(WideView target, WideView data) {
  Node& instruction = Append(XmlTreeNodeType::ProcessingInstruction);
  instruction.target = target;
  instruction.text = data;
}

void StoredTree::EndCurrentElement() {
  // The root has no parent, so a surplus end leaves it current instead of setting `current_` to
  // null.
  if (current_->parent) current_ = current_->parent;
}

bool StoredTree::Text(WideView text, bool disable_escaping) {
  if (disable_escaping) return false;
  AddText(text);
  return true;
}

XmlTokenResult StoredTree::HandleToken(const XmlToken& token) {
  // A failure while adding nodes becomes a status here, so the parser gets a token result, with
  // lack of memory told apart from other errors.
  const Status status = TrapFrame::Run([&]() -> Status {
    switch (token.type) {
      case XmlToken::Type::ProcessingInstruction: AddProcessingInstruction(token.name.local_part, token.text); break;
      case XmlToken::Type::Comment: AddComment(token.text); break;
      case XmlToken::Type::Cdata:
      case XmlToken::Type::Text: AddText(token.text); break;
      case XmlToken::Type::StartTag:
      case XmlToken::Type::EmptyElementTag:
        AddElement(token.name);
        for (const XmlTokenAttribute& attribute : token.attributes)
          AddAttribute(attribute.name, attribute.value, {.is_id = attribute.is_id});
        // No end tag follows an empty-element tag, so it is closed here; otherwise its following
        // siblings would become its children.
        if (token.type == XmlToken::Type::EmptyElementTag) EndCurrentElement();
        break;
      case XmlToken::Type::EndTag: EndCurrentElement(); break;
      case XmlToken::Type::EndOfDocument:
        // The URL and document info are taken only at the end of the document, and keep their
        // defaults when the token carries no parser.
        if (token.parser) {
          base_url_ = token.parser->GetUrl();
          document_info_ = token.parser->GetDocumentInfo();
        }
        break;
      case XmlToken::Type::XmlDeclaration:
      case XmlToken::Type::Doctype: break;
    }
    return STATUS_OK;
  });
  if (status == STATUS_NO_MEMORY) return XmlTokenResult::OutOfMemory;
  return IsError(status) ? XmlTokenResult::Error : XmlTokenResult::Continue;
}

XmlTreeNodeType StoredTree::GetNodeType(XmlTreeNode node) const { return NodeOf(node)->type; }

XmlTreeNode StoredTree::GetRoot() const { return ToTreeNode(&root_); }

// A parent that the filter rejects gives None; the search does not go on to its ancestors.
XmlTreeNode StoredTree::GetParent(XmlTreeNode node) { return Handle(NodeOf(node)->parent); }

// Rejected nodes are skipped together with their subtrees, as only the one link is followed.
XmlTreeNode StoredTree::FirstPassing(Node* node, Node* Node::*link) {
  for (; node; node = node->*link)
    if (MatchesFilter(ToTreeNode(node))) return ToTreeNode(node);
  return XmlTreeNode::None;
}

XmlTreeNode StoredTree::GetFirstChild(XmlTreeNode node) { return FirstPassing(NodeOf(node)->first_child, &Node::next); }

XmlTreeNode StoredTree::GetLastChild(XmlTreeNode node) {
  // Starts at the end and goes backwards, so a rejected last child yields the nearest passing
  // sibling before it.
  return FirstPassing(NodeOf(node)->last_child, &Node::previous);
}

XmlTreeNode StoredTree::GetNextSibling(XmlTreeNode node) { return FirstPassing(NodeOf(node)->next, &Node::next); }

XmlTreeNode StoredTree::GetPreviousSibling(XmlTreeNode node) {
  return FirstPassing(NodeOf(node)->previous, &Node::previous);
}

bool StoredTree::IsEmptyText(XmlTreeNode node) const {
  return NodeOf(node)->type == XmlTreeNodeType::Text && NodeOf(node)->text.empty();
}

bool StoredTree::IsWhitespaceText(XmlTreeNode node) const {
  return NodeOf(node)->type == XmlTreeNodeType::Text && XmlIsAllSpace(NodeOf(node)->text);
}

XmlNameRef StoredTree::FillName(XmlTreeNode node) {
  const Node& record = *NodeOf(node);
  if (record.type == XmlTreeNodeType::Element) return record.name.AsRef();
  if (record.type == XmlTreeNodeType::ProcessingInstruction) return {{}, record.target, {}};
  return {};
}

WideView StoredTree::GetPITarget(XmlTreeNode node) { return NodeOf(node)->target; }

int StoredTree::Attributes::Count() {
  if (!element_) return 0;
  int count = 0;
  for (const Attribute& attribute : element_->attributes) count += IsVisible(attribute);
  return count;
}

Status StoredTree::Attributes::Get(int index, XmlTreeAttribute& out, WideString&) {
  if (!element_ || index < 0) return STATUS_OK;
  for (const Attribute& attribute : element_->attributes) {
    // Only visible attributes use up the index. With xmlns:a, x and y stored and declarations
    // skipped, index 1 passes xmlns:a uncounted, drops to 0 at x and returns y. Past the end,
    // `out` stays as it was and the status is still OK.
    if (!IsVisible(attribute) || index-- > 0) continue;
    out = {attribute.name.AsRef(), attribute.value, false, true};
    return STATUS_OK;
  }
  return STATUS_OK;
}

// Every attribute a stored tree keeps was written out by a transformation, so each is specified.
XmlTreeAttributeIterator& StoredTree::OpenAttributes(XmlTreeNode node, AttributeSelection selection) {
  // The tree has a single iterator, so opening another node redirects the one returned earlier.
  // Other node types open it on null, which counts as no attributes.
  const Node* record = NodeOf(node);
  if (record->type == XmlTreeNodeType::Element)
    attribute_iterator_.Open(record, selection.skip_namespace_declarations);
  else
    attribute_iterator_.Open(nullptr, false);
  return attribute_iterator_;
}

// For the root and elements `out` is left untouched. Otherwise it views the node's own string, so
// the caller's buffer is not needed.
Status StoredTree::GetNodeValue(WideView& out, XmlTreeNode node, WideString&) {
  const Node& record = *NodeOf(node);
  if (record.type == XmlTreeNodeType::Text || record.type == XmlTreeNodeType::Comment ||
      record.type == XmlTreeNodeType::ProcessingInstruction)
    out = record.text;
  return STATUS_OK;
}

// An unknown id gives None with an OK status. The filter is not applied here, unlike in
// navigation.
Status StoredTree::GetElementById(XmlTreeNode& out, WideView id) {
  const auto found = ids_.find(WideString(id));
  out = found == ids_.end() ? XmlTreeNode::None : ToTreeNode(found->second);
  return STATUS_OK;
}

}  // namespace torvi
