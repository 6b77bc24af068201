/*
 * Settles which of two borders wins a collapsed edge: Hidden beats everything, then the greater
 * Strength wins, and a tie keeps the edge already held.
 */
#include "style/border_edge.h"

#include <algorithm>
#include <array>
#include <utility>

namespace torvi {
namespace {

// Width counts first, style only between equal widths: 3 wide Dotted beats 2 wide Double. The -1
// ranks None below even zero width.
auto Strength(const BorderEdge& edge) {
  using enum BorderStyle;
  constexpr std::array kWeakestFirst{None, Inset, Groove, Outset, Ridge, Dotted, Dashed, Solid, Double};
  return std::pair(edge.style == None ? -1 : edge.width,
                   std::ranges::find(kWeakestFirst, edge.style) - kWeakestFirst.begin());
}

}  // namespace

void BorderEdge::MergeCollapsed(const BorderEdge& other) {
  if (style == BorderStyle::Hidden) return;
  if (other.style == BorderStyle::Hidden || Strength(other) > Strength(*this)) *this = other;
}

BorderStyle BorderEdge::CollapsedStyle() const {
  if (style == BorderStyle::Outset) return BorderStyle::Ridge;
  return style == BorderStyle::Inset ? BorderStyle::Groove : style;
}

}  // namespace torvi
