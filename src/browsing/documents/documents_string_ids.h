#pragma once

#include "prefs/language/string_id.h"

namespace torvi {

/// What the sound settings offer in place of a file.
inline constexpr StringId kStringNoSound{0x6A8BFFBB};

}  // namespace torvi
