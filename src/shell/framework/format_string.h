#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>

#include "shell/framework/localized_string.h"

namespace torvi {

/// The localized text with each "%s" replaced by the next argument.
inline std::u16string FormatLocalizedString(uint32_t id, std::initializer_list<std::u16string_view> arguments) {
  std::u16string text = GetLocalizedString(id);
  size_t position = 0;
  for (const std::u16string_view argument : arguments) {
    position = text.find(u"%s", position);
    if (position == text.npos) break;
    text.replace(position, 2, argument);
    position += argument.size();
  }
  return text;
}

/// Every byte counted: "293891 bytes".
std::u16string FormatByteCount(int64_t bytes);

/// A size as people read it: "512 bytes", "4.5 KB", "293 KB", "1.2 MB". Counted in 1024s, with one decimal below ten.
std::u16string FormatByteSize(int64_t bytes);

}  // namespace torvi
