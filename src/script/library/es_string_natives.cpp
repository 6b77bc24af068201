// The String methods that need no regular expression; string.js has the others.

#include <algorithm>

#include "foundation/unicode/character_class.h"
#include "script/library/es_native.h"

namespace torvi {
namespace {

EsString& This(const EsCall& call) { return *EsToString(call.this_value); }

// String() gives the empty text, while String(undefined) converts its argument and gives
// "undefined", so the count of arguments decides and not the value of the first.
EsValue ConstructString(EsCall& call) {
  const EsValue text(call.arguments.empty() ? EsPredefined().empty : EsToString(call[0]));
  return call.PrimitiveOrWrapper(EsStandardClass::String, text);
}

// A code is reduced modulo 2^32 and then cut to its low 16 bits: 65601, which is 0x10041, gives
// the unit 0x41, "A".
EsValue FromCharCode(EsCall& call) {
  // Most calls make a single unit, which is a string of its own.
  if (call.arguments.size() == 1) return EsValue(EsString::FromUnit(static_cast<char16_t>(EsToUint32(call[0]))));
  if (call.arguments.empty()) return EsValue(EsPredefined().empty);
  // The arguments are primitives by now, which become numbers without making a cell: the units go straight in.
  return EsValue(EsString::Written(call.arguments.size(), [&](char16_t* units) {
    // The pointer moves on once per argument, which fills exactly the number of units asked for.
    for (const EsValue code : call.arguments) *units++ = static_cast<char16_t>(EsToUint32(code));
  }));
}

// Shared by charAt and charCodeAt. An empty optional stands for a position outside the text, and
// each caller turns it into its own answer, the empty string or NaN.
std::optional<char16_t> UnitAt(const EsCall& call) {
  const WideView text = call.this_value.IsString() ? call.this_value.AsString()->Text() : This(call).Text();
  // Most positions are whole numbers already.
  if (call[0].IsInt32()) {
    // The cast turns a negative position into a huge one, -1 into 4294967295, so the single
    // comparison below rejects both ends.
    const auto position = static_cast<uint32_t>(call[0].AsInt32());
    return position < text.size() ? std::optional(text[position]) : std::nullopt;
  }
  // The position stays a double until it has been compared: infinity or 1e20 has no size_t
  // equivalent, and casting it first would be undefined.
  const double position = EsToInteger(call[0]);
  if (position < 0 || position >= static_cast<double>(text.size())) return std::nullopt;
  return text[static_cast<size_t>(position)];
}

EsValue CharAt(EsCall& call) {
  const std::optional<char16_t> unit = UnitAt(call);
  return EsValue(unit ? EsString::FromUnit(*unit) : EsPredefined().empty);
}

EsValue CharCodeAt(EsCall& call) {
  const std::optional<char16_t> unit = UnitAt(call);
  return unit ? EsValue::Int32(*unit) : EsValue::NaN();
}

EsValue Concatenate(EsCall& call) {
  EsString* text = &This(call);
  // Arguments are converted and joined from left to right, each conversion just before its own
  // join. Without arguments the converted this-value comes back alone.
  for (const EsValue argument : call.arguments) text = EsString::Concat(*text, *EsToString(argument));
  return EsValue(text);
}

// npos is the largest size_t, so it is tested before the narrowing cast. Script expects -1 for a
// text that was not found.
EsValue PositionValue(size_t position) {
  return EsValue::Int32(position == WideView::npos ? -1 : static_cast<int32_t>(position));
}

EsValue IndexOf(EsCall& call) {
  const EsString& text = This(call);
  // The start is held within the text, so "abc".indexOf("", 10) searches from 3 and finds the
  // empty text there.
  return PositionValue(text.Text().find(EsToString(call[0])->Text(), EsClampPosition(call[1], text.Length())));
}

EsValue LastIndexOf(EsCall& call) {
  const EsString& text = This(call);
  // A start that is not a number means the whole text is searched, where an integer conversion
  // would make it 0. The start is the highest place a match may begin: "abcabc".lastIndexOf("abc",
  // 2) gives 0.
  const uint32_t from = std::isnan(EsToNumber(call[1])) ? text.Length() : EsClampPosition(call[1], text.Length());
  return PositionValue(text.Text().rfind(EsToString(call[0])->Text(), from));
}

// Compares code units and consults no locale. The first differing pair decides, "a" against "b"
// giving 97 - 98 = -1; if one text is the beginning of the other, the lengths decide, "ab" against
// "abcd" giving -2. The signed sizes let that difference go below zero.
EsValue LocaleCompare(EsCall& call) {
  const WideView a = This(call).Text();
  const WideView b = EsToString(call[0])->Text();
  const auto [in_a, in_b] = std::ranges::mismatch(a, b);
  return EsValue::Integer(in_a != a.end() && in_b != b.end() ? *in_a - *in_b : std::ssize(a) - std::ssize(b));
}

EsValue Slice(EsCall& call) {
  EsString& text = This(call);
  // QuickSlice works out the same range by hand for Int32 positions, so a change to the rules here
  // has to be made there too.
  const EsSliceRange range(call[0], call[1], text.Length());
  return EsValue(text.Substring(range.first, range.count));
}

EsValue Substring(EsCall& call) {
  // Without positions the this-value itself comes back, a String object included.
  if (call.arguments.empty()) return call.this_value;
  EsString& text = This(call);
  const uint32_t start = EsClampPosition(call[0], text.Length());
  // An undefined end means the end of the text and has to be caught before the conversion, which
  // would treat it as a number.
  const uint32_t end = call[1].IsUndefined() ? text.Length() : EsClampPosition(call[1], text.Length());
  // Positions in the wrong order are swapped: substring(4, 1) takes 3 units from 1, just as
  // substring(1, 4) does.
  return EsValue(text.Substring(std::min(start, end), std::max(start, end) - std::min(start, end)));
}

EsValue Substr(EsCall& call) {
  EsString& text = This(call);
  // A negative start counts back from the end. In "hello", substr(-3, 2) starts at 5 - 3 = 2, has
  // 3 units left and takes 2 of them, "ll".
  const uint32_t start = EsClampPosition(call[0], text.Length(), true);
  const uint32_t rest = text.Length() - start;
  return EsValue(text.Substring(start, call.arguments.size() < 2 ? rest : EsClampPosition(call[1], rest)));
}

/// A text that the case mapping leaves as it is comes back as the same string; another is mapped straight into the
/// new one.
template <char16_t (*kMap)(char16_t)>
EsValue ChangeCase(EsCall& call) {
  // The mapping goes unit by unit, so the result has as many units as the text, and the room for
  // it is known before anything is written. A character whose other case takes more units cannot
  // grow here.
  EsString& text = This(call);
  const WideView units = text.Text();
  const auto changes = [](char16_t unit) { return kMap(unit) != unit; };
  // This also catches the empty text, so the lines below have at least one unit that changes.
  if (std::ranges::none_of(units, changes)) return EsValue(&text);
  if (units.size() == 1) return EsValue(EsString::FromUnit(kMap(units.front())));
  return EsValue(
      EsString::Written(units.size(), [&](char16_t* mapped) { std::ranges::transform(units, mapped, kMap); }));
}

EsValue ValueOf(EsCall& call) { return call.ThisPrimitive(EsClassId::String); }

// The quick courses take a string this and whole-number positions that are Int32 already; any other call runs the
// body, which converts them.

using Quick = std::optional<EsValue>;

/// The text of a string this whose arguments, at least `least` of them, are all Int32.
EsString* TextWithPositions(EsValue this_value, std::span<const EsValue> arguments, size_t least) {
  // Null tells the quick course to give up and leave the call to the body. Arguments beyond those
  // a method reads must be Int32 as well.
  if (!this_value.IsString() || arguments.size() < least) return nullptr;
  for (const EsValue argument : arguments)
    if (!argument.IsInt32()) return nullptr;
  return this_value.AsString();
}

/// A position in [0, length]; a negative one counts back from the end when `from_end` is set.
uint32_t Clamped(int32_t position, uint32_t length, bool from_end) {
  // The sum needs 64 bits, since an unsigned 32-bit one would wrap below zero. With length 5, -2
  // becomes 3, while -9 becomes -4 and is then clamped to 0.
  const int64_t place = position < 0 && from_end ? int64_t{length} + position : position;
  return static_cast<uint32_t>(std::clamp<int64_t>(place, 0, length));
}

/// The text of a string this, or of a String object.
Quick QuickValueOf(EsValue this_value, std::span<const EsValue>, int) {
  if (this_value.IsString()) return this_value;
  if (const EsWrapper* const wrapper = EsWrapper::Cast(this_value, EsClassId::String)) return wrapper->value;
  return std::nullopt;
}

Quick QuickFromCharCode(EsValue, std::span<const EsValue> arguments, int) {
  // Any number will do here, not just an Int32, because converting a number cannot run script.
  if (arguments.size() != 1 || !arguments[0].IsNumber()) return std::nullopt;
  return EsValue(EsString::FromUnit(static_cast<char16_t>(EsToUint32(arguments[0]))));
}

Quick QuickCharAt(EsValue this_value, std::span<const EsValue> arguments, int) {
  if (!this_value.IsString() || arguments.empty() || !arguments[0].IsInt32()) return std::nullopt;
  const WideView text = this_value.AsString()->Text();
  // As in UnitAt, a negative position wraps to a huge one and fails the comparison with the size.
  const auto position = static_cast<uint32_t>(arguments[0].AsInt32());
  return EsValue(position < text.size() ? EsString::FromUnit(text[position]) : EsPredefined().empty);
}

Quick QuickCharCodeAt(EsValue this_value, std::span<const EsValue> arguments, int) {
  if (!this_value.IsString() || arguments.empty() || !arguments[0].IsInt32()) return std::nullopt;
  const WideView text = this_value.AsString()->Text();
  const auto position = static_cast<uint32_t>(arguments[0].AsInt32());
  return position < text.size() ? EsValue::Int32(text[position]) : EsValue::NaN();
}

Quick QuickIndexOf(EsValue this_value, std::span<const EsValue> arguments, int) {
  // The text to look for must be a string already, and a start, if given, an Int32. A call with
  // more than two arguments goes to the body.
  if (!this_value.IsString() || arguments.empty() || arguments.size() > 2 || !arguments[0].IsString() ||
      (arguments.size() == 2 && !arguments[1].IsInt32()))
    return std::nullopt;
  const WideView text = this_value.AsString()->Text();
  // A negative start becomes 0 here and does not count back from the end.
  const uint32_t from = arguments.size() == 2 ? Clamped(arguments[1].AsInt32(), text.size(), false) : 0;
  return PositionValue(text.find(arguments[0].AsString()->Text(), from));
}

Quick QuickSlice(EsValue this_value, std::span<const EsValue> arguments, int) {
  EsString* const text = TextWithPositions(this_value, arguments, 1);
  if (!text) return std::nullopt;
  const uint32_t length = text->Length();
  const uint32_t first = Clamped(arguments[0].AsInt32(), length, true);
  const uint32_t end = arguments.size() < 2 ? length : Clamped(arguments[1].AsInt32(), length, true);
  // An end before the start gives a count of 0 and so the empty text, without the swap that
  // substring makes: slice(3, 1) takes max(3, 1) - 3 = 0 units.
  return EsValue(text->Substring(first, std::max(first, end) - first));
}

Quick QuickSubstring(EsValue this_value, std::span<const EsValue> arguments, int) {
  EsString* const text = TextWithPositions(this_value, arguments, 1);
  if (!text) return std::nullopt;
  const uint32_t length = text->Length();
  // Negative positions become 0, so substring(-2, 3) covers 0 to 3, where slice(-2, 3) would count
  // back from the end.
  const uint32_t start = Clamped(arguments[0].AsInt32(), length, false);
  const uint32_t end = arguments.size() < 2 ? length : Clamped(arguments[1].AsInt32(), length, false);
  return EsValue(text->Substring(std::min(start, end), std::max(start, end) - std::min(start, end)));
}

Quick QuickSubstr(EsValue this_value, std::span<const EsValue> arguments, int) {
  EsString* const text = TextWithPositions(this_value, arguments, 1);
  if (!text) return std::nullopt;
  const uint32_t start = Clamped(arguments[0].AsInt32(), text->Length(), true);
  const uint32_t rest = text->Length() - start;
  // The second argument is a count and not a position. Clamping it to what is left keeps the range
  // inside the text and makes a negative count 0.
  const uint32_t count = arguments.size() < 2 ? rest : Clamped(arguments[1].AsInt32(), rest, false);
  return EsValue(text->Substring(start, count));
}

/// String called as a function, with no argument or a primitive.
std::optional<EsValue> QuickString(EsValue, std::span<const EsValue> arguments, int) {
  if (arguments.empty()) return EsValue(EsPredefined().empty);
  // Converting an object can call its own toString or valueOf, so an object is left to the body.
  return arguments[0].IsObject() ? std::nullopt : std::optional(EsValue(EsToString(arguments[0])));
}

std::optional<EsValue> QuickNewString(const EsRuntime& runtime, std::span<const EsValue> arguments) {
  // Takes over QuickString's choice of arguments: where that gives up, no wrapper is made and the
  // body handles the call.
  const std::optional<EsValue> text = QuickString({}, arguments, 0);
  return text ? std::optional(EsValue(runtime.CreateWrapperObject(EsStandardClass::String, *text))) : std::nullopt;
}

constexpr EsNative kConstructor{"String", ConstructString, 1, "-s-", 0, QuickString, QuickNewString};
constexpr EsNative kStatics[] = {{"fromCharCode", FromCharCode, 1, "-n", 0, QuickFromCharCode}};
// Entries without a quick function, such as concat and lastIndexOf, have only their body. The
// locale variants of the case methods use the same instantiation as the plain ones, so changing
// one mapping alone needs a separate entry.
constexpr EsNative kMethods[] = {
    {"charAt", CharAt, 1, "sn-", 0, QuickCharAt},
    {"charCodeAt", CharCodeAt, 1, "sn-", 0, QuickCharCodeAt},
    {"concat", Concatenate, 1, "s"},
    {"indexOf", IndexOf, 1, "ssn-", 0, QuickIndexOf},
    {"lastIndexOf", LastIndexOf, 1, "ssn-"},
    {"localeCompare", LocaleCompare, 1, "ss-"},
    {"slice", Slice, 2, "snn-", 0, QuickSlice},
    {"substring", Substring, 2, "tnn-", 0, QuickSubstring},
    {"substr", Substr, 2, "snn-", 0, QuickSubstr},
    {"toLowerCase", ChangeCase<UnicodeToLower>, 0, "s-"},
    {"toLocaleLowerCase", ChangeCase<UnicodeToLower>, 0, "s-"},
    {"toUpperCase", ChangeCase<UnicodeToUpper>, 0, "s-"},
    {"toLocaleUpperCase", ChangeCase<UnicodeToUpper>, 0, "s-"},
    {"toString", ValueOf, 0, "", 0, QuickValueOf},
    {"valueOf", ValueOf, 0, "", 0, QuickValueOf},
};

}  // namespace

const EsClassNatives kEsStringNatives{&kConstructor, kStatics, kMethods};

}  // namespace torvi
