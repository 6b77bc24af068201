#include "document/names/color_names.h"

#include <algorithm>
#include <array>

#include "foundation/services/ui_info.h"
#include "foundation/strings/ascii.h"
#include "foundation/strings/format.h"
#include "foundation/strings/string_utilities.h"
#include "foundation/unicode/character_class.h"

namespace torvi {
namespace {

struct NamedColor {
  WideView name;
  uint32_t rgb;
};

constexpr NamedColor kColors[] = {
#include "document/names/color_table.inc"
};

constexpr ColorValue FromRrggbb(uint32_t rgb) { return RgbColorValue(rgb >> 16, rgb >> 8 & 0xFF, rgb & 0xFF); }

bool ComesBefore(const NamedColor& entry, WideView name) {
  if (entry.name.size() != name.size()) return entry.name.size() < name.size();
  return std::ranges::lexicographical_compare(entry.name, name, {}, {}, ToLowerAscii<char16_t>);
}

}  // namespace

std::optional<ColorValue> ColorCodeFromName(WideView name) {
  const NamedColor* found = std::lower_bound(std::begin(kColors), std::end(kColors), name, ComesBefore);
  if (found == std::end(kColors) || !EqualsIgnoreCase(found->name, name)) return std::nullopt;
  return kNamedColorBit | static_cast<ColorValue>(found - kColors);
}

WideView ColorNameFromIndex(uint32_t index) { return index < std::size(kColors) ? kColors[index].name : WideView(); }

ColorValue ResolveColorValue(ColorValue value) {
  const uint32_t index = value & kColorIndexMask;
  if (IsSystemColor(value)) return UiInfo::Get().GetUiColor(static_cast<int>(index));
  return IsNamedColor(value) && index < std::size(kColors) ? FromRrggbb(kColors[index].rgb) : value;
}

WideString ColorToText(ColorValue value, ColorForm form) {
  const ColorValue rgb = ResolveColorValue(value);
  if (form == ColorForm::Hex) return ColorToHexText(rgb);
  return Format(u"rgb(%d, %d, %d)", rgb & 0xFF, rgb >> 8 & 0xFF, rgb >> 16 & 0xFF);
}

ColorValue ColorFromAttrText(WideView text, ColorSyntax syntax) {
  text = StripSpace(text);
  const bool has_hash = text.starts_with(u'#');
  if (has_hash)
    text = StripSpace(text.substr(1));
  else if (const auto named = ColorCodeFromName(text))
    return ResolveColorValue(*named);

  std::array<uint32_t, 6> digits{};
  size_t count = 0;
  for (; count < std::min(text.size(), digits.size()) && !UniIsSpace(text[count]); ++count) {
    const int digit = HexDigitValue(text[count]);
    if (digit < 0 && syntax == ColorSyntax::Strict) return kNoColor;
    digits[count] = static_cast<uint32_t>(std::max(digit, 0));
  }
  if (count == 0 || (count < 3 && syntax == ColorSyntax::Strict)) return kNoColor;
  if (count == 3) {
    // "#abc" is CSS's short form; without the "#" each digit is a whole component.
    const uint32_t scale = has_hash ? 0x11 : 1;
    return RgbColorValue(digits[0] * scale, digits[1] * scale, digits[2] * scale);
  }
  return RgbColorValue(digits[0] << 4 | digits[1], digits[2] << 4 | digits[3], digits[4] << 4 | digits[5]);
}

}  // namespace torvi
