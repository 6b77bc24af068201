#pragma once

#include <map>
#include <optional>
#include <vector>

#include "prefs/files/prefs_file.h"
#include "prefs/input/input_action.h"

namespace torvi {

/// Keys typed one after another, and what they do.
struct Shortcut {
  std::vector<KeyStroke> keys;
  InputActionChain actions;
};

/// The bindings of one section of "input.ini", in file order.
using ShortcutContext = std::vector<Shortcut>;

/// Reads a key text such as "Ctrl+K, Ctrl+D".
std::vector<KeyStroke> ParseKeySequence(WideView text);
/// The keys as they are shown to the user.
WideString KeySequenceText(const std::vector<KeyStroke>& keys);

/// The key bindings of "input.ini", each section parsed when it is first needed.
class KeyBindings {
 public:
  const ShortcutContext& GetShortcutContext(WideView context_name, InputSource source = InputSource::Keyboard);

 private:
  std::optional<PrefsFile> file_;
  std::map<std::pair<WideString, InputSource>, ShortcutContext> contexts_;
};

}  // namespace torvi
