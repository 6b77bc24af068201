/*
 * Compares lookups with expected results: from an event's name to its type and flags, and from a
 * key, event type and property to the number a script reads. The name tests use chosen spellings
 * first and then walk the type numbers, turning each name back into its type. The lookups share no
 * state here, so the tests may run in any order.
 */
#include <gtest/gtest.h>

#include "document/event_type_table.h"
#include "dom/events/key_codes.h"

namespace torvi {
namespace {

using enum DomEventType;

TEST(EventTypes, ScriptsNameEventsInAnyCaseButOnlyWithLetters) {
  const struct {
    std::u16string_view name;
    EventNameMatch match;
    DomEventType type;
  } cases[] = {
      {u"click", EventNameMatch::IgnoreCase, Click},
      {u"CLICK", EventNameMatch::IgnoreCase, Click},
      {u"domnodeinserted", EventNameMatch::IgnoreCase, DomNodeInserted},
      {u"mousewheel", EventNameMatch::IgnoreCase, MouseWheel},
      {u"DOMNodeInsertedIntoDocument", EventNameMatch::IgnoreCase, DomNodeInsertedIntoDocument},
      // Too short, too long, or not all letters: a page's own event, however close to a built-in name.
      {u"foo", EventNameMatch::IgnoreCase, None},
      {u"abcdefghijklmnopqrstuvwxyzabcdefg", EventNameMatch::IgnoreCase, None},
      {u"click1", EventNameMatch::IgnoreCase, None},
      {u"mouse-up", EventNameMatch::IgnoreCase, None},
      {u"", EventNameMatch::IgnoreCase, None},
      // Exact lookup knows only the plain names, as written.
      {u"click", EventNameMatch::Exact, Click},
      {u"Click", EventNameMatch::Exact, None},
      {u"DOMNodeInserted", EventNameMatch::Exact, None},
      {u"received", EventNameMatch::Exact, Received},
  };
  // The rows share this line, so the name is printed to tell which one failed.
  for (const auto& c : cases) EXPECT_EQ(EventTypeFromName(c.name, c.match), c.type) << ToUtf8(c.name);
}

// Every name of the table, as written, in capitals and cut short by a letter: a search that lost its order would miss
// some of them.
TEST(EventTypes, EveryBuiltInNameFindsItsOwnType) {
  // Types numbered 64 or higher would not be visited.
  for (int number = 0; number < 64; ++number) {
    const auto type = static_cast<DomEventType>(number);
    const std::string_view name = EventTypeName(type);
    // A variant such as MouseWheelVertical has the name of another type, so looking the name up
    // cannot give the variant back. Types without a name must be skipped too, as pop_back below
    // needs at least one letter.
    if (name.empty() || EventTypeForListeners(type) != type) continue;
    std::u16string exact(name.begin(), name.end());
    std::u16string upper;
    for (const char c : name) upper.push_back(static_cast<char16_t>(c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c));
    // A name without this flag, such as DOMNodeInserted, is found when case is ignored, but gives
    // None for an exact lookup and as a handler name.
    const bool plain = EventTypeFlagsOf(type).Has(EventTypeFlag::PlainName);
    EXPECT_EQ(EventTypeFromName(exact, EventNameMatch::IgnoreCase), type) << name;
    EXPECT_EQ(EventTypeFromName(upper, EventNameMatch::IgnoreCase), type) << name;
    EXPECT_EQ(EventTypeFromName(exact, EventNameMatch::Exact), plain ? type : None) << name;
    EXPECT_EQ(EventTypeFromHandlerName(upper), plain ? type : None) << name;
    exact.pop_back();
    // The shortened name need only miss this type; it may still be the name of another.
    EXPECT_NE(EventTypeFromName(exact, EventNameMatch::IgnoreCase), type) << name;
  }
}

// Handler names are matched in any case, unlike exact names, yet are limited to the same plain
// ones.
TEST(EventTypes, HandlerPropertiesExistOnlyForPlainNames) {
  EXPECT_EQ(EventTypeFromHandlerName(u"CLICK"), Click);
  EXPECT_EQ(EventTypeFromHandlerName(u"readystatechange"), ReadyStateChange);
  EXPECT_EQ(EventTypeFromHandlerName(u"DOMNodeInserted"), None);
  EXPECT_EQ(EventTypeFromHandlerName(u"online"), None);
}

// A wheel variant keeps a type of its own but shares the name and the listeners of MouseWheel.
TEST(EventTypes, WheelVariantsReadAsTheWheelEvent) {
  EXPECT_EQ(EventTypeName(MouseWheelVertical), "mousewheel");
  EXPECT_EQ(EventTypeForListeners(MouseWheelHorizontal), MouseWheel);
  EXPECT_TRUE(EventTypeFlagsOf(MouseWheelVertical).Has(EventTypeFlag::Cancelable));
  EXPECT_EQ(EventTypeName(Custom), "");
  EXPECT_TRUE(EventTypeFlagsOf(None).IsEmpty());
}

TEST(EventTypes, FlagsSayHowEachEventTravels) {
  EXPECT_TRUE(EventTypeFlagsOf(Click).HasAll({EventTypeFlag::Bubbles, EventTypeFlag::Cancelable}));
  EXPECT_FALSE(EventTypeFlagsOf(Focus).Has(EventTypeFlag::Bubbles));
  EXPECT_FALSE(EventTypeFlagsOf(MouseMove).Has(EventTypeFlag::Cancelable));
  EXPECT_TRUE(EventTypeFlagsOf(Load).Has(EventTypeFlag::DocumentHandler));
  EXPECT_TRUE(EventTypeFlagsOf(Submit).Has(EventTypeFlag::FormControlHandler));
  EXPECT_FALSE(EventTypeFlagsOf(Submit).Has(EventTypeFlag::ElementHandler));
  EXPECT_TRUE(EventTypeIsWindowLevel(DomContentLoaded));
  EXPECT_FALSE(EventTypeIsWindowLevel(Click));
}

// Down and up report the key, a press the character: 'a' gives 65 when down and 97 when pressed.
// Upper case is not limited to ASCII, as 0xE9 becomes 0xC9. KeyCode and Which part only where a
// press types nothing: F1 gives 112 and 0.
TEST(KeyCodes, NamedKeysCharactersAndPunctuation) {
  const struct {
    char16_t key;
    DomEventType type;
    KeyCodeProperty property;
    int code;
  } cases[] = {
      {0xE001, KeyDown, KeyCodeProperty::Which, 112},     // F1
      {0xE001, KeyPress, KeyCodeProperty::KeyCode, 112},  // keyCode of a press still names the key
      {0xE001, KeyPress, KeyCodeProperty::Which, 0},      // but it types nothing
      {0xE00C, KeyUp, KeyCodeProperty::KeyCode, 123},     // F12
      {0xE011, KeyDown, KeyCodeProperty::KeyCode, 38},    // Up
      {0xE01F, KeyPress, KeyCodeProperty::Which, 13},     // Enter types a character
      {0xE019, KeyDown, KeyCodeProperty::KeyCode, 45},   {0xE01A, KeyDown, KeyCodeProperty::KeyCode, 45},
      {0xE030, KeyDown, KeyCodeProperty::KeyCode, 0},  // no code for a soft button
      {u'a', KeyPress, KeyCodeProperty::KeyCode, u'a'},  {u'a', KeyDown, KeyCodeProperty::KeyCode, u'A'},
      {0x00E9, KeyUp, KeyCodeProperty::Which, 0x00C9},   {u';', KeyDown, KeyCodeProperty::KeyCode, 59},
      {u'~', KeyDown, KeyCodeProperty::KeyCode, 192},    {u'"', KeyUp, KeyCodeProperty::KeyCode, 222},
      {u'?', KeyPress, KeyCodeProperty::Which, u'?'},    {u'5', KeyDown, KeyCodeProperty::KeyCode, u'5'},
  };
  // The cast prints the key as a number, since C++20 streams refuse a char16_t.
  for (const auto& c : cases)
    EXPECT_EQ(KeyEventCode(static_cast<Key>(c.key), c.type, c.property), c.code) << static_cast<int>(c.key);
}

}  // namespace
}  // namespace torvi
