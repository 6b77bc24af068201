#pragma once

#include <cstddef>
#include <cstdint>

#include "foundation/containers/flags.h"
#include "foundation/strings/wide_string.h"

namespace torvi {

/// How a text is changed on its way to the screen.
enum class TextFormat : uint16_t {
  Capitalize = 1,
  Uppercase = 2,
  Lowercase = 4,
  SmallCaps = 0x20,
  StartsWord = 0x40,
  RightToLeft = 0x80,
  VisualOrder = 0x100,  ///< A right-to-left run that is only to be mirrored, not reversed.
};

/// The characters to draw from left to right: shaped, transformed and without bidirectional controls.
/// The result lies in `buffer`, or is `text` itself when nothing had to change.
WideView PrepareTextForDisplay(WideView text, Flags<TextFormat> format, WideString& buffer);

/// The number of characters at the start that are all upper-case letters, or all not.
size_t CaseRunLength(WideView text);

}  // namespace torvi
