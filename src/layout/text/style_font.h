#pragma once

namespace torvi {

class DrawingState;
class LayoutProperties;
class PaintDevice;

/// Selects the style's font, with its letter spacing, for a device's drawing.
void ApplyFontToDevice(const LayoutProperties& style, DrawingState& device);
/// Takes the metrics of the device's current font, such as a fallback font, into the style.
void SetFontMetrics(LayoutProperties& style, PaintDevice& device);

}  // namespace torvi
