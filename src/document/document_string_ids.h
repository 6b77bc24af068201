/*
 * Names language strings by compile-time ids, which including files share as single objects.
 */
#pragma once

#include "prefs/language/string_id.h"

namespace torvi {

inline constexpr StringId kStringIsindexPrompt{257961784};
inline constexpr StringId kStringScriptNotLoaded{3717852410};
inline constexpr StringId kStringWmlAccessDenied{0x574D4C01};

}  // namespace torvi
