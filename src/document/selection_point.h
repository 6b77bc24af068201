#pragma once

namespace torvi {

class HtmlElement;

/// A place between two characters of a text node, or the place before any other node.
struct SelectionPoint {
  HtmlElement* element = nullptr;
  int offset = 0;

  bool Precedes(const SelectionPoint& other) const;
  bool operator==(const SelectionPoint&) const = default;
};

}  // namespace torvi
