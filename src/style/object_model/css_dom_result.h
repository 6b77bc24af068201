#pragma once

#include <cstdint>

namespace torvi {

/// How a change that a script asked for ended. The DOM turns each failure into its exception.
enum class [[nodiscard]] CssDomResult : uint8_t{
    Ok = 0,
    /// The rule may not stand at that place.
    Misplaced = 1,
    NoSuchProperty = 2,
    InvalidMedium = 3,
    /// The style is read-only, or belongs to no document.
    NotModifiable = 4,
    NotFound = 5,
    SyntaxError = 6,
    IndexOutOfRange = 7,
};

}  // namespace torvi
