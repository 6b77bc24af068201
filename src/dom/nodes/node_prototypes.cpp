#include "dom/nodes/node_prototypes.h"

#include "dom/events/event_natives.h"
#include "dom/events/message_event.h"
#include "dom/nodes/dom_attr.h"
#include "dom/nodes/dom_character_data.h"
#include "dom/nodes/dom_document.h"
#include "dom/nodes/dom_element.h"
#include "dom/nodes/dom_html_collection.h"
#include "dom/range/dom_range.h"
#include "dom/traversal/dom_traversal.h"
#include "dom/xpath/dom_xpath.h"

namespace torvi {
namespace {

constexpr DomMethod kNodeMethods[] = {
    {DomNode::insertBefore, "insertBefore", {}},   {DomNode::replaceChild, "replaceChild", {}},
    {DomNode::removeChild, "removeChild", {}},     {DomNode::appendChild, "appendChild", {}},
    {DomNode::hasChildNodes, "hasChildNodes", {}}, {DomNode::cloneNode, "cloneNode", "b-"},
    {DomNode::normalize, "normalize", {}},         {DomNode::hasAttributes, "hasAttributes", {}},
    {DomNode::isSameNode, "isSameNode", {}},       {DomNode::compareDocumentPosition, "compareDocumentPosition", {}},
    {DomEventDispatch, "dispatchEvent", {}},
};

// Null stays null for the namespace lookups, which then ask for the default namespace.
constexpr DomSelectorMethod kNodeSelectorMethods[] = {
    {DomNode::isSupported, 0, "isSupported", "sS-"},
    {DomNode::isSupported, 1, "getFeature", "s-"},
    {DomEventAddOrRemoveListener, 0, "addEventListener", "s-b-"},
    {DomEventAddOrRemoveListener, 1, "removeEventListener", "s-b-"},
    {DomEventAttachOrDetach, 0, "attachEvent", "s-"},
    {DomEventAttachOrDetach, 1, "detachEvent", "s-"},
    {DomNode::lookupNamespace, 0, "lookupPrefix", "S-"},
    {DomNode::lookupNamespace, 1, "isDefaultNamespace", "S-"},
    {DomNode::lookupNamespace, 2, "lookupNamespaceURI", "S-"},
};

constexpr DomMethod kDocumentMethods[] = {
    {DomDocument::createProcessingInstruction, "createProcessingInstruction", "ss-"},
    {DomDocument::createDocumentFragment, "createDocumentFragment", {}},
    {DomDocument::createEvent, "createEvent", "s-"},
    {DomDocument::getElementById, "getElementById", "s-"},
    {DomElement::getElementsByClassName, "getElementsByClassName", "s-"},
    {DomDocument::importNode, "importNode", {}},
    {DomDocument::adoptNode, "adoptNode", {}},
    {DomCreateRange, "createRange", {}},
    {DomXPathEvaluator::createExpression, "createExpression", "sO-"},
    {DomXPathEvaluator::evaluate, "evaluate", "soOnO-"},
    {DomXPathEvaluator::createNSResolver, "createNSResolver", "o-"},
    {DomCrossDocumentMessageEvent::PostMessage, "!postMessage", "s-"},
    {DomDocument::setFocus, "setFocus", "o"},
    {DomDocument::getCurrentFocusedObject, "getCurrentFocusedObject", {}},
};

// A null namespace stays null in the NS forms, so that it means no namespace rather than the text "null".
constexpr DomSelectorMethod kDocumentSelectorMethods[] = {
    {DomDocument::createElement, 0, "createElement", "s-"},
    {DomDocument::createElement, 1, "createElementNS", "-s-"},
    {DomDocument::createElement, 2, "createAttribute", "s-"},
    {DomDocument::createElement, 3, "createAttributeNS", "-s-"},
    {DomDocument::createTextNode, 0, "createTextNode", "s-"},
    {DomDocument::createTextNode, 1, "createComment", "s-"},
    {DomDocument::createTextNode, 2, "createCDATASection", "s-"},
    {DomCreateTraversal, 0, "createTreeWalker", "-n-b"},
    {DomCreateTraversal, 1, "createNodeIterator", "-n-b"},
    {DomElement::GetElementsByTagName, 2, "getElementsByTagName", "s-"},
    {DomElement::GetElementsByTagName, 3, "getElementsByTagNameNS", "Ss-"},
};

constexpr DomMethod kCharacterDataMethods[] = {
    {DomCharacterData::substringData, "substringData", "nn-"}, {DomCharacterData::appendData, "appendData", "s-"},
    {DomCharacterData::insertData, "insertData", "ns-"},       {DomCharacterData::deleteData, "deleteData", "nn-"},
    {DomCharacterData::replaceData, "replaceData", "nns-"},
};

constexpr DomMethod kTextMethods[] = {
    {DomText::splitText, "splitText", "n-"},
    {DomText::replaceWholeText, "replaceWholeText", "s-"},
};

constexpr DomMethod kElementMethods[] = {
    {DomElement::removeAttributeNode, "removeAttributeNode", "o-"},
    {DomElement::getElementsByClassName, "getElementsByClassName", "s-"},
    {DomElement::contains, "contains", {}},
    {DomElement::scrollIntoView, "scrollIntoView", "b-"},
};

constexpr DomSelectorMethod kElementSelectorMethods[] = {
    {DomElement::AccessAttribute, 0, "getAttribute", "s-"},
    {DomElement::AccessAttribute, 1, "getAttributeNS", "Ss-"},
    {DomElement::AccessAttribute, 2, "hasAttribute", "s-"},
    {DomElement::AccessAttribute, 3, "hasAttributeNS", "Ss-"},
    {DomElement::AccessAttribute, 4, "setAttribute", "ss-"},
    {DomElement::AccessAttribute, 5, "setAttributeNS", "Sss-"},
    {DomElement::AccessAttribute, 6, "removeAttribute", "s-"},
    {DomElement::AccessAttribute, 7, "removeAttributeNS", "Ss-"},
    {DomElement::getAttributeNode, 0, "getAttributeNode", "s-"},
    {DomElement::getAttributeNode, 1, "getAttributeNodeNS", "Ss-"},
    {DomElement::setAttributeNode, 0, "setAttributeNode", "o-"},
    {DomElement::setAttributeNode, 1, "setAttributeNodeNS", "o-"},
    {DomElement::GetElementsByTagName, 0, "getElementsByTagName", "s-"},
    {DomElement::GetElementsByTagName, 1, "getElementsByTagNameNS", "Ss-"},
    {DomElement::GetRectangles, 0, "getBoundingClientRect", {}},
    {DomElement::GetRectangles, 1, "getClientRects", {}},
};

constexpr DomMethod kCollectionMethods[] = {
    {DomHTMLCollection::item, "item", "s-"},
    {DomHTMLCollection::namedItem, "namedItem", "s-"},
    {DomHTMLCollection::tags, "tags", "s-"},
};

constexpr DomSelectorMethod kNamedNodeMapMethods[] = {
    {DomNamedNodeMap::Access, 0, "getNamedItem", "s-"},
    {DomNamedNodeMap::Access, 1, "removeNamedItem", "s-"},
    {DomNamedNodeMap::Access, 2, "getNamedItemNS", "Ss-"},
    {DomNamedNodeMap::Access, 3, "removeNamedItemNS", "Ss-"},
    {DomNamedNodeMap::Access, 4, "setNamedItem", {}},
    {DomNamedNodeMap::Access, 5, "setNamedItemNS", {}},
    {DomNamedNodeMap::Access, 6, "item", "n-"},
};

struct NodeConstant {
  std::string_view name;
  int value;
};

constexpr NodeConstant kNodeConstants[] = {
    {"ELEMENT_NODE", 1},
    {"ATTRIBUTE_NODE", 2},
    {"TEXT_NODE", 3},
    {"CDATA_SECTION_NODE", 4},
    {"ENTITY_REFERENCE_NODE", 5},
    {"ENTITY_NODE", 6},
    {"PROCESSING_INSTRUCTION_NODE", 7},
    {"COMMENT_NODE", 8},
    {"DOCUMENT_NODE", 9},
    {"DOCUMENT_TYPE_NODE", 10},
    {"DOCUMENT_FRAGMENT_NODE", 11},
    {"NOTATION_NODE", 12},
    {"DOCUMENT_POSITION_DISCONNECTED", 1},
    {"DOCUMENT_POSITION_PRECEDING", 2},
    {"DOCUMENT_POSITION_FOLLOWING", 4},
    {"DOCUMENT_POSITION_CONTAINS", 8},
    {"DOCUMENT_POSITION_CONTAINED_BY", 16},
    {"DOCUMENT_POSITION_IMPLEMENTATION_SPECIFIC", 32},
};

}  // namespace

DomPrototypeMethods DomNodePrototypeMethods(DomPrototype prototype) {
  switch (prototype) {
    case DomPrototype::Node: return {kNodeMethods, kNodeSelectorMethods};
    case DomPrototype::Document: return {kDocumentMethods, kDocumentSelectorMethods};
    case DomPrototype::CharacterData: return {kCharacterDataMethods, {}};
    case DomPrototype::Element: return {kElementMethods, kElementSelectorMethods};
    case DomPrototype::Text: return {kTextMethods, {}};
    case DomPrototype::NodeList:
    case DomPrototype::HtmlCollection: return {kCollectionMethods, {}};
    case DomPrototype::NamedNodeMap: return {{}, kNamedNodeMapMethods};
    default: return {};
  }
}

void DomNodeAddConstants(DomObject& object) {
  for (const NodeConstant& constant : kNodeConstants) DomAddIntegerConstant(object, constant.name, constant.value);
}

}  // namespace torvi
