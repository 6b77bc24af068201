#include "widgets/forms/spin_field_widget.h"

#include "prefs/input/input_action.h"

namespace torvi {
namespace {

constexpr int kEditGap = 2;

}  // namespace

SpinFieldWidget::SpinFieldWidget()
    : edit_(CreateChild<EditWidget>()), up_(CreateChild<ButtonWidget>()), down_(CreateChild<ButtonWidget>()) {
  for (Widget* part : {static_cast<Widget*>(&edit_), static_cast<Widget*>(&up_), static_cast<Widget*>(&down_)})
    part->SetListener(this);
  up_.SetArrow(ArrowDirection::Up);
  down_.SetArrow(ArrowDirection::Down);
  // The keys stay in the edit; the buttons are for the pointer.
  up_.SetTabStop(false);
  down_.SetTabStop(false);
  up_.SetFocusable(false);
  down_.SetFocusable(false);
}

int SpinFieldWidget::GetSpinnerWidth() {
  // Side by side and square, the two buttons are each as large as a finger can hit in a field of this height.
  return 2 * GetRect().height;
}

void SpinFieldWidget::OnLayout() {
  const Size size = GetRect().GetSize();
  const int spinner = std::min(GetSpinnerWidth(), size.width / 2);
  const int button = spinner / 2;
  edit_.SetRect({0, 0, std::max(size.width - spinner - kEditGap, 0), size.height});
  down_.SetRect({size.width - spinner, 0, button, size.height});
  up_.SetRect({size.width - spinner + button, 0, spinner - button, size.height});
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
