#pragma once

#include "platform/gdi/device_context.h"

namespace torvi::platform {

/// The few line drawings that controls need, which are sharp at any scale.
enum class Symbol { Check, ChevronDown, ChevronRight, Shift, Backspace, Return };

void DrawSymbol(const DeviceContext& context, Symbol symbol, Point center, Color color);

}  // namespace torvi::platform
