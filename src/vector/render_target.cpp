/*
 * Gives the renderer memory to draw on and blends single pixels in integers. A bitmap target
 * points straight at a 32-bit bitmap or draws into a copy that Release writes back; a buffer
 * target owns its bytes and gathers the bounds of what was drawn. Both have null pixels until Bind
 * or Allocate succeeds, which drawing code takes as having no target.
 */
#include "vector/render_target.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <span>
#include <vector>

#include "foundation/status.h"
#include "images/bitmap.h"

namespace torvi {
namespace {

// Buffer sizes are kept within 30 bits, so that offsets into them fit any index type the renderer uses.
constexpr int64_t kMaxBufferBytes = int64_t{1} << 30;

}  // namespace

std::unique_ptr<uint8_t[]> AllocatePixelBytes(int64_t count, int bytes) {
  if (count < 0 || count * bytes >= kMaxBufferBytes) return nullptr;
  // At least one byte, so an empty target still gets a pointer and null means failure alone.
  return std::unique_ptr<uint8_t[]>(new (std::nothrow) uint8_t[std::max<int64_t>(count * bytes, 1)]);
}

Pixel BlendPixel(uint32_t red, uint32_t green, uint32_t blue, uint32_t alpha, Pixel destination) {
  const int da = static_cast<int>(AlphaOf(destination));
  // Nothing lies below, so the source is stored unchanged. Past this point da is at least 1, which
  // keeps the divisor out_alpha above zero.
  if (da == 0) return PackPixel(red, green, blue, alpha);
  const int a = static_cast<int>(alpha);
  const int source[] = {static_cast<int>(red), static_cast<int>(green), static_cast<int>(blue)};
  const int old[] = {static_cast<int>(RedOf(destination)), static_cast<int>(GreenOf(destination)),
                     static_cast<int>(BlueOf(destination))};
  int result[3];
  // The shift by 8 stops just short of the source: from 0 towards 255, a = 128 gives 127 and even
  // a = 255 would give 254. PaintColourSpan therefore stores fully covered pixels itself.
  if (da == 255) {
    for (int i = 0; i < 3; ++i) result[i] = old[i] + (((source[i] - old[i]) * a) >> 8);
    return PackPixel(result[0], result[1], result[2], 255);
  }
  // Colours are not premultiplied, hence the division by out_alpha. With da = a = 128, old 100 and
  // source 200, out_alpha is 192 and the result (12800 + 128 * (200 - 50)) / 192 = 166. Two alphas
  // of 254 give 256, hence the cap at the end.
  const int out_alpha = da + a - ((da * a) >> 8);
  for (int i = 0; i < 3; ++i) {
    const int weighted = da * old[i];
    result[i] = std::clamp((weighted + a * (source[i] - (weighted >> 8))) / out_alpha, 0, 255);
  }
  return PackPixel(result[0], result[1], result[2], std::min(out_alpha, 255));
}

Status VectorRenderTarget::CopyToBitmap(Bitmap& bitmap, int w, int h, int sx, int sy, int dx, int dy) const {
  if (GetFormat() == TargetFormat::AlphaOnly || !GetPixels()) return STATUS_ERROR;
  if (w == 0) w = GetWidth();
  if (h == 0) h = GetHeight();
  const auto outside = [](int start, int length, int limit) {
    return start < 0 || length < 0 || int64_t{start} + length > limit;
  };
  if (outside(sx, w, GetWidth()) || outside(sy, h, GetHeight()) || outside(dx, w, bitmap.Width()) ||
      outside(dy, h, bitmap.Height()))
    return STATUS_ERROR;
  if (bitmap.Format() == PixelFormat::Argb8888) {
    for (int y = 0; y < h; ++y) {
      auto* row = bitmap.GetPointer() + static_cast<ptrdiff_t>(dy + y) * bitmap.GetBytesPerLine();
      std::memcpy(row + 4 * dx, Row(sy + y) + sx, 4 * static_cast<size_t>(w));
    }
    return STATUS_OK;
  }
  // Other formats are written a whole bitmap line at a time, so the buffer is as wide as the
  // bitmap, not the block.
  std::vector<Pixel> line;
  if (IsError(TrapFrame::Run([&] { line.resize(bitmap.Width()); }))) return STATUS_NO_MEMORY;
  for (int y = 0; y < h; ++y) {
    // A partial row keeps the bitmap's own pixels around the block.
    if (dx != 0 || w != bitmap.Width()) bitmap.GetLine(line, dy + y);
    std::copy_n(Row(sy + y) + sx, w, line.begin() + dx);
    bitmap.AddLine(line, dy + y);
  }
  return STATUS_OK;
}

Status VectorRenderTarget::GetImageFiller(VectorImageFiller** filler) {
  *filler = nullptr;
  if (GetFormat() == TargetFormat::AlphaOnly) return STATUS_ERROR;
  if (!image_filler_) {
    std::unique_ptr<VectorImageFiller> made(new (std::nothrow) VectorImageFiller);
    if (!made) return STATUS_NO_MEMORY;
    // Pixels, size and stride are taken at the first successful call, so bind or allocate the
    // target before it. After a failure nothing is kept and the next call tries again.
    RETURN_IF_ERROR(made->SetPixels(GetPixels(), GetWidth(), GetHeight(), GetStride(), {}));
    image_filler_ = std::move(made);
  }
  *filler = image_filler_.get();
  return STATUS_OK;
}

VectorBitmapTarget::~VectorBitmapTarget() { Release(); }

void VectorBitmapTarget::Release() {
  // Without a copy the drawing already went into the bitmap. With one, the bitmap must still exist
  // here, because its rows are written now.
  if (bitmap_ && copy_) {
    for (int y = 0; y < bitmap_->Height(); ++y)
      bitmap_->AddLine(
          std::span<const Pixel>(copy_.get() + static_cast<ptrdiff_t>(y) * bitmap_->Width(), bitmap_->Width()), y);
  }
  copy_.reset();
  pixels_ = nullptr;
}

Status VectorBitmapTarget::Bind(Bitmap& bitmap) {
  // Has to come before bitmap_ changes, or the old copy would be written into the new bitmap.
  Release();
  bitmap_ = &bitmap;
  if (bitmap.Format() == PixelFormat::Argb8888) {
    pixels_ = bitmap.GetPointer();
    stride_ = bitmap.GetBytesPerLine();
    return STATUS_OK;
  }
  stride_ = 4 * bitmap.Width();
  auto bytes = AllocatePixelBytes(int64_t{bitmap.Width()} * bitmap.Height(), 4);
  if (!bytes) return STATUS_NO_MEMORY;
  copy_.reset(reinterpret_cast<Pixel*>(bytes.release()));
  pixels_ = reinterpret_cast<uint8_t*>(copy_.get());
  // The copy starts with the bitmap's contents, so pixels that nobody draws on go back with their
  // old colours.
  for (int y = 0; y < bitmap.Height(); ++y) bitmap.GetLine(std::span<Pixel>(Row(y), bitmap.Width()), y);
  return STATUS_OK;
}

int VectorBitmapTarget::GetWidth() const { return bitmap_ ? bitmap_->Width() : 0; }
int VectorBitmapTarget::GetHeight() const { return bitmap_ ? bitmap_->Height() : 0; }

Status VectorBufferTarget::Allocate(int width, int height, TargetFormat format) {
  // Emptied first, so a failed call leaves null pixels and a size of 0, not the former buffer.
  pixels_.reset();
  width_ = height_ = 0;
  if (width < 0 || height < 0) return STATUS_BAD_ARGUMENT;
  pixels_ = AllocatePixelBytes(int64_t{width} * height, format == TargetFormat::AlphaOnly ? 1 : 4);
  if (!pixels_) return STATUS_NO_MEMORY;
  width_ = width;
  height_ = height;
  format_ = format;
  return STATUS_OK;
}

// Bounds are taken as given, without clipping to the buffer. FillArea reads the union to limit
// drawing through a mask.
void VectorBufferTarget::MarkDirty(int x0, int x1, int y0, int y1) {
  dirty_.min_x = std::min(dirty_.min_x, x0);
  dirty_.max_x = std::max(dirty_.max_x, x1);
  dirty_.min_y = std::min(dirty_.min_y, y0);
  dirty_.max_y = std::max(dirty_.max_y, y1);
}

}  // namespace torvi
