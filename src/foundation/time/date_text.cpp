/*
 * Reads dates from text into time values and writes calendar times as text. `DateTimeParse` tries
 * the strict ISO form first and hands whatever that refuses to `DateParser`, which goes through
 * the text token by token and lets readers fill in the components not yet known. What no token
 * named is taken from today's local date, and a text without a zone is local time. In the other
 * direction, `FormatDateTime` expands its own letter codes, while `FormatTimeText` leaves the
 * pattern to the platform.
 */
#include "foundation/time/date_text.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>

#include "foundation/numbers/integer_text.h"
#include "foundation/strings/ascii.h"
#include "foundation/strings/format.h"
#include "foundation/strings/string_utilities.h"
#include "foundation/time/clock.h"
#include "foundation/unicode/character_class.h"
#include "platform/services/user_locale.h"

namespace torvi {
namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr int kLargestZoneHours = 14;

bool IsGap(char16_t c) { return c == ',' || UniIsSpace(c); }
bool AtTokenEnd(WideView rest) { return rest.empty() || IsGap(rest.front()); }

template <class Predicate>
WideView TakeWhile(WideView& text, Predicate belongs) {
  size_t length = 0;
  while (length < text.size() && belongs(text[length])) ++length;
  const WideView run = text.substr(0, length);
  text.remove_prefix(length);
  return run;
}

// As objects, so that each run is taken in a loop of its own rather than through a pointer to a function.
constexpr auto kDigit = [](char16_t c) { return IsAsciiDigit(c); };
constexpr auto kLetter = [](char16_t c) { return IsAsciiAlpha(c); };
constexpr auto kGap = [](char16_t c) { return IsGap(c); };

/// 0 when the text does not start with one of `set`.
char16_t TakeOneOf(WideView& text, WideView set) {
  if (text.empty() || set.find(text.front()) == set.npos) return 0;
  return std::exchange(text, text.substr(1)).front();
}

// The count of digits is kept because it tells a year from a day. Where no number stood it is 0,
// which fails each of the tests below.
struct Number {
  int value;
  size_t digits;

  bool IsShort() const { return digits == 1 || digits == 2; }
  bool IsMonth() const { return IsShort() && value >= 1 && value <= 12; }
  bool IsDay() const { return IsShort() && value >= 1 && value <= 31; }
  bool IsYear() const { return digits == 2 || digits == 4; }
  // A year without four digits counts from 1900: 94 gives 1994, and 05 gives 1905.
  int Year() const { return digits == 4 ? value : 1900 + value; }
};

Number TakeNumber(WideView& text) {
  const WideView digits = TakeWhile(text, kDigit);
  return {static_cast<int>(ReadLeadingDigits(digits, INT32_MAX)), digits.size()};
}

/// Collects the components of a date from tokens in any order. Each `Read` moves `text` whether or not it matches.
class DateParser {
 public:
  double Parse(WideView text) {
    for (TakeWhile(text, kGap); !text.empty(); TakeWhile(text, kGap)) {
      // Drops a token that no reader takes, up to the next white space. It starts with something
      // other than a gap, so at least one character goes and the loop comes to an end.
      if (!ReadComponent(text)) TakeWhile(text, [](char16_t c) { return !UniIsSpace(c); });
    }
    // A weekday or a zone alone names no moment, while an hour alone means that time today.
    if (!year_ && !month_ && !day_ && !hour_) return kNaN;
    if (!year_ || !month_ || !day_) {
      const CalendarTime today = LocalTimeFromSeconds(CurrentTimeSeconds());
      year_ = year_.value_or(today.year);
      month_ = month_.value_or(today.month);
      day_ = day_.value_or(today.day);
    }
    const double day = MakeDay(*year_, *month_, *day_);
    const double time = MakeDate(day, MakeTime(hour_.value_or(0), minute_, second_, 0));
    // "+0100" means that the clock read is 60 minutes ahead of UTC, so they are taken off.
    return zone_minutes_ ? time - *zone_minutes_ * kMsPerMinute : UtcFromLocal(time);
  }

 private:
  using Reader = bool (DateParser::*)(WideView&);

  /// A token of words begins with a letter, one of numbers with a digit, and a zone may begin with its sign; each
  /// reader is asked only of the tokens it could take, in this order.
  bool ReadComponent(WideView& text) {
    const char16_t first = text.front();
    if (IsAsciiAlpha(first))
      return ReadFirst(
          text, {&DateParser::ReadWeekday, &DateParser::ReadMonth, &DateParser::ReadHalfOfDay, &DateParser::ReadZone});
    // Four digits are a year while none is known. Once it is, `ReadYear` refuses and "0100" falls
    // through to `ReadZone` as an offset.
    if (IsAsciiDigit(first))
      return ReadFirst(text, {&DateParser::ReadNumericDate, &DateParser::ReadDashedDate, &DateParser::ReadYear,
                              &DateParser::ReadDay, &DateParser::ReadTime, &DateParser::ReadZone});
    return (first == '+' || first == '-') && ReadFirst(text, {&DateParser::ReadZone});
  }

  bool ReadFirst(WideView& text, std::initializer_list<Reader> readers) {
    for (const Reader read : readers) {
      // Each reader works on its own copy of `text`, so one that refuses leaves the position alone
      // for the next. The fields have no such copy: a reader must store its values only once the
      // whole token has passed.
      if (WideView rest = text; (this->*read)(rest)) {
        text = rest;
        return true;
      }
    }
    return false;
  }

  static std::optional<int> TakeName(WideView& text, std::span<const std::string_view> names) {
    const WideView word = TakeWhile(text, kLetter);
    const auto found =
        std::ranges::find_if(names, [word](std::string_view name) { return StartsWithIgnoreCase(name, word); });
    // A word matches a name it begins, so "Nov" and "Novem" both give index 10. Three letters are
    // the least that tell June from July, and the test also refuses an empty word, which begins
    // every name.
    return word.size() >= 3 && found != names.end() ? std::optional<int>(found - names.begin()) : std::nullopt;
  }

  // A weekday is accepted so that its token counts as read, but it is neither stored nor checked
  // against the date.
  bool ReadWeekday(WideView& text) { return TakeName(text, kWeekdayNames).has_value(); }

  bool ReadMonth(WideView& text) { return !month_ && (month_ = TakeName(text, kMonthNames)); }

  // `month` is given from 1 and stored from 0.
  bool SetDate(int year, Number month, Number day) {
    year_ = year;
    month_ = month.value - 1;
    day_ = day.value;
    return true;
  }

  bool ReadNumericDate(WideView& text) {
    if (year_ || month_ || day_) return false;
    const Number a = TakeNumber(text);
    const char16_t first = TakeOneOf(text, u"-./");
    const Number b = TakeNumber(text);
    const char16_t second = TakeOneOf(text, u"-./");
    const Number c = TakeNumber(text);
    if (!first || !second || !b.IsShort()) return false;
    // Two slashes put the month first when it can be one: "11/6/94" is November 6, while "13/6/94"
    // fails here and the next line makes it June 13.
    if (first == '/' && second == '/' && a.IsMonth() && b.IsDay() && c.IsYear()) return SetDate(c.Year(), a, b);
    // Other separators try the day first: "11-6-94" is June 11.
    if (a.IsDay() && b.IsMonth() && c.IsYear()) return SetDate(c.Year(), b, a);
    if (first == '.' || second == '.') return false;
    if (c.IsShort() && a.digits == 4) {
      // ISO 8601 joins the time on with a "T".
      if (text.size() > 1 && text.front() == 'T' && IsAsciiDigit(text[1])) text.remove_prefix(1);
      return SetDate(a.Year(), b, c);
    }
    // "94-11-06" gets here because 94 is no day; numbers from 70 to 99 are then taken as the year.
    if (c.IsShort() && a.IsShort() && a.value > 69) return SetDate(a.Year(), b, c);
    // What is left is read as month, day, year: "12-25-1994" comes this far because 25 is no
    // month.
    return a.IsShort() && (c.IsShort() || c.IsYear()) && SetDate(c.Year(), a, b);
  }

  /// "06-Nov-94", as RFC 850 and cookie dates are written. Read token by token, it would name no date at all.
  bool ReadDashedDate(WideView& text) {
    if (year_ || month_ || day_) return false;
    const Number day = TakeNumber(text);
    if (!day.IsDay() || !TakeOneOf(text, u"-")) return false;
    const std::optional<int> month = TakeName(text, kMonthNames);
    if (!month || !TakeOneOf(text, u"-")) return false;
    const Number year = TakeNumber(text);
    if (!year.IsYear() || !AtTokenEnd(text)) return false;
    year_ = year.Year();
    // `TakeName` already counts months from 0, so nothing is subtracted here.
    month_ = month;
    day_ = day.value;
    return true;
  }

  /// Four digits, or two once the day and month are known: "15 Nov 94" as RFC 822 writes dates.
  bool ReadYear(WideView& text) {
    const Number year = TakeNumber(text);
    const bool has_day_and_month = day_ && month_;
    return !year_ && (year.digits == 4 || (year.digits == 2 && has_day_and_month)) && AtTokenEnd(text) &&
           (year_ = year.Year());
  }

  bool ReadDay(WideView& text) {
    const Number day = TakeNumber(text);
    // The test for the token's end keeps the "10" of "10:30" from being taken as a day.
    return !day_ && day.IsShort() && day.value <= 31 && AtTokenEnd(text) && (day_ = day.value);
  }

  bool ReadTime(WideView& text) {
    const Number hour = TakeNumber(text);
    if (hour_ || hour.digits == 0 || !TakeOneOf(text, u":")) return false;
    const int minute = TakeNumber(text).value;
    const int second = TakeOneOf(text, u":") ? TakeNumber(text).value : 0;
    // Checked before anything is stored, so that a refused "25:00" leaves the hour free for a
    // later token.
    if (hour.value > 23 || minute > 59 || second > 59) return false;
    hour_ = hour.value;
    minute_ = minute;
    second_ = second;
    return true;
  }

  bool ReadHalfOfDay(WideView& text) {
    const WideView word = TakeWhile(text, kLetter);
    const bool afternoon = EqualsIgnoreCase(word, "PM");
    // An empty optional compares less than 1, so "PM" before any time is refused, as it is after
    // an hour past 12.
    if (hour_ < 1 || hour_ > 12 || !(afternoon || EqualsIgnoreCase(word, "AM"))) return false;
    // The remainder handles twelve: 12 AM gives 0, 12 PM gives 12, and 3 PM gives 15.
    hour_ = *hour_ % 12 + (afternoon ? 12 : 0);
    return true;
  }

  bool ReadZone(WideView& text) {
    if (zone_minutes_) return false;
    const WideView name = TakeWhile(text, kLetter);
    // A name standing alone must be one of the four below. A name followed by an offset is passed
    // over unchecked, so "GMT+0100" counts by its offset.
    if (AtTokenEnd(text)) {
      const bool universal = std::ranges::any_of(std::array{"GMT", "UTC", "UT", "Z"},
                                                 [name](const char* known) { return EqualsIgnoreCase(name, known); });
      // The assignment yields the optional, which is true because it now holds a value, even
      // though that value is 0.
      return universal && (zone_minutes_ = 0);
    }
    const char16_t sign = TakeOneOf(text, u"+-");
    const Number offset = TakeNumber(text);
    // Splits an offset written without a colon: 0530 gives 5 hours and 30 minutes.
    int hours = offset.value / 100;
    int minutes = offset.value % 100;
    if (sign && offset.IsShort()) {
      // "+05:30" and "-2" count hours, as ISO 8601 and the names of zones write them.
      hours = offset.value;
      minutes = 0;
      if (TakeOneOf(text, u":")) {
        const Number given = TakeNumber(text);
        if (given.digits != 2) return false;
        minutes = given.value;
      }
    } else if (offset.digits + (sign != 0) <= 2) {
      return false;
    }
    if (hours > kLargestZoneHours || minutes > 59) return false;
    zone_minutes_ = (hours * 60 + minutes) * (sign == '-' ? -1 : 1);
    return true;
  }

  // An empty field is one that no token has filled. The readers test for that, so the first of two
  // years or times wins. Minutes and seconds need no such mark, as they are set together with the
  // hour.
  std::optional<int> year_;
  std::optional<int> month_;
  std::optional<int> day_;
  std::optional<int> hour_;
  int minute_ = 0;
  int second_ = 0;
  std::optional<int> zone_minutes_;
};

/// Whether `text` starts with `shape`, in which "0" stands for any digit.
bool StartsWithShape(WideView text, std::string_view shape) {
  // A text shorter than the shape never matches, since the cut piece then differs from it in
  // length.
  return std::ranges::equal(text.substr(0, shape.size()), shape,
                            [](char16_t c, char wanted) { return wanted == '0' ? IsAsciiDigit(c) : c == wanted; });
}

void AppendDateField(WideString& out, const CalendarTime& time, char16_t letter) {
  switch (letter) {
    case 'w':
      // The remainder keeps the index inside the table even for a field out of range.
      return AppendFormat(out, u"%.3s", kWeekdayNames[static_cast<size_t>(time.weekday) % kWeekdayNames.size()]);
    case 'n': return AppendFormat(out, u"%.3s", kMonthNames[static_cast<size_t>(time.month) % kMonthNames.size()]);
    case 'Y': return AppendFormat(out, u"%04d", time.year);
    case 'y': return AppendFormat(out, u"%02d", time.year % 100);
    case 'M': return AppendFormat(out, u"%02d", time.month + 1);
    case 'D': return AppendFormat(out, u"%02d", time.day);
    case 'h': return AppendFormat(out, u"%02d", time.hour);
    case 'm': return AppendFormat(out, u"%02d", time.minute);
    case 's': return AppendFormat(out, u"%02d", time.second);
    // A letter without a meaning stands for itself, so a doubled "§" writes one.
    default: out += letter;
  }
}

}  // namespace

double IsoDateTimeParse(WideView text) {
  text = StripSpace(text);
  // Guarantees six numbers with their separators, so the fields below can be taken without
  // checking each separator again.
  if (!StartsWithShape(text, "0000-00-00T00:00:00")) return kNaN;
  const auto take_field = [&text] {
    TakeOneOf(text, u"-T:");
    return TakeNumber(text);
  };
  // Each call moves `text`, so the order matters: the elements of a braced list are evaluated from
  // left to right.
  const auto [year, month, day, hour, minute, second] =
      std::array{take_field(), take_field(), take_field(), take_field(), take_field(), take_field()};
  if (!month.IsMonth() || !day.IsDay() || !second.IsShort()) return kNaN;
  int milliseconds = 0;
  if (StartsWithShape(text, ".0")) {
    text.remove_prefix(1);
    // Padding and cutting to three digits turns any fraction into milliseconds: ".5" gives "500",
    // and ".1234" gives "123".
    milliseconds = UniAtoi(Concat(TakeWhile(text, kDigit).substr(0, 3), u"00").substr(0, 3));
  }
  const double time = MakeDate(MakeDay(year.value, month.value - 1, day.value),
                               MakeTime(hour.value, minute.value, second.value, milliseconds));
  if (text.starts_with('Z')) return time;
  const char16_t sign = TakeOneOf(text, u"+-");
  // A text without a zone is refused here, so `DateTimeParse` passes it on to `DateParser`, which
  // reads it as local time.
  if (!sign || !StartsWithShape(text, "00:00")) return kNaN;
  const auto [zone_hours, zone_minutes] = std::array{take_field().value, take_field().value};
  if (zone_hours > kLargestZoneHours || zone_minutes > 59) return kNaN;
  // A zone ahead of UTC is taken off: "+01:00" subtracts 3600000.
  return time + (sign == '-' ? 1 : -1) * MakeTime(zone_hours, zone_minutes, 0, 0);
}

WideString FormatDateTime(const CalendarTime& time, WideView pattern) {
  WideString out;
  for (size_t i = 0; i < pattern.size(); ++i) {
    // A "§" at the very end has no letter after it and is copied as it is.
    if (pattern[i] == u'§' && i + 1 < pattern.size())
      AppendDateField(out, time, pattern[++i]);
    else
      out += pattern[i];
  }
  return out;
}

WideString FormatTimeText(WideView pattern, const CalendarTime& time) {
  // The platform takes UTF-8 and years counted from 1900; the other fields already count as `tm`
  // does.
  return FromUtf8(platform::FormatLocalTime(ToUtf8(pattern), {.tm_sec = time.second,
                                                              .tm_min = time.minute,
                                                              .tm_hour = time.hour,
                                                              .tm_mday = time.day,
                                                              .tm_mon = time.month,
                                                              .tm_year = time.year - 1900,
                                                              .tm_wday = time.weekday,
                                                              .tm_yday = time.day_of_year}));
}

double DateTimeParse(WideView text) {
  // The form that toISOString writes, whose milliseconds and zone the tokens below would lose.
  const double iso = IsoDateTimeParse(text);
  return std::isnan(iso) ? DateParser().Parse(text) : iso;
}

}  // namespace torvi
