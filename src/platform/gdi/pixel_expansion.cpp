#include "platform/gdi/pixel_expansion.h"

#include <bit>
#include <cstring>

namespace torvi::platform {
namespace {

/// Each channel's top bits are repeated below it, as in Color::From565.
constexpr uint32_t Expand(uint32_t pixel) {
  return 0xFF000000u | (pixel & 0xF800) << 8 | (pixel & 0xE000) << 3 | (pixel & 0x07E0) << 5 | (pixel & 0x0600) >> 1 |
         (pixel & 0x001F) << 3 | (pixel & 0x001C) >> 2;
}

/// Eight pixels at a time in the compiler's vector type, which becomes one register on hosts that have them.
using Lanes = uint16_t __attribute__((vector_size(16)));
constexpr int kLanes = sizeof(Lanes) / sizeof(uint16_t);

void ExpandRow(const uint16_t* source, uint32_t* target, int count) {
  int x = 0;
  // The halves below are placed for a host that stores the low half of a word first.
  for (; std::endian::native == std::endian::little && x + kLanes <= count; x += kLanes) {
    Lanes pixels;
    std::memcpy(&pixels, source + x, sizeof pixels);
    const Lanes blue = ((pixels << 3) | (pixels >> 2 & 7)) & 0xFF;
    const Lanes green = (pixels >> 3 & 0xFC) | (pixels >> 9 & 3);
    const Lanes red = (pixels >> 8 & 0xF8) | pixels >> 13;
    // Each target pixel is two halves, green and blue below, 0xFF and red above, so the halves are interleaved.
    const Lanes low = green << 8 | blue;
    const Lanes high = red | 0xFF00;
    const Lanes first = __builtin_shufflevector(low, high, 0, 8, 1, 9, 2, 10, 3, 11);
    const Lanes second = __builtin_shufflevector(low, high, 4, 12, 5, 13, 6, 14, 7, 15);
    std::memcpy(target + x, &first, sizeof first);
    std::memcpy(target + x + kLanes / 2, &second, sizeof second);
  }
  for (; x < count; ++x) target[x] = Expand(source[x]);
}

}  // namespace

void ExpandToXrgb8888(const SurfaceView& frame, const Rect& area, uint8_t* target, int pitch) {
  for (int y = 0; y < area.height; ++y) {
    ExpandRow(frame.Row(area.y + y) + area.x, reinterpret_cast<uint32_t*>(target + ptrdiff_t{y} * pitch), area.width);
  }
}

}  // namespace torvi::platform
