#pragma once

#include <vector>

#include "forms/form_values.h"

namespace torvi {

class FormObjectSelect;

/// The value of a SELECT. The selection lives in the OPTION elements; this keeps the rules that turn them into one, and
/// keeps the widget's items in step with them. A drop-down, which allows one selection and shows one row, always
/// shows an option unless a script has deselected all.
class FormValueList final : public FormValue {
 public:
  FormValueList() : FormValue(FormValueKind::List) {}
  FormValueList(const FormValueList& other) : FormValue(other), list_scroll_(other.list_scroll_) {}

  std::unique_ptr<FormValue> CloneValue() const override { return std::make_unique<FormValueList>(*this); }

  /// The OPTION elements of the select, in document order, also those inside OPTGROUPs.
  static std::vector<HtmlElement*> Options(const HtmlElement& select);
  static bool IsDropDown(const HtmlElement& select);
  static bool OptionSelectedness(const HtmlElement& option);
  static void SetOptionSelectedness(HtmlElement& option, bool selected);
  /// The value attribute, else the text.
  static WideString OptionValue(const HtmlElement& option);

  /// A drop-down that has options but no selected one, and was not emptied, answers its first.
  std::vector<int> GetSelectedIndexes(const HtmlElement& select) const;
  /// STATUS_BAD_ARGUMENT for an index that no option has.
  Status SelectIndex(HtmlElement& select, int index, bool selected);
  void DeselectAll(HtmlElement& select);
  /// Settles the selection from the selected attributes, or else from the options' present state.
  void ApplySelection(HtmlElement& select, bool from_default);
  /// The values that a submission sends: those of the selected options that are enabled, or with `all` of every
  /// option. A drop-down with nothing selected sends its first option.
  std::vector<WideString> CollectValues(const HtmlElement& select, bool all = false) const;
  /// The user has changed the selection in the widget.
  void CopySelectionFromWidget(HtmlElement& select, const FormObjectSelect& object);
  /// Brings the widget's items in line with the options. True when items were added or made anew.
  bool SyncWidget(HtmlElement& select, FormObjectSelect& object, bool first_binding);

 private:
  void RestoreDefault(HtmlElement& element) override { ApplySelection(element, true); }
  void WriteToWidget(FormObject& object) override;
  void ReadFromWidget(const FormObject& object) override;
  void SyncIfBound(HtmlElement& select);

  int list_scroll_ = 0;
  bool emptied_ = false;  ///< Every option was deselected explicitly.
};

}  // namespace torvi
