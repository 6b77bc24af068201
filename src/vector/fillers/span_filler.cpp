/*
 * Supplies the blending arithmetic that the fillers share: laying a colour over a pixel and mixing
 * two colours.
 */
#include "vector/fillers/span_filler.h"

#include "vector/render_target.h"

namespace torvi {

void VectorSpanFiller::Composite(Pixel& destination, Pixel colour, uint32_t coverage) {
  if (coverage == 0) return;
  // Full coverage keeps alpha exact, since 255 * 256 >> 8 is 255; alpha 128 at coverage 127 gives
  // 64.
  const uint32_t alpha = (AlphaOf(colour) * (coverage + 1)) >> 8;
  if (alpha >= 255) {
    destination = colour | 0xFF000000;
  } else if (alpha > 0) {
    destination = BlendPixel(RedOf(colour), GreenOf(colour), BlueOf(colour), alpha, destination);
  }
}

Pixel InterpolatePixel(Pixel from, Pixel to, uint32_t weight) {
  Pixel result = 0;
  for (int shift = 0; shift < 32; shift += 8) {
    const int a = static_cast<int>((from >> shift) & 255), b = static_cast<int>((to >> shift) & 255);
    // The signed difference lets a channel fall too: from 100 to 50 at weight 128 gives 75.
    result |= static_cast<Pixel>(a + (((b - a) * static_cast<int>(weight)) >> 8)) << shift;
  }
  return result;
}

}  // namespace torvi
