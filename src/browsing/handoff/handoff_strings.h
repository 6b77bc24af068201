/*
 * Gives the ids of the language strings shown when a hand-off of content fails.
 */
#pragma once

#include "prefs/language/string_id.h"

namespace torvi {

inline constexpr StringId kStringProtectedContentNotShown{0xDD8F3B01};
inline constexpr StringId kStringProtectedContentNotStored{0x857C603C};
inline constexpr StringId kStringNoProgramForContent{0x5C3E91A7};

}  // namespace torvi
