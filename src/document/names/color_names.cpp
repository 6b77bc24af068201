#include "document/names/color_names.h"

#include <algorithm>
#include <array>
#include <ranges>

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

// Read by the compiler alone, to make the packed table below.
constexpr NamedColor kColorRows[] = {
#include "document/names/color_table.inc"
};
constexpr size_t kColorCount = std::size(kColorRows);

constexpr size_t kColorCharacters = [] {
  size_t count = 0;
  for (const NamedColor& row : kColorRows) count += row.name.size();
  return count;
}();

/// The colors by name, each name as the start and length of its characters in one array: a table that holds no
/// pointer needs no relocation when the program is loaded.
struct PackedColors {
  std::array<char16_t, kColorCharacters> characters{};
  std::array<uint16_t, kColorCount> starts{};
  std::array<uint8_t, kColorCount> lengths{};
  std::array<uint32_t, kColorCount> rgb{};

  WideView Name(size_t index) const { return {characters.data() + starts[index], lengths[index]}; }
};

constexpr PackedColors kColors = [] {
  static_assert(kColorCharacters <= UINT16_MAX);
  PackedColors packed;
  size_t used = 0;
  for (size_t index = 0; index < kColorCount; ++index) {
    const NamedColor& row = kColorRows[index];
    if (row.name.size() > UINT8_MAX) throw "a color name too long for its row";
    packed.starts[index] = static_cast<uint16_t>(used);
    packed.lengths[index] = static_cast<uint8_t>(row.name.size());
    for (const char16_t c : row.name) packed.characters[used++] = c;
    packed.rgb[index] = row.rgb;
  }
  return packed;
}();

constexpr ColorValue FromRrggbb(uint32_t rgb) { return RgbColorValue(rgb >> 16, rgb >> 8 & 0xFF, rgb & 0xFF); }

/// The table's order: shorter names first, then by letter, case ignored.
bool ComesBefore(WideView entry, WideView name) {
  if (entry.size() != name.size()) return entry.size() < name.size();
  return std::ranges::lexicographical_compare(entry, name, {}, {}, ToLowerAscii<char16_t>);
}

}  // namespace

std::optional<ColorValue> ColorCodeFromName(WideView given) {
  // Names fold by their Unicode lower case, so that the Kelvin sign stands for a "k".
  const bool beyond_ascii = std::ranges::any_of(given, [](char16_t c) { return c >= 0x80; });
  const WideString lower = beyond_ascii ? UniStrLower(given) : WideString();
  const WideView name = beyond_ascii ? WideView(lower) : given;
  const auto indices = std::views::iota(size_t{0}, kColorCount);
  const auto found =
      std::ranges::lower_bound(indices, name, ComesBefore, [](size_t index) { return kColors.Name(index); });
  if (found == indices.end() || !EqualsIgnoreCase(kColors.Name(*found), name)) return std::nullopt;
  return kNamedColorBit | static_cast<ColorValue>(*found);
}

WideView ColorNameFromIndex(uint32_t index) { return index < kColorCount ? kColors.Name(index) : WideView(); }

ColorValue ResolveColorValue(ColorValue value) {
  const uint32_t index = value & kColorIndexMask;
  if (IsSystemColor(value)) return UiInfo::Get().GetUiColor(static_cast<int>(index));
  return IsNamedColor(value) && index < kColorCount ? FromRrggbb(kColors.rgb[index]) : value;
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
