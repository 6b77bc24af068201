#pragma once

#include "widgets/forms/button_widget.h"
#include "widgets/text/edit_widget.h"

namespace torvi {

/// The base of the number and time fields: an edit with a pair of buttons that step its value.
class SpinFieldWidget : public Widget, protected WidgetListener {
 public:
  EditWidget& Edit() const { return edit_; }
  /// The pair of buttons as their texts need them, at least as wide as one of them is high.
  Size GetSpinnerPreferredSize();
  /// The preferred width scaled to `height`.
  int GetSpinnerWidth(int height);

  void SelectAll() override { edit_.SelectAll(); }
  bool OnInputAction(InputAction& action) override;
  void OnFocus(bool focused, FocusReason reason) override;

 protected:
  /// `edit_gap` lies between the edit and the buttons.
  explicit SpinFieldWidget(int edit_gap);

  /// `direction` is 1 or -1.
  virtual void Step(int direction) = 0;
  virtual bool CanStep(int direction) const = 0;
  void UpdateButtons();
  void OnStateChanged() override;

 private:
  void OnLayout() override;
  void OnBeforePaint() override;
  void OnClick(Widget& widget) override;

  EditWidget& edit_;
  ButtonWidget& up_;
  ButtonWidget& down_;
  int edit_gap_;
};

}  // namespace torvi
