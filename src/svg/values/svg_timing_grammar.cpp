// Clock values and the items of begin and end lists.

#include <cmath>

#include "foundation/unicode/character_class.h"
#include "svg/values/svg_timing_entry.h"
#include "svg/values/svg_tokenizer.h"
#include "svg/values/svg_value_list.h"

namespace torvi {
namespace {

bool IsDigit(char32_t c) { return c >= '0' && c <= '9'; }

// A colon counts as a name character, so ScanIdPrefix runs through "ev:click" as one name and
// gives it up only because no dot follows.
bool IsNameStart(char32_t c) {
  return c == ':' || c == '_' || UniIsLetter(c) || UnicodeCharClass(c) == CharClass::LetterNumber;
}
bool IsNameCharacter(char32_t c) {
  return IsNameStart(c) || c == '-' || c == '.' || IsDigit(c) || UniIsMark(c) || c == 0xB7;
}
bool IsLetterOrDigit(char32_t c) { return UniIsAlnum(c) || UnicodeCharClass(c) == CharClass::LetterNumber; }

/// A time beyond the reserved values saturates just below them.
SvgTime Saturate(double milliseconds) {
  constexpr double kLargest = static_cast<double>(SvgTimeIndefinite - 1);
  // NaN is false in both comparisons below, so without this test it would reach the cast.
  if (std::isnan(milliseconds)) return 0;
  if (milliseconds >= kLargest) return SvgTimeIndefinite - 1;
  if (milliseconds <= -kLargest) return -(SvgTimeIndefinite - 1);
  return static_cast<SvgTime>(milliseconds);
}

// Recursive descent over one tokenizer with a sticky status. A method that fails calls Fail and
// still returns some value, so a result means something only while status() is not an error.
// Nothing resets the status, and ParseTimingItem checks it before and after each item.
class TimingParser {
 public:
  explicit TimingParser(WideView text) : t_(text) {}

  SvgTokenizer& tokenizer() { return t_; }
  Status status() const { return status_; }
  void Fail() { status_ = STATUS_ERROR; }

  /// Digits into a number that saturates rather than wraps.
  int64_t ParseInteger() {
    if (!IsDigit(t_.current())) {
      Fail();
      return 0;
    }
    int64_t value = 0;
    while (IsDigit(t_.current())) {
      const int digit = static_cast<int>(t_.current() - '0');
      // The test comes before the multiplication, so the product can't overflow. Once value is
      // INT64_MAX the test holds for any further digit, and the rest of a long run is consumed
      // without changing it.
      value = value > (INT64_MAX - digit) / 10 ? INT64_MAX : value * 10 + digit;
      t_.Advance();
    }
    return value;
  }

  double ParseFraction() {
    // The digits after the point may be absent: "5." gives 0 here and the point is still consumed.
    if (!t_.Accept('.')) return 0;
    double fraction = 0, scale = 0.1;
    while (IsDigit(t_.current())) {
      fraction += (t_.current() - '0') * scale;
      scale /= 10;
      t_.Advance();
    }
    return fraction;
  }

  double ParseMetric() {
    if (t_.AcceptWord("s")) return 1000;
    if (t_.AcceptWord("h")) return 3600000;
    if (t_.AcceptWord("min")) return 60000;
    if (t_.AcceptWord("ms")) return 1;
    // A number without a unit counts as seconds, so "1.5" becomes 1500 milliseconds.
    return 1000;
  }

  // Reads h:mm:ss, mm:ss or a number with a unit; the colons decide which. "1:02:03.5" gives 3723
  // seconds and a fraction of 0.5, so 3723500; "1.5h" gives 5400000. White space on both sides is
  // consumed.
  SvgTime ParseClockValue() {
    t_.SkipSpace();
    const int64_t first = ParseInteger();
    // Saturate stays below SvgTimeIndefinite, so this value surviving to the end can only mean
    // that minutes or seconds were out of range.
    SvgTime result = SvgTimeIndefinite;
    if (t_.Accept(':')) {
      const int64_t second = ParseInteger();
      // With a single colon the first number is minutes: "02:30" is 150000. A second colon shifts
      // the three numbers to hours, minutes and seconds. Hours have no upper limit except
      // saturation.
      int64_t hours = 0, minutes = first, seconds = second;
      if (t_.Accept(':')) {
        hours = first, minutes = second, seconds = ParseInteger();
      }
      if (minutes <= 59 && seconds <= 59) {
        const double fraction = ParseFraction();
        const double whole = (static_cast<double>(hours) * 3600 + minutes * 60 + seconds) * 1000;
        result = Saturate(whole + std::trunc(fraction * 1000));
      }
    } else {
      const double fraction = ParseFraction();
      const double multiplier = ParseMetric();
      result = Saturate(multiplier * (static_cast<double>(first) + fraction));
    }
    t_.SkipSpace();
    if (result == SvgTimeIndefinite) Fail();
    return result;
  }

  enum class OffsetPresence { Required, Optional };

  /// A clock value with an optional sign; an optional offset that is not there leaves the input as it was.
  SvgTime ParseOffset(OffsetPresence presence) {
    const SvgTokenizer::Cursor saved = t_.Save();
    t_.SkipSpace();
    int sign = 1;
    if (t_.Accept('-'))
      sign = -1;
    else
      t_.Accept('+');
    t_.SkipSpace();
    // Restoring gives back the sign and the white space as well, so whatever follows the item is
    // read from where the offset would have begun.
    if (presence == OffsetPresence::Optional && !IsDigit(t_.current())) {
      t_.Restore(saved);
      return 0;
    }
    return sign * ParseClockValue();
  }

  struct IdPrefix {
    size_t start = 0;
    size_t length = 0;
  };

  // Looks for an element id followed by a dot. With one, the cursor ends after the dot and the
  // length covers the id with its backslashes. Otherwise the cursor is back at the start, and the
  // result is an empty id when no name begins here, or nothing when a name has no dot after it.
  // ReadItem treats those two alike.
  std::optional<IdPrefix> ScanIdPrefix() {
    const SvgTokenizer::Cursor saved = t_.Save();
    IdPrefix id{t_.position(), 0};
    if (IsNameStart(t_.current()) || t_.current() == '\\') {
      for (;;) {
        const char32_t c = t_.current();
        if (c == '\\') {
          t_.Advance();
          if (!IsNameCharacter(t_.current())) break;
        } else if (c == 0 || c == '-' || c == '.' || !IsNameCharacter(c)) {
          break;
        }
        t_.Advance();
        id.length = t_.position() - id.start;
      }
    }
    if (id.length == 0) {
      t_.Restore(saved);
      return id;
    }
    if (t_.Accept('.')) return id;
    t_.Restore(saved);
    return std::nullopt;
  }

  // Nothing is returned both when "U+" is absent and when its digits are bad, but only the second
  // sets the error status. The caller relies on that to take a plain "U" as the key itself.
  std::optional<char16_t> ParseUnicodeEscape() {
    const SvgTokenizer::Cursor saved = t_.Save();
    if (!t_.AcceptWord("U+")) return std::nullopt;
    uint32_t code = 0;
    for (int i = 0; i < 4; ++i) {
      char32_t c = t_.current();
      if (c >= 'a' && c <= 'f') c -= 32;
      const bool digit = IsDigit(c);
      if (!digit && !(c >= 'A' && c <= 'F')) {
        Fail();
        t_.Restore(saved);
        return std::nullopt;
      }
      // After upper-casing, 'A' is 65 and gives 10. "U+0041" adds up to 65, and four digits can't
      // exceed what char16_t holds.
      code = code * 16 + (digit ? c - 48 : c - 55);
      t_.Advance();
    }
    return static_cast<char16_t>(code);
  }

  /// A run of letters.
  WideView ReadLetters() {
    const size_t start = t_.position();
    while (t_.AcceptLetter()) {
    }
    return t_.text().substr(start, t_.position() - start);
  }

  // Null means either the end of the text or a failure; the caller tells them apart by status().
  // One semicolon after the item is consumed, so a trailing one is accepted while a doubled one
  // makes the next item fail.
  Ref<SvgTimingEntry> ParseTimingItem() {
    if (IsError(status_)) return nullptr;
    t_.SkipSpace();
    if (t_.AtEnd()) return nullptr;
    Ref<SvgTimingEntry> entry = new SvgTimingEntry();
    // ReadItem can return true after a number inside it failed, hence the second look at the
    // status.
    if (!ReadItem(*entry) || IsError(status_)) {
      Fail();
      return nullptr;
    }
    t_.SkipSeparator(';');
    return entry;
  }

 private:
  // The order of the tests matters: signs, digits and the fixed words come first, then the
  // optional id, then the words that may follow an id, and event names last.
  bool ReadItem(SvgTimingEntry& entry) {
    const char32_t c = t_.current();
    if (IsDigit(c) || c == '+' || c == '-' || c == '.') {
      entry.type = SvgTimingType::Offset;
      entry.offset = ParseOffset(OffsetPresence::Required);
      return true;
    }
    if (t_.AcceptWord("indefinite")) {
      entry.type = SvgTimingType::Indefinite;
      return true;
    }
    if (t_.AcceptWord("wallclock(")) return false;
    if (t_.AcceptWord("accessKey(")) {
      entry.type = SvgTimingType::AccessKey;
      if (const auto code = ParseUnicodeEscape()) {
        entry.access_key = *code;
      } else {
        if (IsError(status_) || t_.AtEnd()) return false;
        const char32_t key = t_.current();
        // The entry holds one UTF-16 unit, so a key beyond U+FFFF is stored as the replacement
        // character.
        entry.access_key = static_cast<char16_t>(key > 0xFFFF ? 0xFFFD : key);
        t_.Advance();
      }
      if (!t_.Accept(')')) return false;
      entry.offset = ParseOffset(OffsetPresence::Optional);
      return true;
    }
    const std::optional<IdPrefix> id = ScanIdPrefix();
    // The id is stored only once the item's form is settled, with its escapes removed.
    const auto take_id = [&] {
      if (id && id->length > 0) entry.element_id = Unescape(t_.text().substr(id->start, id->length));
    };
    if (t_.AcceptWord("repeat(")) {
      entry.type = SvgTimingType::Repeat;
      const int64_t iteration = ParseInteger();
      // Clamped before narrowing, since ParseInteger can return values up to INT64_MAX.
      entry.repeat_iteration = static_cast<int32_t>(std::min<int64_t>(iteration, INT32_MAX));
      if (!t_.Accept(')')) return false;
      entry.offset = ParseOffset(OffsetPresence::Optional);
      take_id();
      return true;
    }
    if (id && id->length > 0) {
      const SvgTokenizer::Cursor before_word = t_.Save();
      for (const auto& [word, side] : {std::pair{"begin", SvgSyncbaseSide::Begin}, {"end", SvgSyncbaseSide::End}}) {
        if (!t_.AcceptWord(word)) continue;
        // AcceptWord matches prefixes, so "a.endEvent" would pass for "end". A letter or digit
        // right after the word sends the cursor back and leaves the whole word to ParseEventItem.
        if (IsLetterOrDigit(t_.current())) {
          t_.Restore(before_word);
          break;
        }
        entry.type = SvgTimingType::Syncbase;
        entry.side = side;
        entry.offset = ParseOffset(OffsetPresence::Optional);
        take_id();
        return true;
      }
    }
    return ParseEventItem(entry, take_id);
  }

  template <class TakeId>
  bool ParseEventItem(SvgTimingEntry& entry, const TakeId& take_id) {
    WideView name = ReadLetters();
    WideView prefix;
    // What was read before a colon turns out to be the prefix: "ev:click" has the prefix "ev" and
    // the name "click".
    if (t_.Accept(':')) {
      prefix = name;
      name = ReadLetters();
    }
    if (name.empty()) return false;
    entry.type = SvgTimingType::Event;
    entry.event_name = name;
    entry.event_prefix = prefix;
    // Name and prefix are set before EventCode is asked; a name it doesn't recognise makes the
    // item an error.
    if (entry.EventCode() == DomEventType::None) return false;
    entry.offset = ParseOffset(OffsetPresence::Optional);
    take_id();
    return true;
  }

  /// A backslash takes the next character literally.
  static WideString Unescape(WideView id) {
    WideString out;
    for (size_t i = 0; i < id.size(); ++i) {
      // A backslash at the very end has nothing to escape and is kept.
      if (id[i] == u'\\' && i + 1 < id.size()) ++i;
      out += id[i];
    }
    return out;
  }

  SvgTokenizer t_;
  Status status_ = STATUS_OK;
};

}  // namespace

Status SvgParseClockValueText(WideView text, SvgTime& out) {
  TimingParser parser(text);
  const SvgTime time = parser.ParseClockValue();
  const Status status = parser.tokenizer().Finish(parser.status());
  // The caller's value stays untouched on failure, including when text is left over after a valid
  // time.
  if (IsOk(status)) out = time;
  return status;
}

// Entries added before an error stay in the list, so a caller must go by the status and not by the
// list's contents. Empty text succeeds and adds nothing.
Status SvgParseTimingList(WideView text, SvgValueList& list) {
  TimingParser parser(text);
  Status status = STATUS_OK;
  while (Ref<SvgTimingEntry> entry = parser.ParseTimingItem()) {
    status = list.Add(entry);
    if (IsError(status)) break;
  }
  // The loop also ends with null when an item fails, and only the parser's status shows that.
  if (IsOk(status)) status = parser.status();
  return parser.tokenizer().Finish(status);
}

}  // namespace torvi
