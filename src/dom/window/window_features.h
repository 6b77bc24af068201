#pragma once

#include <optional>

#include "foundation/strings/wide_string.h"

namespace torvi {

/// What the third argument of window.open asks of the new window. Left and top are -1 where it names none.
struct WindowFeatures {
  int left = -1;
  int top = -1;
  int width = 0;
  int height = 0;
  /// Not given when the page passed no feature text at all.
  std::optional<bool> scrollbars;
  std::optional<bool> location;
};

/// Reads "width=200,height=100,scrollbars": comma-separated names, each with an optional value; unknown names and
/// case are ignored.
WindowFeatures ParseWindowFeatures(std::optional<WideView> text);

}  // namespace torvi
