#pragma once

#include <cstdint>

#include "foundation/containers/flags.h"

namespace torvi {

enum class SkinState : uint8_t {
  Disabled = 0x01,
  Attention = 0x02,
  Hover = 0x04,
  Focused = 0x08,
  Open = 0x10,
  Selected = 0x20,
  Pressed = 0x40,
  Mini = 0x80,
};
using SkinStates = Flags<SkinState>;

/// A skin says for each layer whether the standard skin fills its gaps.
enum class SkinLayer { Background, Foreground };
enum class SkinDirection { None, Left, Top, Right, Bottom };

/// Which form of an element is wanted; a plainer one serves when the skin has none such.
struct SkinVariant {
  SkinDirection direction = SkinDirection::None;
  bool large = false;
};

}  // namespace torvi
