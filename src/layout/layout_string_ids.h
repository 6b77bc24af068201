#pragma once

#include "prefs/language/string_id.h"

namespace torvi {

inline constexpr StringId kStringImagePlaceholder{0xA3B8C7E5};
inline constexpr StringId kStringPluginPlaceholder{0x377F272E};
/// Shown on the status line over content that no plug-in can show; %s names the plug-in that could.
inline constexpr StringId kStringPluginNeeded{0x5E2A91C3};
inline constexpr StringId kStringPluginNotStarted{0x2B7D40E9};

}  // namespace torvi
