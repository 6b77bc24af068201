// A vocabulary is a macro that lists X(Enumerator, code, "name") once for each of its names. Its enumeration and its
// lookup table are both made from that list.
#pragma once

#include <cstdint>

#define TORVI_NAME_ENUMERATOR(enumerator, code, name) enumerator = (code),
#define TORVI_NAME_CODE(enumerator, code, name) (code),

namespace torvi {

/// The number of an attribute within its vocabulary.
using AttrCode = uint16_t;

inline constexpr AttrCode kNoAttr = 0;
/// An attribute that is not in its vocabulary, and whose name is therefore kept with its value.
inline constexpr AttrCode kNamedAttr = 1;

}  // namespace torvi
