#pragma once

#include "forms/form_value.h"

namespace torvi {

/// The value of a check box or radio button.
class FormValueRadioCheck : public FormValue {
 public:
  bool IsChecked(const HtmlElement& element) const;
  /// Checking a radio button unchecks the rest of its group.
  void SetChecked(HtmlElement& element, bool checked, FramesDocument* document);
  /// The state is saved before a click toggles it, so that a cancelled click can be undone.
  void SaveCheckedState(HtmlElement& element);
  void RestoreCheckedState(HtmlElement& element);
  bool DiffersFromSavedState(const HtmlElement& element) const;
};

}  // namespace torvi
