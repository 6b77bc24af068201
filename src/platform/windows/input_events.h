#pragma once

#include <cstdint>

namespace torvi::platform {

/// The keys of the keypad. Digits and letters have the codes of '0'-'9' and 'A'-'Z', and F1-F24 follow one another.
enum class VirtualKey : uint8_t {
  None = 0,
  Backspace = 8,
  Tab = 9,
  Return = 13,
  Shift = 16,
  Control = 17,
  Alt = 18,
  Escape = 27,  ///< Also the device's Back key.
  Space = 32,
  PageUp = 33,
  PageDown = 34,
  End = 35,
  Home = 36,
  Left = 37,
  Up = 38,
  Right = 39,
  Down = 40,
  Insert = 45,
  Delete = 46,
  A = 'A',
  C = 'C',
  V = 'V',
  X = 'X',
  Start = 91,
  Function = 92,
  ContextMenu = 93,
  Multiply = 106,
  Add = 107,
  Subtract = 109,
  Divide = 111,
  F1 = 112,  ///< The left soft key.
  F2 = 113,  ///< The right soft key.
  F3 = 114,
  F4 = 115,
  F6 = 117,
  F7 = 118,
  F8 = 119,
  F12 = 123,  ///< Turns the device; no window sees it.
  F21 = 132,
  F22 = 133,
  F23 = 134,  ///< The action key.
  F24 = 135,
  Plus = 187,   ///< The key of '=' and, with Shift, '+'.
  Minus = 189,  ///< The key of '-'.
};

struct KeyModifiers {
  bool control = false;
  bool shift = false;
  bool alt = false;
};

struct KeyEvent {
  VirtualKey key = VirtualKey::None;
  KeyModifiers modifiers;
};

}  // namespace torvi::platform
