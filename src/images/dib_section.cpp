/*
 * Makes off-screen bitmaps by blitting: raw pixels and an image's locked frame are both passed as
 * a surface to CreateCopy, which alone replaces the bitmap held.
 */
#include "images/dib_section.h"

#include "foundation/memory/allocator.h"
#include "images/image.h"

namespace torvi {

bool DibSection::CreateCopy(const SoftwareBitmapData& source, PixelFormat format) {
  auto bitmap = Bitmap::Create(source.GetSize(), format);
  if (!bitmap) return false;
  bitmap->Surface().Blit(source, bitmap->Bounds(), {});
  bitmap_ = std::move(bitmap);
  return true;
}

bool DibSection::CreateFilled(Size size, Pixel color) {
  size = {size.width == -1 ? 1 : size.width, size.height == -1 ? 1 : size.height};
  if (!CreateFromPixels(size, nullptr, PixelFormat::Argb8888)) return false;
  Fill(color);
  return true;
}

bool DibSection::CreateFromPixels(Size size, const void* pixels, PixelFormat format) {
  // With no padding a row is width times the pixel's bytes, so 10 pixels of Argb8888 take 40.
  return CreateCopy({size, size.width * BytesPerPixel(format), format, const_cast<void*>(pixels)}, format);
}

bool DibSection::AttachImage(const Image& image) {
  // The copy is the user interface's, and nothing may be raised while the viewer is attached.
  const UnlimitedAllocationScope unlimited;
  ImageListener viewer;
  // The viewer lives on this stack frame, so it must be detached on failure too; hence the single
  // return at the end.
  image.IncVisible(viewer);
  image.OnLoadAll();
  bool copied = false;
  // The lock lasts as long as the if statement, so the frame is unlocked before DecVisible.
  if (const Image::BitmapLock frame = image.GetBitmap(&viewer))
    copied = CreateCopy(frame->Surface(), PixelFormat::Argb8888);
  image.DecVisible(viewer);
  return copied;
}

bool DibSection::CopyPixelsFrom(const DibSection& other) {
  if (other.GetSize() != GetSize()) return false;
  Surface().Blit(other.Surface(), Rect::At({}, GetSize()), {});
  return true;
}

}  // namespace torvi
