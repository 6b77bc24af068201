/*
 * Decides whether an element fits a navigation filter, and finds the links and usable controls
 * which that depends on. The filter's members are alternatives, tried until one accepts, so an
 * empty filter accepts nothing, and Links together with NonLinks accepts everything. Default
 * builds on the same link, form control and handler tests that the other functions offer.
 */
#include "layout/navigation/navigation_filter.h"

#include "document/tree/element_range.h"
#include "layout/boxes/layout_box.h"

namespace torvi {
namespace {

using Type = ElementType;

bool IsNavigationCandidate(DocumentParts& document, const HtmlElement& element) {
  if (element.IsDisabled(&document)) return false;
  // The answer for a form control is final here: neither a link around it nor a tab index lets in
  // one that cannot take the focus.
  if (element.IsFormControl()) return IsFocusableFormControl(document, element);
  return FindInlineLink(document, element) || HasOwnActivationHandler(document, element) || element.GetTabIndex() >= 0;
}

}  // namespace

bool IsHeadingElement(const HtmlElement& element) {
  return element.html_type() >= Type::H1 && element.html_type() <= Type::H6;
}

HtmlElement* FindInlineLink(DocumentParts& document, const HtmlElement& element) {
  for (HtmlElement& each : SelfAndAncestors(element)) {
    // An ancestor that is a vertical box ends the walk before it is tested as a link itself. The
    // element may be such a box: a P directly inside an inline A still finds that A, but a span
    // inside the P stops at the P.
    if (&each != &element && each.layout_box() && each.layout_box()->IsVerticalBox()) break;
    if (each.IsAnyOf(Type::Area, WmlElementType::Do, WmlElementType::Anchor) || each.GetLinkHref(&document))
      return &each;
  }
  return nullptr;
}

bool IsFocusableFormControl(DocumentParts& document, const HtmlElement& element) {
  if (!element.IsFormControl() || !element.layout_box() || element.IsDisabled(&document)) return false;
  // A SELECT needs at least one OPTION without the disabled attribute.
  if (element.IsMatchingType(Type::Select)) {
    return FindElement(Subtree(element), [](const HtmlElement& node) {
      return node.IsMatchingType(Type::Option) && !node.HasAttr(HtmlAttr::Disabled);
    });
  }
  return !element.IsMatchingType(Type::Output);
}

bool HasOwnActivationHandler(DocumentParts& document, const HtmlElement& element) {
  return element.HasEventHandlerOnPath(&document, DomEventType::Click, true) ||
         element.HasEventHandlerOnPath(&document, DomEventType::MouseOver, true);
}

bool FilterAccepts(NavigationFilter filter, DocumentParts& document, const HtmlElement& element) {
  using enum NavigationTarget;
  return (filter.Has({Default, Images}) && element.IsMatchingType(Type::Img)) ||
         (filter.Has(Default) && IsNavigationCandidate(document, element)) ||
         (filter.Has(Headings) && IsHeadingElement(element)) ||
         (filter.Has(Paragraphs) && element.IsMatchingType(Type::P)) ||
         (filter.Has(FormControls) && IsFocusableFormControl(document, element)) ||
         (filter.Has(Links) && FindInlineLink(document, element)) ||
         (filter.Has(NonLinks) && !FindInlineLink(document, element));
}

}  // namespace torvi
