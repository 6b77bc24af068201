/*
 * Clips drawing requests to a view of pixels and passes what remains, row by row, to the routines
 * from pixel_rows. Fills and inversions go through ApplyToRows, while blits, translucent fills and
 * single-pixel reads all end in BlitScaled. Coordinates count from the view's origin. Blits read
 * within the source's visible_ and write within the target's clip_. The drawing methods are const
 * because they change the pixels and not the view.
 */
#include "images/pixels/software_bitmap_data.h"

#include <cstring>

namespace torvi {
namespace {

/// Maps one axis of a scaled blit. Each target pixel takes the source pixel under its centre.
struct AxisMap {
  // `target_length` must not be 0, as it is the divisor.
  AxisMap(int source_length, int target_length)
      : step(static_cast<uint64_t>(source_length) * BlitRow::kUnitStep / target_length), length(target_length) {}

  // Half a step leads to the pixel's centre. Stretching 2 pixels to 4 gives a step of 0.5 and
  // positions 0.25, 0.75, 1.25 and 1.75, hence source pixels 0, 0, 1, 1.
  uint64_t PositionOf(int target_offset) const { return step / 2 + target_offset * step; }
  /// The first target pixel that takes the source pixel at `source_offset` or a later one.
  int FirstFrom(int source_offset) const {
    const uint64_t position = source_offset * BlitRow::kUnitStep;
    // Without this return the unsigned subtraction below would wrap.
    if (position <= step / 2) return 0;
    // Divides rounding up. In the 2 to 4 case, source pixel 1 gives (1 - 0.25) / 0.5 = 1.5, so
    // target pixel 2 is the first.
    return static_cast<int>(std::min<uint64_t>((position - step / 2 + step - 1) / step, length));
  }

  uint64_t step;
  int length;
};

}  // namespace

// Null pixels leave visible_ and clip_ empty, so later drawing is clipped away before an address
// is formed.
SoftwareBitmapData::SoftwareBitmapData(Size size, int stride, PixelFormat format, void* pixels, const Pixel* palette)
    : pixels_(static_cast<uint8_t*>(pixels)),
      palette_(palette),
      size_(size),
      stride_(stride),
      format_(format),
      visible_(pixels ? Rect::At({}, size) : Rect{}),
      clip_(visible_) {}

Pixel SoftwareBitmapData::GetPixel(Point point) const {
  Pixel pixel = 0;
  // Wrapping the local in a 1×1 view lets the blit convert the format and look up the palette. A
  // point outside the visible part leaves the pixel 0.
  SoftwareBitmapData({1, 1}, sizeof pixel, PixelFormat::Argb8888, &pixel).Blit(*this, {0, 0, 1, 1}, point);
  return pixel;
}

SoftwareBitmapData SoftwareBitmapData::Narrow(const Rect& rect) const {
  SoftwareBitmapData narrowed = *this;
  const Rect visible = rect.Intersection(clip_);
  narrowed.size_ = rect.GetSize();
  // The old clip goes into visible_ too, so SetClip on the result cannot reach beyond it. The size
  // stays that of `rect`, even where part of it is hidden.
  narrowed.visible_ = narrowed.clip_ = visible.IsEmpty() ? Rect{} : visible.Offset(-rect.Origin());
  if (!visible.IsEmpty()) narrowed.origin_ += rect.Origin();
  return narrowed;
}

void SoftwareBitmapData::ApplyToRows(const Rect& rect, FillRowFunction function, Pixel color) const {
  const Rect area = rect.Intersection(clip_);
  if (area.IsEmpty()) return;
  for (int y = area.y; y < area.Bottom(); ++y) function(GetPixelAddress({area.x, y}), area.width, color);
}

void SoftwareBitmapData::FillRect(const Rect& rect, Pixel color) const {
  ApplyToRows(rect, GetFillRowFunction(format_), color);
}

void SoftwareBitmapData::InvertRect(const Rect& rect) const { ApplyToRows(rect, GetInvertRowFunction(format_), 0); }

void SoftwareBitmapData::BlendRect(const Rect& rect, Pixel color) const {
  if (AlphaOf(color) == 255) return FillRect(rect, color);
  if (AlphaOf(color) == 0) return;
  // A single pixel stretched over the rectangle: every target pixel maps to source pixel 0.
  const SoftwareBitmapData source({1, 1}, sizeof color, PixelFormat::Argb8888, &color);
  BlitScaled(source, rect, {0, 0, 1, 1}, {BlitOperation::Alpha});
}

void SoftwareBitmapData::Blit(const SoftwareBitmapData& source, const Rect& destination, Point from,
                              BlitMode mode) const {
  // Equal sizes make the step exactly kUnitStep, which the faster row paths test for.
  BlitScaled(source, destination, Rect::At(from, destination.GetSize()), mode);
}

void SoftwareBitmapData::BlitScaled(const SoftwareBitmapData& source, const Rect& destination, const Rect& from,
                                    BlitMode mode) const {
  const Rect present = from.Intersection(source.visible_);
  if (present.IsEmpty() || !destination.SharesPixel(clip_)) return;
  const BlitRowFunction blit = GetBlitRowFunction(format_, source.format_);
  if (!blit) return;

  const AxisMap columns(from.width, destination.width);
  const AxisMap rows(from.height, destination.height);
  const Point skipped = present.Origin() - from.Origin();
  // The target pixels whose source pixel exists. The scale still comes from the full rectangles,
  // so a clipped blit lines up with an unclipped one.
  const Rect covered =
      Rect::FromEdges(columns.FirstFrom(skipped.x), rows.FirstFrom(skipped.y),
                      columns.FirstFrom(skipped.x + present.width), rows.FirstFrom(skipped.y + present.height));
  const Rect area = covered.Offset(destination.Origin()).Intersection(clip_);
  if (area.IsEmpty()) return;

  BlitRow row{.count = area.width,
              .position = columns.PositionOf(area.x - destination.x) - skipped.x * BlitRow::kUnitStep,
              .step = columns.step,
              .mode = mode,
              .palette = source.palette_,
              .target_keeps_alpha = keeps_alpha_};
  for (int y = area.y; y < area.Bottom(); ++y) {
    const int source_y = from.y + static_cast<int>(rows.PositionOf(y - destination.y) >> 32);
    row.source = source.GetPixelAddress({present.x, source_y});
    row.target = GetPixelAddress({area.x, y});
    blit(row);
  }
}

void SoftwareBitmapData::MovePixels(const Rect& destination, Point delta) const {
  // The second intersection makes sure that the pixels to be read exist as well. The limit is
  // visible_, not clip_.
  const Rect area = destination.Intersection(visible_).Intersection(visible_.Offset(delta));
  if (area.IsEmpty()) return;
  const size_t bytes = static_cast<size_t>(area.width) * BytesPerPixel(format_);
  for (int i = 0; i < area.height; ++i) {
    // Moving down starts at the bottom row, so that no row is overwritten before it has been read.
    // Within a row, memmove copes with the overlap.
    const Point row{area.x, delta.y > 0 ? area.Bottom() - 1 - i : area.y + i};
    std::memmove(GetPixelAddress(row), GetPixelAddress(row - delta), bytes);
  }
}

}  // namespace torvi
