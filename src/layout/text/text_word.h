#pragma once

#include <cstdint>

namespace torvi {

/// A run of characters with one font and one bidirectional category, and no place to break inside. A text has a great
/// many, so each takes 8 bytes: its offsets fit in 15 bits, as a text holds at most 32766 characters, and so does its
/// width, which saturates at 32767.
struct TextWord {
  /// Fallback fonts are numbered below this; a word shown in the style's font has it.
  static constexpr uint16_t kOwnFont = 0xFFF;

  /// Where the word is in its element's text. Collapsible white space after it is not included.
  uint16_t start : 15 = 0;
  bool can_break_before : 1 = false;
  uint16_t length : 15 = 0;
  bool follows_space : 1 = false;
  uint16_t width : 15 = 0;
  bool has_trailing_space : 1 = false;
  /// The font that shows the word when the style's cannot.
  uint16_t fallback_font : 12 = kOwnFont;
  /// A preserved newline follows.
  bool ends_line : 1 = false;
  /// A preserved tab, whose width depends on where it is placed.
  bool is_tab : 1 = false;
  /// Takes no room unless a line ends with it.
  bool is_soft_hyphen : 1 = false;
  /// Preserved spaces, which may hang over the end of a line.
  bool is_blank : 1 = false;
};
static_assert(sizeof(TextWord) == 8);

}  // namespace torvi
