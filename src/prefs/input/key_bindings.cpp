#include "prefs/input/key_bindings.h"

#include <algorithm>

#include "foundation/files/folder_manager.h"
#include "foundation/strings/ascii.h"
#include "prefs/files/value_tokenizer.h"
#include "prefs/language/language_manager.h"
#include "prefs/prefs_string_ids.h"

namespace torvi {
namespace {

struct ModifierName {
  KeyModifier modifier;
  WideView word;
  StringId label;
};

/// In the order in which they are shown.
constexpr ModifierName kModifierNames[] = {
    {KeyModifier::Ctrl, u"Ctrl", kStringKeyCtrl},
    {KeyModifier::Alt, u"Alt", kStringKeyAlt},
    {KeyModifier::Meta, u"Meta", kStringKeyMeta},
    {KeyModifier::Shift, u"Shift", kStringKeyShift},
};

constexpr std::pair<Key, StringId> kKeyLabels[] = {
    {Key::Home, kStringKeyHome},         {Key::End, kStringKeyEnd},     {Key::PageUp, kStringKeyPageUp},
    {Key::PageDown, kStringKeyPageDown}, {Key::Up, kStringKeyUp},       {Key::Down, kStringKeyDown},
    {Key::Left, kStringKeyLeft},         {Key::Right, kStringKeyRight}, {Key::Esc, kStringKeyEsc},
    {Key::Ins, kStringKeyIns},           {Key::Del, kStringKeyDel},     {Key::Backspace, kStringKeyBackspace},
    {Key::Tab, kStringKeyTab},           {Key::Space, kStringKeySpace}, {Key::Enter, kStringKeyEnter},
};

/// The characters that mean something in a key text are spelt out.
constexpr std::pair<WideView, char16_t> kSpeltCharacters[] = {{u"PLUS", u'+'}, {u"COMMA", u','}, {u"SEMICOLON", u';'}};

Key KeyOfWord(WideView word) {
  for (const auto& [name, character] : kSpeltCharacters) {
    if (EqualsIgnoreCase(word, name)) return static_cast<Key>(character);
  }
  return KeyNameToCode(word).value_or(static_cast<Key>(word.front()));
}

std::optional<KeyStroke> ParseKeyStroke(WideView text) {
  constexpr WideView kSeparators = u"+ \t";
  Key key = Key::None;
  KeyModifiers modifiers;
  for (size_t start; (start = text.find_first_not_of(kSeparators)) != text.npos;) {
    text.remove_prefix(start);
    const auto* name =
        std::ranges::find_if(kModifierNames, [&](const auto& m) { return StartsWithIgnoreCase(text, m.word); });
    const bool is_modifier = name != std::end(kModifierNames);
    const WideView word = is_modifier ? name->word : text.substr(0, text.find_first_of(kSeparators));
    if (is_modifier)
      modifiers.Set(name->modifier);
    else
      key = KeyOfWord(word);
    text.remove_prefix(word.size());
  }
  return key == Key::None ? std::nullopt : std::optional(KeyStroke(key, modifiers));
}

WideString KeyLabel(Key key) {
  for (const auto& [known, label] : kKeyLabels) {
    if (known == key) return GetLanguageString(label);
  }
  return IsNamedKey(key) ? WideString(KeyCodeToName(key)) : WideString(1, static_cast<char16_t>(key));
}

/// The keys of a line of "input.ini", without the name of a platform before them.
WideString KeysOfLine(WideView text, InputSource source) {
  const size_t comma = text.find(u',');
  if (FindIgnoreCase(text, u"Platform") != text.npos)
    return WideString(comma == text.npos ? WideView() : text.substr(comma + 1));
  const WideString named =
      source == InputSource::Mouse && comma == text.npos ? ValueReader(text).ReadText().text : WideString();
  return named.empty() ? WideString(text) : named;
}

}  // namespace

std::vector<KeyStroke> ParseKeySequence(WideView text) {
  std::vector<KeyStroke> keys;
  for (ValueReader fields(text); !fields.AtEnd();) {
    if (const std::optional<KeyStroke> stroke = ParseKeyStroke(fields.ReadString())) keys.push_back(*stroke);
  }
  return keys;
}

WideString KeySequenceText(const std::vector<KeyStroke>& keys) {
  ValueWriter fields;
  for (const KeyStroke& stroke : keys) {
    WideString text;
    for (const ModifierName& name : kModifierNames) {
      if (stroke.modifiers.Has(name.modifier)) text += GetLanguageString(name.label) + u'+';
    }
    fields.WriteToken(text + KeyLabel(stroke.key));
  }
  return fields.Text();
}

const ShortcutContext& KeyBindings::GetShortcutContext(WideView context_name, InputSource source) {
  const std::pair key{WideString(context_name), source};
  if (const auto known = contexts_.find(key); known != contexts_.end()) return known->second;

  if (!file_) file_.emplace(ResolvePath(u"input.ini", Folder::UserPrefs));
  const PrefsSection section = file_->GetSection(context_name);
  ShortcutContext shortcuts;
  for (const auto& [keys, actions] : section.Entries()) {
    Shortcut shortcut{ParseKeySequence(KeysOfLine(keys, source)), ParseInputActions(actions.value_or(u""))};
    if (!shortcut.keys.empty() && !shortcut.actions.empty()) shortcuts.push_back(std::move(shortcut));
  }
  return contexts_.emplace(key, std::move(shortcuts)).first->second;
}

}  // namespace torvi
