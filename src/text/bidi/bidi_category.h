#pragma once

#include <cstdint>

namespace torvi {

/// The bidirectional classes of UAX #9, under their own abbreviations.
enum class BidiCategory : uint8_t {
  None,
  L,
  R,
  AL,
  LRE,
  LRO,
  RLE,
  RLO,
  PDF,
  EN,
  ES,
  ET,
  AN,
  CS,
  NSM,
  BN,
  B,
  S,
  WS,
  ON
};

BidiCategory UnicodeBidiCategory(char32_t character);

constexpr bool IsExplicitBidiCode(BidiCategory category) {
  return category >= BidiCategory::LRE && category <= BidiCategory::PDF;
}

/// The counterpart that right-to-left text shows for `character`, or 0.
char16_t MirrorCharacter(char16_t character);
inline bool HasMirrorCharacter(char16_t character) { return MirrorCharacter(character) != 0; }

}  // namespace torvi
