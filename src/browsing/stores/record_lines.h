#pragma once

#include <algorithm>

#include "foundation/strings/wide_string.h"

namespace torvi {

/// The stores' files hold one field to a line, so a line break in a value would start a record of its own: it is
/// written as a space.
inline WideString OneLine(WideView value) {
  WideString line(value);
  std::ranges::replace_if(
      line, [](char16_t c) { return c == u'\r' || c == u'\n'; }, u' ');
  return line;
}

}  // namespace torvi
