#pragma once

#include <cstdint>

namespace torvi {

/// What a word stands for besides characters to show.
enum class TextWordKind : uint8_t {
  Characters,
  /// A preserved tab, whose width depends on where it is placed.
  Tab,
  /// Takes no room unless a line ends with it.
  SoftHyphen,
  /// Preserved spaces, which may hang over the end of a line.
  Blank,
};

/// A run of characters with one font and one bidirectional category, and no place to break inside. A text has a great
/// many, so each takes 8 bytes: its offsets fit in 15 bits, as a text holds at most 32766 characters, and so does its
/// width, which saturates at 32767; a font number has 13 bits.
struct TextWord {
  /// Fallback fonts are numbered below this; a word shown in the style's font has it.
  static constexpr uint16_t kOwnFont = 0x1FFF;

  /// Where the word is in its element's text. Collapsible white space after it is not included.
  uint16_t start : 15 = 0;
  bool can_break_before : 1 = false;
  uint16_t length : 15 = 0;
  bool follows_space : 1 = false;
  uint16_t width : 15 = 0;
  bool has_trailing_space : 1 = false;
  /// The font that shows the word when the style's cannot.
  uint16_t fallback_font : 13 = kOwnFont;
  /// A preserved newline follows.
  bool ends_line : 1 = false;
  TextWordKind kind : 2 = TextWordKind::Characters;

  bool IsTab() const { return kind == TextWordKind::Tab; }
  bool IsSoftHyphen() const { return kind == TextWordKind::SoftHyphen; }
  bool IsBlank() const { return kind == TextWordKind::Blank; }
};
static_assert(sizeof(TextWord) == 8);

}  // namespace torvi
