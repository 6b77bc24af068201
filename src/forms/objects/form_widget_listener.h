#pragma once

#include <optional>

#include "widgets/widget.h"

namespace torvi {

class FormObject;

/// Turns what the widget of a form control reports into document events and value changes, and tells the widget
/// where its control lies.
class FormWidgetListener final : public WidgetListener, public FormWidgetOwner {
 public:
  explicit FormWidgetListener(FormObject& object) : object_(object) {}

  HtmlElement* GetFormElement() const override;
  DocumentRendering& GetFormRendering() const override;
  void UpdateWidgetPosition() override;
  bool TurnsOffAutocompletion() const override;

  void OnClick(Widget& widget) override;
  void OnKeyboardClick(Widget& widget) override;
  void OnChange(Widget& widget) override;
  void OnChangeWhenLostFocus(Widget& widget) override;
  void OnSelect(Widget& widget) override;
  void OnMouseEvent(Widget& widget, const WidgetMouseEvent& event) override;
  bool OnStepRadio(Widget& widget, bool forward) override;
  bool OnInvalidate(Widget& widget, const Rect& rect) override;
  /// The check box or radio button has been set, not by the user.
  void NoteCheckedState(bool checked) { known_checked_ = checked; }

 private:
  FormObject& object_;
  /// The state before a click, which a check box, or a radio button worked with the keys, has changed already when
  /// it reports the click.
  std::optional<bool> known_checked_;
};

}  // namespace torvi
