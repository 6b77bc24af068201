#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/gdi/color.h"

namespace torvi::platform {

class DeviceFont;

/// A size and weight of the system font.
struct UiFont {
  int pixel_size = 12;
  bool bold = false;

  /// Kept for the calling thread.
  DeviceFont& Face() const;
  int LineHeight() const;
  int Width(std::u16string_view text) const;
  /// `text`, or as much of its start as fits in `width` before an ellipsis.
  std::u16string Ellipsize(std::u16string_view text, int width) const;
  /// Breaks at line ends and between words, and inside a word that is wider than a line. At least one line.
  std::vector<std::u16string_view> Wrap(std::u16string_view text, int width) const;
};

enum class TextAlign { Left, Center, Right };

/// How a text is set in a rectangle. One line is centred vertically; wrapped text starts at the top. What does not
/// fit ends in an ellipsis.
struct TextStyle {
  UiFont font;
  Color color;
  TextAlign align = TextAlign::Left;
  bool wrap = false;
};

}  // namespace torvi::platform
