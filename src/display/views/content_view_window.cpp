/*
 * Passes a window's painting and pointer input to its listener and runs input method composition
 * for the focused input context. A composition begins in StartInputMethod, takes text through
 * SetInputMethodText and OnInputMethodText, and is closed by EndInputMethod. Text is passed on
 * only while the context that began the composition still has the focus.
 */
#include "display/views/content_view_window.h"

#include "display/painter/painter.h"
#include "display/views/display_screen.h"
#include "display/views/input_method_bridge.h"
#include "foundation/core/status_condition.h"
#include "foundation/status.h"
#include "prefs/input/input_manager.h"

namespace torvi {
namespace {

InputContext* FocusedContext() {
  const InputManager* const manager = InputManager::TryGet();
  return manager ? manager->GetKeyboardInputContext() : nullptr;
}

}  // namespace

ContentViewWindow::ContentViewWindow(Listener& listener, DisplayWindow& display_window, DisplayView& parent)
    : listener_(listener), display_window_(display_window) {
  SetVisible(false);
  parent.AddChild(*this);
}

ContentViewWindow::~ContentViewWindow() { EndInputMethod(false); }

Point ContentViewWindow::GetPointerPosition() const {
  return FromScreen(Screen() ? Screen()->PointerPosition() : Point{});
}

void ContentViewWindow::Paint(const Rect& rect, const SoftwareBitmapData& surface) {
  Painter painter(surface);
  painting_content_ = true;
  RecordStatusCondition(TrapFrame::Run([&] { listener_.Paint(rect, painter); }));
  painting_content_ = false;
}

void ContentViewWindow::OnPointerDown(Point point, PointerButton button, int clicks) {
  // Recorded before the listener runs, so code it calls that reads this state finds the button
  // already down.
  buttons_down_[static_cast<size_t>(button)] = true;
  listener_.OnPointerDown(point, button, clicks);
}

void ContentViewWindow::OnPointerUp(Point point, PointerButton button) {
  buttons_down_[static_cast<size_t>(button)] = false;
  listener_.OnPointerUp(point, button);
}

InputContext* ContentViewWindow::ComposingContext() const {
  // The stored pointer is only compared, never dereferenced, so a focus change in the meantime
  // yields null instead of the old context.
  return FocusedContext() == composing_context_ ? FocusedContext() : nullptr;
}

void ContentViewWindow::StartInputMethod(bool password, WideView typed_text, std::optional<int> max_length,
                                         WideView input_style) {
  InputMethodBridge* const bridge = InputMethodBridge::TryGet();
  if (!bridge || changing_composition_) return;
  // Ends this window's earlier composition first. The focus is read only afterwards, since ending
  // calls into the context and may change it.
  EndInputMethod(true);
  InputContext* const context = FocusedContext();
  if (!context) return;

  composing_context_ = context;
  composition_ = {};
  composition_answered_ = false;
  // Keeps calls made from within the context or the bridge from starting or ending a composition
  // halfway through this one.
  changing_composition_ = true;
  bool started = false;
  RecordStatusCondition(TrapFrame::Run([&] {
    // Has to precede Start, which gets its field, mode and text from the request and from
    // composition_ as they stand after this call.
    const InputMethodRequest request = context->BeginInputMethod(composition_, ImeComposition::ReplaceAll);
    started = bridge->Start(
        *this, {request.field, composition_.text, request.mode, password, max_length, typed_text, input_style});
  }));
  changing_composition_ = false;
  if (started) return;
  // A start that failed or was cut short is undone in the context. ComposingContext compares with
  // composing_context_, so that is cleared only afterwards.
  if (ComposingContext()) context->StopInputMethod(true);
  composing_context_ = nullptr;
}

void ContentViewWindow::UpdateInputMethod() {
  if (InputContext* context = ComposingContext())
    InputMethodBridge::Get().Update(context->GetInputMethodRequest().field);
}

void ContentViewWindow::EndInputMethod(bool commit) {
  InputMethodBridge* const bridge = InputMethodBridge::TryGet();
  if (!bridge || !bridge->IsRunningFor(*this) || changing_composition_) return;
  changing_composition_ = true;
  RecordStatusCondition(TrapFrame::Run([&] {
    bridge->End(commit);
    // Read after End, so text that the bridge delivers during End counts as an answer and the
    // context is stopped with false.
    if (InputContext* context = ComposingContext()) context->StopInputMethod(!composition_answered_);
  }));
  changing_composition_ = false;
  composing_context_ = nullptr;
  composition_ = {};
}

void ContentViewWindow::OnInputMethodText(std::optional<WideView> text) {
  InputContext* const context = ComposingContext();
  if (!context) return;
  composition_answered_ = text.has_value();
  if (!text) return context->StopInputMethod(true);
  const bool changed = composition_.text != *text;
  // Stored before the context is told, with the caret at the end: three characters put it at 3.
  composition_ = {.text = WideString(*text), .caret = static_cast<int>(text->size())};
  if (changed) context->InputMethodTextChanged();
  // Committing happens even when the text did not change. The context is looked up again because
  // the call before may have moved the focus.
  if (ComposingContext()) context->InputMethodCommitted();
}

void ContentViewWindow::SetInputMethodText(WideView text, int caret) {
  InputContext* const context = ComposingContext();
  if (!context || text == composition_.text) return;
  const int length = static_cast<int>(text.size());
  caret = std::clamp(caret, 0, length);
  // For five characters, a caret of 2 gives 2, 2 and 3, while a caret of 9 is clamped to 5 and
  // gives 5, 5 and 0.
  composition_ = {WideString(text), caret, caret, length - caret};
  context->InputMethodTextChanged();
}

}  // namespace torvi
