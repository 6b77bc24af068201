#pragma once

#include <optional>

#include "widgets/forms/spin_field_widget.h"
#include "widgets/values/number_stepping.h"

namespace torvi {

/// The widget of a number input. Typing reports OnChange; a step, and leaving the field, OnChangeWhenLostFocus.
class NumberWidget : public SpinFieldWidget {
 public:
  NumberWidget();

  void SetLimits(const NumberLimits& limits);
  void SetWrap(bool wrap) {
    wrap_ = wrap;
    UpdateButtons();
  }
  void SetNumber(double value);
  std::optional<double> GetNumber() const;

  Status SetText(WideView text) override;
  /// Empty unless the field holds a number.
  WideString GetText() const override;
  Size GetPreferredSize(int columns = 0, int rows = 0) override;

 private:
  void Step(int direction) override;
  bool CanStep(int direction) const override { return Stepped(direction).has_value(); }
  std::optional<double> Stepped(int direction) const;
  void OnChange(Widget& widget) override;
  void OnChangeWhenLostFocus(Widget& widget) override;

  NumberLimits limits_;
  bool wrap_ = false;
};

}  // namespace torvi
