#pragma once

#include <cstdint>

namespace torvi {

/// A pseudo-element, numbered as its bit among an element's selector flags.
enum class PseudoElement : uint8_t { None = 0, FirstLine = 16, FirstLetter = 32, After = 64, Before = 128 };

}  // namespace torvi
