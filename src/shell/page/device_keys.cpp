/*
 * Translates the platform's virtual keys and modifier state for the engine: function keys by
 * arithmetic, other special keys through a table, and modifiers flag by flag.
 */
#include "shell/page/device_keys.h"

#include <utility>

namespace torvi {
namespace {

using platform::VirtualKey;

constexpr std::pair<VirtualKey, ZupoKey> kKeyCodes[] = {
    {VirtualKey::Backspace, ZupoKey::Backspace},
    {VirtualKey::Tab, ZupoKey::Tab},
    {VirtualKey::Return, ZupoKey::Enter},
    {VirtualKey::Shift, ZupoKey::Shift},
    {VirtualKey::Control, ZupoKey::Control},
    {VirtualKey::Alt, ZupoKey::Alt},
    {VirtualKey::Escape, ZupoKey::Escape},
    {VirtualKey::Space, ZupoKey::Space},
    {VirtualKey::PageUp, ZupoKey::PageUp},
    {VirtualKey::PageDown, ZupoKey::PageDown},
    {VirtualKey::End, ZupoKey::End},
    {VirtualKey::Home, ZupoKey::Home},
    {VirtualKey::Left, ZupoKey::Left},
    {VirtualKey::Up, ZupoKey::Up},
    {VirtualKey::Right, ZupoKey::Right},
    {VirtualKey::Down, ZupoKey::Down},
    {VirtualKey::Insert, ZupoKey::Insert},
    {VirtualKey::Delete, ZupoKey::Delete},
    {VirtualKey::ContextMenu, ZupoKey::ContextMenu},
    {VirtualKey::Multiply, ZupoKey::Multiply},
    {VirtualKey::Add, ZupoKey::Add},
    {VirtualKey::Subtract, ZupoKey::Subtract},
    {VirtualKey::Divide, ZupoKey::Divide},
};

}  // namespace

ZupoKey VirtualKeyToKeyCode(VirtualKey key) {
  // F1 to F24 keep their distance from F1, so F5 becomes the engine's F1 plus 4. This holds only
  // while both enumerations number these keys consecutively and in the same order.
  if (key >= VirtualKey::F1 && key <= VirtualKey::F24)
    return static_cast<ZupoKey>(static_cast<int>(ZupoKey::F1) + static_cast<int>(key) -
                                static_cast<int>(VirtualKey::F1));
  // The first matching row wins, so one row for a virtual key is enough. A key without a row ends
  // as None, so a further special key needs a row here to get a code.
  for (const auto& [virtual_key, code] : kKeyCodes) {
    if (virtual_key == key) return code;
  }
  return ZupoKey::None;
}

Flags<ZupoModifier> ToEngineModifiers(platform::KeyModifiers modifiers) {
  Flags<ZupoModifier> flags;
  flags.Set(ZupoModifier::Ctrl, modifiers.control);
  flags.Set(ZupoModifier::Shift, modifiers.shift);
  flags.Set(ZupoModifier::Alt, modifiers.alt);
  return flags;
}

}  // namespace torvi
