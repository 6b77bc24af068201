// Stepping through a document's links, headings and tab stops in order.

#include <algorithm>

#include "document/document_profile.h"
#include "document/document_rendering.h"
#include "document/logical_document.h"
#include "document/tree/element_range.h"
#include "document/tree/image_maps.h"
#include "document/wml/wml_context.h"
#include "forms/form_elements.h"
#include "forms/form_object.h"
#include "layout/boxes/layout_box.h"
#include "layout/interaction/html_document.h"
#include "layout/interaction/view_geometry.h"
#include "layout/navigation/navigation_filter.h"
#include "style/layout_properties.h"

namespace torvi {
namespace {

using Type = ElementType;

/// How long a text in large letters may be to count as a heading.
constexpr size_t kMinHeadingLength = 4;
constexpr size_t kMaxHeadingLength = 79;

bool IsShown(const HtmlElement& element) { return element.layout_box() && element.layout_box()->style().IsVisible(); }

// Besides real headings, an element counts if its font is larger than the body's and its text has
// a fitting length. With a body font of 16, a text of 10 characters in size 24 passes, but one of
// 3 does not. The element must have a layout box, which CollectStops ensures through IsShown.
bool LooksLikeHeading(const LogicalDocument& tree, const HtmlElement& element) {
  if (IsHeadingElement(element)) return true;
  const HtmlElement* body = tree.GetBodyElement();
  if (!element.IsElement() || element.IsFormControl() || element.IsMatchingType(Type::Option)) return false;
  if (!body || !body->layout_box() ||
      element.layout_box()->style().font_size <= body->layout_box()->style().font_size) {
    return false;
  }
  const size_t length = element.CountTextLength();
  return length >= kMinHeadingLength && length <= kMaxHeadingLength;
}

bool TakesPart(const LogicalDocument& tree, const HtmlElement& element, FocusCycle cycle) {
  if (cycle == FocusCycle::Links) return element.IsElement() && element.GetLinkHref(tree.document_parts());
  if (cycle == FocusCycle::Headings) return LooksLikeHeading(tree, element);
  return element.IsElement() || (element.IsText() && !element.IsWhitespaceOnly());
}

/// A place in a cycle. An area of an image map stands where its image is.
struct Stop {
  HtmlElement* element;
  HtmlElement* shown_by;
};

std::vector<Stop> CollectStops(const LogicalDocument& tree, FocusCycle cycle) {
  std::vector<Stop> stops;
  for (HtmlElement& element : ActualSubtree(*tree.root())) {
    if (element.IsRoot() || !IsShown(element)) continue;
    // An image with a map is replaced by the links of the map and is no stop itself. The heading
    // cycle ignores maps and looks at the image like any other element.
    if (const HtmlElement* map = cycle == FocusCycle::Headings ? nullptr : FindImageMap(element)) {
      for (HtmlElement* area = map->NextLinkElement(true, *map); area; area = area->NextLinkElement(true, *map)) {
        stops.push_back({area, &element});
      }
    } else if (TakesPart(tree, element, cycle)) {
      // An only child would get the very frame that its parent had.
      const bool repeats =
          !stops.empty() && stops.back().element == element.parent() && !element.previous() && !element.next();
      if (!repeats) stops.push_back({&element, &element});
    }
  }
  return stops;
}

// Only the vertical position counts, and a part is enough: in a view from 100 to 500, an element
// from 480 to 530 is in view, while one that starts at 500 is not.
bool IsInView(DocumentParts& document, const Rect& view, const HtmlElement& element) {
  Rect rect;
  return element.layout_box() && element.layout_box()->GetRect(document, RectKind::Bounding, rect) &&
         rect.y < view.Bottom() && rect.Bottom() > view.y;
}

/// Tab indexes ascend, and 0 comes after them all.
int GetTabRank(const HtmlElement& element) {
  // Indexes 2, 0, 1 are thus visited as 1, 2, 0. A negative index, should one get into the list,
  // ranks with 0.
  return element.GetTabIndex() > 0 ? element.GetTabIndex() : std::numeric_limits<int>::max();
}

bool IsTabStop(const LogicalDocument& tree, const HtmlElement& element) {
  if (!element.IsFocusable(tree.document_parts()) || !(element.IsHtml() || element.IsSvg())) return false;
  if (element.IsMatchingType(Type::Area)) {
    const HtmlElement* map = element.FindAncestor(Type::Map);
    const HtmlElement* image = map ? HtmlDocument::FindMapUser(*map, tree.root()) : nullptr;
    // An area has no visibility of its own to check, so the image that uses its map decides.
    return image && IsShown(*image);
  }
  // Plain links are left to NextFocusableElement; a tabindex attribute brings them into the tab
  // order.
  if (element.IsAnyOf(Type::A, Type::Output) && !element.HasAttr(HtmlAttr::Tabindex)) return false;
  return element.IsSvg() || (IsShown(element) && !element.IsDisabled(tree.document_parts()));
}

bool IsRadio(const HtmlElement& element) { return ElementIsInput(element, {InputType::Radio}); }

/// The tab stops in their order, with `start` in its place whether it is one or not. Of a group of radios of a form
/// where one is checked, only that one is a stop.
std::vector<HtmlElement*> GetTabOrder(const LogicalDocument& tree, const HtmlElement& scope, const HtmlElement* start) {
  std::vector<HtmlElement*> order;
  DocumentParts* document = tree.document_parts();
  for (HtmlElement& element : ActualSubtree(scope)) {
    // The starting element is exempt, because NextTabElement has to find its place in the list to
    // know what follows.
    if (&element != start && IsRadio(element) && document && !RadioIsGroupTabStop(*document, element)) continue;
    if (&element == start || IsTabStop(tree, element)) order.push_back(&element);
  }
  // The sort must be stable: elements of equal rank keep the order of the tree walk, which is the
  // whole order on a page without tab indexes.
  std::ranges::stable_sort(order, {}, [](const HtmlElement* element) { return GetTabRank(*element); });
  return order;
}

}  // namespace

// Moves the highlight to the next stop of a cycle that can be highlighted, wrapping around at the
// end. If none can, the selection and the highlight are cleared and the result is false.
bool HtmlDocument::NextFocusableElement(FocusCycle cycle, bool forward) {
  if (!rendering_.GetDocRoot()) return false;
  LogicalDocument& tree = *rendering_.GetLogicalDocument();
  // The stops are chosen by their boxes and styles, so the layout has to be current before they
  // are collected.
  tree.UpdateLayout();
  std::vector<Stop> stops = CollectStops(tree, cycle);
  // With the list turned around, the rest of the method can walk towards the end in both
  // directions.
  if (!forward) std::ranges::reverse(stops);

  // A highlight that was scrolled away is forgotten, and the walk starts with what is in view.
  const HtmlElement* from = highlighted_element_ ? highlighted_element_ : current_element_;
  const Rect view = GetOwnVisibleRect(rendering_);
  auto next = stops.end();
  if (!from || !IsInView(parts_, view, *from)) {
    // If nothing is in view this yields the end, the rotation below changes nothing, and the walk
    // begins with the first stop.
    next = std::ranges::find_if(stops, [&](const Stop& stop) { return IsInView(parts_, view, *stop.shown_by); });
  } else if (next = std::ranges::find(stops, highlighted_area_ ? highlighted_area_ : from, &Stop::element);
             next != stops.end()) {
    ++next;
  } else {
    // The highlighted element is no stop of this cycle, so its position in the tree decides:
    // forward takes the first stop after it, backward the nearest one that it does not precede.
    next = std::ranges::find_if(stops, [&](const Stop& stop) { return from->Precedes(stop.shown_by) == forward; });
  }
  // Puts the next stop first and those already passed last, so each is tried at most once. With A,
  // B, C, D and the highlight on B, the order becomes C, D, A, B.
  std::ranges::rotate(stops, next);
  if (std::ranges::any_of(stops, [this](const Stop& stop) { return HighlightElement(stop.element); })) return true;
  ClearSelection({.clear_highlight = true});
  return false;
}

bool HtmlDocument::NextTabElement(bool forward) {
  if (!rendering_.GetDocRoot()) return false;
  LogicalDocument& tree = *rendering_.GetLogicalDocument();
  tree.UpdateLayout();
  FormObject* focused = current_element_ ? current_element_->GetFormObject() : nullptr;
  // A control with several widgets is walked through from within before the focus leaves it.
  if (focused && focused->FocusNextWidget(forward)) return true;

  const DocumentProfile& profile = *rendering_.GetProfile();
  // In a WML document, only the current card is searched for tab stops.
  const HtmlElement* card = profile.HasWmlContext() ? profile.GetWmlContext()->current_card() : nullptr;
  const HtmlElement* start = current_element_    ? current_element_
                             : highlighted_area_ ? highlighted_area_
                                                 : highlighted_element_;
  std::vector<HtmlElement*> order = GetTabOrder(tree, card ? *card : *tree.root(), start);
  if (!forward) std::ranges::reverse(order);
  auto next = std::ranges::find(order, start);
  // Both a start that is not in the list and a step past the last stop lead to the first one. The
  // increment is reached only when the start was found.
  if (next == order.end() || ++next == order.end()) next = order.begin();
  // The first test catches an empty list, the second a list whose only stop is the start itself.
  if (next == order.end() || *next == start || !FocusElement(*next, {.origin = FocusOrigin::Tab})) return false;
  if (FormObject* object = (*next)->GetFormObject()) object->FocusFirstWidget(forward);
  return true;
}

}  // namespace torvi
