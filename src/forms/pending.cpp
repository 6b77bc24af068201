// Form controls are not built yet: no control gets a value or a widget, and nothing is submitted. Each body acts as
// if forms were switched off.
#include "browsing/navigation/navigation_options.h"
#include "forms/form_elements.h"
#include "forms/form_object.h"
#include "forms/form_value.h"
#include "forms/values/form_value_list.h"
#include "forms/values/form_value_radio_check.h"

namespace torvi {

// Form objects.

std::unique_ptr<FormObject> FormObjectCreate(FramesDocument&, HtmlElement&, const LayoutProperties&) { return {}; }
// Answers true whatever the style or element, so no control keeps a frame of its own on this
// account.
bool UseCssBorderForFormWidget(const LayoutProperties&, const HtmlElement&) { return true; }
void ClearDefaultButton(FramesDocument&) {}
// An empty size: a control asks for no room.
Size FormObject::ComputePreferredSize(const LayoutProperties&) { return {}; }
// Unlike its neighbours this body has an effect: the size is kept in the object even though no
// widget receives it.
void FormObject::SetWidgetSize(Size size) { size_ = size; }
void FormObject::PaintWidget(const LayoutProperties&, PaintDevice&, Point) {}
void FormObject::SetEnabled(bool) {}
void FormObject::SetReadOnly(bool) {}
void FormObject::OnMouseDown(const PointerEvent&) {}
void FormObject::OnMouseMove(const PointerEvent&) {}
void FormObject::OnMouseUp(const PointerEvent&) {}
// False reports the wheel as not used here, and FocusNextWidget likewise reports that no widget
// took the focus.
bool FormObject::OnMouseWheel(int, bool) { return false; }
bool FormObject::FocusNextWidget(bool) { return false; }
void FormObject::FocusFirstWidget(bool) {}
void FormObject::ShowValidationMessage(WideView) {}

// Form values.

std::unique_ptr<FormValue> FormValueFactory(HtmlElement&, FramesDocument*) { return {}; }
// The factory above returns null, so an element's value has to be tested before any of these is
// called on it.
void FormValue::ResetToDefault(HtmlElement&) {}
void FormValue::Externalize(FormObject&) {}
void FormValue::Unexternalize(FormObject&) {}
void FormValue::StampChange(FramesDocument&) {}
void FormValue::MarkChanged(bool) {}
void FormValue::CopyStateFrom(HtmlElement&, const FormValue&) {}
void FormValue::RefreshPseudoClassFlags(FramesDocument*, const HtmlElement&) {}
// No selection is an empty list, in keeping with SelectIndex, which refuses each index with an
// error rather than seeming to succeed.
std::vector<int> FormValueList::GetSelectedIndexes(const HtmlElement&) const { return {}; }
Status FormValueList::SelectIndex(HtmlElement&, int, bool) { return STATUS_ERROR; }
void FormValueList::DeselectAll(HtmlElement&) {}
void FormValueList::ApplySelection(HtmlElement&, bool) {}
// Stays false even after SetChecked, which stores nothing; for the same reason no state ever
// differs from a saved one.
bool FormValueRadioCheck::IsChecked(const HtmlElement&) const { return false; }
void FormValueRadioCheck::SetChecked(HtmlElement&, bool, FramesDocument*) {}
void FormValueRadioCheck::SaveCheckedState(HtmlElement&) {}
void FormValueRadioCheck::RestoreCheckedState(HtmlElement&) {}
bool FormValueRadioCheck::DiffersFromSavedState(const HtmlElement&) const { return false; }

// Forms and their controls.

void RadioGroupRegistry::AddRadio(FramesDocument&, HtmlElement&) {}
// The registry records no buttons, so removing one that was never added is harmless, and so is
// removing a form.
void RadioGroupRegistry::RemoveRadio(FramesDocument&, HtmlElement&) {}
void RadioGroupRegistry::AddRadiosForForm(FramesDocument&, HtmlElement&) {}
void RadioGroupRegistry::RemoveForm(FramesDocument&, HtmlElement&) {}
void FormReset(FramesDocument&, HtmlElement&) {}
// True lets the check pass: with no control holding a value, there is no input to reject.
bool WmlCheckAllInputs(FramesDocument&) { return true; }

}  // namespace torvi
