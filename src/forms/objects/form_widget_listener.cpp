/*
 * Carries what a form control's widget reports over to its element: clicks and changes update the
 * element's value, and selections and presses become document events. Check boxes and radio
 * buttons go through OnClick, while other values go through OnChange, so the two paths do not
 * report the same change twice. The listener holds a reference to its object and must not be used
 * after it. Its own state is the last known checked state, which lets a cancelled click be undone.
 */
#include "forms/objects/form_widget_listener.h"

#include "document/document_events.h"
#include "document/document_rendering.h"
#include "document/html_element.h"
#include "document/page_interaction.h"
#include "forms/form_elements.h"
#include "forms/form_object.h"
#include "forms/objects/form_object_select.h"
#include "forms/values/form_value_list.h"
#include "forms/values/form_value_radio_check.h"

namespace torvi {
namespace {

using enum InputType;

/// The fields that report their change event when they lose the focus, rather than at every change.
bool ReportsChangeOnBlur(const HtmlElement& element) {
  // Both sides of the split depend on this test: OnChange withholds the change event for these
  // fields, and OnChangeWhenLostFocus sends it.
  return element.IsMatchingType(ElementType::Textarea) ||
         ElementIsInput(element, {Text, Password, Url, Week, Email, Number, Month});
}

}  // namespace

HtmlElement* FormWidgetListener::GetFormElement() const { return &object_.GetElement(); }

DocumentRendering& FormWidgetListener::GetFormRendering() const { return object_.GetRendering(); }

void FormWidgetListener::UpdateWidgetPosition() { object_.UpdateWidgetPosition(); }

bool FormWidgetListener::TurnsOffAutocompletion() const {
  const HtmlElement& element = object_.GetElement();
  // The control's own setting is enough; otherwise its form decides, and a control without a form
  // leaves autocompletion on.
  if (element.IsAutocompleteOff()) return true;
  const HtmlElement* form = FindFormOfElement(&object_.GetDocument(), element);
  return form && form->IsAutocompleteOff();
}

/// The click's default action reports the change, or undoes it when a script cancels the click; so the state from
/// before the click is kept here. A radio button that is clicked is checked here.
void FormWidgetListener::OnClick(Widget&) {
  HtmlElement& element = object_.GetElement();
  auto* value =
      ElementIsInput(element, {Checkbox, Radio}) ? static_cast<FormValueRadioCheck*>(element.GetFormValue()) : nullptr;
  if (!value) return;
  DocumentParts& document = object_.GetDocument();
  const bool now = value->IsChecked(element);
  // A check box known to be off has already turned itself on when it reports the click: `now` is
  // true, but false is saved for an undo, and true becomes the known state for the next click.
  // With no known state, the present one is saved.
  value->SetSavedCheckedState(known_checked_.value_or(now));
  known_checked_ = now;
  // Follows the saving, as it changes the state that had to be kept.
  if (ElementIsInput(element, {Radio})) value->SetChecked(element, true, &document);
  FormValueRestyle(&document, element);
}

void FormWidgetListener::OnKeyboardClick(Widget& widget) {
  object_.GetRendering().GetEvents().HandleMouseEvent(DomEventType::Click, object_.GetElement(),
                                                      {.position = widget.GetDocumentPosition()});
}

bool FormWidgetListener::OnInvalidate(Widget&, const Rect&) { return object_.RepaintThroughDrawing(); }

void FormWidgetListener::OnChange(Widget&) {
  HtmlElement& element = object_.GetElement();
  FormValue* value = element.GetFormValue();
  // Check boxes and radio buttons are left to OnClick.
  if (!value || value->kind() == FormValueKind::RadioCheck) return;
  // The list's value must take over the widget's selection before the change is announced, or
  // handlers would read the old one.
  if (value->kind() == FormValueKind::List)
    static_cast<FormValueList*>(value)->CopySelectionFromWidget(element, static_cast<FormObjectSelect&>(object_));
  FormValueChanged(object_.GetDocument(), element,
                   {.fire_change_event = !ReportsChangeOnBlur(element), .by_user = true});
}

void FormWidgetListener::OnChangeWhenLostFocus(Widget&) {
  FormValueChanged(object_.GetDocument(), object_.GetElement(), {.fire_change_event = true, .by_user = true});
}

void FormWidgetListener::OnSelect(Widget&) {
  DocumentRendering& document = object_.GetRendering();
  HtmlElement& element = object_.GetElement();
  if (PageInteraction* interaction = document.GetInteraction()) interaction->SetSelectionFormElement(&element);
  document.GetEvents().HandleEvent(DomEventType::Select, element);
}

/// A press on an option of an open drop-down is a press on that OPTION for the page.
void FormWidgetListener::OnMouseEvent(Widget& widget, const WidgetMouseEvent& event) {
  HtmlElement& select = object_.GetElement();
  // List boxes are excluded, and a negative option means that the press hit none.
  if (!select.IsMatchingType(ElementType::Select) || !FormValueList::IsDropDown(select) || event.option < 0) return;
  const std::vector<HtmlElement*> options = FormValueList::Options(select);
  // The widget's index may lie past the element's present options, so it is checked before use.
  if (static_cast<size_t>(event.option) >= options.size()) return;
  // The event's point is relative to the widget, so the widget's place is added to get a document
  // position.
  const PointerEvent pointer{.position = widget.GetDocumentPosition() + event.point,
                             .button = static_cast<int>(event.button),
                             .click_count = event.clicks};
  object_.GetRendering().GetEvents().HandleMouseEvent(event.down ? DomEventType::MouseDown : DomEventType::MouseUp,
                                                      *options[event.option], pointer);
}

bool FormWidgetListener::OnStepRadio(Widget&, bool forward) { return object_.SelectNextRadio(forward); }

}  // namespace torvi
