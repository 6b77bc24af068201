#include "dom/nodes/node_prototypes.h"

#include "dom/events/event_natives.h"
#include "dom/events/message_event.h"
#include "dom/html/document_focus.h"
#include "dom/html/options_edit_state.h"
#include "dom/nodes/dom_attr.h"
#include "dom/nodes/dom_character_data.h"
#include "dom/nodes/dom_document.h"
#include "dom/nodes/dom_element.h"
#include "dom/nodes/dom_html_collection.h"
#include "dom/nodes/restart_state.h"
#include "dom/range/dom_range.h"
#include "dom/traversal/dom_traversal.h"
#include "dom/xpath/dom_xpath.h"

namespace torvi {
namespace {

// Every Node method is a plain row, in the order in which scripts have always found them.
constexpr DomMethod kNodeMethods[] = {
    DomBind<&DomNode::insertBefore, "", "oO", DomOrigin::Checked, &DomNode::ResumeInsertBefore>("insertBefore"),
    DomBind<&DomNode::replaceChild, "", "oo", DomOrigin::Checked, &DomNode::ResumeReplaceChild>("replaceChild"),
    DomBind<&DomNode::removeChild, "", "o", DomOrigin::Checked, &DomNode::ResumeRemoveChild>("removeChild"),
    DomBind<&DomNode::appendChild, "", "o", DomOrigin::Checked, &DomNode::ResumeInsertBefore>("appendChild"),
    DomBind<&DomNode::hasChildNodes, "", "">("hasChildNodes"),
    DomBind<&DomNode::cloneNode, "b-", "b">("cloneNode"),
    DomBind<&DomNode::normalize, "", "", DomOrigin::Checked, &DomNode::ResumeNormalize>("normalize"),
    DomBind<&DomNode::hasAttributes, "", "">("hasAttributes"),
    DomBind<&DomNode::isSameNode, "", "o">("isSameNode"),
    DomBind<&DomNode::compareDocumentPosition, "", "o">("compareDocumentPosition"),
    kDomEventTargetMethods[0],
    DomBind<&DomNode::isSupported, "sS-", "sS">("isSupported"),
    DomBind<&DomNode::getFeature, "s-", "sS">("getFeature"),
    kDomEventTargetMethods[1],
    kDomEventTargetMethods[2],
    kDomEventTargetMethods[3],
    kDomEventTargetMethods[4],
    // The argument is text: null reads as the prefix "null".
    DomBind<&DomNode::lookupPrefix, "s-", "s">("lookupPrefix"),
    DomBind<&DomNode::isDefaultNamespace, "s-", "s">("isDefaultNamespace"),
    DomBind<&DomNode::lookupNamespaceURI, "s-", "s">("lookupNamespaceURI"),
    // A resolver must be an object where one is given; null or undefined is none.
    DomBind<&DomXPathSelectNodes, "s-", "sO", DomOrigin::Unchecked, &DomXPathResumeSelectNodes, nullptr,
            DomCheckRule{.check_as_given = true}, &DomXPathSelectCount>("selectNodes"),
    DomBind<&DomXPathSelectSingleNode, "s-", "sO", DomOrigin::Unchecked, &DomXPathResumeSelectSingleNode, nullptr,
            DomCheckRule{.check_as_given = true}, &DomXPathSelectCount>("selectSingleNode"),
};

// The makers of processing instructions and of traversals make their own checks of the caller; the copies between
// documents check the node they take besides this document.
constexpr DomMethod kDocumentMethods[] = {
    DomBind<&DomDocument::createProcessingInstruction, "ss-", "ss", DomOrigin::Unchecked>(
        "createProcessingInstruction"),
    DomBind<&DomDocument::createDocumentFragment, "", "">("createDocumentFragment"),
    DomBind<&DomDocument::createEvent, "s-", "s">("createEvent"),
    DomBind<&DomDocument::getElementById, "s-", "s">("getElementById"),
    DomBind<&DomDocument::getElementsByClassName, "s-", "s">("getElementsByClassName"),
    DomBind<&DomDocument::importNode, "", "ob">("importNode"),
    DomBind<&DomDocument::adoptNode, "", "o", DomOrigin::Checked, &DomDocument::ResumeAdoptNode>("adoptNode"),
    DomBind<&DomCreateRange, "", "">("createRange"),
    DomBind<&DomXPathCreateExpression, "sO-", "sO", DomOrigin::Checked, &DomXPathEvaluator::ResumeCreateExpression>(
        "createExpression"),
    DomBind<&DomXPathEvaluate, "soOnO-", "soOnO", DomOrigin::Unchecked, &DomXPathEvaluator::ResumeEvaluate>("evaluate"),
    DomBind<&DomXPathCreateNSResolver, "o-", "o">("createNSResolver"),
    // A message may come from a document of any origin.
    DomBind<&DomCrossDocumentMessageEvent::PostMessage, "s-", "s", DomOrigin::Unchecked>("!postMessage"),
    kDomDocumentSetFocus,
    kDomDocumentGetCurrentFocusedObject,
    // A null namespace stays null in the NS forms, so that it means no namespace rather than the text "null".
    DomBind<&DomDocument::createElement, "s-", "s">("createElement"),
    DomBind<&DomDocument::createElementNS, "-s-", "Ss">("createElementNS"),
    DomBind<&DomDocument::createAttribute, "s-", "s">("createAttribute"),
    DomBind<&DomDocument::createAttributeNS, "-s-", "Ss">("createAttributeNS"),
    DomBind<&DomDocument::createTextNode, "s-", "s">("createTextNode"),
    DomBind<&DomDocument::createComment, "s-", "s">("createComment"),
    DomBind<&DomDocument::createCDATASection, "s-", "s">("createCDATASection"),
    DomBind<&DomCreateTreeWalker, "-n-b", "OnOb", DomOrigin::Unchecked>("createTreeWalker"),
    DomBind<&DomCreateNodeIterator, "-n-b", "OnOb", DomOrigin::Unchecked>("createNodeIterator"),
    DomBind<&DomDocument::getElementsByTagName, "s-", "s">("getElementsByTagName"),
    DomBind<&DomDocument::getElementsByTagNameNS, "Ss-", "Ss">("getElementsByTagNameNS"),
};

constexpr DomMethod kCharacterDataMethods[] = {
    DomBind<&DomCharacterData::substringData, "nn-", "nn">("substringData"),
    DomBind<&DomCharacterData::appendData, "s-", "s">("appendData"),
    DomBind<&DomCharacterData::insertData, "ns-", "ns">("insertData"),
    DomBind<&DomCharacterData::deleteData, "nn-", "nn">("deleteData"),
    DomBind<&DomCharacterData::replaceData, "nns-", "nns">("replaceData"),
};

// replaceWholeText leaves the origin check to the removals and the replacement that it makes.
constexpr DomMethod kTextMethods[] = {
    DomBind<&DomText::splitText, "n-", "n", DomOrigin::Checked, &DomText::ResumeSplitText>("splitText"),
    DomBind<&DomText::replaceWholeText, "s-", "s", DomOrigin::Unchecked, &DomText::ResumeReplaceWholeText>(
        "replaceWholeText"),
};

// Plain rows first, then those that were once shared by selector, in the order in which scripts have always found
// them. contains and the geometry methods answer any caller.
constexpr DomMethod kElementMethods[] = {
    DomBind<&DomElement::removeAttributeNode, "o-", "o">("removeAttributeNode"),
    DomBind<&DomElement::getElementsByClassName, "s-", "s">("getElementsByClassName"),
    DomBind<&DomElement::contains, "", "o", DomOrigin::Unchecked>("contains"),
    DomBind<&DomElement::scrollIntoView, "b-", "", DomOrigin::Unchecked>("scrollIntoView"),
    DomBind<&DomElement::getAttribute, "s-", "s">("getAttribute"),
    DomBind<&DomElement::getAttributeNS, "Ss-", "Ss">("getAttributeNS"),
    DomBind<&DomElement::hasAttribute, "s-", "s">("hasAttribute"),
    DomBind<&DomElement::hasAttributeNS, "Ss-", "Ss">("hasAttributeNS"),
    DomBind<&DomElement::setAttribute, "ss-", "ss">("setAttribute"),
    DomBind<&DomElement::setAttributeNS, "Sss-", "Sss">("setAttributeNS"),
    DomBind<&DomElement::removeAttribute, "s-", "s">("removeAttribute"),
    DomBind<&DomElement::removeAttributeNS, "Ss-", "Ss">("removeAttributeNS"),
    DomBind<&DomElement::getAttributeNode, "s-", "s">("getAttributeNode"),
    DomBind<&DomElement::getAttributeNodeNS, "Ss-", "Ss">("getAttributeNodeNS"),
    DomBind<&DomElement::setAttributeNode, "o-", "o">("setAttributeNode"),
    DomBind<&DomElement::setAttributeNodeNS, "o-", "o">("setAttributeNodeNS"),
    DomBind<&DomElement::getElementsByTagName, "s-", "s">("getElementsByTagName"),
    DomBind<&DomElement::getElementsByTagNameNS, "Ss-", "Ss">("getElementsByTagNameNS"),
    DomBind<&DomElement::getBoundingClientRect, "", "", DomOrigin::Unchecked>("getBoundingClientRect"),
    DomBind<&DomElement::getClientRects, "", "", DomOrigin::Unchecked>("getClientRects"),
};

constexpr DomMethod kCollectionMethods[] = {
    DomBind<&DomHTMLCollection::item, "s-", "s">("item"),
    DomBind<&DomHTMLCollection::namedItem, "s-", "s">("namedItem"),
    DomBind<&DomHTMLCollection::tags, "s-", "s">("tags"),
};

constexpr DomMethod kOptionsCollectionMethods[] = {
    DomBind<&DomHTMLOptionsCollection::add, "", "", DomOrigin::Unchecked, &DomHTMLElement::ResumeOptionsEdit>("add"),
    DomBind<&DomHTMLOptionsCollection::remove, "", "", DomOrigin::Unchecked, &DomHTMLElement::ResumeOptionsEdit>(
        "remove"),
};

constexpr DomMethod kNamedNodeMapMethods[] = {
    DomBind<&DomNamedNodeMap::getNamedItem, "s-", "s">("getNamedItem"),
    DomBind<&DomNamedNodeMap::removeNamedItem, "s-", "s">("removeNamedItem"),
    DomBind<&DomNamedNodeMap::getNamedItemNS, "Ss-", "Ss">("getNamedItemNS"),
    DomBind<&DomNamedNodeMap::removeNamedItemNS, "Ss-", "Ss">("removeNamedItemNS"),
    DomBind<&DomNamedNodeMap::setNamedItem, "", "o">("setNamedItem"),
    DomBind<&DomNamedNodeMap::setNamedItemNS, "", "o">("setNamedItemNS"),
    DomBind<&DomNamedNodeMap::item, "n-", "n">("item"),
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
    case DomPrototype::Node: return {kNodeMethods, {}};
    case DomPrototype::Document: return {kDocumentMethods, {}};
    case DomPrototype::CharacterData: return {kCharacterDataMethods, {}};
    case DomPrototype::Element: return {kElementMethods, {}};
    case DomPrototype::Text: return {kTextMethods, {}};
    case DomPrototype::NodeList:
    case DomPrototype::HtmlCollection: return {kCollectionMethods, {}};
    case DomPrototype::HtmlOptionsCollection: return {kOptionsCollectionMethods, {}};
    case DomPrototype::NamedNodeMap: return {kNamedNodeMapMethods, {}};
    default: return {};
  }
}

void DomNodeAddConstants(DomObject& object) {
  for (const NodeConstant& constant : kNodeConstants) DomAddIntegerConstant(object, constant.name, constant.value);
}

}  // namespace torvi
