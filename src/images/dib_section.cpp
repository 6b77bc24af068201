#include "images/dib_section.h"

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
  return CreateCopy({size, size.width * BytesPerPixel(format), format, const_cast<void*>(pixels)}, format);
}

bool DibSection::AttachImage(const Image& image) {
  const auto frame = image.GetBitmap();
  return frame && CreateCopy(frame->Surface(), frame->HasAlpha() ? PixelFormat::Argb8888 : PixelFormat::Rgb565);
}

bool DibSection::CopyPixelsFrom(const DibSection& other) {
  if (other.GetSize() != GetSize()) return false;
  Surface().Blit(other.Surface(), Rect::At({}, GetSize()), {});
  return true;
}

}  // namespace torvi
