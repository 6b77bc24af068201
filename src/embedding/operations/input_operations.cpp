#include "display/views/input_method_bridge.h"
#include "embedding/api/screens.h"
#include "embedding/core/zupo_instance.h"
#include "foundation/services/random.h"
#include "foundation/time/clock.h"
#include "prefs/input/input_manager.h"

namespace torvi {
namespace {

/// A run of the API's key codes that lies in the same order among the engine's.
struct KeyRange {
  ZupoKey first;
  ZupoKey last;
  Key engine_first;
};

constexpr KeyRange kKeyRanges[] = {
    {ZupoKey::F1, ZupoKey::F12, Key::F1},
    {ZupoKey::Home, ZupoKey::ContextMenu, Key::Home},
    {ZupoKey::MagicInput1, ZupoKey::MagicInput10, Key::MagicInput1},
};
constexpr ZupoKey kLastPrivateUse{0xF8FF};

/// The modifier that a key is, if any.
Flags<ZupoModifier> ModifierOf(ZupoKey key) {
  switch (key) {
    case ZupoKey::Control: return ZupoModifier::Ctrl;
    case ZupoKey::Shift: return ZupoModifier::Shift;
    case ZupoKey::Alt: return ZupoModifier::Alt;
    default: return {};
  }
}

Key TranslateKeyCode(ZupoKey key) {
  if (key < ZupoKey::None || key > kLastPrivateUse) return static_cast<Key>(key);
  for (const auto& [first, last, engine_first] : kKeyRanges) {
    if (key >= first && key <= last)
      return static_cast<Key>(static_cast<int>(engine_first) + static_cast<int>(key) - static_cast<int>(first));
  }
  return Key::None;
}

ZupoInputType FocusedInputType() {
  const InputContext* const context = InputManager::Get().GetKeyboardInputContext();
  switch (context ? context->GetType() : InputContextType::Unknown) {
    case InputContextType::Edit:
    case InputContextType::MultilineEdit: return ZupoInputType::TextField;
    case InputContextType::Scrollbar: return ZupoInputType::Scrollbar;
    default: return ZupoInputType::Other;
  }
}

}  // namespace

void ZupoHandleKeyInput(ZupoKeyDirection direction, ZupoKey api_key, Flags<ZupoModifier> api_modifiers) {
  const Key key = TranslateKeyCode(api_key);
  if (key == Key::None) return;
  PostToEngine(Posted::HandleKeyInput, [=] {
    InputManager& input = InputManager::Get();
    const auto modifiers = KeyModifiers::FromBits(api_modifiers.ToBits());
    // A modifier key counts as held from its own press to its own release, whatever mask came with it.
    Flags<ZupoModifier> held = api_modifiers;
    if (direction == ZupoKeyDirection::Up) {
      held.Clear(ModifierOf(api_key));
      input.OnKeyUp(key, modifiers);
    } else {
      held.Set(ModifierOf(api_key));
      if (!input.IsKeyDown(key)) input.OnKeyDown(key, modifiers);
      input.ProcessKeyShortcut(key, modifiers);
    }
    input.SetModifiers(KeyModifiers::FromBits(held.ToBits()));
    RandomAddEntropy(CurrentTickMs() << 16 ^ static_cast<uint32_t>(key));
  });
}

void ZupoImeCommitText(WideView text) {
  PostToEngine(Posted::ImeCommitText, [text = WideString(text)] { InputMethodBridge::Get().DeliverText(text); });
}

void ZupoImeSetComposition(WideView text, int caret) {
  PostToEngine(Posted::ImeSetComposition,
               [text = WideString(text), caret] { InputMethodBridge::Get().SetText(text, caret); });
}

ZupoInputType ZupoGetInputType() { return CallEngine(Awaited::GetInputType, FocusedInputType); }

void ZupoFocusedInputAction() {
  PostToEngine(Posted::FocusedInputAction, [] {
    if (FocusedInputType() == ZupoInputType::TextField) InputManager::Get().GetKeyboardInputContext()->ReleaseFocus();
  });
}

void ZupoInvokeAction() {
  PostToEngine(Posted::InvokeAction, [] { InputManager::Get().InvokeActionById(Action::ActivateElement); });
}

void ZupoEditFieldCommand(ZupoEditCommand command) {
  const Action action = command == ZupoEditCommand::SelectAll ? Action::SelectAll
                        : command == ZupoEditCommand::Copy    ? Action::Copy
                                                              : Action::Paste;
  PostToEngine(Posted::EditFieldCommand, [action] {
    if (FocusedInputType() == ZupoInputType::TextField) InputManager::Get().InvokeActionById(action);
  });
}

}  // namespace torvi
