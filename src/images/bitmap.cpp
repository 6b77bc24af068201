#include "images/bitmap.h"

#include <algorithm>
#include <limits>

#include "foundation/status.h"

namespace torvi {
namespace {

constexpr size_t kPaletteSize = 256;

SoftwareBitmapData RowSurface(std::span<const Pixel> pixels) {
  return {{static_cast<int>(pixels.size()), 1}, 0, PixelFormat::Argb8888, const_cast<Pixel*>(pixels.data())};
}

}  // namespace

std::unique_ptr<Bitmap> Bitmap::Create(Size size, PixelFormat format) {
  constexpr int64_t kMaxBytes = std::numeric_limits<int>::max();
  const int64_t stride = (int64_t{size.width} * BytesPerPixel(format) + 3) / 4 * 4;
  if (size.width < 0 || size.height < 0 || stride > kMaxBytes || stride * size.height > kMaxBytes) return nullptr;
  std::unique_ptr<Bitmap> bitmap;
  IgnoreStatus(TrapFrame::Run([&] { bitmap.reset(new Bitmap(size, format, static_cast<int>(stride))); }));
  return bitmap;
}

Bitmap::Bitmap(Size size, PixelFormat format, int stride)
    : storage_(stride / sizeof(uint32_t) * size.height),
      palette_(format == PixelFormat::Index8 ? kPaletteSize : 0, kOpaqueWhite),
      surface_(size, stride, format, storage_.data(), palette_.data()),
      has_alpha_(HasAlphaChannel(format)) {
  surface_.SetKeepsAlpha(has_alpha_);
}

void Bitmap::AddLine(std::span<const Pixel> pixels, int y) {
  surface_.Blit(RowSurface(pixels), {0, y, Width(), 1}, {});
}

void Bitmap::GetLine(std::span<Pixel> pixels, int y) const {
  RowSurface(pixels).Blit(surface_, {0, 0, Width(), 1}, {0, y});
}

void Bitmap::AddIndexedLine(std::span<const uint8_t> indices, int y) {
  if (!IsIndexed() || !Bounds().Contains(Point{0, y})) return;
  std::copy_n(indices.begin(), std::min<size_t>(indices.size(), Width()), surface_.GetPixelAddress({0, y}));
}

std::span<const uint8_t> Bitmap::GetIndexedLine(int y) const {
  if (!IsIndexed() || !Bounds().Contains(Point{0, y})) return {};
  return {surface_.GetPixelAddress({0, y}), static_cast<size_t>(Width())};
}

void Bitmap::SetPalette(std::span<const Pixel> palette) {
  if (!IsIndexed()) return;
  std::copy_n(palette.begin(), std::min(palette.size(), palette_.size()), palette_.begin());
  has_alpha_ = std::ranges::any_of(palette_, [](Pixel entry) { return AlphaOf(entry) != 255; });
}

std::unique_ptr<Bitmap> Bitmap::CreateTiled(Size size) const {
  auto tiled = Bounds().IsEmpty() ? nullptr : Create(size, Format());
  if (!tiled) return nullptr;
  tiled->SetPalette(palette_);
  for (int y = 0; y < size.height; y += Height()) {
    for (int x = 0; x < size.width; x += Width()) tiled->surface_.Blit(surface_, Bounds().Offset(x, y), {});
  }
  return tiled;
}

}  // namespace torvi
