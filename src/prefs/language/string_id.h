#pragma once

#include <cstdint>

namespace torvi {

/// The number of a text in the language file; 0 is none. Each folder names the texts that it owns.
enum class StringId : uint32_t {};

}  // namespace torvi
