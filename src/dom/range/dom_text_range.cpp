/*
 * Text ranges work in two modes: character offsets into a kept copy of a control's value, or a
 * view of the page whose text is fixed when the range is made. Control() picks the mode.
 * createTextRange and document.selection's createRange both go through DomTextRange::Make, which
 * fills the copy, and reading or writing the text first calls Refresh to compare that copy with
 * the live value. Over the page, select works only after moveToElementText has given the range a
 * DomRange. The selection methods of the controls share SelectionOf and SetSelectionOf with the
 * ranges, so a caret is read and written alike by both.
 */
#include "dom/range/dom_text_range.h"

#include <algorithm>
#include <cmath>

#include "document/document_events.h"
#include "document/document_parts.h"
#include "document/html_element.h"
#include "document/tree/element_range.h"
#include "dom/core/dom_exception.h"
#include "dom/core/dom_native.h"
#include "dom/core/dom_runtime.h"
#include "dom/dom_environment.h"
#include "dom/html/dom_html_element.h"
#include "dom/nodes/dom_document.h"
#include "dom/nodes/dom_node.h"
#include "dom/nodes/node_values.h"
#include "dom/range/dom_range.h"
#include "dom/range/dom_selection.h"
#include "dom/range/range_tree.h"
#include "forms/dom_form_controls.h"
#include "forms/form_elements.h"
#include "forms/form_values.h"
#include "foundation/strings/string_utilities.h"
#include "layout/interaction/html_document.h"
#include "layout/selection/text_selection.h"
#include "script/heap/es_heap.h"

namespace torvi {
namespace {

using T = ElementType;

/// The controls whose value a text range covers.
bool IsTextControl(const HtmlElement& element) {
  return element.IsMatchingType(T::Textarea) || ElementIsInput(element, {InputType::Text, InputType::Password});
}

// Covers the button types of INPUT as well as BUTTON, repetition buttons included. createRange
// relies on it to pass over a focused button and stay with the BODY.
bool IsButton(const HtmlElement& element) {
  if (element.IsMatchingType(T::Button)) return true;
  if (!element.IsMatchingType(T::Input)) return false;
  const InputType type = element.GetInputType();
  return type == InputType::Submit || type == InputType::Reset || type == InputType::Button ||
         type == InputType::PushButton || IsRepetitionButton(type);
}

// Wider than IsTextControl: a focused SELECT gets a range from createRange, while the selection's
// type still reads "None" for it.
bool IsFormControl(const HtmlElement& element) {
  return element.IsAnyOf(T::Input, T::Select, T::Keygen, T::Button, T::Output, T::Textarea);
}

// Null while the document has no environment parts, that is, nothing shown to select in; callers
// then act as if nothing were selected.
HtmlDocument* InteractionOf(DomDocument& document) {
  const DocumentParts* shown = document.GetEnvironmentParts();
  return shown ? shown->GetHtmlDocument() : nullptr;
}

// The first BODY in the walk under the root element, or null for a document without a root or
// without a BODY.
HtmlElement* FindBody(const DomDocument& document) {
  HtmlElement* root = document.GetRootElement();
  if (!root) return nullptr;
  for (HtmlElement& element : Subtree(*root))
    if (element.IsMatchingType(T::Body)) return &element;
  return nullptr;
}

int Length(WideView text) { return static_cast<int>(text.size()); }

/// The control's selection, or its caret when nothing is selected.
FormTextSelection SelectionOf(const HtmlElement& control) {
  const FormValue* value = control.GetFormValue();
  if (!value) return {};
  FormTextSelection selection = value->GetSelection(control);
  // A selection of 0 to 0 is read as no selection at all, so the caret stands in for both ends:
  // with the caret at 5 the answer is 5 to 5.
  if (selection.start == 0 && selection.end == 0) selection.start = selection.end = value->GetCaretPosition(control);
  return selection;
}

// Stores the offsets as given, without clamping or ordering them, so callers put the smaller one
// first. A control without a form value is left alone.
void SetSelectionOf(HtmlElement& control, int start, int end) {
  FormValue* value = control.GetFormValue();
  if (!value) return;
  // A caret leaves nothing selected.
  if (start == end) {
    // Both are written because SelectionOf falls back to the caret: for 4 to 4 the selection
    // becomes empty at 4 and the caret moves to 4 too.
    value->SetSelection(control, {start, start});
    value->SetCaretPosition(control, start);
  } else
    value->SetSelection(control, {start, end});
}

}  // namespace

// Text ranges.

DomTextRange* DomTextRange::Make(DomDocument& document, DomNode& element, bool from_selection) {
  // Without a runtime there is no script object to bind to, so the answer is null, which callers
  // report as memory running out.
  DomRuntime* runtime = document.GetDomRuntime();
  if (!runtime) return nullptr;
  auto* range = Bind(std::unique_ptr<DomTextRange>(new DomTextRange(document, element)), *runtime,
                     runtime->GetPrototype(DomPrototype::TextRange), "TextRange");
  if (!range) return nullptr;
  // The default parent, which the page branch below replaces only when it finds a nearer element.
  range->parent_element_ = &element;
  range->from_selection_ = from_selection;
  if (HtmlElement* control = range->Control()) {
    range->text_ = DomGetValue(*control, element.GetDocumentContext());
    const int length = Length(range->text_);
    if (from_selection) {
      const FormTextSelection selection = SelectionOf(*control);
      // The stored ends may be reversed or lie past the value: 7 and 3 over a value of 5
      // characters become start 3 and end 5.
      range->start_ = std::clamp(std::min(selection.start, selection.end), 0, length);
      range->end_ = std::clamp(std::max(selection.start, selection.end), 0, length);
    } else {
      // A range that is not made from the selection begins with the whole value.
      range->end_ = length;
    }
    return range;
  }
  // Over the page: what is selected now, under the innermost element that holds both of its ends.
  HtmlDocument* interaction = from_selection ? InteractionOf(document) : nullptr;
  const TextSelection* selection = interaction ? interaction->GetTextSelection() : nullptr;
  // Nothing selected on the page still gives a range, with empty text and the given element as its
  // parent.
  if (!selection || selection->IsEmpty()) return range;
  range->text_ = interaction->GetSelectedText();
  HtmlElement* common = selection->range().start.element;
  const HtmlElement* other = selection->range().end.element;
  // Climbs until the element is an actual one, is no text or group, and either is the end's
  // element or contains it. Running out of parents leaves null, and the default parent stays.
  while (common &&
         (common->IsTextOrGroup() || !common->IsActual() || (common != other && !common->IsAncestorOf(other))))
    common = common->ParentActual();
  DomNode* node = nullptr;
  if (common && IsOk(document.NodeForElement(*common, node)) && node) range->parent_element_ = node;
  return range;
}

// Tells the two modes apart: null means the range is over the page, either because its element is
// a BODY or because the node has no tree element.
HtmlElement* DomTextRange::Control() const {
  HtmlElement* element = element_->GetTreeElement();
  return element && !element->IsMatchingType(T::Body) ? element : nullptr;
}

void DomTextRange::Refresh() {
  HtmlElement* control = Control();
  if (!control) return;
  WideString now = DomGetValue(*control, element_->GetDocumentContext());
  // An unchanged value keeps the offsets, so moves made earlier survive repeated reads.
  if (now == text_) return;
  text_ = std::move(now);
  // Old offsets mean nothing in a new value. A range at 1 to 2 in "abc" covers 0 to 5 once the
  // value is "hello"; one made from the selection becomes empty at 0.
  start_ = 0;
  end_ = from_selection_ ? 0 : Length(text_);
}

EsGetResult DomTextRange::GetByAtom(DomAtom atom, EsExportedValue* value, const EsHostAccess& access) {
  if (atom != DomAtom::Text) return DomObject::GetByAtom(atom, value, access);
  // A null `value` only asks whether the property exists, so no text is read for it.
  if (!value) return EsGetResult::Found;
  // Over the page this is the text copied when the range was made; a later change of the selection
  // does not show here.
  if (!Control()) return FoundText(value, text_);
  Refresh();
  const int length = Length(text_);
  const int start = std::clamp(start_, 0, length);
  // The end is clamped from the start upwards, so the length given to substr cannot be negative.
  const int end = std::clamp(end_, start, length);
  return FoundText(value, WideView(text_).substr(start, end - start));
}

// Replaces the covered characters and leaves the range empty behind the new text. Over "hello
// world" with 6 to 11, writing "you" gives "hello you" and puts both offsets and the caret at 9.
EsPutResult DomTextRange::PutByAtom(DomAtom atom, EsExportedValue& value, const EsHostAccess& access) {
  if (atom != DomAtom::Text) return DomObject::PutByAtom(atom, value, access);
  const WideString* text = AsString(value);
  if (!text) return EsPutResult::NeedString;
  HtmlElement* control = Control();
  // A range over the page accepts the write and changes nothing.
  if (!control) return EsPutResult::Done;
  // Must come before the offsets are used, as they have to refer to the value that is about to be
  // cut up.
  Refresh();
  const int length = Length(text_);
  const int start = std::clamp(start_, 0, length);
  const int end = std::clamp(end_, start, length);
  WideString replaced = text_.substr(0, start);
  replaced += *text;
  replaced += WideView(text_).substr(end);
  if (RanOutOfMemory(DomSetValue(*control, element_->GetDocumentContext(), replaced))) return EsPutResult::NoMemory;
  start_ = end_ = start + Length(*text);
  if (FormValue* form_value = control->GetFormValue()) form_value->SetCaretPosition(*control, start_);
  // Reads the value back rather than keeping `replaced`: Refresh compares with what DomGetValue
  // answers, and a difference there would reset the offsets just set.
  text_ = DomGetValue(*control, element_->GetDocumentContext());
  return EsPutResult::Done;
}

// These are plain pointers, so marking them is what keeps their script objects alive with the
// range. `range_` is null until moveToElementText makes one.
void DomTextRange::GCTrace(EsHeap& heap) {
  for (DomObject* object : {static_cast<DomObject*>(&document_), static_cast<DomObject*>(element_),
                            static_cast<DomObject*>(parent_element_), static_cast<DomObject*>(range_)})
    if (object && object->GetEngineObject()) heap.Mark(object->GetEngineObject());
}

// Copies the offsets together with the text they refer to. If the control has changed since, the
// copy finds that out in its own Refresh, just as this range does.
DomResult<EsExportedValue> DomTextRange::duplicate() {
  DomRuntime* runtime = document_.GetDomRuntime();
  if (!runtime) return EsExportedValue();
  auto* copy = Bind(std::unique_ptr<DomTextRange>(new DomTextRange(document_, *element_)), *runtime,
                    runtime->GetPrototype(DomPrototype::TextRange), "TextRange");
  if (!copy) return DomFailure::NoMemory();
  copy->parent_element_ = parent_element_;
  copy->start_ = start_;
  copy->end_ = end_;
  copy->text_ = text_;
  copy->from_selection_ = from_selection_;
  if (range_) {
    // A range of its own, so that moving one leaves the other.
    if (!(copy->range_ = DomRange::Make(document_))) return DomFailure::NoMemory();
    copy->range_->SetStart(range_->start());
    copy->range_->SetEnd(range_->end());
    copy->range_->Order(true);
  }
  return EsExportedValue(copy->GetEngineObject());
}

DomResult<void> DomTextRange::select() {
  HtmlElement* control = Control();
  if (!control) {
    HtmlDocument* interaction = InteractionOf(document_);
    // Only moveToElementText, or a copy of a range that went through it, supplies `range_`;
    // without it select over the page does nothing and reports no failure.
    if (!range_ || !interaction) return {};
    DomSelection* selection = DomSelection::Make(document_);
    if (!selection) return DomFailure::NoMemory();
    interaction->ClearSelection();
    selection->SetFromRange(*range_);
    return {};
  }
  // Focusing a field places its caret, and placing the caret takes a selection away: so in this order.
  DocumentParts* document = DomEnvironment::DocumentPartsOf(*element_);
  HtmlDocument* interaction = document ? document->GetHtmlDocument() : nullptr;
  if (interaction) {
    // The layout is brought up to date before the control is asked whether it can take the focus.
    DOM_RETURN_IF_FAILED(DomOnlyMemory(document->Reflow(), DomPassOver::Refinement));
    if (control->IsFocusable(document) && interaction->GetCurrentElement() != control)
      interaction->FocusElement(control);
  }
  // The caret goes to the end first and the selection is written after it. For 2 to 5 the caret is
  // at 5 with 2 to 5 selected; for an empty range both calls place it at the same offset.
  if (FormValue* value = control->GetFormValue()) value->SetCaretPosition(*control, end_);
  SetSelectionOf(*control, start_, end_);
  return {};
}

// The control itself for a range over one. Over the page it is the element found by Make, or the
// node last given to moveToElementText.
DomResult<DomObject*> DomTextRange::parentElement() { return static_cast<DomObject*>(parent_element_); }

DomResult<void> DomTextRange::collapse(std::optional<bool> to_start) {
  if (!Control()) return {};
  // A missing argument counts as true and collapses to the start.
  if (to_start.value_or(true))
    end_ = start_;
  else
    start_ = end_;
  return {};
}

// Moves are counted in characters or in whole values. With 10 characters and the start at 4,
// moveStart by 3 characters puts it at 7 and answers 3. Other units are refused before any offset
// changes.
DomResult<EsExportedValue> DomTextRange::Move(WideView unit, std::optional<double> given, MovedEnd moved_end) {
  if (!Control()) return EsExportedValue();
  const int length = Length(text_);
  int step = 0;
  if (UniStrEqualNoCase(unit, u"character"))
    step = 1;
  else if (UniStrEqualNoCase(unit, u"textedit"))
    step = length;
  else
    return DomExceptionCode::NotSupported;
  // A missing count means one unit forward; a number beyond the range of int is held at its limit.
  const int count = given ? SaturateCast<int>(*given) : 1;
  if (moved_end == MovedEnd::Both) end_ = start_;
  int& moved = moved_end == MovedEnd::End ? end_ : start_;
  const int before = std::clamp(moved, 0, length);
  // The product is taken in 64 bits, as a count of 2147483647 times a value's length does not fit
  // in an int. The result is then held between 0 and the length.
  moved = static_cast<int>(std::clamp(static_cast<int64_t>(before) + static_cast<int64_t>(count) * step, int64_t{0},
                                      static_cast<int64_t>(length)));
  // An end that passes the other takes it along. From 2 to 5 in 10 characters, moveStart by 6
  // gives 8 to 8, and moveEnd by -4 gives 1 to 1.
  if (start_ > end_) {
    if (moved_end == MovedEnd::End)
      start_ = end_;
    else
      end_ = start_;
  }
  // The step is 0 for "textedit" over an empty value, which must not be divided by. Division drops
  // part of a unit: going from 4 to 10 by a "textedit" of 10 answers 0.
  return EsExportedValue(step == 0 ? 0.0 : static_cast<double>((moved - before) / step));
}

DomResult<EsExportedValue> DomTextRange::move(WideView unit, std::optional<double> count) {
  return Move(unit, count, MovedEnd::Both);
}

DomResult<EsExportedValue> DomTextRange::moveStart(WideView unit, std::optional<double> count) {
  return Move(unit, count, MovedEnd::Start);
}

DomResult<EsExportedValue> DomTextRange::moveEnd(WideView unit, std::optional<double> count) {
  return Move(unit, count, MovedEnd::End);
}

DomResult<void> DomTextRange::moveToElementText(EsObject& object) {
  // Over a control it takes a text, which an element is not.
  if (Control()) return DomFailure::Internal(InternalExceptionIndex::WrongArguments);
  DomObject* found = DomObject::FromEngineObject(&object);
  if (!found || !found->Is(DomKind::Node)) return DomFailure::Internal(InternalExceptionIndex::WrongArguments);
  auto* node = static_cast<DomNode*>(found);
  // A document node is its own owner here, so passing the range's document itself is allowed.
  DomDocument* owner =
      node->GetNodeType() == DomNodeType::Document ? static_cast<DomDocument*>(node) : node->GetOwnerDocument();
  if (owner != &document_) return DomExceptionCode::WrongDocument;
  HtmlElement* element = node->GetTreeElement();
  HtmlElement* body = element;
  while (body && !body->IsMatchingType(T::Body)) body = body->ParentActual();
  // An element outside a BODY, such as one in the HEAD, leaves the range as it was without an
  // error.
  if (!body) return {};
  DomNode* body_node = nullptr;
  DOM_RETURN_IF_FAILED(DomResult<void>::FromStatus(document_.NodeForElement(*body, body_node)));
  if (!body_node) return DomFailure::NoMemory();
  // Made before any member changes, so running out of memory leaves the old position whole. Later
  // calls reuse the same DomRange.
  if (!range_ && !(range_ = DomRange::Make(document_))) return DomFailure::NoMemory();
  // The BODY, not the given node, becomes the element, which keeps Control() null and the range in
  // its page mode.
  element_ = body_node;
  parent_element_ = node;
  // Covers the node's whole content, from before its first child or character to behind its last.
  range_->SetStart({node, 0});
  range_->SetEnd({node, RangeNodeLength(*node)});
  range_->Order(true);
  return {};
}

// document.selection.

DomDocumentSelection* DomDocumentSelection::Make(DomDocument& document) {
  DomRuntime* runtime = document.GetDomRuntime();
  if (!runtime) return nullptr;
  return Bind(std::unique_ptr<DomDocumentSelection>(new DomDocumentSelection(document)), *runtime,
              runtime->GetPrototype(DomPrototype::SelectionRangeMaker), "Selection");
}

EsGetResult DomDocumentSelection::GetByAtom(DomAtom atom, EsExportedValue* value, const EsHostAccess& access) {
  if (atom != DomAtom::Type) return DomObject::GetByAtom(atom, value, access);
  if (!value) return EsGetResult::Found;
  HtmlDocument* interaction = InteractionOf(document_);
  // A document that is not shown has no selection to report.
  if (!interaction) return FoundText(value, u"None");
  // A text field with the focus counts, even with nothing selected in it.
  if (const HtmlElement* current = interaction->GetCurrentElement())
    return FoundText(value, IsTextControl(*current) ? u"Text" : u"None");
  return FoundText(value, interaction->HasSelection() ? u"Text" : u"None");
}

EsPutResult DomDocumentSelection::PutByAtom(DomAtom atom, EsExportedValue& value, const EsHostAccess& access) {
  // The type is read-only: a write is accepted and dropped instead of raising an error.
  if (atom == DomAtom::Type) return EsPutResult::Done;
  return DomObject::PutByAtom(atom, value, access);
}

void DomDocumentSelection::GCTrace(EsHeap& heap) {
  if (document_.GetEngineObject()) heap.Mark(document_.GetEngineObject());
}

// A focused form control other than a button wins over the BODY. With neither, the answer is
// undefined rather than an error.
DomResult<EsExportedValue> DomDocumentSelection::createRange() {
  HtmlElement* element = FindBody(document_);
  if (HtmlDocument* interaction = InteractionOf(document_)) {
    HtmlElement* current = interaction->GetCurrentElement();
    if (current && IsFormControl(*current) && !IsButton(*current)) element = current;
  }
  if (!element) return EsExportedValue();
  DomNode* node = nullptr;
  DOM_RETURN_IF_FAILED(DomResult<void>::FromStatus(document_.NodeForElement(*element, node)));
  if (!node) return DomFailure::NoMemory();
  // The flag makes the range start at the current selection or caret, and makes it collapse to 0
  // if the control's value changes later.
  DomTextRange* range = DomTextRange::Make(document_, *node, true);
  if (!range) return DomFailure::NoMemory();
  return EsExportedValue(range->GetEngineObject());
}

// The text methods of controls.

namespace {

/// The INPUT or TEXTAREA that the element is, when it takes text.
HtmlElement* TextControlOf(DomNode& node) {
  HtmlElement* control = node.GetTreeElement();
  return control && IsTextControl(*control) ? control : nullptr;
}

}  // namespace

DomResult<EsExportedValue> DomHTMLElement::createTextRange() {
  // Undefined, not an exception, for elements that hold no editable text.
  if (!TextControlOf(*this)) return EsExportedValue();
  DomDocument* document = GetOwnerDocument();
  if (!document) return EsExportedValue();
  DomTextRange* range = DomTextRange::Make(*document, *this, false);
  if (!range) return DomFailure::NoMemory();
  return EsExportedValue(range->GetEngineObject());
}

DomResult<void> DomHTMLElement::select(const DomCall& call) {
  HtmlElement* control = GetTreeElement();
  if (!control || !control->IsAnyOf(T::Input, T::Textarea)) return {};
  DocumentParts* document = DomEnvironment::DocumentPartsOf(*this);
  // A layout that cannot be brought up to date leaves the selection to be drawn by the next one.
  if (document) DOM_RETURN_IF_FAILED(DomOnlyMemory(document->Reflow(), DomPassOver::Refinement));
  // Selects the whole value; an empty one has length 0, which only places the caret at 0.
  SetSelectionOf(*control, 0, Length(DomGetValue(*control, GetDocumentContext())));
  // The event follows the change, so a handler that reads the selection sees the new one.
  if (document) {
    EsThread* thread = call.Caller() ? call.Caller()->GetCurrentThread() : nullptr;
    document->GetEvents().HandleEvent(DomEventType::Select, *control, nullptr, {}, thread);
  }
  return {};
}

DomResult<void> DomHTMLElement::setSelectionRange(double start, double end) {
  HtmlElement* control = TextControlOf(*this);
  if (!control) return {};
  const int a = SaturateCast<int>(start);
  const int b = SaturateCast<int>(end);
  // Reversed arguments are swapped: 7 and 2 select 2 to 7.
  SetSelectionOf(*control, std::min(a, b), std::max(a, b));
  return {};
}

// With nothing selected, both properties answer the caret's position, through SelectionOf. The
// nullopt lets the caller tell "not mine" from an answer.
std::optional<EsGetResult> DomControlGetSelection(HtmlElement& control, DomAtom atom, EsExportedValue* value) {
  if ((atom != DomAtom::SelectionStart && atom != DomAtom::SelectionEnd) || !IsFormControl(control))
    return std::nullopt;
  const FormTextSelection selection = SelectionOf(control);
  return FoundNumber(value, atom == DomAtom::SelectionStart ? selection.start : selection.end);
}

std::optional<EsPutResult> DomControlPutSelection(HtmlElement& control, DomAtom atom, EsExportedValue& value) {
  if ((atom != DomAtom::SelectionStart && atom != DomAtom::SelectionEnd) || !IsFormControl(control))
    return std::nullopt;
  const double* number = std::get_if<double>(&value);
  if (!number) return EsPutResult::NeedNumber;
  FormTextSelection selection = SelectionOf(control);
  // NaN has no integer value, so it is taken as 0.
  const int written = std::isnan(*number) ? 0 : SaturateCast<int>(*number);
  (atom == DomAtom::SelectionStart ? selection.start : selection.end) = written;
  // The end gives way to the start whichever was written. From 2 to 5, writing 8 to selectionStart
  // gives 8 to 8, and writing 1 to selectionEnd gives 2 to 2.
  if (selection.end < selection.start) selection.end = selection.start;
  SetSelectionOf(control, selection.start, selection.end);
  return EsPutResult::Done;
}

namespace {

// No text range method makes an origin check: document.selection and the controls made theirs.
constexpr DomMethod kTextRangeMethods[] = {
    DomBind<&DomTextRange::duplicate, "", "", DomOrigin::Unchecked>("duplicate"),
    DomBind<&DomTextRange::select, "", "", DomOrigin::Unchecked>("select"),
    DomBind<&DomTextRange::parentElement, "", "", DomOrigin::Unchecked>("parentElement"),
    DomBind<&DomTextRange::collapse, "b-", "", DomOrigin::Unchecked>("collapse"),
    DomBind<&DomTextRange::moveToElementText, "o-", "o", DomOrigin::Unchecked>("moveToElementText"),
    DomBind<&DomTextRange::move, "sn-", "s", DomOrigin::Unchecked>("move"),
    DomBind<&DomTextRange::moveStart, "sn-", "s", DomOrigin::Unchecked>("moveStart"),
    DomBind<&DomTextRange::moveEnd, "sn-", "s", DomOrigin::Unchecked>("moveEnd"),
};

constexpr DomMethod kDocumentSelectionMethods[] = {
    DomBind<&DomDocumentSelection::createRange, "", "", DomOrigin::Unchecked>("createRange")};

}  // namespace

DomPrototypeMethods DomTextRangePrototypeMethods() { return {kTextRangeMethods, {}}; }
DomPrototypeMethods DomDocumentSelectionPrototypeMethods() { return {kDocumentSelectionMethods, {}}; }

}  // namespace torvi
