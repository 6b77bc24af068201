#pragma once

#include <cstdint>
#include <string>

namespace torvi {

/// The text with this id in the language file, or "< id >" when it has none.
std::u16string GetLocalizedString(uint32_t id);

inline constexpr uint32_t kTextOk = 0x2760A1D8;
inline constexpr uint32_t kTextCancel = 0x2B86DD04;

}  // namespace torvi
