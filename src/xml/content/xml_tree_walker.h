#pragma once

#include <vector>

#include "xml/xml_token.h"

namespace torvi {

/// A cursor over a tree in memory, through which the tree is serialized or replayed. It starts at the tree's start
/// node; a start node that is an element has a virtual document node above it.
class XmlTreeWalker {
 public:
  enum class Direction { FirstChild, NextSibling, Parent };
  enum class Kind { Document, Element, Text, Cdata, Comment, ProcessingInstruction, Doctype };

  /// Valid until the next move.
  struct Node {
    Kind kind = Kind::Document;
    XmlNameRef name;  ///< A processing instruction's target is the local part.
    WideView text;
    std::vector<XmlTokenAttribute> attributes;
    bool is_designated_root = false;
    bool preserves_space = false;  ///< xml:space="preserve" is in force.
    bool is_html = false;          ///< An element that was parsed as HTML, and so has no namespace.
  };

  virtual ~XmlTreeWalker() = default;

  /// False, without moving, when there is no such node.
  virtual bool Move(Direction direction) = 0;
  const Node& Current() const { return node_; }

 protected:
  Node node_;
};

}  // namespace torvi
