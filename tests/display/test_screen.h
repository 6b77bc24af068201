#pragma once

#include <vector>

#include "display/views/display_screen.h"

namespace torvi {

inline std::vector<Pixel> Snapshot(const SoftwareBitmapData& surface) {
  const Size size = surface.GetSize();
  std::vector<Pixel> pixels(size.width * size.height);
  SoftwareBitmapData(size, 4 * size.width, PixelFormat::Argb8888, pixels.data()).Blit(surface, Rect::At({}, size), {});
  return pixels;
}

/// Paints until nothing is invalid; false if that never happens.
inline bool Settle(DisplayScreen& screen) {
  for (int pass = 0; pass < 5 && screen.IsUpdatePending(); ++pass) screen.Update();
  return !screen.IsUpdatePending();
}

}  // namespace torvi
