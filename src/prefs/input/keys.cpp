#include "prefs/input/keys.h"

#include <iterator>

#include "foundation/strings/ascii.h"
#include "foundation/unicode/character_class.h"

namespace torvi {
namespace {

// clang-format off
constexpr WideView kKeyNames[] = {
    u"F1", u"F2", u"F3", u"F4", u"F5", u"F6", u"F7", u"F8", u"F9", u"F10", u"F11", u"F12",
    u"Home", u"End", u"PageUp", u"PageDown", u"Up", u"Down", u"Left", u"Right",
    u"Esc", u"Div", u"Mul", u"Add", u"Dec", u"Ins", u"Del", u"Backspace", u"Tab", u"Space", u"Enter",
    u"Alt", u"Shift", u"Control", u"ContextMenu",
    u"Button1", u"Button2", u"Button3", u"Button4", u"Button5", u"Button6", u"Button7", u"Button8", u"Button9",
    u"GestureUp", u"GestureRight", u"GestureDown", u"GestureLeft",
    u"GestureUpLeft", u"GestureUpRight", u"GestureDownLeft", u"GestureDownRight", u"FlipBack", u"FlipForward",
    u"MAGIC_INPUT_1", u"MAGIC_INPUT_2", u"MAGIC_INPUT_3", u"MAGIC_INPUT_4", u"MAGIC_INPUT_5",
    u"MAGIC_INPUT_6", u"MAGIC_INPUT_7", u"MAGIC_INPUT_8", u"MAGIC_INPUT_9", u"MAGIC_INPUT_10",
};
// clang-format on

constexpr size_t kFirstNamedKey = static_cast<size_t>(Key::F1);
static_assert(kFirstNamedKey + std::size(kKeyNames) - 1 == static_cast<size_t>(Key::MagicInput10));

}  // namespace

std::optional<Key> KeyNameToCode(WideView name) {
  for (size_t index = 0; index < std::size(kKeyNames); ++index) {
    if (EqualsIgnoreCase(name, kKeyNames[index])) return static_cast<Key>(kFirstNamedKey + index);
  }
  return std::nullopt;
}

WideView KeyCodeToName(Key key) {
  return IsNamedKey(key) ? kKeyNames[static_cast<size_t>(key) - kFirstNamedKey] : WideView();
}

KeyStroke::KeyStroke(Key pressed, KeyModifiers held)
    : key(static_cast<Key>(UnicodeToUpper(static_cast<char16_t>(pressed)))), modifiers(held) {}

}  // namespace torvi
