// The routines that touch pixels: each fills, inverts, converts or blends one row.
#pragma once

#include <cstdint>

#include "images/pixel_format.h"

namespace torvi {

enum class BlitOperation : uint8_t {
  Copy,
  Transparent,       ///< Source pixels equal to the blit's colour are skipped.
  Alpha,             ///< Blends by the source's alpha.
  Colorize,          ///< Blends the blit's colour; the source gives only coverage (its alpha, or its index byte).
  ColorizeChannels,  ///< Blends the blit's colour into each colour channel by the coverage in that channel of the
                     ///< source. A target with alpha that is not opaque has no colour of its own below, and takes the
                     ///< mean of the three.
  Opacity,           ///< Blends by the source's alpha times that of the blit's colour.
};

/// How source pixels combine with the target's.
struct BlitMode {
  BlitOperation operation = BlitOperation::Copy;
  Pixel color = 0;
};

/// One row of a blit. Target pixel i takes source pixel (position + i × step) >> 32.
struct BlitRow {
  static constexpr uint64_t kUnitStep = uint64_t{1} << 32;

  uint8_t* target = nullptr;
  const uint8_t* source = nullptr;
  int count = 0;
  uint64_t position = 0;
  uint64_t step = kUnitStep;
  BlitMode mode;
  const Pixel* palette = nullptr;  ///< The source's 256 entries.
  bool target_keeps_alpha = false;
};

using FillRowFunction = void (*)(uint8_t* row, int count, Pixel color);
using BlitRowFunction = void (*)(const BlitRow&);

/// Stores the colour as it is, alpha included.
FillRowFunction GetFillRowFunction(PixelFormat format);
/// Inverts the colours and keeps alpha; the routine ignores its colour.
FillRowFunction GetInvertRowFunction(PixelFormat format);
/// Null when the target is indexed and the source is not.
BlitRowFunction GetBlitRowFunction(PixelFormat target, PixelFormat source);

}  // namespace torvi
