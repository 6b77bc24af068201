#include <bit>
#include <cmath>
#include <optional>

#include "foundation/strings/ascii.h"
#include "script/es_characters.h"
#include "script/library/es_native.h"

namespace torvi {
namespace {

/// escape() writes the units beyond it with four digits, as "%uXXXX".
constexpr char16_t kLastLatin1 = 0xFF;

bool Holds(WideView set, char32_t c) { return EsIsAscii(c) && set.find(static_cast<char16_t>(c)) != set.npos; }

void AppendHex(WideString& text, uint32_t value, int digits) {
  while (digits-- > 0) text += static_cast<char16_t>(UpperHexDigit(value >> 4 * digits));
}

/// Takes `prefix` and that many hexadecimal digits off `rest`, if they are there.
std::optional<char16_t> TakeEscape(WideView& rest, WideView prefix, size_t digits) {
  if (!rest.starts_with(prefix)) return std::nullopt;
  const std::optional<char16_t> value = EsHexUnit(rest.substr(prefix.size()), digits);
  if (value) rest.remove_prefix(prefix.size() + digits);
  return value;
}

/// Takes the escapes of one character in UTF-8.
std::optional<WideString> TakeEscapedCharacter(WideView& rest) {
  NarrowString bytes;
  do {
    const std::optional<char16_t> byte = TakeEscape(rest, u"%", 2);
    if (!byte) return std::nullopt;
    bytes += static_cast<char>(*byte);
  } while (std::ssize(bytes) < std::countl_one(static_cast<uint8_t>(bytes.front())));
  WideString character = FromUtf8(bytes);
  return ToUtf8(character) == bytes ? std::optional(std::move(character)) : std::nullopt;
}

/// What parseInt gives in base ten for a number, without writing it as text, where that is plain: the text of a
/// number of at least 1e-6 and below 2^53 is written without an exponent, and its whole part is that of the number.
/// Zero of either sign is written "0".
std::optional<double> WholePartOfText(double number) {
  constexpr double kSmallestPlain = 1e-6, kLargestExactInteger = 0x1p53;
  const double magnitude = std::fabs(number);
  if (magnitude == 0) return 0;
  if (magnitude >= kSmallestPlain && magnitude < kLargestExactInteger) return std::trunc(number);
  return std::nullopt;
}

/// parseInt of a primitive, and a radix that is one too.
EsValue ParseIntOf(EsValue value, EsValue radix_value) {
  const int32_t radix = EsToInt32(radix_value);
  if (radix != 0 && (radix < kEsMinRadix || radix > kEsMaxRadix)) return EsValue::NaN();
  if (value.IsInt32() && (radix == 0 || radix == 10)) return value;
  if (value.IsDouble() && (radix == 0 || radix == 10))
    if (const std::optional<double> whole = WholePartOfText(value.AsNumber())) return EsValue::Number(*whole);
  return EsValue::Number(EsParseInt(EsToString(value)->Text(), radix == 0 ? 10 : radix));
}

EsValue ParseInt(EsCall& call) { return ParseIntOf(call[0], call[1]); }

/// The call of parseInt whose text and radix need no script to be made primitive.
std::optional<EsValue> QuickParseInt(EsValue, std::span<const EsValue> arguments, int) {
  const EsValue value = arguments.empty() ? EsValue() : arguments[0];
  const EsValue radix = arguments.size() > 1 ? arguments[1] : EsValue();
  if (value.IsObject() || radix.IsObject()) return std::nullopt;
  return ParseIntOf(value, radix);
}

EsValue Escape(EsCall& call) {
  WideString text;
  for (const char16_t c : EsToString(call[0])->Text()) {
    text += EsIsEscapeSafe(c) ? WideView(&c, 1) : c > kLastLatin1 ? u"%u" : u"%";
    if (!EsIsEscapeSafe(c)) AppendHex(text, c, c > kLastLatin1 ? 4 : 2);
  }
  return EsValue(EsString::FromText(text));
}

EsValue Unescape(EsCall& call) {
  WideString text;
  for (WideView rest = EsToString(call[0])->Text(); !rest.empty();) {
    std::optional<char16_t> c = TakeEscape(rest, u"%u", 4);
    if (!c) c = TakeEscape(rest, u"%", 2);
    text += c ? *c : std::exchange(rest, rest.substr(1)).front();
  }
  return EsValue(EsString::FromText(text));
}

EsValue Recode(EsCall& call, EsString* (*recode)(WideView, WideView), WideView kept) {
  EsString* text = recode(EsToString(call[0])->Text(), kept);
  if (!text) EsThrowError(EsErrorKind::URIError);
  return EsValue(text);
}

constexpr EsNative kFunctions[] = {
    {"parseInt", ParseInt, 2, "-sn-", 0, QuickParseInt},
    {"parseFloat", [](EsCall& call) { return EsValue::Number(EsParseFloat(EsToString(call[0])->Text())); }, 1, "-s-"},
    {"isNaN", [](EsCall& call) { return EsValue::Boolean(std::isnan(EsToNumber(call[0]))); }, 1, "-n-"},
    {"isFinite", [](EsCall& call) { return EsValue::Boolean(std::isfinite(EsToNumber(call[0]))); }, 1, "-n-"},
    {"escape", Escape, 1, "-s-"},
    {"unescape", Unescape, 1, "-s-"},
    {"encodeURI", [](EsCall& call) { return Recode(call, EsUriEncode, u";/?:@&=+$,-_.!~*'()#"); }, 1, "-s-"},
    {"encodeURIComponent", [](EsCall& call) { return Recode(call, EsUriEncode, u"-_.!~*'()"); }, 1, "-s-"},
    {"decodeURI", [](EsCall& call) { return Recode(call, EsUriDecode, u";/?:@&=+$,#"); }, 1, "-s-"},
    {"decodeURIComponent", [](EsCall& call) { return Recode(call, EsUriDecode, u""); }, 1, "-s-"},
};

}  // namespace

bool EsIsEscapeSafe(char16_t c) { return IsAsciiAlphanumeric(c) || Holds(u"@*_+-./", c); }

EsString* EsUriEncode(WideView text, WideView kept) {
  WideString encoded;
  for (size_t index = 0; index < text.size();) {
    const char32_t c = NextCodePoint(text, index);
    if (IsSurrogate(c)) return nullptr;
    if (IsAsciiAlphanumeric(c) || Holds(kept, c)) {
      encoded += static_cast<char16_t>(c);
      continue;
    }
    NarrowString bytes;
    AppendUtf8(bytes, c);
    for (const unsigned char byte : bytes) AppendHex(encoded += u'%', byte, 2);
  }
  return EsString::FromText(encoded);
}

EsString* EsUriDecode(WideView text, WideView kept_escaped) {
  WideString decoded;
  for (size_t percent; (percent = text.find(u'%')) != text.npos;) {
    decoded += text.substr(0, percent);
    text.remove_prefix(percent);
    const WideView escape = text.substr(0, 3);
    const std::optional<WideString> character = TakeEscapedCharacter(text);
    if (!character) return nullptr;
    decoded += Holds(kept_escaped, character->front()) ? escape : *character;
  }
  return EsString::FromText(decoded += text);
}

const EsNativeTable kEsGlobalFunctions = kFunctions;

}  // namespace torvi
