// Key codes of key events as pages expect them.

#include "dom/events/key_codes.h"

#include <array>
#include <utility>

#include "foundation/unicode/character_class.h"

namespace torvi {
namespace {

/// Named keys whose codes are the same in every key event.
constexpr std::array<std::pair<Key, int>, 16> kFixedKeyCodes{{
    {Key::Home, 36},
    {Key::End, 35},
    {Key::Esc, 27},
    {Key::Div, 47},
    {Key::Mul, 42},
    {Key::Add, 43},
    {Key::Dec, 45},
    {Key::Ins, 45},
    {Key::Del, 46},
    {Key::Backspace, 8},
    {Key::Tab, 9},
    {Key::Space, 32},
    {Key::Enter, 13},
    {Key::Alt, 18},
    {Key::Shift, 16},
    {Key::Control, 17},
}};

/// Named keys that type nothing, and so report 0 as a key press's "which".
constexpr std::array<std::pair<Key, int>, 6> kNavigationKeyCodes{{
    {Key::PageUp, 33},
    {Key::PageDown, 34},
    {Key::Up, 38},
    {Key::Down, 40},
    {Key::Left, 37},
    {Key::Right, 39},
}};

/// The keys of a US keyboard that bear these characters.
constexpr std::array<std::pair<char16_t, int>, 32> kPunctuationKeyCodes{{
    {u'!', 49},  {u'"', 222},  {u'\'', 222}, {u'#', 51},  {u'$', 52},  {u'%', 53},  {u'&', 55},  {u'(', 57},
    {u')', 48},  {u'*', 56},   {u'+', 61},   {u'=', 61},  {u',', 188}, {u'<', 188}, {u'-', 109}, {u'_', 109},
    {u'.', 190}, {u'>', 190},  {u'/', 191},  {u'?', 191}, {u':', 59},  {u';', 59},  {u'@', 50},  {u'[', 219},
    {u'{', 219}, {u'\\', 220}, {u'|', 220},  {u']', 221}, {u'}', 221}, {u'^', 54},  {u'`', 192}, {u'~', 192},
}};

// Every code of this range is a named key, whether or not this device has it.
constexpr char16_t kFirstNamedKey = 0xE001;
constexpr char16_t kLastNamedKey = 0xE040;

template <class Table, class Value>
const int* Find(const Table& table, Value value) {
  for (const auto& [from, code] : table)
    if (from == value) return &code;
  return nullptr;
}

int NamedKeyCode(Key key, DomEventType type, KeyCodeProperty property) {
  if (const int* code = Find(kFixedKeyCodes, key)) return *code;
  if (type == DomEventType::KeyPress && property == KeyCodeProperty::Which) return 0;
  if (key >= Key::F1 && key <= Key::F12) return static_cast<int>(key) - static_cast<int>(Key::F1) + 112;
  const int* code = Find(kNavigationKeyCodes, key);
  return code ? *code : 0;
}

}  // namespace

int KeyEventCode(Key key, DomEventType type, KeyCodeProperty property) {
  const auto character = static_cast<char16_t>(key);
  if (character >= kFirstNamedKey && character <= kLastNamedKey) return NamedKeyCode(key, type, property);
  if (type == DomEventType::KeyPress) return character;
  if (UniIsLower(character)) return UnicodeToUpper(character);
  const int* code = Find(kPunctuationKeyCodes, character);
  return code ? *code : character;
}

}  // namespace torvi
