// The Document object of every document that scripts reach.
#pragma once

#include "dom/nodes/dom_node.h"

namespace torvi {

class DomDocument : public DomNode {
 protected:
  using DomNode::DomNode;
};

}  // namespace torvi
