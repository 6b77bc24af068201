// What a document that history has left keeps of the user's work, and how it comes back.

#include "forms/saved_document_state.h"

#include <algorithm>

#include "document/document_context.h"
#include "document/document_load_state.h"
#include "document/document_rendering.h"
#include "document/html_element.h"
#include "document/page_interaction.h"
#include "document/tree/element_range.h"
#include "forms/document_forms.h"
#include "forms/form_object.h"
#include "forms/form_values.h"
#include "forms/values/form_value_list.h"
#include "forms/values/form_value_radio_check.h"

namespace torvi {
namespace {

// In tree order and including options inside groups. The index in this vector is the position that
// saving and restoring use, so both must go through this function.
std::vector<HtmlElement*> OptionsOf(HtmlElement& select) {
  std::vector<HtmlElement*> options;
  for (HtmlElement& each : ActualSubtree(select))
    if (each.IsMatchingType(ElementType::Option)) options.push_back(&each);
  return options;
}

// `position` counts as in OptionsOf and has to agree with the numbering of GetSelectedIndexes. The
// selection is read anew on each call, so changes made in between are seen.
bool IsSelected(const FormValueList& list, const HtmlElement& select, int position) {
  const std::vector<int> selected = list.GetSelectedIndexes(select);
  return std::ranges::find(selected, position) != selected.end();
}

/// What a control shows, to tell whether restoring changed it: the checked state or the text.
std::optional<WideString> StateOf(const HtmlElement& control) {
  // A list gives nothing here, because RestoreControl compares lists option by option.
  const FormValue* value = control.GetFormValue();
  if (!value || value->kind() == FormValueKind::List) return std::nullopt;
  if (value->kind() == FormValueKind::RadioCheck)
    return static_cast<const FormValueRadioCheck*>(value)->IsChecked(control) ? u"1" : u"0";
  return value->GetValueText(control);
}

/// The page keeps no password once it is left, also while history holds the page itself.
void ForgetPasswords(DocumentParts& document) {
  HtmlElement* root = DocumentContext(&document).rendering->GetDocRoot();
  if (!root) return;
  for (HtmlElement& element : ActualSubtree(*root)) {
    FormValue* value = element.IsMatchingType(ElementType::Input) && element.GetInputType() == InputType::Password
                           ? element.GetFormValue()
                           : nullptr;
    // A value that was not changed is still at its default, so it holds nothing that the user
    // typed.
    if (value && value->IsChanged()) value->ResetToDefault(element);
  }
}

}  // namespace

SavedDocumentState::~SavedDocumentState() = default;

std::unique_ptr<SavedDocumentState> SavedDocumentState::Save(DocumentParts& document) {
  std::unique_ptr<SavedDocumentState> state(new SavedDocumentState());
  const DocumentContext context(&document);
  if (const PageInteraction* page = context.rendering->GetInteraction()) {
    // The selected range is kept only when there is no current element, and a highlighted element
    // only when there is one. RestoreFocusAndSelection relies on this split.
    if (const HtmlElement* current = page->GetCurrentElement()) {
      state->current_element_ = ElementLocator(*current);
      if (const HtmlElement* highlighted = page->GetHighlightedElement())
        state->highlighted_element_ = ElementLocator(*highlighted);
    } else if (const auto range = page->GetSelectedRange()) {
      const auto& [start, end] = *range;
      state->selection_.emplace(ElementLocator(*start.element, start.offset), ElementLocator(*end.element, end.offset));
    }
  }
  // A WML deck keeps its inputs in the browser's variables instead.
  const bool is_wml = context.loading->GetWmlContext() != nullptr;
  if (HtmlElement* root = context.rendering->GetDocRoot(); root && !is_wml)
    for (HtmlElement& element : ActualSubtree(*root))
      if (element.IsFormControl()) state->SaveControl(document, element);
  // Comes last, and for WML documents too. It alters the live document, so saving is not a mere
  // reading of the page.
  ForgetPasswords(document);
  return state;
}

void SavedDocumentState::SaveControl(DocumentParts&, HtmlElement& control) {
  const FormValue* value = control.GetFormValue();
  const InputType type = control.GetInputType();
  // A control still at its default needs no record, since parsing the markup again brings the same
  // default back.
  if (!value || !value->IsChanged() || value->kind() == FormValueKind::FromAttribute) return;
  if (control.IsMatchingType(ElementType::Output)) return;
  // A password never outlives its page.
  if (control.IsMatchingType(ElementType::Input) && type == InputType::Password) return;

  // The value is cloned, so the record does not depend on the control living on. A control whose
  // change leaves the page is marked not to fire, lest coming back through history lead straight
  // away again.
  SavedFormValue saved{.locator = ElementLocator(control),
                       .input_type = type,
                       .value = value->CloneValue(),
                       .order = value->change_stamp(),
                       .fires_change = !value->LeavesPageOnChange()};
  if (value->kind() == FormValueKind::List) {
    const auto& list = static_cast<const FormValueList&>(*value);
    const std::vector<HtmlElement*> options = OptionsOf(control);
    for (int position = 0; position < static_cast<int>(options.size()); ++position) {
      if (!IsSelected(list, control, position)) continue;
      // A missing value attribute is kept apart from an empty one, so that the two do not count as
      // the same option on restoring.
      const std::optional<WideView> attribute = options[position]->FindTextAttr(HtmlAttr::Value);
      saved.options.push_back({.position = position,
                               .value = attribute ? std::optional<WideString>(*attribute) : std::nullopt,
                               .text = options[position]->GetNormalizedText()});
    }
  }
  // Keeps the records in ascending order of their change stamps, so that values come back in the
  // order in which they were changed. With stamps 3 and 7 present, 5 goes between them; a second 7
  // would go behind the first.
  const auto later =
      std::ranges::find_if(values_, [&](const SavedFormValue& each) { return each.order > saved.order; });
  values_.insert(later, std::move(saved));
}

// Gives whether the control now shows something else than before, which decides about the change
// event. It takes the value out of `saved`, so a record serves only once.
bool SavedDocumentState::RestoreControl(HtmlElement& control, SavedFormValue& saved) {
  // Has to be read before the saved value takes the place of the current one.
  const std::optional<WideString> before = StateOf(control);
  control.SetFormValue(std::move(saved.value));
  FormValue& value = *control.GetFormValue();
  // A widget that already exists has to be given the restored value; without a widget, the value
  // object alone holds it.
  if (FormObject* object = control.GetFormObject()) value.Externalize(*object);
  value.MarkChanged(false);
  if (value.kind() != FormValueKind::List) return StateOf(control) != before;

  auto& list = static_cast<FormValueList&>(value);
  const std::vector<HtmlElement*> options = OptionsOf(control);
  bool changed = false;
  for (int position = 0; position < static_cast<int>(options.size()); ++position) {
    const HtmlElement& option = *options[position];
    const std::optional<WideView> attribute = option.FindTextAttr(HtmlAttr::Value);
    // Position, value attribute and text must all agree. If "Red" was saved at position 2 and
    // "Blue" now stands there, "Blue" does not count as selected.
    const bool was_selected = std::ranges::any_of(saved.options, [&](const SavedOption& each) {
      return each.position == position && each.value == attribute && each.text == option.GetNormalizedText();
    });
    // Asked again for each option, because selecting one in a drop-down can deselect another.
    if (was_selected == IsSelected(list, control, position)) continue;
    IgnoreStatus(list.SelectIndex(control, position, was_selected));
    changed = true;
  }
  return changed;
}

// False means that a change handler was started and records may remain; the call has to be
// repeated to go on. True means that no record is left.
bool SavedDocumentState::RestoreFormValues(DocumentParts& document) {
  const DocumentContext context(&document);
  HtmlElement* root = context.rendering->GetDocRoot();
  while (!values_.empty()) {
    SavedFormValue saved = std::move(values_.front());
    // The record leaves the list before any handler can run, so a repeated call goes on with the
    // next one and does not restore this one twice.
    values_.erase(values_.begin());
    const std::optional<ElementLocator::Position> found = root ? saved.locator.Resolve(*root) : std::nullopt;
    HtmlElement* control = found ? found->element : nullptr;
    // A record whose control is gone or has another type is dropped. The kinds must agree because
    // the saved value replaces the control's own and is then cast according to its kind.
    if (!control || !control->IsFormControl() || control->GetInputType() != saved.input_type ||
        !control->GetFormValue() || control->GetFormValue()->kind() != saved.value->kind())
      continue;
    const bool fires_change = saved.fires_change;
    // A handler that now runs restores the rest when it ends.
    if (RestoreControl(*control, saved) && fires_change && context.forms->FireRestoredChange(*control)) return false;
  }
  return true;
}

void SavedDocumentState::RestoreFocusAndSelection(DocumentParts& document) {
  const DocumentContext context(&document);
  PageInteraction* page = context.rendering->GetInteraction();
  HtmlElement* root = context.rendering->GetDocRoot();
  if (!page || !root) return;
  // A current element that is found again takes precedence, and the selection is then left alone.
  if (const auto current = current_element_.Resolve(*root)) {
    // A control is focused once layout has given it its widget.
    if (!page->FocusElement(current->element) && current->element->IsFormControl())
      context.forms->GetMarks().autofocus_element = current->element;
  } else if (selection_) {
    const auto start = selection_->first.Resolve(*root);
    const auto end = selection_->second.Resolve(*root);
    // Both ends must be found; with only one of them there is no range to restore.
    if (start && end) page->SetSelection({start->element, start->offset}, {end->element, end->offset});
    return;
  }
  // The focused element carries the highlight already; highlighting it again would take the focus away.
  const auto highlighted = highlighted_element_.Resolve(*root);
  // Compared with the page's current element after the attempt to focus, not with the saved one,
  // because focusing may not have succeeded.
  if (highlighted && highlighted->element != page->GetCurrentElement()) page->HighlightElement(highlighted->element);
}

}  // namespace torvi
