#include "dom/range/dom_text_range.h"

#include <algorithm>
#include <cmath>

#include "browsing/frames_document.h"
#include "document/html_element.h"
#include "document/tree/element_range.h"
#include "dom/core/dom_exception.h"
#include "dom/core/dom_native.h"
#include "dom/core/dom_runtime.h"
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

EsCallResult Object(EsExportedValue& result, DomObject* object) {
  result = object ? EsExportedValue(object->GetEngineObject()) : EsExportedValue(nullptr);
  return EsCallResult::Value;
}

DomTextRange* RangeOf(const DomCall& call) { return static_cast<DomTextRange*>(call.This()); }

/// The controls whose value a text range covers.
bool IsTextControl(const HtmlElement& element) {
  return element.IsMatchingType(T::Textarea) || ElementIsInput(element, {InputType::Text, InputType::Password});
}

bool IsButton(const HtmlElement& element) {
  if (element.IsMatchingType(T::Button)) return true;
  if (!element.IsMatchingType(T::Input)) return false;
  const InputType type = element.GetInputType();
  return type == InputType::Submit || type == InputType::Reset || type == InputType::Button ||
         type == InputType::PushButton || IsRepetitionButton(type);
}

bool IsFormControl(const HtmlElement& element) {
  return element.IsAnyOf(T::Input, T::Select, T::Keygen, T::Button, T::Output, T::Textarea);
}

HtmlDocument* InteractionOf(DomDocument& document) {
  FramesDocument* frames = document.IsEnvironmentDocument() ? document.GetFramesDocument() : nullptr;
  return frames ? frames->GetHtmlDocument() : nullptr;
}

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
  if (selection.start == 0 && selection.end == 0) selection.start = selection.end = value->GetCaretPosition(control);
  return selection;
}

void SetSelectionOf(HtmlElement& control, int start, int end) {
  FormValue* value = control.GetFormValue();
  if (!value) return;
  // A caret leaves nothing selected.
  if (start == end) {
    value->SetSelection(control, {start, start});
    value->SetCaretPosition(control, start);
  } else
    value->SetSelection(control, {start, end});
}

}  // namespace

// Text ranges.

DomTextRange* DomTextRange::Make(DomDocument& document, DomNode& element, bool from_selection) {
  DomRuntime* runtime = document.GetDomRuntime();
  if (!runtime) return nullptr;
  auto* range = Bind(std::unique_ptr<DomTextRange>(new DomTextRange(document, element)), *runtime,
                     runtime->GetPrototype(DomPrototype::TextRange), "TextRange");
  if (!range) return nullptr;
  range->parent_element_ = &element;
  range->from_selection_ = from_selection;
  if (HtmlElement* control = range->Control()) {
    range->text_ = DomGetValue(*control, element.GetDocumentContext());
    const int length = Length(range->text_);
    if (from_selection) {
      const FormTextSelection selection = SelectionOf(*control);
      range->start_ = std::clamp(std::min(selection.start, selection.end), 0, length);
      range->end_ = std::clamp(std::max(selection.start, selection.end), 0, length);
    } else {
      range->end_ = length;
    }
    return range;
  }
  // Over the page: what is selected now, under the innermost element that holds both of its ends.
  HtmlDocument* interaction = from_selection ? InteractionOf(document) : nullptr;
  const TextSelection* selection = interaction ? interaction->GetTextSelection() : nullptr;
  if (!selection || selection->IsEmpty()) return range;
  range->text_ = interaction->GetSelectedText();
  HtmlElement* common = selection->range().start.element;
  const HtmlElement* other = selection->range().end.element;
  while (common &&
         (common->IsTextOrGroup() || !common->IsActual() || (common != other && !common->IsAncestorOf(other))))
    common = common->ParentActual();
  DomNode* node = nullptr;
  if (common && IsOk(document.NodeForElement(*common, node)) && node) range->parent_element_ = node;
  return range;
}

HtmlElement* DomTextRange::Control() const {
  HtmlElement* element = element_->GetTreeElement();
  return element && !element->IsMatchingType(T::Body) ? element : nullptr;
}

void DomTextRange::Refresh() {
  HtmlElement* control = Control();
  if (!control) return;
  WideString now = DomGetValue(*control, element_->GetDocumentContext());
  if (now == text_) return;
  text_ = std::move(now);
  start_ = 0;
  end_ = from_selection_ ? 0 : Length(text_);
}

EsGetResult DomTextRange::GetByAtom(DomAtom atom, EsExportedValue* value, const EsHostAccess& access) {
  if (atom != DomAtom::Text) return DomObject::GetByAtom(atom, value, access);
  if (!value) return EsGetResult::Found;
  if (!Control()) return FoundText(value, text_);
  Refresh();
  const int length = Length(text_);
  const int start = std::clamp(start_, 0, length);
  const int end = std::clamp(end_, start, length);
  return FoundText(value, WideView(text_).substr(start, end - start));
}

EsPutResult DomTextRange::PutByAtom(DomAtom atom, EsExportedValue& value, const EsHostAccess& access) {
  if (atom != DomAtom::Text) return DomObject::PutByAtom(atom, value, access);
  const WideString* text = AsString(value);
  if (!text) return EsPutResult::NeedString;
  HtmlElement* control = Control();
  if (!control) return EsPutResult::Done;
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
  text_ = DomGetValue(*control, element_->GetDocumentContext());
  return EsPutResult::Done;
}

void DomTextRange::GCTrace(EsHeap& heap) {
  for (DomObject* object : {static_cast<DomObject*>(&document_), static_cast<DomObject*>(element_),
                            static_cast<DomObject*>(parent_element_), static_cast<DomObject*>(range_)})
    if (object && object->GetEngineObject()) heap.Mark(object->GetEngineObject());
}

EsCallResult DomTextRange::duplicate(const DomCall& call, EsExportedValue& result) {
  if (auto done = DomCheckThis(call, kKind, result)) return *done;
  DomTextRange& range = *RangeOf(call);
  DomRuntime* runtime = range.document_.GetDomRuntime();
  if (!runtime) return DomReturnUndefined(result);
  auto* copy = Bind(std::unique_ptr<DomTextRange>(new DomTextRange(range.document_, *range.element_)), *runtime,
                    runtime->GetPrototype(DomPrototype::TextRange), "TextRange");
  if (!copy) return EsCallResult::NoMemory;
  copy->parent_element_ = range.parent_element_;
  copy->start_ = range.start_;
  copy->end_ = range.end_;
  copy->text_ = range.text_;
  copy->from_selection_ = range.from_selection_;
  if (range.range_) {
    // A range of its own, so that moving one leaves the other.
    if (!(copy->range_ = DomRange::Make(range.document_))) return EsCallResult::NoMemory;
    copy->range_->SetStart(range.range_->start());
    copy->range_->SetEnd(range.range_->end());
    copy->range_->Order(true);
  }
  return Object(result, copy);
}

EsCallResult DomTextRange::select(const DomCall& call, EsExportedValue& result) {
  if (auto done = DomCheckThis(call, kKind, result)) return *done;
  DomTextRange& range = *RangeOf(call);
  HtmlElement* control = range.Control();
  if (!control) {
    HtmlDocument* interaction = InteractionOf(range.document_);
    if (!range.range_ || !interaction) return DomReturnUndefined(result);
    DomSelection* selection = DomSelection::Make(range.document_);
    if (!selection) return EsCallResult::NoMemory;
    interaction->ClearSelection();
    selection->SetFromRange(*range.range_);
    return DomReturnUndefined(result);
  }
  // Focusing a field places its caret, and placing the caret takes a selection away: so in this order.
  FramesDocument* frames = range.element_->GetFramesDocument();
  HtmlDocument* interaction = frames ? frames->GetHtmlDocument() : nullptr;
  if (interaction) {
    if (RanOutOfMemory(frames->Reflow())) return EsCallResult::NoMemory;
    if (control->IsFocusable(frames) && interaction->GetCurrentElement() != control) interaction->FocusElement(control);
  }
  if (FormValue* value = control->GetFormValue()) value->SetCaretPosition(*control, range.end_);
  SetSelectionOf(*control, range.start_, range.end_);
  return DomReturnUndefined(result);
}

EsCallResult DomTextRange::parentElement(const DomCall& call, EsExportedValue& result) {
  if (auto done = DomCheckThis(call, kKind, result)) return *done;
  return Object(result, RangeOf(call)->parent_element_);
}

EsCallResult DomTextRange::collapse(const DomCall& call, EsExportedValue& result) {
  if (auto done = DomCheckThis(call, kKind, result)) return *done;
  DomTextRange& range = *RangeOf(call);
  if (!range.Control()) return DomReturnUndefined(result);
  const bool* to_start = std::get_if<bool>(&call.Argument(0));
  if (!to_start || *to_start)
    range.end_ = range.start_;
  else
    range.start_ = range.end_;
  return DomReturnUndefined(result);
}

EsCallResult DomTextRange::Move(const DomCall& call, EsExportedValue& result, MovedEnd moved_end) {
  if (auto done = DomCheckThis(call, kKind, result)) return *done;
  if (auto done = DomCheckArguments(call, "s", result)) return *done;
  DomTextRange& range = *RangeOf(call);
  if (!range.Control()) return DomReturnUndefined(result);
  const WideString& unit = *AsString(call.Argument(0));
  const int length = Length(range.text_);
  int step = 0;
  if (UniStrEqualNoCase(unit, u"character"))
    step = 1;
  else if (UniStrEqualNoCase(unit, u"textedit"))
    step = length;
  else
    return range.CallThrowDomException(DomExceptionCode::NotSupported, result);
  const int count = std::holds_alternative<double>(call.Argument(1)) ? call.IntegerArgument<int>(1) : 1;
  if (moved_end == MovedEnd::Both) range.end_ = range.start_;
  int& moved = moved_end == MovedEnd::End ? range.end_ : range.start_;
  const int before = std::clamp(moved, 0, length);
  moved = static_cast<int>(std::clamp(static_cast<int64_t>(before) + static_cast<int64_t>(count) * step, int64_t{0},
                                      static_cast<int64_t>(length)));
  if (range.start_ > range.end_) {
    if (moved_end == MovedEnd::End)
      range.start_ = range.end_;
    else
      range.end_ = range.start_;
  }
  result = step == 0 ? 0.0 : static_cast<double>((moved - before) / step);
  return EsCallResult::Value;
}

EsCallResult DomTextRange::moveToElementText(const DomCall& call, EsExportedValue& result) {
  if (auto done = DomCheckThis(call, kKind, result)) return *done;
  DomTextRange& range = *RangeOf(call);
  // Over a control it takes a text, which an element is not.
  if (range.Control()) return range.CallThrowInternalException(InternalExceptionIndex::WrongArguments, result);
  if (auto done = DomCheckArguments(call, "o", result)) return *done;
  DomNode* node = DomNodeArgument(call, 0);
  if (!node) return range.CallThrowInternalException(InternalExceptionIndex::WrongArguments, result);
  DomDocument* owner =
      node->GetNodeType() == DomNodeType::Document ? static_cast<DomDocument*>(node) : node->GetOwnerDocument();
  if (owner != &range.document_) return range.CallThrowDomException(DomExceptionCode::WrongDocument, result);
  HtmlElement* element = node->GetTreeElement();
  HtmlElement* body = element;
  while (body && !body->IsMatchingType(T::Body)) body = body->ParentActual();
  if (!body) return DomReturnUndefined(result);
  DomNode* body_node = nullptr;
  if (RanOutOfMemory(range.document_.NodeForElement(*body, body_node)) || !body_node) return EsCallResult::NoMemory;
  if (!range.range_ && !(range.range_ = DomRange::Make(range.document_))) return EsCallResult::NoMemory;
  range.element_ = body_node;
  range.parent_element_ = node;
  range.range_->SetStart({node, 0});
  range.range_->SetEnd({node, RangeNodeLength(*node)});
  range.range_->Order(true);
  return DomReturnUndefined(result);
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
  if (!interaction) return FoundText(value, u"None");
  // A text field with the focus counts, even with nothing selected in it.
  if (const HtmlElement* current = interaction->GetCurrentElement())
    return FoundText(value, IsTextControl(*current) ? u"Text" : u"None");
  return FoundText(value, interaction->HasSelection() ? u"Text" : u"None");
}

EsPutResult DomDocumentSelection::PutByAtom(DomAtom atom, EsExportedValue& value, const EsHostAccess& access) {
  if (atom == DomAtom::Type) return EsPutResult::Done;
  return DomObject::PutByAtom(atom, value, access);
}

void DomDocumentSelection::GCTrace(EsHeap& heap) {
  if (document_.GetEngineObject()) heap.Mark(document_.GetEngineObject());
}

EsCallResult DomDocumentSelection::createRange(const DomCall& call, EsExportedValue& result) {
  if (auto done = DomCheckThis(call, kKind, result)) return *done;
  DomDocument& document = static_cast<DomDocumentSelection*>(call.This())->document_;
  HtmlElement* element = FindBody(document);
  if (HtmlDocument* interaction = InteractionOf(document)) {
    HtmlElement* current = interaction->GetCurrentElement();
    if (current && IsFormControl(*current) && !IsButton(*current)) element = current;
  }
  if (!element) return DomReturnUndefined(result);
  DomNode* node = nullptr;
  if (RanOutOfMemory(document.NodeForElement(*element, node)) || !node) return EsCallResult::NoMemory;
  DomTextRange* range = DomTextRange::Make(document, *node, true);
  if (!range) return EsCallResult::NoMemory;
  return Object(result, range);
}

// The text methods of controls.

namespace {

/// The INPUT or TEXTAREA that `this` is, when it takes text; nullopt to go on, else the call's answer.
std::optional<EsCallResult> ThisTextControl(const DomCall& call, EsExportedValue& result, HtmlElement*& control) {
  if (auto refused = DomCheckThis(call, DomKind::HtmlElement, result)) return refused;
  result = std::monostate();
  control = static_cast<DomNode*>(call.This())->GetTreeElement();
  if (!control || !IsTextControl(*control)) return EsCallResult::Value;
  return std::nullopt;
}

}  // namespace

EsCallResult DomControlCreateTextRange(const DomCall& call, EsExportedValue& result) {
  HtmlElement* control = nullptr;
  if (auto done = ThisTextControl(call, result, control)) return *done;
  auto& node = static_cast<DomNode&>(*call.This());
  DomDocument* document = node.GetOwnerDocument();
  if (!document) return DomReturnUndefined(result);
  DomTextRange* range = DomTextRange::Make(*document, node, false);
  if (!range) return EsCallResult::NoMemory;
  return Object(result, range);
}

EsCallResult DomControlSelect(const DomCall& call, EsExportedValue& result) {
  if (auto refused = DomCheckThis(call, DomKind::HtmlElement, result)) return *refused;
  result = std::monostate();
  auto& node = static_cast<DomNode&>(*call.This());
  HtmlElement* control = node.GetTreeElement();
  if (!control || !control->IsAnyOf(T::Input, T::Textarea)) return EsCallResult::Value;
  FramesDocument* frames = node.GetFramesDocument();
  if (frames && RanOutOfMemory(frames->Reflow())) return EsCallResult::NoMemory;
  SetSelectionOf(*control, 0, Length(DomGetValue(*control, node.GetDocumentContext())));
  if (frames) {
    EsThread* thread = call.Caller() ? call.Caller()->GetCurrentThread() : nullptr;
    frames->HandleEvent(DomEventType::Select, *control, nullptr, {}, thread);
  }
  return EsCallResult::Value;
}

EsCallResult DomControlSetSelectionRange(const DomCall& call, EsExportedValue& result) {
  HtmlElement* control = nullptr;
  if (auto done = ThisTextControl(call, result, control)) return *done;
  if (auto refused = DomCheckArguments(call, "nn", result)) return *refused;
  const int a = call.IntegerArgument<int>(0);
  const int b = call.IntegerArgument<int>(1);
  SetSelectionOf(*control, std::min(a, b), std::max(a, b));
  return DomReturnUndefined(result);
}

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
  const int written = std::isnan(*number) ? 0 : SaturateCast<int>(*number);
  (atom == DomAtom::SelectionStart ? selection.start : selection.end) = written;
  if (selection.end < selection.start) selection.end = selection.start;
  SetSelectionOf(control, selection.start, selection.end);
  return EsPutResult::Done;
}

namespace {

constexpr DomMethod kTextRangeMethods[] = {
    {DomTextRange::duplicate, "duplicate", {}},
    {DomTextRange::select, "select", {}},
    {DomTextRange::parentElement, "parentElement", {}},
    {DomTextRange::collapse, "collapse", "b-"},
    {DomTextRange::moveToElementText, "moveToElementText", "o-"},
};

constexpr DomSelectorMethod kTextRangeSelectorMethods[] = {
    DomSelect<DomTextRange::Move>(DomTextRange::MovedEnd::Both, "move", "sn-"),
    DomSelect<DomTextRange::Move>(DomTextRange::MovedEnd::Start, "moveStart", "sn-"),
    DomSelect<DomTextRange::Move>(DomTextRange::MovedEnd::End, "moveEnd", "sn-"),
};

constexpr DomMethod kDocumentSelectionMethods[] = {{DomDocumentSelection::createRange, "createRange", {}}};

}  // namespace

DomPrototypeMethods DomTextRangePrototypeMethods() { return {kTextRangeMethods, kTextRangeSelectorMethods}; }
DomPrototypeMethods DomDocumentSelectionPrototypeMethods() { return {kDocumentSelectionMethods, {}}; }

}  // namespace torvi
