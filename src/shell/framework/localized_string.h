#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace torvi {

/// The text with this id in the language file, or "< id >" when it has none.
std::u16string GetLocalizedString(uint32_t id);
/// The same text as a buffer of `capacity` characters holds it: at most `capacity` - 1 of them, the rest cut.
std::u16string GetLocalizedString(uint32_t id, size_t capacity);

inline constexpr uint32_t kTextOk = 0x2760A1D8;
inline constexpr uint32_t kTextCancel = 0x2B86DD04;

}  // namespace torvi
