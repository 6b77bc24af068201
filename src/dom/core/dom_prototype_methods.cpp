// Which methods each prototype gets: the classes that have methods give their tables here.

#include "dom/canvas/dom_canvas_context_2d.h"
#include "dom/canvas/dom_canvas_game_context.h"
#include "dom/canvas/dom_canvas_paints.h"
#include "dom/core/dom_native.h"
#include "dom/css/dom_css_objects.h"
#include "dom/events/event_natives.h"
#include "dom/events/mutation_events.h"
#include "dom/feeds/dom_feeds.h"
#include "dom/html/dom_css_style_declaration.h"
#include "dom/html/html_prototypes.h"
#include "dom/ls/dom_configuration.h"
#include "dom/ls/dom_parser.h"
#include "dom/ls/ls_parser.h"
#include "dom/ls/ls_serializer.h"
#include "dom/nodes/node_prototypes.h"
#include "dom/range/dom_range.h"
#include "dom/range/dom_selection.h"
#include "dom/range/dom_text_range.h"
#include "dom/svg/dom_svg_element_instance.h"
#include "dom/traversal/dom_traversal.h"
#include "dom/window/dom_history.h"
#include "dom/window/dom_location.h"
#include "dom/window/dom_plugin_lists.h"
#include "dom/xhr/xml_http_request.h"
#include "dom/xpath/dom_xpath.h"
#include "dom/xslt/dom_xslt_processor.h"

namespace torvi {

// Hands each prototype number to the module that owns its table; a module that serves several
// prototypes gets the number passed on to tell them apart. DomRuntime::GetPrototype asks here
// while it makes a prototype and gives the table to the new DomPrototypeObject. Inheritance is not
// handled here: a name missing from the XmlDocument table is looked up next on the prototypes of
// Document, Node and Object, because kPrototypeParents in dom_runtime.cpp chains them that way.
DomPrototypeMethods DomGetPrototypeMethods(DomPrototype prototype) {
  switch (prototype) {
    case DomPrototype::Event:
    case DomPrototype::UiEvent:
    case DomPrototype::MouseEvent:
    case DomPrototype::MutationEvent:
    case DomPrototype::RepetitionEvent:
    case DomPrototype::CrossDocumentMessageEvent:
    case DomPrototype::TimeEvent: return DomEventPrototypeMethods(prototype);
    case DomPrototype::Node:
    case DomPrototype::Document:
    case DomPrototype::CharacterData:
    case DomPrototype::Element:
    case DomPrototype::Text:
    case DomPrototype::NodeList:
    case DomPrototype::NamedNodeMap:
    case DomPrototype::HtmlCollection:
    case DomPrototype::HtmlOptionsCollection: return DomNodePrototypeMethods(prototype);
    case DomPrototype::HtmlDocument:
    case DomPrototype::TextRectangleList:
    case DomPrototype::HtmlElement: return DomHtmlPrototypeMethods(prototype);
    case DomPrototype::DomConfiguration:
    case DomPrototype::DomStringList: return DomLsPrototypeMethods(prototype);
    case DomPrototype::LsParser: return DomLSParserPrototypeMethods();
    case DomPrototype::XmlDocument: return DomXmlDocumentPrototypeMethods();
    case DomPrototype::LsSerializer: return DomLSSerializerPrototypeMethods();
    case DomPrototype::DomParser:
    case DomPrototype::XmlSerializer: return DomDOMParserPrototypeMethods(prototype);
    case DomPrototype::Range: return DomRangePrototypeMethods();
    case DomPrototype::Selection: return DomSelectionPrototypeMethods();
    case DomPrototype::SelectionRangeMaker: return DomDocumentSelectionPrototypeMethods();
    case DomPrototype::TextRange: return DomTextRangePrototypeMethods();
    case DomPrototype::TreeWalker:
    case DomPrototype::NodeIterator: return DomTraversalPrototypeMethods(prototype);
    case DomPrototype::XmlHttpRequest: return DomXhrPrototypeMethods();
    case DomPrototype::SvgElementInstance: return DomSvgElementInstancePrototypeMethods();
    case DomPrototype::XPathEvaluator:
    case DomPrototype::XPathExpression:
    case DomPrototype::XPathNsResolver:
    case DomPrototype::XPathResult:
    case DomPrototype::StaticNodeList: return DomXPathPrototypeMethods(prototype);
    case DomPrototype::XsltProcessor: return DomXsltProcessorPrototypeMethods();
    case DomPrototype::CssStyleDeclaration: return DomStylePrototypeMethods(prototype);
    case DomPrototype::CssStyleSheet:
    case DomPrototype::CssRuleList:
    case DomPrototype::CssMediaRule:
    case DomPrototype::StyleSheetList:
    case DomPrototype::MediaList: return DomCssPrototypeMethods(prototype);
    case DomPrototype::WebFeeds:
    case DomPrototype::FeedList:
    case DomPrototype::Feed:
    case DomPrototype::FeedEntryList:
    case DomPrototype::FeedEntry: return DomFeedsPrototypeMethods(prototype);
    case DomPrototype::PluginArray: return DomPluginArrayPrototypeMethods();
    case DomPrototype::Location: return DomLocationPrototypeMethods();
    case DomPrototype::History: return DomHistoryPrototypeMethods();
    case DomPrototype::CanvasRenderingContext2d: return DomCanvasRenderingContext2D::PrototypeMethods();
    case DomPrototype::CanvasGradient: return DomCanvasGradient::PrototypeMethods();
    case DomPrototype::CanvasRenderingContext2dGame: return DomCanvasRenderingContext2DGame::PrototypeMethods();
    // An empty table is a normal answer, and the prototype is made all the same. Comment has no
    // case, for example, so its prototype has no methods of its own and scripts find those of
    // CharacterData through the parent. A new enumerator without a case also ends here, with no
    // compiler warning because of the default.
    default: return {};
  }
}

// The cache of prototypes whose parent is Object.prototype: no class that takes its prototype from there has methods
// of its own, so each is a plain object that only carries what scripts put on it.

void DomAddClassConstants(DomPrototype prototype, DomObject& object) {
  // These are separate tests and not an else chain, so that the feed call at the end is reached
  // for every prototype.
  if (prototype == DomPrototype::Node) DomNodeAddConstants(object);
  // The event prototypes below Event need no line for these constants, since they find them
  // through their parent. MutationEvent has a line of its own for its additional ones.
  if (prototype == DomPrototype::Event) DomEventAddConstants(object);
  if (prototype == DomPrototype::MutationEvent) DomMutationEvent::AddConstants(object);
  if (prototype == DomPrototype::NodeFilter) DomNodeFilterAddConstants(object);
  // One function serves both prototypes, so it gets the number to tell which of them it is
  // filling.
  if (prototype == DomPrototype::Range || prototype == DomPrototype::RangeException)
    DomRangeAddConstants(prototype, object);
  if (prototype == DomPrototype::XPathResult) DomXPathResult::AddConstants(object);
  // CssMediaRule has to be named beside CssRule: kPrototypeParents gives it no parent but
  // Object.prototype, so it would not inherit constants put on the CssRule prototype alone.
  if (prototype == DomPrototype::CssRule || prototype == DomPrototype::CssMediaRule) DomCSSRule::AddConstants(object);
  // Called without a test, so the function itself must sort out by number which prototypes concern
  // it.
  DomAddFeedConstants(prototype, object);
}

}  // namespace torvi
