#pragma once

#include <array>

#include "foundation/strings/wide_string.h"

namespace torvi {

/// A request for a font.
struct FontAttributes {
  static constexpr int kLightestWeight = 1;
  static constexpr int kNormalWeight = 4;
  static constexpr int kBoldWeight = 7;
  static constexpr int kBoldestWeight = 9;

  int font_number = 0;         ///< The face, as the FontManager numbers it.
  int size = 10;               ///< Pixels.
  int weight = kNormalWeight;  ///< The CSS weight divided by 100.
  bool italic = false;
  bool small_caps = false;
  bool no_platform_font = false;  ///< Only a font that the document brings will do.
  std::array<int, 3> carried{};   ///< Numbers of the preference text that mean nothing to the engine.

  bool operator==(const FontAttributes&) const = default;
};

/// Reads "size,weight,italic,0,0,0,face". An unknown face leaves the font number alone; any other count of fields
/// gives false and changes nothing.
bool FontAttributesFromText(FontAttributes& attributes, WideView text);
WideString FontAttributesToText(const FontAttributes& attributes);

}  // namespace torvi
