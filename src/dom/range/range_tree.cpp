/*
 * Answers questions about a node's place in its tree by walking parent and sibling links afresh on
 * each call, so no result goes stale when the tree changes. RangeIsCharacterData decides whether
 * an offset counts code units or children. A failed link lookup ends the walk and is not reported
 * to the caller.
 */
#include "dom/range/range_tree.h"

#include "dom/nodes/dom_character_data.h"

namespace torvi {

bool RangeIsCharacterData(const DomNode& node) {
  switch (node.GetNodeType()) {
    case DomNodeType::Text:
    case DomNodeType::CdataSection:
    case DomNodeType::Comment:
    case DomNodeType::ProcessingInstruction: return true;
    default: return false;
  }
}

WideString RangeDataOf(DomNode& node) {
  // Any other node gives its text content, so the length of all four character data types can be
  // taken from here.
  if (node.IsA(DomCharacterData::kKind)) return static_cast<DomCharacterData&>(node).GetData();
  return node.GetTextContent();
}

uint32_t RangeNodeLength(DomNode& node) {
  if (RangeIsCharacterData(node)) return static_cast<uint32_t>(RangeDataOf(node).size());
  uint32_t count = 0;
  DomNode* child = nullptr;
  if (IsError(node.GetFirstChild(child))) return 0;
  while (child) {
    ++count;
    if (IsError(child->GetNextSibling(child))) break;
  }
  return count;
}

uint32_t RangeIndexOf(DomNode& node) {
  uint32_t index = 0;
  DomNode* sibling = nullptr;
  if (IsError(node.GetPreviousSibling(sibling))) return 0;
  while (sibling) {
    ++index;
    if (IsError(sibling->GetPreviousSibling(sibling))) break;
  }
  return index;
}

DomNode* RangeParentOf(DomNode& node) {
  DomNode* parent = nullptr;
  return IsOk(node.GetParentNode(parent)) ? parent : nullptr;
}

DomNode* RangeChildAt(DomNode& container, uint32_t offset) {
  if (RangeIsCharacterData(container)) return nullptr;
  DomNode* child = nullptr;
  if (IsError(container.GetFirstChild(child))) return nullptr;
  // With three children, offset 2 gives the last child; offset 3 or more runs off the end and
  // gives null.
  for (uint32_t index = 0; child && index < offset; ++index)
    if (IsError(child->GetNextSibling(child))) return nullptr;
  return child;
}

DomNode* RangeRootOf(DomNode& node) {
  DomNode* top = &node;
  while (DomNode* parent = RangeParentOf(*top)) top = parent;
  // A detached element is the top of its own tree but no root, so it gives null.
  switch (top->GetNodeType()) {
    case DomNodeType::Document:
    case DomNodeType::DocumentFragment:
    case DomNodeType::Attribute: return top;
    default: return nullptr;
  }
}

std::vector<DomNode*> RangeAncestry(DomNode& node) {
  std::vector<DomNode*> chain;
  for (DomNode* each = &node; each; each = RangeParentOf(*each)) chain.push_back(each);
  return chain;
}

}  // namespace torvi
