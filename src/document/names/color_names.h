// The word in which every colour is stored, and the table of colour names.
#pragma once

#include <cstdint>
#include <optional>

#include "foundation/strings/wide_string.h"

namespace torvi {

/// A plain colour (red in the low byte, then green and blue), an index into the name table, or a system colour.
using ColorValue = uint32_t;

inline constexpr ColorValue kNoColor = 0xFFFFFFFF;
inline constexpr ColorValue kNamedColorBit = 1u << 24;
inline constexpr ColorValue kSystemColorBits = kNamedColorBit | 1u << 23;
inline constexpr ColorValue kColorIndexMask = (1u << 23) - 1;

constexpr ColorValue RgbColorValue(uint32_t red, uint32_t green, uint32_t blue) {
  return red | green << 8 | blue << 16;
}
constexpr ColorValue SystemColorValue(uint32_t number) { return kSystemColorBits | number; }
constexpr bool IsNamedColor(ColorValue value) { return (value & ~kColorIndexMask) == kNamedColorBit; }
constexpr bool IsSystemColor(ColorValue value) { return (value & ~kColorIndexMask) == kSystemColorBits; }

/// The named-colour value of a name in any case.
std::optional<ColorValue> ColorCodeFromName(WideView name);
/// Empty beyond the table.
WideView ColorNameFromIndex(uint32_t index);
/// The plain colour of a named or system colour; any other value is given back as it is.
ColorValue ResolveColorValue(ColorValue value);

enum class ColorForm { Rgb, Hex };
/// "rgb(255, 0, 0)" or "#ff0000".
WideString ColorToText(ColorValue value, ColorForm form);

/// How much of a malformed colour is forgiven.
enum class ColorSyntax { Lenient, Strict };
/// A colour as HTML attributes write it: a name, or hexadecimal digits with or without "#". kNoColor for none.
ColorValue ColorFromAttrText(WideView text, ColorSyntax syntax);

}  // namespace torvi
