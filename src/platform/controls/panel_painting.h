#pragma once

#include "platform/gdi/device_context.h"

namespace torvi::platform {

/// How far the shadow of a panel reaches beyond it.
int PanelShadowReach();
/// A white panel that floats over other things: a menu, a card or a bubble.
void PaintPanel(const DeviceContext& context, const Rect& panel);

}  // namespace torvi::platform
