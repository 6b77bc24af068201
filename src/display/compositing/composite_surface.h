#pragma once

#include <cstdint>

#include "images/pixels/software_bitmap_data.h"

namespace torvi {

/// Where a node of the user interface's overlay scene lies: an offset and a whole-number scale.
struct CompositeTransform {
  Point offset;
  int depth = 0;
  int scale_x = 1;
  int scale_y = 1;

  void Concatenate(const CompositeTransform& other);
};

enum class CompositeMode { Normal = 0, Dimmed = 1, Highlighted = 2 };

/// Draws a part of a bitmap, which it borrows, through a transform.
class CompositeSurface {
 public:
  /// Shows all of `source`, at its own size.
  void AttachBitmap(const SoftwareBitmapData& source);
  void SetSourceRect(const Rect& rect) { source_rect_ = rect; }
  const Rect& GetSourceRect() const { return source_rect_; }
  void SetDestinationSize(Size size) { destination_size_ = size; }
  Size GetDestinationSize() const { return destination_size_; }

  void Draw(const SoftwareBitmapData& target, const CompositeTransform& transform, uint8_t alpha,
            CompositeMode mode = CompositeMode::Normal) const;

 private:
  SoftwareBitmapData source_;
  Rect source_rect_;
  Size destination_size_;
};

}  // namespace torvi
