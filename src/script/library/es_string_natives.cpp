// The String methods that need no regular expression; string.js has the others.

#include <algorithm>

#include "foundation/unicode/character_class.h"
#include "script/library/es_native.h"

namespace torvi {
namespace {

EsString& This(const EsCall& call) { return *EsToString(call.this_value); }

EsValue ConstructString(EsCall& call) {
  const EsValue text(call.arguments.empty() ? EsPredefined().empty : EsToString(call[0]));
  return call.PrimitiveOrWrapper(EsStandardClass::String, text);
}

EsValue FromCharCode(EsCall& call) {
  // Most calls make a single unit, which is a string of its own.
  if (call.arguments.size() == 1) return EsValue(EsString::FromUnit(static_cast<char16_t>(EsToUint32(call[0]))));
  WideString text;
  for (const EsValue code : call.arguments) text += static_cast<char16_t>(EsToUint32(code));
  return EsValue(EsString::FromText(text));
}

std::optional<char16_t> UnitAt(const EsCall& call) {
  const WideView text = call.this_value.IsString() ? call.this_value.AsString()->Text() : This(call).Text();
  // Most positions are whole numbers already.
  if (call[0].IsInt32()) {
    const auto position = static_cast<uint32_t>(call[0].AsInt32());
    return position < text.size() ? std::optional(text[position]) : std::nullopt;
  }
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
  for (const EsValue argument : call.arguments) text = EsString::Concat(*text, *EsToString(argument));
  return EsValue(text);
}

EsValue PositionValue(size_t position) {
  return EsValue::Int32(position == WideView::npos ? -1 : static_cast<int32_t>(position));
}

EsValue IndexOf(EsCall& call) {
  const EsString& text = This(call);
  return PositionValue(text.Text().find(EsToString(call[0])->Text(), EsClampPosition(call[1], text.Length())));
}

EsValue LastIndexOf(EsCall& call) {
  const EsString& text = This(call);
  const uint32_t from = std::isnan(EsToNumber(call[1])) ? text.Length() : EsClampPosition(call[1], text.Length());
  return PositionValue(text.Text().rfind(EsToString(call[0])->Text(), from));
}

EsValue LocaleCompare(EsCall& call) {
  const WideView a = This(call).Text();
  const WideView b = EsToString(call[0])->Text();
  const auto [in_a, in_b] = std::ranges::mismatch(a, b);
  return EsValue::Integer(in_a != a.end() && in_b != b.end() ? *in_a - *in_b : std::ssize(a) - std::ssize(b));
}

EsValue Slice(EsCall& call) {
  EsString& text = This(call);
  const EsSliceRange range(call[0], call[1], text.Length());
  return EsValue(text.Substring(range.first, range.count));
}

EsValue Substring(EsCall& call) {
  // Without positions the this-value itself comes back, a String object included.
  if (call.arguments.empty()) return call.this_value;
  EsString& text = This(call);
  const uint32_t start = EsClampPosition(call[0], text.Length());
  const uint32_t end = call[1].IsUndefined() ? text.Length() : EsClampPosition(call[1], text.Length());
  return EsValue(text.Substring(std::min(start, end), std::max(start, end) - std::min(start, end)));
}

EsValue Substr(EsCall& call) {
  EsString& text = This(call);
  const uint32_t start = EsClampPosition(call[0], text.Length(), true);
  const uint32_t rest = text.Length() - start;
  return EsValue(text.Substring(start, call.arguments.size() < 2 ? rest : EsClampPosition(call[1], rest)));
}

/// A text that the case mapping leaves as it is comes back as the same string; another is mapped straight into the
/// new one.
template <char16_t (*kMap)(char16_t)>
EsValue ChangeCase(EsCall& call) {
  EsString& text = This(call);
  const WideView units = text.Text();
  const auto changes = [](char16_t unit) { return kMap(unit) != unit; };
  if (std::ranges::none_of(units, changes)) return EsValue(&text);
  if (units.size() == 1) return EsValue(EsString::FromUnit(kMap(units.front())));
  return EsValue(
      EsString::Written(units.size(), [&](char16_t* mapped) { std::ranges::transform(units, mapped, kMap); }));
}

EsValue ValueOf(EsCall& call) { return call.ThisPrimitive(EsClassId::String); }

constexpr EsNative kConstructor{"String", ConstructString, 1, "-s-"};
constexpr EsNative kStatics[] = {{"fromCharCode", FromCharCode, 1, "-n"}};
constexpr EsNative kMethods[] = {
    {"charAt", CharAt, 1, "sn-"},
    {"charCodeAt", CharCodeAt, 1, "sn-"},
    {"concat", Concatenate, 1, "s"},
    {"indexOf", IndexOf, 1, "ssn-"},
    {"lastIndexOf", LastIndexOf, 1, "ssn-"},
    {"localeCompare", LocaleCompare, 1, "ss-"},
    {"slice", Slice, 2, "snn-"},
    {"substring", Substring, 2, "tnn-"},
    {"substr", Substr, 2, "snn-"},
    {"toLowerCase", ChangeCase<UnicodeToLower>, 0, "s-"},
    {"toLocaleLowerCase", ChangeCase<UnicodeToLower>, 0, "s-"},
    {"toUpperCase", ChangeCase<UnicodeToUpper>, 0, "s-"},
    {"toLocaleUpperCase", ChangeCase<UnicodeToUpper>, 0, "s-"},
    {"toString", ValueOf},
    {"valueOf", ValueOf},
};

}  // namespace

const EsClassNatives kEsStringNatives{&kConstructor, kStatics, kMethods};

}  // namespace torvi
