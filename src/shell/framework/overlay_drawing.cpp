/*
 * Bridges the platform's pictures and paint contexts to the overlay tree, converting premultiplied
 * pixels to straight alpha and describing the context's surface as a render target.
 */
#include "shell/framework/overlay_drawing.h"

#include <algorithm>

#include "platform/services/device_clock.h"

namespace torvi {
namespace {

// Divides each colour channel by alpha, rounding to nearest: a channel of 64 at alpha 128 gives
// (64 * 255 + 64) / 128 = 128. Zero alpha returns early to avoid dividing by 0, and the cap keeps
// a channel larger than its alpha from spilling into its neighbour.
uint32_t Unpremultiply(uint32_t pixel) {
  const uint32_t alpha = pixel >> 24;
  if (alpha == 0) return 0;
  const auto channel = [&](int shift) {
    return std::min<uint32_t>(255, ((pixel >> shift & 255) * 255 + alpha / 2) / alpha) << shift;
  };
  return alpha << 24 | channel(16) | channel(8) | channel(0);
}

}  // namespace

ZupoBitmap ToOverlayBitmap(const platform::Picture& picture) {
  if (!picture) return {};
  const Size size = picture.GetSize();
  ZupoBitmap bitmap(size, 0);
  const ZupoPixels pixels = bitmap.Pixels();
  if (!pixels.data) return {};
  for (int y = 0; y < size.height; ++y) {
    const uint32_t* const from = picture.Row(y);
    // Goes row by row, so the two bitmaps may differ in stride.
    std::transform(from, from + size.width, pixels.Row<uint32_t>(y), Unpremultiply);
  }
  return bitmap;
}

void RenderOverlay(ZupoWindowObject& object, const platform::DeviceContext& context) {
  const platform::DeviceContext::Target target = context.GetTarget();
  object.SetPosition(target.origin);
  // The pass hands the context's opacity down the tree, so a faded window dims every piece of its overlay.
  object.DisplayPass(static_cast<uint32_t>(platform::GetClock().TickMs()), target.opacity);
  // The surface counts its stride in 16-bit pixels and the tree in bytes, so 240 becomes 480.
  object.Render({.data = target.surface.pixels,
                 .size = target.surface.size,
                 .stride = target.surface.stride * static_cast<int>(sizeof(uint16_t)),
                 .format = ZupoPixelFormat::Rgb565},
                target.clip);
}

}  // namespace torvi
