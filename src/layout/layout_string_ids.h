#pragma once

#include "prefs/language/string_id.h"

namespace torvi {

inline constexpr StringId kStringImagePlaceholder{0xA3B8C7E5};
inline constexpr StringId kStringPluginPlaceholder{0x377F272E};

}  // namespace torvi
