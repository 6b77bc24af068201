#pragma once

#include <string_view>

namespace torvi {

/// The length of the line that `text` begins with, through its LF; npos when the line has no end yet.
inline size_t LengthThroughLineFeed(std::string_view text) {
  const size_t end = text.find('\n');
  return end == text.npos ? end : end + 1;
}

/// The line without its LF or CR LF.
inline std::string_view WithoutLineFeed(std::string_view line) {
  if (line.ends_with('\n')) line.remove_suffix(1);
  if (line.ends_with('\r')) line.remove_suffix(1);
  return line;
}

}  // namespace torvi
