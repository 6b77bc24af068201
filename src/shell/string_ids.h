// The texts of the language file that several parts of the shell show. Any other is named in the file that uses it.
#pragma once

#include <cstdint>

#include "shell/framework/localized_string.h"

namespace torvi {

inline constexpr uint32_t kTextProductName = 0x10EAE4D2;
inline constexpr uint32_t kTextErrorCaption = 0xFDA341EF;
inline constexpr uint32_t kTextFindInPage = 0x676FD537;
inline constexpr uint32_t kTextYes = 0x6932BD9E;
inline constexpr uint32_t kTextNo = 0x60FB28F6;

}  // namespace torvi
