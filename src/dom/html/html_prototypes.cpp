// The methods of the HTMLElement prototype and of the prototypes of the HTML element classes.

#include "dom/html/html_prototypes.h"

#include "dom/canvas/dom_canvas_context_2d.h"
#include "dom/core/dom_native.h"
#include "dom/html/dom_html_document.h"
#include "dom/html/dom_html_element.h"
#include "dom/range/dom_text_range.h"

namespace torvi {
namespace {

constexpr DomMethod kHtmlElementMethods[] = {
    {DomHTMLElement::blur, "blur", {}},
    {DomHTMLElement::focus, "focus", {}},
    {DomHTMLElement::toString, "toString", {}},
    {DomHTMLElement::removeNode, "removeNode", {}},
    {DomHTMLElement::insertAdjacentElement, "insertAdjacentElement", "s-"},
};

constexpr DomSelectorMethod kHtmlElementSelectorMethods[] = {
    {DomHTMLElement::AddRepetitionBlock, 0, "addRepetitionBlock", {}},
    {DomHTMLElement::AddRepetitionBlock, 1, "addRepetitionBlockByIndex", "-n-"},
    {DomHTMLElement::MoveOrRemoveRepetitionBlock, 0, "moveRepetitionBlock", "n-"},
    {DomHTMLElement::MoveOrRemoveRepetitionBlock, 1, "removeRepetitionBlock", {}},
    {DomHTMLElement::InsertAdjacentMarkup, 0, "insertAdjacentHTML", "ss-"},
    {DomHTMLElement::InsertAdjacentMarkup, 1, "insertAdjacentText", "ss-"},
};

// write, open and close make their own checks, so that a frame of another origin hears why it was refused.
constexpr DomMethod kHtmlDocumentMethods[] = {
    {DomHTMLDocument::open, "!open", "ss-"},
    {DomHTMLDocument::close, "!close", {}},
    {DomNativeNoOp, "!clear", {}},
    {DomHTMLDocument::getElementsByName, "getElementsByName", "s-"},
    {DomHTMLDocument::elementFromPoint, "elementFromPoint", "nn-"},
    {DomHTMLDocument::getSelection, "getSelection", {}},
    {DomNativeNoOp, "captureEvents", "n-"},
    {DomNativeNoOp, "releaseEvents", "n-"},
};

constexpr DomSelectorMethod kHtmlDocumentSelectorMethods[] = {
    {DomHTMLDocument::Write, 0, "!write", "s"},
    {DomHTMLDocument::Write, 1, "!writeln", "s"},
    {DomHTMLDocument::MoveFocus, 0, "moveFocusRight", {}},
    {DomHTMLDocument::MoveFocus, 90, "moveFocusUp", {}},
    {DomHTMLDocument::MoveFocus, 180, "moveFocusLeft", {}},
    {DomHTMLDocument::MoveFocus, 270, "moveFocusDown", {}},
};

constexpr DomMethod kTextRectangleListMethods[] = {{DomTextRectangleListItem, "item", "n-"}};

constexpr DomSelectorMethod kTableMethods[] = {
    {DomHTMLElement::CreateTablePart, 0, "createCaption", {}},
    {DomHTMLElement::CreateTablePart, 1, "createTHead", {}},
    {DomHTMLElement::CreateTablePart, 2, "createTFoot", {}},
    {DomHTMLElement::DeleteTablePart, 0, "deleteCaption", {}},
    {DomHTMLElement::DeleteTablePart, 1, "deleteTHead", {}},
    {DomHTMLElement::DeleteTablePart, 2, "deleteTFoot", {}},
    {DomHTMLElement::InsertRow, 0, "insertRow", "n-"},
    {DomHTMLElement::DeleteRowOrCell, 0, "deleteRow", "n-"},
};

constexpr DomSelectorMethod kTableSectionMethods[] = {
    {DomHTMLElement::InsertRow, 1, "insertRow", "n-"},
    {DomHTMLElement::DeleteRowOrCell, 1, "deleteRow", "n-"},
};

constexpr DomMethod kTableRowMethods[] = {{DomHTMLElement::insertCell, "insertCell", "n-"}};
constexpr DomSelectorMethod kTableRowSelectorMethods[] = {{DomHTMLElement::DeleteRowOrCell, 2, "deleteCell", "n-"}};

constexpr DomMethod kFormMethods[] = {
    {DomHTMLElement::checkValidity, "checkValidity", {}},
    {DomNativeNoOp, "resetFromData", {}},
};
constexpr DomSelectorMethod kFormSelectorMethods[] = {
    {DomHTMLElement::SubmitOrReset, 0, "submit", {}},
    {DomHTMLElement::SubmitOrReset, 1, "reset", {}},
    {DomHTMLElement::FormItem, 0, "item", "s-"},
    {DomHTMLElement::FormItem, 1, "namedItem", "s-"},
    {DomHTMLElement::DispatchFormEvent, 2, "dispatchFormInput", {}},
    {DomHTMLElement::DispatchFormEvent, 3, "dispatchFormChange", {}},
};

// INPUT, SELECT, TEXTAREA and BUTTON.
constexpr DomMethod kControlMethods[] = {
    {DomHTMLElement::setCustomValidity, "setCustomValidity", "S-"},
    {DomHTMLElement::checkValidity, "checkValidity", {}},
};
// BUTTON.
constexpr DomMethod kClickableControlMethods[] = {
    {DomHTMLElement::setCustomValidity, "setCustomValidity", "S-"},
    {DomHTMLElement::checkValidity, "checkValidity", {}},
    {DomHTMLElement::click, "click", {}},
};
constexpr DomMethod kInputMethods[] = {
    {DomHTMLElement::setCustomValidity, "setCustomValidity", "S-"},
    {DomHTMLElement::checkValidity, "checkValidity", {}},
    {DomHTMLElement::click, "click", {}},
    {DomControlSelect, "select", {}},
    {DomControlCreateTextRange, "createTextRange", {}},
    {DomControlSetSelectionRange, "setSelectionRange", "nn-"},
};
constexpr DomMethod kTextAreaMethods[] = {
    {DomHTMLElement::setCustomValidity, "setCustomValidity", "S-"},
    {DomHTMLElement::checkValidity, "checkValidity", {}},
    {DomControlSelect, "select", {}},
    {DomControlCreateTextRange, "createTextRange", {}},
    {DomControlSetSelectionRange, "setSelectionRange", "nn-"},
};
constexpr DomMethod kAnchorMethods[] = {{DomHTMLElement::click, "click", {}}};
constexpr DomSelectorMethod kControlSelectorMethods[] = {
    {DomHTMLElement::DispatchFormEvent, 0, "dispatchChange", {}},
    {DomHTMLElement::DispatchFormEvent, 1, "dispatchFormChange", {}},
};
constexpr DomSelectorMethod kInputSelectorMethods[] = {
    {DomHTMLElement::StepValue, 0, "stepUp", "n-"},
    {DomHTMLElement::StepValue, 1, "stepDown", "n-"},
    {DomHTMLElement::DispatchFormEvent, 0, "dispatchChange", {}},
    {DomHTMLElement::DispatchFormEvent, 1, "dispatchFormChange", {}},
};

constexpr DomMethod kSelectMethods[] = {
    {DomHTMLElement::setCustomValidity, "setCustomValidity", "S-"},
    {DomHTMLElement::checkValidity, "checkValidity", {}},
    {DomHTMLElement::add, "add", {}},
    {DomHTMLElement::remove, "remove", {}},
};
constexpr DomSelectorMethod kSelectSelectorMethods[] = {
    {DomHTMLElement::DispatchFormEvent, 0, "dispatchChange", {}},
    {DomHTMLElement::DispatchFormEvent, 1, "dispatchFormChange", {}},
    {DomHTMLElement::SelectItem, 0, "item", "n-"},
    {DomHTMLElement::SelectItem, 1, "namedItem", "s-"},
};

constexpr DomMethod kCanvasMethods[] = {
    {DomCanvasGetContext, "getContext", "s"},
    {DomCanvasToDataUrl, "toDataURL", {}},
};

constexpr DomMethod kEmbeddedDocumentMethods[] = {
    {DomHTMLElement::getSVGDocument, "getSVGDocument", {}},
};

constexpr DomSelectorMethod kMarqueeMethods[] = {
    {DomHTMLElement::StartOrStopMarquee, 0, "start", {}},
    {DomHTMLElement::StartOrStopMarquee, 1, "stop", {}},
};

/// The class indexes of the classes that have methods of their own.
enum ClassIndex : size_t {
  kForm = 10,
  kSelect = 11,
  kInput = 14,
  kTextArea = 15,
  kButton = 16,
  kFieldSet = 18,
  kOutput = 20,
  kAnchor = 38,
  kObject = 40,
  kEmbed = 43,
  kTable = 47,
  kTableSection = 50,
  kTableRow = 51,
  kCanvas = 56,
  kMarquee = 57,
};

}  // namespace

DomPrototypeMethods DomGetHtmlElementPrototypeMethods(size_t index) {
  switch (index) {
    case kForm: return {kFormMethods, kFormSelectorMethods};
    case kSelect: return {kSelectMethods, kSelectSelectorMethods};
    case kInput: return {kInputMethods, kInputSelectorMethods};
    case kButton: return {kClickableControlMethods, kControlSelectorMethods};
    case kTextArea: return {kTextAreaMethods, kControlSelectorMethods};
    case kAnchor: return {kAnchorMethods, {}};
    case kObject:
    case kEmbed: return {kEmbeddedDocumentMethods, {}};
    case kFieldSet:
    case kOutput: return {kControlMethods, {}};
    case kTable: return {{}, kTableMethods};
    case kTableSection: return {{}, kTableSectionMethods};
    case kTableRow: return {kTableRowMethods, kTableRowSelectorMethods};
    case kCanvas: return {kCanvasMethods, {}};
    case kMarquee: return {{}, kMarqueeMethods};
    default: return {};
  }
}

DomPrototypeMethods DomHtmlPrototypeMethods(DomPrototype prototype) {
  switch (prototype) {
    case DomPrototype::HtmlElement: return {kHtmlElementMethods, kHtmlElementSelectorMethods};
    case DomPrototype::HtmlDocument: return {kHtmlDocumentMethods, kHtmlDocumentSelectorMethods};
    case DomPrototype::TextRectangleList: return {kTextRectangleListMethods, {}};
    default: return {};
  }
}

}  // namespace torvi
