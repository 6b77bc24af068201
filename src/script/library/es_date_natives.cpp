#include <charconv>
#include <limits>

#include "foundation/time/calendar.h"
#include "foundation/time/clock.h"
#include "foundation/time/date_text.h"
#include "script/library/es_native.h"

namespace torvi {
namespace {

using enum EsDateField;

/// From the year down to the milliseconds.
using Fields = std::array<double, 7>;

/// A year from 0 to 99 given to the Date constructor or UTC, and one that getYear gives, counts from this one.
constexpr double kTwoDigitYearBase = 1900;

// The selector of a getter or setter is its field, with this added for the UTC form.
constexpr int kUtc = 16;
EsDateField FieldOf(const EsCall& call) { return static_cast<EsDateField>(call.selector % kUtc); }
bool IsUtc(const EsCall& call) { return call.selector >= kUtc; }

double TimeOf(const Fields& f) { return MakeDate(MakeDay(f[0], f[1], f[2]), MakeTime(f[3], f[4], f[5], f[6])); }
double This(const EsCall& call) { return call.ThisPrimitive(EsClassId::Date).AsNumber(); }

EsValue Store(EsCall& call, double time) {
  This(call);
  return EsWrapper::Cast(call.this_value, EsClassId::Date)->value = EsValue::Number(TimeClip(time));
}

double TimeFromArguments(std::span<const EsValue> arguments) {
  Fields fields{0, 0, 1};
  for (size_t index = 0; index < std::min(fields.size(), arguments.size()); ++index)
    fields[index] = EsToNumber(arguments[index]);
  if (std::trunc(fields[0]) >= 0 && std::trunc(fields[0]) <= 99) fields[0] = kTwoDigitYearBase + std::trunc(fields[0]);
  return TimeOf(fields);
}

/// The index of the first of the arguments that make the date that is an object, which has to be made a primitive.
std::optional<size_t> FirstObjectField(std::span<const EsValue> arguments) {
  for (size_t index = 0; index < std::min(arguments.size(), Fields().size()); ++index)
    if (arguments[index].IsObject()) return index;
  return std::nullopt;
}

/// The date that "new" makes of primitives.
EsValue NewDate(const EsRuntime& runtime, std::span<const EsValue> arguments) {
  const size_t count = arguments.size();
  const double time = count == 0                ? CurrentTimeMs()
                      : count > 1               ? EsUtcFromLocal(TimeFromArguments(arguments))
                      : arguments[0].IsString() ? DateTimeParse(arguments[0].AsString()->Text())
                                                : EsToNumber(arguments[0]);
  return EsValue(runtime.CreateWrapperObject(EsStandardClass::Date, EsValue::Number(TimeClip(time))));
}

EsValue ConstructDate(EsCall& call) {
  if (!call.is_construct) return EsValue(EsFormatDate(CurrentTimeMs(), EsDateFormat::WithOffset));
  if (const std::optional<size_t> index = FirstObjectField(call.arguments))
    return call.Ask(call.arguments.size() == 1 ? EsCall::Request::ConvertToString : EsCall::Request::ConvertToNumber,
                    *index);
  return NewDate(call.runtime, call.arguments);
}

std::optional<EsValue> QuickNewDate(const EsRuntime& runtime, std::span<const EsValue> arguments) {
  if (FirstObjectField(arguments)) return std::nullopt;
  return NewDate(runtime, arguments);
}

EsValue Parse(EsCall& call) {
  if (call.arguments.empty()) EsThrowError(EsErrorKind::TypeError);
  return EsValue::Number(DateTimeParse(EsToString(call[0])->Text()));
}

EsValue Utc(EsCall& call) {
  if (call.arguments.size() < 2) EsThrowError(EsErrorKind::TypeError);
  return EsValue::Number(TimeClip(TimeFromArguments(call.arguments)));
}

EsValue FieldValue(double time, int selector) {
  const auto field = static_cast<EsDateField>(static_cast<unsigned>(selector) % kUtc);
  return EsValue::Number(EsDateFieldOf(selector >= kUtc ? time : EsLocalTime(time), field));
}

EsValue GetField(EsCall& call) { return FieldValue(This(call), call.selector); }

/// For a this that is a date; any other has the body raise the error.
std::optional<EsValue> QuickGetField(EsValue this_value, std::span<const EsValue>, int selector) {
  const EsWrapper* const date = EsWrapper::Cast(this_value, EsClassId::Date);
  if (!date) return std::nullopt;
  return FieldValue(date->value.AsNumber(), selector);
}

EsValue GetYear(EsCall& call) {
  const double year = YearFromTime(EsLocalTime(This(call)));
  const bool two_digits = year >= kTwoDigitYearBase && year < kTwoDigitYearBase + 100;
  return EsValue::Number(two_digits ? year - kTwoDigitYearBase : year);
}

/// A setter takes its own field and those after it, as far as the end of the date or of the time of day.
constexpr int SettableFieldCount(EsDateField first) {
  return static_cast<int>(first <= Date ? Hours : EsDateField::WeekDay) - static_cast<int>(first);
}

EsValue SetFields(EsCall& call) {
  const EsDateField first = FieldOf(call);
  double time = IsUtc(call) ? This(call) : EsLocalTime(This(call));
  if (std::isnan(time) && first == FullYear) time = 0;
  Fields fields;
  for (size_t index = 0; index < fields.size(); ++index)
    fields[index] = EsDateFieldOf(time, static_cast<EsDateField>(index));
  const size_t count = std::clamp<size_t>(call.arguments.size(), 1, SettableFieldCount(first));
  for (size_t index = 0; index < count; ++index) fields[static_cast<size_t>(first) + index] = EsToNumber(call[index]);
  return Store(call, IsUtc(call) ? TimeOf(fields) : EsUtcFromLocal(TimeOf(fields)));
}

constexpr EsNative Getter(std::string_view name, EsDateField field, int zone = 0) {
  return {name, GetField, 0, "", static_cast<int>(field) + zone, QuickGetField};
}

constexpr EsNative Setter(std::string_view name, EsDateField field, int zone = 0) {
  return {name, SetFields, SettableFieldCount(field), "-n", static_cast<int>(field) + zone};
}

constexpr EsNative Formatter(std::string_view name, EsDateFormat format) {
  const auto body = [](EsCall& call) {
    return EsValue(EsFormatDate(This(call), static_cast<EsDateFormat>(call.selector)));
  };
  const auto quick = [](EsValue this_value, std::span<const EsValue>, int selector) -> std::optional<EsValue> {
    const EsWrapper* const date = EsWrapper::Cast(this_value, EsClassId::Date);
    if (!date) return std::nullopt;
    return EsValue(EsFormatDate(date->value.AsNumber(), static_cast<EsDateFormat>(selector)));
  };
  return {name, body, 0, "", static_cast<int>(format), quick};
}

EsValue GetTime(EsCall& call) { return call.ThisPrimitive(EsClassId::Date); }

std::optional<EsValue> QuickGetTime(EsValue this_value, std::span<const EsValue>, int) {
  const EsWrapper* const date = EsWrapper::Cast(this_value, EsClassId::Date);
  if (!date) return std::nullopt;
  return date->value;
}

constexpr EsNative kConstructor{"Date", ConstructDate, 7, {}, 0, nullptr, QuickNewDate};
constexpr EsNative kStatics[] = {{"parse", Parse, 1, "-s-"}, {"UTC", Utc, 7, "-n"}};
constexpr EsNative kMethods[] = {
    Formatter("toString", EsDateFormat::WithOffset),
    Formatter("toUTCString", EsDateFormat::Utc),
    Formatter("toGMTString", EsDateFormat::Utc),
    Formatter("toDateString", EsDateFormat::Date),
    Formatter("toTimeString", EsDateFormat::Time),
    Formatter("toLocaleString", EsDateFormat::Locale),
    Formatter("toLocaleDateString", EsDateFormat::LocaleDate),
    Formatter("toLocaleTimeString", EsDateFormat::Time),
    {"valueOf", GetTime, 0, "", 0, QuickGetTime},
    {"getTime", GetTime, 0, "", 0, QuickGetTime},
    {"getYear", GetYear},
    {"getTimezoneOffset",
     [](EsCall& call) { return EsValue::Number((This(call) - EsLocalTime(This(call))) / kMsPerMinute); }},
    {"setTime", [](EsCall& call) { return Store(call, EsToNumber(call[0])); }, 1, "-n-"},
    Setter("setYear", FullYear),
    Getter("getDay", EsDateField::WeekDay),
    Getter("getUTCDay", EsDateField::WeekDay, kUtc),
#define DATE_FIELD(field)                                                                         \
  Getter("get" #field, field), Getter("getUTC" #field, field, kUtc), Setter("set" #field, field), \
      Setter("setUTC" #field, field, kUtc)
    DATE_FIELD(FullYear),
    DATE_FIELD(Month),
    DATE_FIELD(Date),
    DATE_FIELD(Hours),
    DATE_FIELD(Minutes),
    DATE_FIELD(Seconds),
    DATE_FIELD(Milliseconds),
#undef DATE_FIELD
};

/// A whole number as printf's "%0Nd" writes it: at least `width` characters, the sign among them, padded with zeros.
void AppendPadded(NarrowString& out, int value, int width) {
  const int64_t magnitude = value < 0 ? -int64_t{value} : value;
  char digits[24];
  const char* const end = std::to_chars(digits, std::end(digits), magnitude).ptr;
  if (value < 0) out += '-', --width;
  out.append(static_cast<size_t>(std::max<ptrdiff_t>(width - (end - digits), 0)), '0');
  out.append(digits, static_cast<size_t>(end - digits));
}

/// The remainder of a part of a day, which is never negative, by a whole number.
double WithinDayRemainder(double value, int divisor) {
  if (value >= 0 && value < kMsPerDay && value == std::trunc(value))
    return static_cast<double>(static_cast<int>(value) % divisor);
  return std::fmod(value, divisor);
}

/// 0 is Sunday; the first day of 1970 was a Thursday.
double WeekDayOf(double day) {
  const double remainder = std::fmod(day + 4, 7);
  return remainder < 0 ? remainder + 7 : remainder + 0.0;
}

}  // namespace

double EsLocalTime(double utc) {
  double& offset = EsEngine::Get().local_offset_ms;
  if (std::isnan(offset)) offset = LocalTZA();
  return std::fabs(utc) <= kMaxTimeValue ? utc + offset : std::numeric_limits<double>::quiet_NaN();
}

double EsUtcFromLocal(double local) {
  double& offset = EsEngine::Get().local_offset_ms;
  if (std::isnan(offset)) offset = LocalTZA();
  const double utc = local - offset;
  return std::isfinite(utc) ? utc : std::numeric_limits<double>::quiet_NaN();
}

namespace {

/// Every field of a time, in the order of EsDateField.
using AllFields = std::array<double, static_cast<size_t>(EsDateField::WeekDay) + 1>;

AllFields FieldsOf(double time) {
  // A date's time, local or not, is a whole number of milliseconds well inside 64 bits, which integers divide at a
  // fraction of the cost of doubles.
  constexpr double kMostWhole = 2 * kMaxTimeValue;
  if (time >= -kMostWhole && time <= kMostWhole && time == std::trunc(time)) {
    constexpr int64_t kWholeDay = static_cast<int64_t>(kMsPerDay);
    const auto whole = static_cast<int64_t>(time);
    int64_t day = whole / kWholeDay, within = whole % kWholeDay;
    if (within < 0) within += kWholeDay, --day;
    const CalendarDay date = CalendarDayOf(static_cast<double>(day));
    const int64_t week_day = (day + 4) % 7;  // the first day of 1970 was a Thursday
    return {date.year,
            date.month,
            date.date,
            static_cast<double>(within / 3'600'000),
            static_cast<double>(within / 60'000 % 60),
            static_cast<double>(within / 1000 % 60),
            static_cast<double>(within % 1000),
            static_cast<double>(week_day < 0 ? week_day + 7 : week_day)};
  }
  const double day = DayFromTime(time);
  const double within_day = time - day * kMsPerDay;
  const CalendarDay date = CalendarDayOf(day);
  return {date.year,
          date.month,
          date.date,
          std::floor(within_day / kMsPerHour),
          WithinDayRemainder(std::floor(within_day / kMsPerMinute), 60),
          WithinDayRemainder(std::floor(within_day / kMsPerSecond), 60),
          WithinDayRemainder(within_day, kMsPerSecond),
          WeekDayOf(day)};
}

double last_time = std::numeric_limits<double>::quiet_NaN();
AllFields last_fields;

/// Out of line, so that a getter that finds the fields kept needs no room of its own on the stack.
[[gnu::noinline]] void KeepFieldsOf(double time) {
  last_fields = FieldsOf(time);
  last_time = time;
}

}  // namespace

/// A script that reads a date's fields one by one, as formatting does, asks for those of one time several times over,
/// so the last time's are kept.
double EsDateFieldOf(double time, EsDateField field) {
  if (!(time == last_time)) [[unlikely]]
    KeepFieldsOf(time);
  return last_fields[static_cast<size_t>(field)];
}

EsString* EsFormatDate(double utc, EsDateFormat format) {
  if (std::isnan(TimeClip(utc))) return EsToString(EsValue::NaN());
  const double time = format == EsDateFormat::Utc ? utc : EsLocalTime(utc);
  const auto field = [time](EsDateField which) { return static_cast<int>(EsDateFieldOf(time, which)); };
  const std::string_view weekday = kWeekdayNames[field(EsDateField::WeekDay)];
  const std::string_view month = kMonthNames[field(Month)];
  // Each text is made of only the parts that its format has.
  NarrowString text;
  const auto date = [&] {  // Thu, 01 Jan 1970
    text.append(weekday.substr(0, 3)).append(", ");
    AppendPadded(text, field(Date), 2);
    text.append(" ").append(month.substr(0, 3)).append(" ");
    AppendPadded(text, field(FullYear), 4);
  };
  const auto clock = [&] {  // 00:00:00 GMT
    AppendPadded(text, field(Hours), 2);
    text += ':';
    AppendPadded(text, field(Minutes), 2);
    text += ':';
    AppendPadded(text, field(Seconds), 2);
    text += " GMT";
  };
  const auto zone = [&] {  // As hours and minutes: +0130.
    const int offset = DoubleToInt32((time - utc) / kMsPerMinute);
    const int hours_and_minutes = offset / 60 * 100 + offset % 60;
    if (hours_and_minutes >= 0) text += '+';
    AppendPadded(text, hours_and_minutes, hours_and_minutes >= 0 ? 4 : 5);
  };
  const auto long_date = [&] {  // Thursday January 01,
    text.append(weekday).append(" ").append(month).append(" ");
    AppendPadded(text, field(Date), 2);
    text += ", ";
  };
  switch (format) {
    case EsDateFormat::WithOffset: date(), text += ' ', clock(), zone(); break;
    case EsDateFormat::Utc: date(), text += ' ', clock(); break;
    case EsDateFormat::Date: date(); break;
    case EsDateFormat::Time: clock(), zone(); break;
    case EsDateFormat::Locale: long_date(), clock(), zone(), text += ' ', AppendPadded(text, field(FullYear), 4); break;
    case EsDateFormat::LocaleDate: long_date(), AppendPadded(text, field(FullYear), 4); break;
  }
  return EsString::FromAscii(text);
}

const EsClassNatives kEsDateNatives{&kConstructor, kStatics, kMethods};

}  // namespace torvi
