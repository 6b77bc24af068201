/*
 * Chooses the script class by the element's type, lets that class build the object, then links the
 * two: the node learns its owner and the element learns its node. A root element answers with the
 * owner document and creates nothing.
 */
#include "dom/nodes/node_factory.h"

#include "document/html_element.h"
#include "dom/html/dom_html_element.h"
#include "dom/nodes/dom_character_data.h"
#include "dom/nodes/dom_document.h"
#include "dom/nodes/dom_document_type.h"
#include "dom/nodes/dom_element.h"
#include "dom/svg/dom_svg_element.h"
#include "dom/svg/dom_svg_element_instance.h"
#include "svg/render/svg_use_instance.h"

namespace torvi {

Status DomMakeNodeObject(HtmlElement& element, DomDocument* owner, DomRuntime& runtime, DomNode*& node) {
  node = nullptr;
  Status status = STATUS_OK;
  switch (element.type()) {
    case ElementType::Root:
      if (!owner) return STATUS_ERROR;
      node = owner;
      return STATUS_OK;
    case ElementType::Text:
    case ElementType::TextGroup: status = DomText::MakeForElement(element, owner, runtime, node); break;
    case ElementType::Comment: status = DomComment::MakeForElement(element, owner, runtime, node); break;
    case ElementType::ProcessingInstruction:
      status = DomProcessingInstruction::MakeForElement(element, owner, runtime, node);
      break;
    case ElementType::Doctype: status = DomDocumentType::MakeForElement(element, owner, runtime, node); break;
    default:
      // The order of the tests decides the class: HTML first, then use instances ahead of other
      // SVG elements, and whatever remains becomes a generic element.
      status = element.IsHtml()            ? DomHTMLElement::Make(element, owner, runtime, node)
               : SvgIsUseInstance(element) ? DomSVGElementInstance::Make(element, owner, runtime, node)
               : element.IsSvg()           ? DomSVGElement::Make(element, owner, runtime, node)
                                           : DomElement::Make(element, owner, runtime, node);
      break;
  }
  RETURN_IF_ERROR(status);
  node->SetOwnerDocument(owner);
  element.set_dom_node(node);
  // Without a parent, no surrounding tree holds the element, so the node is marked to survive
  // collections and to count as detached.
  if (!element.ParentActual()) {
    node->SetDetached(true);
    node->SetKeepAlive();
  }
  return STATUS_OK;
}

}  // namespace torvi
