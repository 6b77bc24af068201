#pragma once

#include "document/dom_event_type.h"
#include "prefs/input/keys.h"

namespace torvi {

/// The two properties through which scripts read a key event's key.
enum class KeyCodeProperty : uint8_t { KeyCode, Which };

/// The number that a key event reports for its key. Named keys get the codes that pages test for; a key press reports
/// the character it types, and the other key events report the key that bears it.
int KeyEventCode(Key key, DomEventType type, KeyCodeProperty property);

}  // namespace torvi
