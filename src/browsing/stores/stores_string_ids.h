#pragma once

#include "prefs/language/string_id.h"

namespace torvi {

// The titles of the internal pages that completion offers; the first is also the history page's own.
inline constexpr StringId kStringHistoryPageTitle{0x1dc7b7dd};
inline constexpr StringId kStringConfigPageName{0x5ee9d06e};
inline constexpr StringId kStringAboutPageName{0x9bd861ee};
inline constexpr StringId kStringPluginsPageName{0xc7fac1cd};
inline constexpr StringId kStringCachePageName{0xaad29cd9};
/// Shown when the history file holds a record whose visit time is no time.
inline constexpr StringId kStringHistoryFileMalformed{0x4586f0a3};

}  // namespace torvi
