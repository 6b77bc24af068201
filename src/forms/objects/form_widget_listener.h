#pragma once

#include "widgets/widget.h"

namespace torvi {

class FormObject;

/// Turns what the widget of a form control reports into document events and value changes, and tells the widget
/// where its control lies.
class FormWidgetListener final : public WidgetListener, public FormWidgetOwner {
 public:
  explicit FormWidgetListener(FormObject& object) : object_(object) {}

  HtmlElement* GetFormElement() const override;
  void UpdateWidgetPosition() override;

  void OnClick(Widget& widget) override;
  void OnKeyboardClick(Widget& widget) override;
  void OnChange(Widget& widget) override;
  void OnChangeWhenLostFocus(Widget& widget) override;
  void OnSelect(Widget& widget) override;
  void OnMouseEvent(Widget& widget, const WidgetMouseEvent& event) override;
  bool OnStepRadio(Widget& widget, bool forward) override;

 private:
  FormObject& object_;
};

}  // namespace torvi
