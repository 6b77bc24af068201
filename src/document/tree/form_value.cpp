// What the values of every kind of form control share.

#include "document/tree/form_value.h"

#include "document/form_support.h"

namespace torvi {

FormValue::~FormValue() = default;

// These defaults serve the kinds that lack a feature: reading gives an empty result, and setting
// text or stepping reports STATUS_NOT_SUPPORTED.
WideString FormValue::GetValueText(const HtmlElement&) const { return {}; }
Status FormValue::SetValueText(HtmlElement&, WideView) { return STATUS_NOT_SUPPORTED; }
Status FormValue::StepUpDown(HtmlElement&, int) { return STATUS_NOT_SUPPORTED; }
FormTextSelection FormValue::GetSelection(const HtmlElement&) const { return {}; }
void FormValue::SetSelection(HtmlElement&, FormTextSelection) {}
int FormValue::GetCaretPosition(const HtmlElement&) const { return 0; }
void FormValue::SetCaretPosition(HtmlElement&, int) {}

void FormValue::ResetToDefault(HtmlElement& element) {
  // The flags are cleared before RestoreDefault, so a change that an override marks there is kept.
  changed_ = false;
  changed_by_user_ = false;
  RestoreDefault(element);
}

void FormValue::Externalize(FormObject& object) {
  if (object_ == &object) return;
  if (object_) Unexternalize(*object_);
  // The binding is set before the write, so WriteToWidget already sees the object as bound.
  object_ = &object;
  WriteToWidget(object);
}

void FormValue::Unexternalize(FormObject& object) {
  if (object_ != &object) return;
  // The widget is read while still bound; afterwards its state would be out of reach.
  ReadFromWidget(object);
  object_ = nullptr;
}

void FormValue::MarkChanged(bool by_user) {
  changed_ = true;
  // A later change by script does not clear the user's mark.
  changed_by_user_ |= by_user;
}

void FormValue::RefreshPseudoClassFlags(DocumentParts* document, const HtmlElement& element) {
  pseudo_state_ = FormSupport::Get().ComputePseudoClassFlags(document, element, *this);
}

}  // namespace torvi
