/*
 * Steps through the element tree for an event: one function finds the element that receives it,
 * one the next element above, and one the node object whose listeners count there.
 */
#include "dom/events/event_path.h"

#include "document/html_element.h"
#include "document/tree/element_range.h"
#include "svg/render/svg_use_instance.h"

namespace torvi {
namespace {

bool IsReal(const HtmlElement& element) {
  return !element.IsTextOrGroup() && element.insertion_kind() != InsertionKind::Generated;
}

}  // namespace

HtmlElement* EventParentElement(const HtmlElement& element, const HtmlElement& bound) {
  HtmlElement* parent = element.parent();
  // Taken at once, since the search below could pass over such a parent.
  if (parent && parent->insertion_kind() == InsertionKind::SvgInternal) return parent;
  HtmlElement* ancestor = FindElement(Ancestors(element), [&bound](const HtmlElement& each) {
    const HtmlElement* const link = each.aux_link();
    return each.IsActual() && !(link && link->Precedes(&bound));
  });
  // The Root element ends the climb with null; BuildPath adds the document itself.
  return ancestor && ancestor->type() != ElementType::Root ? ancestor : nullptr;
}

HtmlElement& EventTargetElement(HtmlElement& element) {
  HtmlElement* real = FindElement(SelfAndAncestors(element), IsReal);
  return real ? *real : element;
}

DomNode* EventListenerNode(const HtmlElement& element) {
  if (DomNode* node = element.dom_node()) return node;
  return SvgIsUseInstance(element) ? SvgGetSourceElement(element).dom_node() : nullptr;
}

}  // namespace torvi
