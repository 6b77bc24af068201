#pragma once

#include <iconv.h>

#include <optional>
#include <string>
#include <string_view>

namespace torvi {

/// Converts with the C library, as a second opinion. Nothing when it refuses the text.
inline std::optional<std::string> SystemIconv(std::string_view text, const char* from, const char* to) {
  const iconv_t converter = iconv_open(to, from);
  if (converter == reinterpret_cast<iconv_t>(-1)) return std::nullopt;
  std::string output(4 * text.size() + 64, '\0');
  char* in = const_cast<char*>(text.data());
  char* out = output.data();
  size_t left = text.size();
  size_t room = output.size();
  const bool converted =
      iconv(converter, &in, &left, &out, &room) == 0 && iconv(converter, nullptr, nullptr, &out, &room) == 0;
  iconv_close(converter);
  output.resize(output.size() - room);
  return converted ? std::optional(output) : std::nullopt;
}

}  // namespace torvi
