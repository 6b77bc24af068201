#pragma once

namespace torvi {

// Blocks are numbered like the bits of the OpenType Unicode-range field.
inline constexpr int kBlockGeneralPunctuation = 31;
inline constexpr int kBlockCjkPunctuation = 48;
inline constexpr int kBlockHiragana = 49;
inline constexpr int kBlockKatakana = 50;
inline constexpr int kBlockEnclosedCjk = 54;
inline constexpr int kBlockCjkCompatibility = 55;
inline constexpr int kBlockCjkIdeographs = 59;
inline constexpr int kBlockCjkCompatibilityIdeographs = 61;
inline constexpr int kNoUnicodeBlock = 128;

/// A range of characters that belongs to one block.
struct UnicodeBlock {
  int number = kNoUnicodeBlock;
  char16_t first = 0;
  char16_t last = 0;

  bool Contains(char16_t character) const { return character >= first && character <= last; }
};

}  // namespace torvi
