#pragma once

#include <cstdint>

#include "text/bidi/bidi_category.h"

namespace torvi {

/// A run of characters with one font and one bidirectional category, and no place to break inside.
struct TextWord {
  static constexpr uint16_t kOwnFont = 0xFFFF;

  /// Where the word is in its element's text. Collapsible white space after it is not included.
  uint16_t start = 0;
  uint16_t length = 0;
  uint16_t width = 0;
  /// The font that shows the word when the style's cannot.
  uint16_t fallback_font = kOwnFont;
  BidiCategory bidi_category = BidiCategory::None;
  bool can_break_before : 1 = false;
  bool follows_space : 1 = false;
  bool has_trailing_space : 1 = false;
  /// A preserved newline follows.
  bool ends_line : 1 = false;
  /// A preserved tab, whose width depends on where it is placed.
  bool is_tab : 1 = false;
  /// Takes no room unless a line ends with it.
  bool is_soft_hyphen : 1 = false;
  /// Preserved spaces, which may hang over the end of a line.
  bool is_blank : 1 = false;
};

}  // namespace torvi
