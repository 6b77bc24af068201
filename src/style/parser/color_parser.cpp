/*
 * Turns one CSS token into a colour: hexadecimal digits, an rgb or hsl function, or a name.
 * ParseColor serves style sheets and keeps certain keywords as keywords, while CssParseSimpleToken
 * wants a finished colour and resolves system colours at once. Both go through FromFunction, which
 * checks the arguments before FromRgb or FromHsl computes the channels. A failure at any step
 * comes back as an empty result.
 */
#include "style/parser/color_parser.h"

#include <algorithm>
#include <cmath>

#include "document/names/color_names.h"
#include "style/css_parser.h"
#include "style/parser/css_tokenizer.h"

namespace torvi {
namespace {

using Token = CssToken::Type;

/// CSS takes the nearest channel value for a percentage, so that 50% is #80; a canvas takes the integer part.
enum class Rounding : bool { Nearest, Down };

// Clamps first, because converting an out-of-range double to a byte is undefined. The fraction is
// cut off, so a caller that wants the nearest value rounds beforehand.
uint8_t ToByte(double value) { return static_cast<uint8_t>(std::clamp(value, 0.0, 255.0)); }

std::optional<CssColor> FromHexDigits(WideView digits) {
  if ((digits.size() != 3 && digits.size() != 6) || !std::ranges::all_of(digits, IsHexDigit)) return std::nullopt;
  // The width is 1 or 2 digits per channel. With 1, both halves of the byte come from the same
  // digit: "f80" gives ff, 88 and 00.
  const size_t width = digits.size() / 3;
  const auto channel = [&](size_t index) {
    return ToByte(HexDigitValue(digits[index * width]) * 16 + HexDigitValue(digits[index * width + width - 1]));
  };
  return CssColor{channel(0), channel(1), channel(2), 255};
}

std::optional<CssColor> FromRgb(const CssToken& red, const CssToken& green, const CssToken& blue, Rounding rounding) {
  // Numbers and percentages must not be mixed. FromFunction has already ruled out other token
  // types.
  if (red.type != green.type || red.type != blue.type) return std::nullopt;
  const auto channel = [&](const CssToken& token) {
    // 50% gives 127.5, which becomes 128 with Nearest and 127 with Down.
    const double value = token.type == Token::Percentage ? token.number * 255.0 / 100 : token.number;
    return ToByte(rounding == Rounding::Nearest ? std::round(value) : value);
  };
  return CssColor{channel(red), channel(green), channel(blue), 255};
}

std::optional<CssColor> FromHsl(const CssToken& hue, const CssToken& saturation, const CssToken& lightness) {
  if (hue.type != Token::Number || saturation.type != Token::Percentage || lightness.type != Token::Percentage)
    return std::nullopt;
  const double light = std::clamp(lightness.number / 100.0, 0.0, 1.0);
  // How far a channel can move from the lightness in either direction; it shrinks to 0 at black
  // and white.
  const double reach = std::clamp(saturation.number / 100.0, 0.0, 1.0) * std::min(light, 1 - light);
  const auto channel = [&](int offset) {
    // Places the hue on a circle of 12 steps of 30 degrees, with an offset for each channel.
    // Adding 12 keeps the sum positive for a negative hue. For hsl(120, 100%, 50%) the sectors are
    // 4, 0 and 8, the clamped factors 1, -1 and 1, and the channels 0, 255 and 0.
    const double sector = std::fmod(offset + 12 + std::fmod(hue.number, 360.0) / 30, 12);
    return ToByte(std::round(255 * (light - reach * std::clamp(std::min(sector - 3, 9 - sector), -1.0, 1.0))));
  };
  return CssColor{channel(0), channel(8), channel(4), 255};
}

std::optional<CssColor> FromFunction(const CssToken& function, Rounding rounding) {
  const bool is_rgb = function.IsFunction("rgb") || function.IsFunction("rgba");
  if (!is_rgb && !function.IsFunction("hsl") && !function.IsFunction("hsla")) return std::nullopt;
  std::vector<CssToken> numbers;
  for (CssTokenRange argument : CssTokenRange::Inside(function).SplitAtCommas()) {
    // An empty argument yields the End token, which the type check below turns down.
    const CssToken& number = argument.Take();
    if (!argument.AtEnd() || (number.type != Token::Number && number.type != Token::Percentage)) return std::nullopt;
    numbers.push_back(number);
  }
  // Of the four names that get this far, just rgba and hsla end in "a", and these need exactly
  // four arguments.
  const bool has_alpha = ToLowerAscii(function.text.back()) == 'a';
  if (numbers.size() != (has_alpha ? 4 : 3) || (has_alpha && numbers[3].type != Token::Number)) return std::nullopt;
  auto color =
      is_rgb ? FromRgb(numbers[0], numbers[1], numbers[2], rounding) : FromHsl(numbers[0], numbers[1], numbers[2]);
  // Cut off rather than rounded, whatever the rounding of the channels: 0.5 gives 127.
  if (color && has_alpha) color->alpha = ToByte(numbers[3].number * 255.0f);
  return color;
}

CssValue FromName(WideView name) {
  const auto keyword = CssValueKeywordLookup(name);
  if (keyword && (keyword == CssKeyword::Transparent || keyword == CssKeyword::CurrentColor || IsSystemColor(*keyword)))
    return CssValue::FromKeyword(*keyword);
  // CSS compares keywords in ASCII case only: the colour table folds by Unicode lower case, which would let the
  // Kelvin sign stand for a "k".
  const bool ascii = std::ranges::all_of(name, [](char16_t c) { return c < 0x80; });
  const auto named = ascii ? ColorCodeFromName(name) : std::nullopt;
  return named ? CssValue::FromColor(CssColor::FromRgb(ResolveColorValue(*named)), ToLowerAscii(name)) : CssValue();
}

}  // namespace

CssValue ParseColor(const CssToken& token, bool quirks) {
  std::optional<CssColor> color;
  if (token.type == Token::Hash) {
    color = FromHexDigits(token.text);
  } else if (token.type == Token::Function) {
    color = FromFunction(token, Rounding::Nearest);
  } else if (token.type == Token::Identifier) {
    // Names go first, so quirks digits are tried only for an identifier that is no colour name.
    if (CssValue named = FromName(token.text); !named.IsEmpty()) return named;
    if (quirks) color = FromHexDigits(token.text);
  } else if (quirks && token.source.size() == 6) {
    // Digits that begin with a number arrive as a numeric token: "00ff00" is the number 0 with the
    // unit "ff00". Only the source still has all six characters.
    color = FromHexDigits(token.source);
  }
  return color ? CssValue::FromColor(*color) : CssValue();
}

std::optional<CssColor> CssParseSimpleToken(WideView text) {
  CssTokenizer tokenizer(text);
  CssTokenRange tokens = tokenizer.ReadAll();
  const CssToken& token = tokens.Take();
  // Exactly one token may be there. Empty text yields the End token, which ParseColor answers with
  // an empty value.
  if (!tokens.AtEnd()) return std::nullopt;
  // Handled apart from ParseColor, which would round to the nearest channel value.
  if (token.type == Token::Function) return FromFunction(token, Rounding::Down);
  const CssValue value = ParseColor(token, false);
  // A system colour has no value of its own until the device's look gives it one.
  if (value.IsKeyword() && IsSystemColor(value.keyword()))
    return CssColor::FromRgb(ResolveColorValue(SystemColorValue(static_cast<uint32_t>(value.keyword()))));
  // currentColor ends up as nullopt, as there is no element here to take it from.
  const bool is_color = value.type() == CssValue::Type::Color || value.Is(CssKeyword::Transparent);
  return is_color ? std::optional(value.color()) : std::nullopt;
}

}  // namespace torvi
