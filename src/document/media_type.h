#pragma once

#include <cstdint>

#include "foundation/containers/flags.h"

namespace torvi {

/// A medium that style can be written for.
enum class MediaType : uint8_t {
  Print = 1,
  Screen = 2,
  Projection = 4,
  Handheld = 8,
  Speech = 16,
  Tv = 32,
  Unknown = 64,
  All = 128,
};

using MediaTypeBits = Flags<MediaType>;

constexpr bool IsPagedMedia(MediaType type) {
  return type == MediaType::Print || type == MediaType::Projection || type == MediaType::Tv;
}

}  // namespace torvi
