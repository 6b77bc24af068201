#pragma once

#include <memory>

#include "images/bitmap.h"

namespace torvi {

class Image;

/// An off-screen bitmap of the user interface. It shares nothing with the engine, so any one thread may use it.
/// When a call that makes pixels fails, the old ones stay.
class DibSection {
 public:
  /// A side of -1 counts as 1.
  bool CreateFilled(Size size, Pixel color);
  /// Copies `pixels`, whose rows have no padding.
  bool CreateFromPixels(Size size, const void* pixels, PixelFormat format);
  /// Takes a copy of the image's first frame, decoding it first, in 32-bit pixels whatever the image keeps. To be
  /// called on the engine's thread.
  bool AttachImage(const Image& image);
  /// Does nothing, and says so, when the sizes differ.
  bool CopyPixelsFrom(const DibSection& other);
  void Fill(Pixel color) { Surface().FillRect(Rect::At({}, GetSize()), color); }

  Size GetSize() const { return Surface().GetSize(); }
  /// Without pixels until some have been made.
  SoftwareBitmapData Surface() const { return bitmap_ ? bitmap_->Surface() : SoftwareBitmapData(); }

 private:
  bool CreateCopy(const SoftwareBitmapData& source, PixelFormat format);

  std::unique_ptr<Bitmap> bitmap_;
};

}  // namespace torvi
