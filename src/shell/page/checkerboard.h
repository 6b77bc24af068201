#pragma once

#include "platform/gdi/device_context.h"

namespace torvi {

/// Fills `area` with the squares that stand for what the engine has not painted yet. The page lies `offset` pixels up
/// and to the left of the context's origin, and the squares move with it. A page scale of 0 says that nothing is known
/// of the page yet, and nothing is drawn.
void PaintCheckerboard(const platform::DeviceContext& context, const Rect& area, Point offset, int scale);

}  // namespace torvi
