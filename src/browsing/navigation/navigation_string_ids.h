#pragma once

#include "prefs/language/string_id.h"

namespace torvi {

inline constexpr StringId kStringAddressRefused{0xAC95AE5F};
inline constexpr StringId kStringProtocolUnsupported{0x722A82AF};
inline constexpr StringId kStringUnknownScheme{0x42B022DE};
inline constexpr StringId kStringGoOnlineQuestion{35200};
/// The text of ProgressState::LookingUpHost; those of the later states follow.
inline constexpr StringId kStringFirstProgressState{35101};

}  // namespace torvi
