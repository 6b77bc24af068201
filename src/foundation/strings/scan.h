#pragma once

#include <cstdint>
#include <initializer_list>
#include <string_view>
#include <variant>

#include "foundation/strings/wide_string.h"

namespace torvi {

/// Where a conversion of `Sscanf` stores. "%s", "%c" and "%[" store into strings, so no field can overrun.
using ScanTarget = std::variant<int32_t*, uint32_t*, int16_t*, uint16_t*, float*, double*, NarrowString*, WideString*>;

int ScanText(WideView input, WideView format, std::initializer_list<ScanTarget> targets);

/// scanf. Returns how many conversions were stored, or -1 when the input ended before any was.
template <typename... Targets>
int Sscanf(WideView input, WideView format, Targets*... targets) {
  return ScanText(input, format, {ScanTarget(targets)...});
}

template <typename... Targets>
int Sscanf(std::string_view input, std::string_view format, Targets*... targets) {
  return ScanText(FromLatin1(input), FromLatin1(format), {ScanTarget(targets)...});
}

}  // namespace torvi
