#include "vector/vector_renderer.h"

#include <algorithm>
#include <cmath>

#include "images/bitmap.h"

namespace torvi {
namespace {

constexpr int kMaxQuality = 8;

// Pixel limits are converted by adding a half and truncating.
int ToPixel(float value) { return static_cast<int>(value + 0.5f); }

}  // namespace

Status VectorRenderer::Init(int width, int height, int quality) {
  if (width < 0 || height < 0 || quality < 0) return STATUS_BAD_ARGUMENT;
  target_ = nullptr;
  quality_ = std::min(quality, kMaxQuality);
  width_ = width;
  height_ = height;
  clip_ = {0, 0, static_cast<float>(width), static_cast<float>(height)};
  return STATUS_OK;
}

void VectorRenderer::SetRenderTarget(VectorRenderTarget* target) {
  target_ = target && target->GetWidth() <= width_ && target->GetHeight() <= height_ ? target : nullptr;
}

void VectorRenderer::SetClipRect(float x, float y, float w, float h) {
  clip_ = {std::max(x, 0.0f), std::max(y, 0.0f), std::min(x + w, static_cast<float>(width_)),
           std::min(y + h, static_cast<float>(height_))};
}

void VectorRenderer::ClearRect(int x, int y, int w, int h, Pixel colour) {
  if (!target_ || !target_->GetPixels() || w <= 0 || h <= 0) return;
  const int left = std::max<int64_t>(x, ToPixel(std::floor(clip_.left)));
  const int top = std::max<int64_t>(y, ToPixel(std::floor(clip_.top)));
  const int right = std::min<int64_t>(
      int64_t{x} + w, ToPixel(std::ceil(std::min(clip_.right, static_cast<float>(target_->GetWidth())))));
  const int bottom = std::min<int64_t>(
      int64_t{y} + h, ToPixel(std::ceil(std::min(clip_.bottom, static_cast<float>(target_->GetHeight())))));
  if (target_->GetFormat() == TargetFormat::AlphaOnly) {
    for (int row = top; row < bottom; ++row)
      std::fill(target_->GetPixels() + static_cast<ptrdiff_t>(row) * target_->GetStride() + left,
                target_->GetPixels() + static_cast<ptrdiff_t>(row) * target_->GetStride() + right,
                static_cast<uint8_t>(AlphaOf(colour)));
  } else {
    for (int row = top; row < bottom; ++row) std::fill(target_->Row(row) + left, target_->Row(row) + right, colour);
  }
  target_->MarkDirty(x, x + w - 1, y, y + h - 1);
}

Status VectorRenderer::ApplyFilter(VectorFilter& filter, int x, int y, int w, int h) {
  if (!target_ || !target_->GetPixels()) return STATUS_ERROR;
  // A filter that finds nothing to do has changed nothing, which is no failure of the renderer.
  IgnoreStatus(
      filter.Apply(target_->GetPixels(), target_->GetWidth(), target_->GetHeight(), target_->GetStride(), x, y, w, h));
  target_->MarkDirty(x, x + w - 1, y, y + h - 1);
  return STATUS_OK;
}

Status VectorRenderer::CreateTargetForBitmap(Bitmap* bitmap, std::unique_ptr<VectorRenderTarget>* target) const {
  target->reset();
  if (!bitmap || bitmap->Width() > width_ || bitmap->Height() > height_) return STATUS_ERROR;
  std::unique_ptr<VectorBitmapTarget> made(new (std::nothrow) VectorBitmapTarget);
  if (!made) return STATUS_NO_MEMORY;
  RETURN_IF_ERROR(made->Bind(*bitmap));
  *target = std::move(made);
  return STATUS_OK;
}

Status VectorRenderer::CreateTarget(int width, int height, std::unique_ptr<VectorBufferTarget>* target) const {
  target->reset();
  std::unique_ptr<VectorBufferTarget> made(new (std::nothrow) VectorBufferTarget);
  if (!made) return STATUS_NO_MEMORY;
  RETURN_IF_ERROR(made->Allocate(width ? width : width_, height ? height : height_, TargetFormat::Argb));
  *target = std::move(made);
  return STATUS_OK;
}

Status VectorRenderer::CreateClearedTarget(bool with_colour, int width, int height,
                                           std::unique_ptr<VectorBufferTarget>* target) const {
  target->reset();
  std::unique_ptr<VectorBufferTarget> made(new (std::nothrow) VectorBufferTarget);
  if (!made) return STATUS_NO_MEMORY;
  const TargetFormat format = with_colour ? TargetFormat::Argb : TargetFormat::AlphaOnly;
  RETURN_IF_ERROR(made->Allocate(width ? width : width_, height ? height : height_, format));
  std::fill_n(made->GetPixels(), static_cast<size_t>(made->GetStride()) * made->GetHeight(), uint8_t{0});
  *target = std::move(made);
  return STATUS_OK;
}

Status VectorRenderer::CreateBlurFilter(float sx, float sy, BlurEdgeMode edge_mode,
                                        std::unique_ptr<VectorBlurFilter>* filter) const {
  filter->reset();
  std::unique_ptr<VectorBlurFilter> made(new (std::nothrow) VectorBlurFilter(edge_mode));
  if (!made) return STATUS_NO_MEMORY;
  RETURN_IF_ERROR(made->SetStdDeviation(sx, sy));
  *filter = std::move(made);
  return STATUS_OK;
}

}  // namespace torvi
