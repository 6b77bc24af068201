// The methods of the HTMLElement prototype and of the prototypes of the HTML element classes.

#include "dom/html/html_prototypes.h"

#include "dom/canvas/dom_canvas_context_2d.h"
#include "dom/core/dom_binding.h"
#include "dom/core/dom_native.h"
#include "dom/html/dom_html_document.h"
#include "dom/html/dom_html_element.h"
#include "dom/html/options_edit_state.h"
#include "dom/html/text_rectangle_list.h"
#include "dom/nodes/restart_state.h"
#include "dom/range/dom_text_range.h"
#include "layout/navigation/navigation_score.h"

namespace torvi {
namespace {

// The function named after the origin policy is the one that takes up a call again after it has
// waited. removeNode and the insertAdjacent methods name one because they move nodes and may be
// suspended by listeners. insertAdjacentElement names DomNode::ResumeInsertBefore: by the time it
// can wait, it has handed the work to insertBefore, so the state to resume is the state of that
// call.
constexpr DomMethod kHtmlElementMethods[] = {
    DomBind<&DomHTMLElement::blur, "", "", DomOrigin::Unchecked>("blur"),
    DomBind<&DomHTMLElement::focus, "", "", DomOrigin::Unchecked>("focus"),
    DomBind<&DomHTMLElement::toString, "", "", DomOrigin::Unchecked>("toString"),
    DomBind<&DomHTMLElement::removeNode, "", "", DomOrigin::Unchecked, &DomHTMLElement::ResumeRemoveNode>("removeNode"),
    DomBind<&DomInsertAdjacentElement, "s-", "so", DomOrigin::Unchecked, &DomNode::ResumeInsertBefore>(
        "insertAdjacentElement"),
    // The rows of the methods that once shared a routine come after the others, in the order in which scripts have
    // always found them.
    DomBind<&DomAddRepetitionBlock, "", "O", DomOrigin::Unchecked>("addRepetitionBlock"),
    DomBind<&DomAddRepetitionBlockByIndex, "-n-", "On", DomOrigin::Unchecked>("addRepetitionBlockByIndex"),
    DomBind<&DomMoveRepetitionBlock, "n-", "n", DomOrigin::Unchecked>("moveRepetitionBlock"),
    DomBind<&DomRemoveRepetitionBlock, "", "", DomOrigin::Unchecked>("removeRepetitionBlock"),
    DomBind<&DomHTMLElement::insertAdjacentHTML, "ss-", "ss", DomOrigin::Unchecked,
            &DomHTMLElement::ResumeInsertAdjacentHTML>("insertAdjacentHTML"),
    DomBind<&DomHTMLElement::insertAdjacentText, "ss-", "ss", DomOrigin::Unchecked,
            &DomHTMLElement::ResumeInsertAdjacentText>("insertAdjacentText"),
};

// write, open and close make their own checks, so that a frame of another origin hears why it was refused; no other
// method of the HTML document makes one. The rows of the methods that once shared a routine come after the others.
constexpr DomMethod kHtmlDocumentMethods[] = {
    DomBind<&DomHTMLDocument::open, "ss-", "", DomOrigin::Unchecked>("!open"),
    DomBind<&DomHTMLDocument::close, "", "", DomOrigin::Unchecked>("!close"),
    {DomNativeNoOp, "!clear", {}},
    DomBind<&DomHTMLDocument::getElementsByName, "s-", "s", DomOrigin::Unchecked>("getElementsByName"),
    DomBind<&DomHTMLDocument::elementFromPoint, "nn-", "nn", DomOrigin::Unchecked>("elementFromPoint"),
    DomBind<&DomHTMLDocument::getSelection, "", "", DomOrigin::Unchecked>("getSelection"),
    {DomNativeNoOp, "captureEvents", "n-"},
    {DomNativeNoOp, "releaseEvents", "n-"},
    DomBind<&DomHTMLDocument::write, "s", "", DomOrigin::Unchecked>("!write"),
    DomBind<&DomHTMLDocument::writeln, "s", "", DomOrigin::Unchecked>("!writeln"),
    DomBind<&DomHTMLDocument::moveFocusRight, "", "", DomOrigin::Unchecked>("moveFocusRight"),
    DomBind<&DomHTMLDocument::moveFocusUp, "", "", DomOrigin::Unchecked>("moveFocusUp"),
    DomBind<&DomHTMLDocument::moveFocusLeft, "", "", DomOrigin::Unchecked>("moveFocusLeft"),
    DomBind<&DomHTMLDocument::moveFocusDown, "", "", DomOrigin::Unchecked>("moveFocusDown"),
};

constexpr DomMethod kTextRectangleListMethods[] = {
    DomBind<&DomTextRectangleList::item, "n-", "n", DomOrigin::Unchecked>("item"),
};

// The table methods make no origin check.
constexpr DomMethod kTableMethods[] = {
    DomBind<&DomHTMLElement::createCaption, "", "", DomOrigin::Unchecked, &DomHTMLElement::ResumeTableChange,
            DomKind::HtmlTableElement>("createCaption"),
    DomBind<&DomHTMLElement::createTHead, "", "", DomOrigin::Unchecked, &DomHTMLElement::ResumeTableChange,
            DomKind::HtmlTableElement>("createTHead"),
    DomBind<&DomHTMLElement::createTFoot, "", "", DomOrigin::Unchecked, &DomHTMLElement::ResumeTableChange,
            DomKind::HtmlTableElement>("createTFoot"),
    DomBind<&DomHTMLElement::deleteCaption, "", "", DomOrigin::Unchecked, &DomHTMLElement::ResumeTableChange,
            DomKind::HtmlTableElement>("deleteCaption"),
    DomBind<&DomHTMLElement::deleteTHead, "", "", DomOrigin::Unchecked, &DomHTMLElement::ResumeTableChange,
            DomKind::HtmlTableElement>("deleteTHead"),
    DomBind<&DomHTMLElement::deleteTFoot, "", "", DomOrigin::Unchecked, &DomHTMLElement::ResumeTableChange,
            DomKind::HtmlTableElement>("deleteTFoot"),
    DomBind<&DomHTMLElement::TableInsertRow, "n-", "", DomOrigin::Unchecked, &DomHTMLElement::ResumeTableChange,
            DomKind::HtmlTableElement>("insertRow"),
    DomBind<&DomHTMLElement::TableDeleteRow, "n-", "n", DomOrigin::Unchecked, &DomHTMLElement::ResumeTableChange,
            DomKind::HtmlTableElement>("deleteRow"),
};

// The script names insertRow and deleteRow also stand in kTableMethods, but bind to other
// functions and check for another kind, so the two tables can't be merged. As with the table
// methods, a suspended call goes on in ResumeTableChange.
constexpr DomMethod kTableSectionMethods[] = {
    DomBind<&DomHTMLElement::SectionInsertRow, "n-", "n", DomOrigin::Unchecked, &DomHTMLElement::ResumeTableChange,
            DomKind::HtmlTableSectionElement>("insertRow"),
    DomBind<&DomHTMLElement::SectionDeleteRow, "n-", "n", DomOrigin::Unchecked, &DomHTMLElement::ResumeTableChange,
            DomKind::HtmlTableSectionElement>("deleteRow"),
};

// Both methods edit the cells of a row, so they check for the row's kind and share
// ResumeTableChange with the methods of tables and sections.
constexpr DomMethod kTableRowMethods[] = {
    DomBind<&DomHTMLElement::insertCell, "n-", "n", DomOrigin::Unchecked, &DomHTMLElement::ResumeTableChange,
            DomKind::HtmlTableRowElement>("insertCell"),
    DomBind<&DomHTMLElement::deleteCell, "n-", "n", DomOrigin::Unchecked, &DomHTMLElement::ResumeTableChange,
            DomKind::HtmlTableRowElement>("deleteCell"),
};

// The rows of the methods that once shared a routine come after the others, in the order in which scripts have
// always found them. No form method makes an origin check.
constexpr DomKind kFormKind = DomKind::HtmlFormElement;
// The last four rows name kFormKind, so their `this` is held to be a form. checkValidity, submit
// and reset name no kind. The functions behind item and dispatchFormChange are the form's own:
// SELECT binds the name item to OptionItem, and controls bind dispatchFormChange to
// ControlDispatchFormChange.
constexpr DomMethod kFormMethods[] = {
    DomBind<&DomHTMLElement::checkValidity, "", "", DomOrigin::Unchecked>("checkValidity"),
    {DomNativeNoOp, "resetFromData", {}},
    // Called on another HTML element, these two do nothing.
    DomBind<&DomHTMLElement::submit, "", "", DomOrigin::Unchecked>("submit"),
    DomBind<&DomHTMLElement::reset, "", "", DomOrigin::Unchecked>("reset"),
    DomBind<&DomHTMLElement::FormItem, "s-", "", DomOrigin::Unchecked, nullptr, kFormKind>("item"),
    DomBind<&DomHTMLElement::FormNamedItem, "s-", "", DomOrigin::Unchecked, nullptr, kFormKind>("namedItem"),
    DomBind<&DomHTMLElement::dispatchFormInput, "", "", DomOrigin::Unchecked, nullptr, kFormKind>("dispatchFormInput"),
    DomBind<&DomHTMLElement::FormDispatchFormChange, "", "", DomOrigin::Unchecked, nullptr, kFormKind>(
        "dispatchFormChange"),
};

// INPUT, SELECT, TEXTAREA and BUTTON.
constexpr DomMethod kControlMethods[] = {
    DomBind<&DomHTMLElement::setCustomValidity, "S-", "S", DomOrigin::Unchecked>("setCustomValidity"),
    DomBind<&DomHTMLElement::checkValidity, "", "", DomOrigin::Unchecked>("checkValidity"),
};
// BUTTON.
constexpr DomMethod kClickableControlMethods[] = {
    DomBind<&DomHTMLElement::setCustomValidity, "S-", "S", DomOrigin::Unchecked>("setCustomValidity"),
    DomBind<&DomHTMLElement::checkValidity, "", "", DomOrigin::Unchecked>("checkValidity"),
    DomBind<&DomHTMLElement::click, "", "", DomOrigin::Unchecked>("click"),
    DomBind<&DomHTMLElement::dispatchChange, "", "", DomOrigin::Unchecked>("dispatchChange"),
    DomBind<&DomHTMLElement::ControlDispatchFormChange, "", "", DomOrigin::Unchecked>("dispatchFormChange"),
};
// Needed for stepUp and stepDown alone. The other INPUT methods are functions also bound for
// classes without a kind, such as TEXTAREA or BUTTON, so tying them to this kind in one table
// would make the same function behave differently by prototype.
constexpr DomKind kInputKind = DomKind::HtmlInputElement;
// Has the same methods as a text area plus click, stepUp and stepDown. The table is one for all
// INPUT elements, whatever their type attribute says, so a method such as select is present on a
// checkbox too.
constexpr DomMethod kInputMethods[] = {
    DomBind<&DomHTMLElement::setCustomValidity, "S-", "S", DomOrigin::Unchecked>("setCustomValidity"),
    DomBind<&DomHTMLElement::checkValidity, "", "", DomOrigin::Unchecked>("checkValidity"),
    DomBind<&DomHTMLElement::click, "", "", DomOrigin::Unchecked>("click"),
    DomBind<&DomHTMLElement::select, "", "", DomOrigin::Unchecked>("select"),
    DomBind<&DomHTMLElement::createTextRange, "", "", DomOrigin::Unchecked>("createTextRange"),
    DomBind<&DomHTMLElement::setSelectionRange, "nn-", "nn", DomOrigin::Unchecked>("setSelectionRange"),
    DomBind<&DomHTMLElement::stepUp, "n-", "", DomOrigin::Unchecked, nullptr, kInputKind>("stepUp"),
    DomBind<&DomHTMLElement::stepDown, "n-", "", DomOrigin::Unchecked, nullptr, kInputKind>("stepDown"),
    DomBind<&DomHTMLElement::dispatchChange, "", "", DomOrigin::Unchecked>("dispatchChange"),
    DomBind<&DomHTMLElement::ControlDispatchFormChange, "", "", DomOrigin::Unchecked>("dispatchFormChange"),
};
// The kind argument is left out throughout, since the class table gives TEXTAREA no kind that a
// binding could name.
constexpr DomMethod kTextAreaMethods[] = {
    DomBind<&DomHTMLElement::setCustomValidity, "S-", "S", DomOrigin::Unchecked>("setCustomValidity"),
    DomBind<&DomHTMLElement::checkValidity, "", "", DomOrigin::Unchecked>("checkValidity"),

    DomBind<&DomHTMLElement::select, "", "", DomOrigin::Unchecked>("select"),
    DomBind<&DomHTMLElement::createTextRange, "", "", DomOrigin::Unchecked>("createTextRange"),
    DomBind<&DomHTMLElement::setSelectionRange, "nn-", "nn", DomOrigin::Unchecked>("setSelectionRange"),
    DomBind<&DomHTMLElement::dispatchChange, "", "", DomOrigin::Unchecked>("dispatchChange"),
    DomBind<&DomHTMLElement::ControlDispatchFormChange, "", "", DomOrigin::Unchecked>("dispatchFormChange"),
};
// Of the elements with a class table here, anchors, BUTTON and INPUT are the ones that offer
// click; the three share DomHTMLElement::click.
constexpr DomMethod kAnchorMethods[] = {DomBind<&DomHTMLElement::click, "", "", DomOrigin::Unchecked>("click")};

// Used by item and namedItem, which look among the options and so make sense on a SELECT alone.
constexpr DomKind kSelectKind = DomKind::HtmlSelectElement;
// The rows for add and remove are ready-made constants placed between the others, so their
// position in this list is decided here. item passes through OptionItem and takes "n-" where the
// form's item has "s-": equal script names do not mean equal argument handling.
constexpr DomMethod kSelectMethods[] = {
    DomBind<&DomHTMLElement::setCustomValidity, "S-", "S", DomOrigin::Unchecked>("setCustomValidity"),
    DomBind<&DomHTMLElement::checkValidity, "", "", DomOrigin::Unchecked>("checkValidity"),
    kDomSelectAdd,
    kDomSelectRemove,
    DomBind<&DomHTMLElement::dispatchChange, "", "", DomOrigin::Unchecked>("dispatchChange"),
    DomBind<&DomHTMLElement::ControlDispatchFormChange, "", "", DomOrigin::Unchecked>("dispatchFormChange"),
    DomBind<&DomHTMLElement::OptionItem, "n-", "n", DomOrigin::Unchecked, nullptr, kSelectKind>("item"),
    DomBind<&DomHTMLElement::OptionNamedItem, "s-", "s", DomOrigin::Unchecked, nullptr, kSelectKind>("namedItem"),
};

// These are the two bindings in these tables that use DomOrigin::Checked; the others are
// Unchecked. Both also require the canvas kind, so neither function is reached through a binding
// without those two conditions being stated.
constexpr DomMethod kCanvasMethods[] = {
    DomBind<&DomCanvasGetContext, "s", "s", DomOrigin::Checked, nullptr, DomKind::HtmlCanvasElement>("getContext"),
    DomBind<&DomCanvasToDataUrl, "", "", DomOrigin::Checked, nullptr, DomKind::HtmlCanvasElement>("toDataURL"),
};

// Shared by OBJECT and EMBED. No kind is named, as the class table gives neither of them one.
constexpr DomMethod kEmbeddedDocumentMethods[] = {
    DomBind<&DomHTMLElement::getSVGDocument, "", "", DomOrigin::Unchecked>("getSVGDocument"),
};

// MARQUEE has no kind in the class table either, so start and stop are bound without one.
constexpr DomMethod kMarqueeMethods[] = {
    DomBind<&DomHTMLElement::start, "", "", DomOrigin::Unchecked>("start"),
    DomBind<&DomHTMLElement::stop, "", "", DomOrigin::Unchecked>("stop"),
};

/// The class indexes of the classes that have methods of their own.
enum ClassIndex : size_t {
  // These numbers must equal the index values in kClasses: 10 there is "HTMLFormElement", 57 is
  // "HTMLMarqueeElement". The compiler does not compare the two, so a renumbered class table would
  // hand methods to the wrong prototype until this enum is changed with it. The enum is unscoped
  // and based on size_t, so its names serve as case labels for a size_t index without a cast.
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

// Takes a class index as numbered in kClasses and answers with a view of a static table, so
// nothing is allocated and the answer stays valid. The second part of the answer is left empty in
// each case. The order of the cases has no effect; the order of methods on a prototype comes from
// the tables.
DomPrototypeMethods DomGetHtmlElementPrototypeMethods(size_t index) {
  switch (index) {
    case kForm: return {kFormMethods, {}};
    case kSelect: return {kSelectMethods, {}};
    case kInput: return {kInputMethods, {}};
    // BUTTON gets the fuller control table, with click and the two dispatch methods.
    case kButton: return {kClickableControlMethods, {}};
    case kTextArea: return {kTextAreaMethods, {}};
    case kAnchor: return {kAnchorMethods, {}};
    // Indexes 40 and 43 fall together on the one table that holds getSVGDocument.
    case kObject:
    case kEmbed: return {kEmbeddedDocumentMethods, {}};
    // FIELDSET and OUTPUT take the short control table: setCustomValidity and checkValidity, with
    // neither click nor the dispatch methods.
    case kFieldSet:
    case kOutput: return {kControlMethods, {}};
    case kTable: return {kTableMethods, {}};
    case kTableSection: return {kTableSectionMethods, {}};
    case kTableRow: return {kTableRowMethods, {}};
    case kCanvas: return {kCanvasMethods, {}};
    case kMarquee: return {kMarqueeMethods, {}};
    // A class without methods of its own lands here: index 28, "HTMLDivElement", gets an empty
    // answer. So does an index past the last class, which makes an empty answer no proof that the
    // index exists.
    default: return {};
  }
}

// Serves the prototypes that are not numbered by element class and are named by DomPrototype
// instead. The class prototypes go through DomGetHtmlElementPrototypeMethods above, so a new
// element class needs a case there and not here.
DomPrototypeMethods DomHtmlPrototypeMethods(DomPrototype prototype) {
  switch (prototype) {
    // Holds what HTML elements have in common; methods that belong to one element class go into
    // that class's own table.
    case DomPrototype::HtmlElement: return {kHtmlElementMethods, {}};
    case DomPrototype::HtmlDocument: return {kHtmlDocumentMethods, {}};
    case DomPrototype::TextRectangleList: return {kTextRectangleListMethods, {}};
    default: return {};
  }
}

}  // namespace torvi
