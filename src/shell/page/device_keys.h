#pragma once

#include "embedding/api/screens.h"
#include "platform/windows/input_events.h"

namespace torvi {

/// None for a key that only types a character.
ZupoKey VirtualKeyToKeyCode(platform::VirtualKey key);
Flags<ZupoModifier> ToEngineModifiers(platform::KeyModifiers modifiers);

}  // namespace torvi
