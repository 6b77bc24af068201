// The methods of the HTMLElement prototype and of the prototypes of the HTML element classes.

#include "dom/html/html_prototypes.h"

#include "dom/canvas/dom_canvas_context_2d.h"
#include "dom/core/dom_native.h"
#include "dom/html/dom_html_document.h"
#include "dom/html/dom_html_element.h"
#include "dom/range/dom_text_range.h"
#include "layout/navigation/navigation_score.h"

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
    DomSelect<DomHTMLElement::AddRepetitionBlock>(DomHTMLElement::BlockAddition::After, "addRepetitionBlock"),
    DomSelect<DomHTMLElement::AddRepetitionBlock>(DomHTMLElement::BlockAddition::ByIndex, "addRepetitionBlockByIndex",
                                                  "-n-"),
    DomSelect<DomHTMLElement::MoveOrRemoveRepetitionBlock>(DomHTMLElement::BlockChange::Move, "moveRepetitionBlock",
                                                           "n-"),
    DomSelect<DomHTMLElement::MoveOrRemoveRepetitionBlock>(DomHTMLElement::BlockChange::Remove,
                                                           "removeRepetitionBlock"),
    DomSelect<DomHTMLElement::InsertAdjacentMarkup>(DomHTMLElement::AdjacentInsertion::Markup, "insertAdjacentHTML",
                                                    "ss-"),
    DomSelect<DomHTMLElement::InsertAdjacentMarkup>(DomHTMLElement::AdjacentInsertion::Text, "insertAdjacentText",
                                                    "ss-"),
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
    DomSelect<DomHTMLDocument::Write>(DomHTMLDocument::WriteEnd::AsIs, "!write", "s"),
    DomSelect<DomHTMLDocument::Write>(DomHTMLDocument::WriteEnd::NewLine, "!writeln", "s"),
    DomSelect<DomHTMLDocument::MoveFocus>(NavigationDirection::Right, "moveFocusRight"),
    DomSelect<DomHTMLDocument::MoveFocus>(NavigationDirection::Up, "moveFocusUp"),
    DomSelect<DomHTMLDocument::MoveFocus>(NavigationDirection::Left, "moveFocusLeft"),
    DomSelect<DomHTMLDocument::MoveFocus>(NavigationDirection::Down, "moveFocusDown"),
};

constexpr DomMethod kTextRectangleListMethods[] = {{DomTextRectangleListItem, "item", "n-"}};

constexpr DomSelectorMethod kTableMethods[] = {
    DomSelect<DomHTMLElement::CreateTablePart>(DomHTMLElement::TablePart::Caption, "createCaption"),
    DomSelect<DomHTMLElement::CreateTablePart>(DomHTMLElement::TablePart::THead, "createTHead"),
    DomSelect<DomHTMLElement::CreateTablePart>(DomHTMLElement::TablePart::TFoot, "createTFoot"),
    DomSelect<DomHTMLElement::DeleteTablePart>(DomHTMLElement::TablePart::Caption, "deleteCaption"),
    DomSelect<DomHTMLElement::DeleteTablePart>(DomHTMLElement::TablePart::THead, "deleteTHead"),
    DomSelect<DomHTMLElement::DeleteTablePart>(DomHTMLElement::TablePart::TFoot, "deleteTFoot"),
    DomSelect<DomHTMLElement::InsertRow>(DomHTMLElement::RowOwner::Table, "insertRow", "n-"),
    DomSelect<DomHTMLElement::DeleteRowOrCell>(DomHTMLElement::DeletedLine::TableRow, "deleteRow", "n-"),
};

constexpr DomSelectorMethod kTableSectionMethods[] = {
    DomSelect<DomHTMLElement::InsertRow>(DomHTMLElement::RowOwner::Section, "insertRow", "n-"),
    DomSelect<DomHTMLElement::DeleteRowOrCell>(DomHTMLElement::DeletedLine::SectionRow, "deleteRow", "n-"),
};

constexpr DomMethod kTableRowMethods[] = {{DomHTMLElement::insertCell, "insertCell", "n-"}};
constexpr DomSelectorMethod kTableRowSelectorMethods[] = {
    DomSelect<DomHTMLElement::DeleteRowOrCell>(DomHTMLElement::DeletedLine::Cell, "deleteCell", "n-")};

constexpr DomMethod kFormMethods[] = {
    {DomHTMLElement::checkValidity, "checkValidity", {}},
    {DomNativeNoOp, "resetFromData", {}},
};
constexpr DomSelectorMethod kFormSelectorMethods[] = {
    DomSelect<DomHTMLElement::SubmitOrReset>(DomHTMLElement::FormAction::Submit, "submit"),
    DomSelect<DomHTMLElement::SubmitOrReset>(DomHTMLElement::FormAction::Reset, "reset"),
    DomSelect<DomHTMLElement::FormItem>(DomHTMLElement::ItemLookup::ByIndex, "item", "s-"),
    DomSelect<DomHTMLElement::FormItem>(DomHTMLElement::ItemLookup::ByName, "namedItem", "s-"),
    DomSelect<DomHTMLElement::DispatchFormEvent>(DomHTMLElement::FormEvent::FormInput, "dispatchFormInput"),
    DomSelect<DomHTMLElement::DispatchFormEvent>(DomHTMLElement::FormEvent::FormChange, "dispatchFormChange"),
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
    DomBind<&DomHTMLElement::select, "", "", DomOrigin::Unchecked>("select"),
    DomBind<&DomHTMLElement::createTextRange, "", "", DomOrigin::Unchecked>("createTextRange"),
    DomBind<&DomHTMLElement::setSelectionRange, "nn-", "nn", DomOrigin::Unchecked>("setSelectionRange"),
};
constexpr DomMethod kTextAreaMethods[] = {
    {DomHTMLElement::setCustomValidity, "setCustomValidity", "S-"},
    {DomHTMLElement::checkValidity, "checkValidity", {}},
    DomBind<&DomHTMLElement::select, "", "", DomOrigin::Unchecked>("select"),
    DomBind<&DomHTMLElement::createTextRange, "", "", DomOrigin::Unchecked>("createTextRange"),
    DomBind<&DomHTMLElement::setSelectionRange, "nn-", "nn", DomOrigin::Unchecked>("setSelectionRange"),
};
constexpr DomMethod kAnchorMethods[] = {{DomHTMLElement::click, "click", {}}};
constexpr DomSelectorMethod kControlSelectorMethods[] = {
    DomSelect<DomHTMLElement::DispatchFormEvent>(DomHTMLElement::FormEvent::ControlChange, "dispatchChange"),
    DomSelect<DomHTMLElement::DispatchFormEvent>(DomHTMLElement::FormEvent::ControlFormChange, "dispatchFormChange"),
};
constexpr DomSelectorMethod kInputSelectorMethods[] = {
    DomSelect<DomHTMLElement::StepValue>(DomHTMLElement::StepDirection::Up, "stepUp", "n-"),
    DomSelect<DomHTMLElement::StepValue>(DomHTMLElement::StepDirection::Down, "stepDown", "n-"),
    DomSelect<DomHTMLElement::DispatchFormEvent>(DomHTMLElement::FormEvent::ControlChange, "dispatchChange"),
    DomSelect<DomHTMLElement::DispatchFormEvent>(DomHTMLElement::FormEvent::ControlFormChange, "dispatchFormChange"),
};

constexpr DomMethod kSelectMethods[] = {
    {DomHTMLElement::setCustomValidity, "setCustomValidity", "S-"},
    {DomHTMLElement::checkValidity, "checkValidity", {}},
    {DomHTMLElement::add, "add", {}},
    {DomHTMLElement::remove, "remove", {}},
};
constexpr DomSelectorMethod kSelectSelectorMethods[] = {
    DomSelect<DomHTMLElement::DispatchFormEvent>(DomHTMLElement::FormEvent::ControlChange, "dispatchChange"),
    DomSelect<DomHTMLElement::DispatchFormEvent>(DomHTMLElement::FormEvent::ControlFormChange, "dispatchFormChange"),
    DomSelect<DomHTMLElement::SelectItem>(DomHTMLElement::ItemLookup::ByIndex, "item", "n-"),
    DomSelect<DomHTMLElement::SelectItem>(DomHTMLElement::ItemLookup::ByName, "namedItem", "s-"),
};

constexpr DomMethod kCanvasMethods[] = {
    {DomCanvasGetContext, "getContext", "s"},
    {DomCanvasToDataUrl, "toDataURL", {}},
};

constexpr DomMethod kEmbeddedDocumentMethods[] = {
    {DomHTMLElement::getSVGDocument, "getSVGDocument", {}},
};

constexpr DomSelectorMethod kMarqueeMethods[] = {
    DomSelect<DomHTMLElement::StartOrStopMarquee>(DomHTMLElement::MarqueeControl::Start, "start"),
    DomSelect<DomHTMLElement::StartOrStopMarquee>(DomHTMLElement::MarqueeControl::Stop, "stop"),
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
