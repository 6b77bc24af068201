#pragma once

namespace torvi {

class LayoutProperties;
class PaintDevice;

/// Selects the style's font, with its letter spacing, on the device.
void ApplyFontToDevice(const LayoutProperties& style, PaintDevice& device);
/// Takes the metrics of the device's current font, such as a fallback font, into the style.
void SetFontMetrics(LayoutProperties& style, PaintDevice& device);

}  // namespace torvi
