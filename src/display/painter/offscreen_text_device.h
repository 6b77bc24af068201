// Text drawn with the device's fonts into a painter that has no device context of its own: through the bitmap of a
// text device, into which the painter's pixels under the text are copied and from which they go back.
#pragma once

#include <memory>

#include "foundation/strings/wide_string.h"
#include "images/pixels/software_bitmap_data.h"
#include "platform/gdi/text_device.h"

namespace torvi {

class OffscreenTextDevice final : public platform::GdiTextDevice {
 public:
  explicit OffscreenTextDevice(PixelFormat format) : GdiTextDevice(static_cast<int>(format)) {}

  /// 0, or -1 when the bitmap cannot be made for the format or the size.
  int Create(Size size);
  int Grow(Size size);

  /// Starts a text over `area` of `target` (its clip when the area is empty): what the target shows there is copied
  /// into the device's bitmap, with its corner at the device's own, and is drawn as the target would draw it.
  void BeginText(const SoftwareBitmapData& target, const Rect& area);
  /// Drawn relative to the corner of the text's area.
  void DrawString(Point at, uint32_t options, const Rect& clip, std::u16string_view text,
                  const platform::GlyphCompositor& compositor) override;
  /// The text's area goes back into `target`.
  void EndText(const SoftwareBitmapData& target);

  /// What the device draws into, in its own pixels.
  const SoftwareBitmapData& Surface() const { return surface_; }
  const Rect& TextRect() const { return text_rect_; }

 private:
  void AttachSurface(int row_length);

  Point origin_;
  SoftwareBitmapData surface_;
  Rect text_rect_;
};

/// Draws `text` with `font`'s device font into `target`, through the target's own text device when it has one, else
/// through the device that all painters share, made at the first such text and grown when a larger one comes. `color`
/// is blended as the painter blends it. False when the text could not be drawn there.
bool DrawDeviceText(const SoftwareBitmapData& target, platform::DeviceFont& font, Pixel color, int extra,
                    Point position, WideView text);

/// Blends `color` into `surface` by the glyph's coverage: the whole pixel by one value, or each colour channel by its
/// stripe's own.
void BlendGlyph(const SoftwareBitmapData& surface, const platform::GlyphMask& glyph, Pixel color);

/// The shared device for painters of `format`, while there is one.
OffscreenTextDevice* SharedOffscreenTextDevice(PixelFormat format);

}  // namespace torvi
