#pragma once

#include "forms/form_values.h"

namespace torvi {

/// The value of a check box or radio button.
class FormValueRadioCheck final : public FormValue {
 public:
  static std::unique_ptr<FormValueRadioCheck> Create(const HtmlElement& element);

  FormValueRadioCheck() : FormValue(FormValueKind::RadioCheck) {}
  FormValueRadioCheck(const FormValueRadioCheck&) = default;

  std::unique_ptr<FormValue> CloneValue() const override { return CopyOf(*this); }
  /// The value attribute, else "on", checked or not.
  WideString GetValueText(const HtmlElement& element) const override;
  Status SetValueText(HtmlElement&, WideView) override { return STATUS_ERROR; }

  bool IsChecked(const HtmlElement& element) const;
  /// With a document, checking a radio button unchecks the rest of its group, which report their changes.
  void SetChecked(HtmlElement& element, bool checked, DocumentParts* document);
  /// The state is saved before a click toggles it, so that a cancelled click can be undone.
  void SaveCheckedState(HtmlElement& element);
  /// For a widget that has changed its state already when it reports the click.
  void SetSavedCheckedState(bool checked) { saved_checked_ = checked; }
  void RestoreCheckedState(HtmlElement& element);
  bool DiffersFromSavedState(const HtmlElement& element) const;

  /// For a radio button: whether a member of its group is checked. A check box keeps its checked attribute here.
  bool GroupHasChecked() const { return group_has_checked_; }
  void SetGroupHasChecked(bool has) { group_has_checked_ = has; }

 private:
  void RestoreDefault(HtmlElement& element) override;
  void WriteToWidget(FormObject& object) override;
  void ReadFromWidget(const FormObject& object) override;
  /// Changes the state alone, widget included.
  void Store(bool checked);

  bool checked_ = false;  ///< While unbound.
  bool group_has_checked_ = false;
  bool saved_checked_ = false;
};

}  // namespace torvi
