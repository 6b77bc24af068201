#pragma once

#include <cstdint>
#include <optional>

#include "foundation/containers/flags.h"
#include "foundation/strings/wide_string.h"

namespace torvi {

/// Named keys and gestures lie in the private-use area; any other value is the character that the key types.
enum class Key : char16_t {
  // clang-format off
  None = 0,
  F1 = 0xE001, F2, F3, F4, F5, F6, F7, F8, F9, F10, F11, F12,
  Home, End, PageUp, PageDown, Up, Down, Left, Right,
  Esc, Div, Mul, Add, Dec, Ins, Del, Backspace, Tab, Space, Enter,
  Alt, Shift, Control, ContextMenu,
  Button1, Button2, Button3, Button4, Button5, Button6, Button7, Button8, Button9,
  GestureUp, GestureRight, GestureDown, GestureLeft, GestureUpLeft, GestureUpRight, GestureDownLeft, GestureDownRight,
  FlipBack, FlipForward,
  MagicInput1, MagicInput10 = MagicInput1 + 9,
  // clang-format on
};

enum class KeyModifier : uint8_t { Ctrl = 1, Shift = 2, Alt = 4, Meta = 8 };
using KeyModifiers = Flags<KeyModifier>;

constexpr bool IsNamedKey(Key key) { return key >= Key::F1 && key <= Key::MagicInput10; }

/// The name is matched without regard to case.
std::optional<Key> KeyNameToCode(WideView name);
/// Empty for a character key.
WideView KeyCodeToName(Key key);

/// A key with its modifiers, as bindings compare them.
struct KeyStroke {
  KeyStroke(Key pressed, KeyModifiers held);
  bool operator==(const KeyStroke&) const = default;

  Key key;  ///< Characters are upper-cased.
  KeyModifiers modifiers;
};

}  // namespace torvi
