/*
 * Blits a bitmap onto a target through an offset and a whole-number scale, optionally dimmed or
 * highlighted.
 */
#include "display/compositing/composite_surface.h"

namespace torvi {

// Offsets add up unscaled while scales multiply: offset 10 at scale 2 with offset 5 at scale 3
// gives 15 at 6.
void CompositeTransform::Concatenate(const CompositeTransform& other) {
  offset += other.offset;
  depth += other.depth;
  scale_x *= other.scale_x;
  scale_y *= other.scale_y;
}

void CompositeSurface::AttachBitmap(const SoftwareBitmapData& source) {
  source_ = source;
  source_rect_ = Rect::At({}, source.GetSize());
  destination_size_ = source.GetSize();
}

void CompositeSurface::Draw(const SoftwareBitmapData& target, const CompositeTransform& transform, uint8_t alpha,
                            CompositeMode mode) const {
  constexpr Pixel kHighlight = 0x1EFFFFFF;
  if (!source_.HasPixels()) return;
  if (mode == CompositeMode::Dimmed) alpha /= 5;
  // Dimming turns 255 into 51, so a dimmed bitmap is blended even when its format has no alpha.
  const bool is_opaque = alpha == 255 && !HasAlphaChannel(source_.Format());
  const Rect area = Rect::At(
      transform.offset, {destination_size_.width * transform.scale_x, destination_size_.height * transform.scale_y});
  target.BlitScaled(source_, area, source_rect_,
                    {is_opaque ? BlitOperation::Copy : BlitOperation::Opacity, WithAlpha(0, alpha)});
  if (mode == CompositeMode::Highlighted) target.BlendRect(area, kHighlight);
}

}  // namespace torvi
