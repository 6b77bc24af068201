/*
 * Lets scripts read and change form controls through the FormValue that an element holds.
 * Functions that need a certain kind of value cast to it first and, when the cast fails, give an
 * empty result or leave the value alone. Most changes go into the value and then through
 * ReportChange, which marks it and tells the document; DomSetOutputDefault and DomPrepareClick
 * leave out that second step. SelectControlText works on the widget instead.
 */
#include "forms/dom_form_controls.h"

#include "document/logical_document.h"
#include "document/tree/element_range.h"
#include "document/tree/form_control_kinds.h"
#include "forms/form_object.h"
#include "forms/values/form_value_list.h"
#include "forms/values/form_value_output.h"
#include "forms/values/form_value_radio_check.h"

namespace torvi {
namespace {

template <class Value>
Value* ValueAs(const HtmlElement& control) {
  // Null both for an element without a value and for a value of another kind, so callers need a
  // single test.
  return dynamic_cast<Value*>(control.GetFormValue());
}

/// A script's change counts in a document that is not shown too: the attributes no longer decide the control's state.
void ReportChange(HtmlElement& control, const DocumentContext& context) {
  if (FormValue* value = control.GetFormValue()) value->MarkChanged(false);
  if (context.parts) FormValueChanged(*context.parts, control);
}

}  // namespace

WideString DomGetValue(const HtmlElement& control, const DocumentContext& context) {
  WideString value = control.GetFormValue() ? control.GetFormValue()->GetValueText(control) : WideString();
  const bool trusted = context.logical_document && context.logical_document->url().IsInternalPage("config");
  // Cuts through the last separator of either kind: in "C:\dir\a.txt" it is at 6, so 7 characters
  // go and "a.txt" stays. Without a separator, npos + 1 wraps to 0 and nothing is erased. The
  // internal "config" page gets the full path.
  if (ElementIsInput(control, {InputType::File}) && !trusted) value.erase(0, value.find_last_of(u"\\/") + 1);
  return value;
}

Status DomSetValue(HtmlElement& control, const DocumentContext& context, WideView text) {
  if (!control.GetFormValue() || ElementIsInput(control, {InputType::File})) return STATUS_OK;
  if (auto* output = ValueAs<FormValueOutput>(control))
    output->SetDefault(control, context.parts, text);
  else
    RETURN_IF_ERROR(control.GetFormValue()->SetValueText(control, text));
  ReportChange(control, context);
  return STATUS_OK;
}

WideString DomGetOutputDefault(const HtmlElement& output) {
  const auto* value = ValueAs<FormValueOutput>(output);
  return value ? value->GetDefault(output) : WideString();
}

void DomSetOutputDefault(HtmlElement& output, WideView text) {
  if (auto* value = ValueAs<FormValueOutput>(output)) value->SetDefaultText(text);
}

Status DomStepValue(HtmlElement& control, const DocumentContext& context, int steps) {
  // A failed step returns here, before the change is reported.
  RETURN_IF_ERROR(control.GetFormValue() ? control.GetFormValue()->StepUpDown(control, steps) : STATUS_NOT_SUPPORTED);
  ReportChange(control, context);
  return STATUS_OK;
}

bool DomIsChecked(const HtmlElement& control) {
  const auto* value = ValueAs<FormValueRadioCheck>(control);
  return value && value->IsChecked(control);
}

void DomSetChecked(HtmlElement& control, const DocumentContext& context, bool checked) {
  auto* value = ValueAs<FormValueRadioCheck>(control);
  if (!value) return;
  value->SetChecked(control, checked, context.parts);
  ReportChange(control, context);
}

void DomPrepareClick(HtmlElement& control, const DocumentContext& context) {
  if (!ElementIsInput(control, {InputType::Checkbox, InputType::Radio}) || control.IsDisabled(context.parts)) return;
  auto* value = ValueAs<FormValueRadioCheck>(control);
  if (!value) return;
  // The state must be saved before the next line overwrites it, or a cancelled click would have
  // nothing to go back to.
  value->SaveCheckedState(control);
  value->SetChecked(control, ElementIsInput(control, {InputType::Radio}) || !value->IsChecked(control), context.parts);
}

int DomGetSelectedIndex(const HtmlElement& select) {
  const auto* list = ValueAs<FormValueList>(select);
  const std::vector<int> selected = list ? list->GetSelectedIndexes(select) : std::vector<int>();
  // With several options selected the first in the list counts: 2 and 5 give 2.
  return selected.empty() ? -1 : selected.front();
}

void DomSetSelectedIndex(HtmlElement& select, const DocumentContext& context, int index) {
  // Everything is deselected first, so an index of -1 leaves no selection; the call below then
  // selects nothing but still reports the change.
  if (auto* list = ValueAs<FormValueList>(select)) list->DeselectAll(select);
  DomSetOptionSelected(select, context, index, true);
}

void DomSetOptionSelected(HtmlElement& select, const DocumentContext& context, int index, bool selected) {
  auto* list = ValueAs<FormValueList>(select);
  if (!list) return;
  if (index >= 0) IgnoreStatus(list->SelectIndex(select, index, selected));
  ReportChange(select, context);
}

HtmlElement* DomGetOption(const HtmlElement& select, int index) {
  // The index is captured by reference and counts down only at options, as && stops early at other
  // nodes. For index 1 the first option compares 1 and leaves 0, and the second matches. A
  // negative index finds nothing.
  return FindElement(ActualSubtree(select), [&index](const HtmlElement& node) {
    return node.IsMatchingType(ElementType::Option) && index-- == 0;
  });
}

void SelectControlText(HtmlElement& control, const DocumentContext& context) {
  if (context.logical_document) context.logical_document->UpdateLayout();
  if (FormObject* object = control.GetFormObject()) object->SelectAll();
}

}  // namespace torvi
