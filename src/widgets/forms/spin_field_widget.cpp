#include "widgets/forms/spin_field_widget.h"

#include <algorithm>

#include "prefs/input/input_action.h"

namespace torvi {

SpinFieldWidget::SpinFieldWidget(int edit_gap)
    : edit_(CreateChild<EditWidget>()),
      up_(CreateChild<ButtonWidget>()),
      down_(CreateChild<ButtonWidget>()),
      edit_gap_(edit_gap) {
  for (Widget* part : {static_cast<Widget*>(&edit_), static_cast<Widget*>(&up_), static_cast<Widget*>(&down_)})
    part->SetListener(this);
  up_.SetArrow(ArrowDirection::Up);
  down_.SetArrow(ArrowDirection::Down);
  // Shown where no arrow can be drawn, and what the buttons are sized by.
  (void)up_.SetText(u"+");
  (void)down_.SetText(u"-");
  // The keys stay in the edit; the buttons are for the pointer.
  up_.SetTabStop(false);
  down_.SetTabStop(false);
  up_.SetFocusable(false);
  down_.SetFocusable(false);
}

Size SpinFieldWidget::GetSpinnerPreferredSize() {
  const Size button = up_.GetPreferredSize();
  return {std::max(button.width, button.height), 2 * button.height};
}

int SpinFieldWidget::GetSpinnerWidth(int height) {
  const Size natural = GetSpinnerPreferredSize();
  return natural.height > 0 ? (natural.width * height + natural.height / 2) / natural.height : 0;
}

/// The buttons lie one over the other at the right, at the field's full height; the edit takes the rest.
void SpinFieldWidget::OnLayout() {
  const Size size = GetRect().GetSize();
  const int spinner = std::min(GetSpinnerWidth(size.height), size.width);
  const int x = size.width - spinner;
  edit_.SetRect({0, 0, std::max(x - edit_gap_, 0), size.height});
  up_.SetRect({x, 0, spinner, size.height / 2});
  down_.SetRect({x, size.height / 2, spinner, size.height - size.height / 2});
}

void SpinFieldWidget::OnBeforePaint() {
  // The page's frame and background belong to the edit; the buttons keep their own look.
  PassFrameStyleTo(edit_);
  edit_.SetForegroundColor(GetForegroundColor());
}

void SpinFieldWidget::UpdateButtons() {
  const bool usable = IsEnabled() && !IsReadOnly();
  up_.SetEnabled(usable && CanStep(1));
  down_.SetEnabled(usable && CanStep(-1));
}

void SpinFieldWidget::OnStateChanged() {
  edit_.SetReadOnly(IsReadOnly());
  UpdateButtons();
}

void SpinFieldWidget::OnClick(Widget& widget) {
  if (&widget != &up_ && &widget != &down_) return;
  const Weak<Widget> alive(this);
  Step(&widget == &up_ ? 1 : -1);
  if (alive) UpdateButtons();
}

bool SpinFieldWidget::OnInputAction(InputAction& action) {
  const InputAction* const key = action.referred;
  if (action.id != Action::PreCheck || !key || key->id != Action::KeyPress) return false;
  if (key->GetKey() != Key::Up && key->GetKey() != Key::Down) return false;
  if (!IsEnabled() || IsReadOnly()) return true;
  const Weak<Widget> alive(this);
  Step(key->GetKey() == Key::Up ? 1 : -1);
  if (alive) UpdateButtons();
  return true;
}

void SpinFieldWidget::OnFocus(bool focused, FocusReason reason) {
  if (focused) edit_.SetFocus(reason);
}

}  // namespace torvi
