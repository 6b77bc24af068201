// The small questions about nodes that range code asks again and again.
#pragma once

#include <cstdint>
#include <vector>

#include "dom/nodes/dom_node.h"

namespace torvi {

/// Text, CDATA sections, comments and processing instructions: their offsets count code units.
bool RangeIsCharacterData(const DomNode& node);
/// Code units of character data, children of anything else.
uint32_t RangeNodeLength(DomNode& node);
uint32_t RangeIndexOf(DomNode& node);
DomNode* RangeParentOf(DomNode& node);
DomNode* RangeChildAt(DomNode& container, uint32_t offset);
/// The document, fragment or attribute at the top of the node's tree; null for a tree of neither.
DomNode* RangeRootOf(DomNode& node);
/// The node and its ancestors, the node first.
std::vector<DomNode*> RangeAncestry(DomNode& node);
WideString RangeDataOf(DomNode& node);

}  // namespace torvi
