/*
 * Orders selection points by offset within one element, otherwise by the elements' order.
 */
#include "document/selection_point.h"

#include "document/html_element.h"

namespace torvi {

bool SelectionPoint::Precedes(const SelectionPoint& other) const {
  // A point without an element does not precede one that has an element.
  return element == other.element ? offset < other.offset : element && element->Precedes(other.element);
}

}  // namespace torvi
