/*
 * Turns rectangles and rows of shape coverage into pixels of the current target, and creates the
 * targets, fillers and filters used with it. Init sizes the working rows and must come before
 * SetRenderTarget, which it undoes. Rectangle fills and the path scan both leave a row's coverage
 * in coverage_ and call CompositeSpan, which applies the mask and then picks alpha, filler or
 * plain colour output. Coverage is a 16-bit sum over the samples of a pixel, so each consumer
 * shifts it down by the same quality-dependent amount to get 0 to 255.
 */
#include "vector/vector_renderer.h"

#include <algorithm>
#include <cmath>
#include <new>

#include "foundation/status.h"
#include "images/bitmap.h"
#include "vector/fillers/gradient_filler.h"
#include "vector/fillers/image_filler.h"
#include "vector/paths/vector_path.h"
#include "vector/scan_conversion.h"

namespace torvi {
namespace {

/// Beyond any target in either direction, and still an int after adding a target's size.
constexpr int kFarPixel = 1000000000;

// Pixel limits are converted by adding a half and truncating; limits beyond any target are clamped first.
int ToPixel(float value) {
  // Written as a negated comparison so that NaN is caught here too and becomes -kFarPixel;
  // converting it or an out-of-range float to int would be undefined.
  if (!(value > -static_cast<float>(kFarPixel))) return -kFarPixel;
  if (!(value < static_cast<float>(kFarPixel))) return kFarPixel;
  return static_cast<int>(value + 0.5f);
}

/// The weight of a 32-bit mask pixel: its luminance times its alpha.
uint32_t MaskValue(const VectorBufferTarget& mask, int x, int y) {
  const uint8_t* row = mask.GetPixels() + static_cast<ptrdiff_t>(y) * mask.GetStride();
  // An alpha-only mask already stores its weight, 0 to 255. For both formats x and y count from
  // the mask's own corner, so callers take the origin off first.
  if (mask.GetFormat() == TargetFormat::AlphaOnly) return row[x];
  const Pixel p = reinterpret_cast<const Pixel*>(row)[x];
  return WeightedLuminance(p) * AlphaOf(p) / (255 * 255);
}

/// The old pixel laid over the new one with the weight of the part that the shape leaves uncovered.
Pixel CopyRule(Pixel destination, Pixel source, uint32_t cover) {
  // The cap keeps the unsigned subtraction from wrapping. With cover 128 over an opaque old pixel,
  // k is (127 * 255) >> 8 = 126; full cover gives 0, and the new pixel then replaces the old one,
  // transparency included.
  const uint32_t k = ((255 - std::min<uint32_t>(cover, 255)) * AlphaOf(destination)) >> 8;
  if (k < 1) return source;
  return BlendPixel(RedOf(destination), GreenOf(destination), BlueOf(destination), k, source);
}

}  // namespace

// May be called again to change size or quality. New buffers are held in locals until every
// allocation has succeeded, so a failure leaves the renderer as it was. Buffers whose size still
// fits are kept.
Status VectorRenderer::Init(int width, int height, int quality) {
  if (width < 0 || height < 0 || quality < 0) return STATUS_BAD_ARGUMENT;
  quality = std::min(quality, kMaxQuality);
  std::unique_ptr<int16_t[]> deltas;
  if (!winding_deltas_) {
    deltas.reset(new (std::nothrow) int16_t[kMaxSubSamples * kMaxSubSamples]());
    if (!deltas) return STATUS_NO_MEMORY;
  }
  std::unique_ptr<uint16_t[]> coverage;
  if (!coverage_ || width != width_) {
    // Two rows in one block: the first width entries hold the shape's coverage, the second width
    // entries the copy scaled by a mask or by a filler's opacity.
    coverage.reset(new (std::nothrow) uint16_t[2 * static_cast<size_t>(std::max(width, 1))]());
    if (!coverage) return STATUS_NO_MEMORY;
  }
  std::unique_ptr<int[]> rows, columns;
  if (!row_heads_ || !column_heads_ || width != width_ || height != height_) {
    rows.reset(new (std::nothrow) int[std::max(height, 1)]);
    columns.reset(new (std::nothrow) int[std::max(width, 1)]);
    if (!rows || !columns) return STATUS_NO_MEMORY;
    // -1 marks an empty edge list; the path scan relies on finding each row and column that way.
    std::fill_n(rows.get(), std::max(height, 1), -1);
    std::fill_n(columns.get(), std::max(width, 1), -1);
  }
  if (deltas) winding_deltas_ = std::move(deltas);
  // The copy-mode rows are sized by the width as well, so they go with the old coverage row and
  // MakeCopyRow builds them again when needed.
  if (coverage) {
    coverage_ = std::move(coverage);
    copy_row_.reset();
    full_coverage_.reset();
  }
  if (rows) {
    row_heads_ = std::move(rows);
    column_heads_ = std::move(columns);
  }
  // The old target may be larger than the new size, so it has to be set again and pass the check
  // in SetRenderTarget.
  target_ = nullptr;
  quality_ = quality;
  width_ = width;
  height_ = height;
  clip_ = {0, 0, static_cast<float>(width), static_cast<float>(height)};
  return STATUS_OK;
}

void VectorRenderer::SetRenderTarget(VectorRenderTarget* target) {
  // The coverage row and the edge lists have room for width_ by height_ pixels, so a larger target
  // is refused. No status tells of it here; the next FillRect or FillPath returns STATUS_ERROR.
  target_ = target && target->GetWidth() <= width_ && target->GetHeight() <= height_ ? target : nullptr;
}

void VectorRenderer::SetClipRect(float x, float y, float w, float h) {
  // Replaces the former clip instead of intersecting with it. The far edges are computed before
  // the near ones are clamped: x = -10 with w = 30 gives 0 to 20, not 0 to 30. A clip that ends up
  // with right below left lets nothing through.
  clip_ = {x, y, x + w, y + h};
  if (x < 0) clip_.left = 0;
  if (clip_.right > static_cast<float>(width_)) clip_.right = static_cast<float>(width_);
  if (y < 0) clip_.top = 0;
  if (clip_.bottom > static_cast<float>(height_)) clip_.bottom = static_cast<float>(height_);
}

// Takes one row's inclusive run of pixels, x0 to x1.
void VectorRenderer::DirtyBox::Add(int y, int x0, int x1) {
  min_x = std::min(min_x, x0);
  max_x = std::max(max_x, x1);
  min_y = std::min(min_y, y);
  max_y = std::max(max_y, y);
}

const VectorBufferTarget* VectorRenderer::UsableMask(const VectorBufferTarget* mask) const {
  // A mask has to cover the whole target, since MaskCoverage reads it without bounds checks. For a
  // target 100 wide and origin_x = -20 the mask must be at least 120 wide. A mask that falls short
  // is ignored, and the shape is drawn unmasked.
  if (!mask || !mask->GetPixels() || mask->origin_x > 0 || mask->origin_y > 0) return nullptr;
  if (int64_t{mask->GetWidth()} + mask->origin_x < target_->GetWidth() ||
      int64_t{mask->GetHeight()} + mask->origin_y < target_->GetHeight())
    return nullptr;
  return mask;
}

Status VectorRenderer::FillRect(int x, int y, int w, int h, VectorBufferTarget* mask) {
  if (!target_ || !target_->GetPixels()) return STATUS_ERROR;
  if (w <= 0 || h <= 0) return STATUS_OK;
  // Clip edges round outwards to whole pixels, so a rectangle has no soft edges: a clip from 2.3
  // to 7.6 admits pixels 2 to 7. The sums are 64-bit because x + w may pass the int range.
  const int64_t left = std::max<int64_t>(x, ToPixel(std::floor(clip_.left)));
  const int64_t top = std::max<int64_t>(y, ToPixel(std::floor(clip_.top)));
  const int64_t right = std::min<int64_t>(
      int64_t{x} + w, ToPixel(std::ceil(std::min(clip_.right, static_cast<float>(target_->GetWidth())))));
  const int64_t bottom = std::min<int64_t>(
      int64_t{y} + h, ToPixel(std::ceil(std::min(clip_.bottom, static_cast<float>(target_->GetHeight())))));
  if (right <= left || bottom <= top) return STATUS_OK;
  const auto x0 = static_cast<int>(left), x1 = static_cast<int>(right) - 1;
  const auto y0 = static_cast<int>(top), y1 = static_cast<int>(bottom) - 1;
  const VectorBufferTarget* usable = UsableMask(mask);

  // An opaque colour without a mask gives the same pixels in source-over and copy mode, so the
  // rows are filled directly.
  if (!usable && !filler_ && AlphaOf(colour_) == 255 && target_->GetFormat() == TargetFormat::Argb) {
    for (int row = y0; row <= y1; ++row) std::fill(target_->Row(row) + x0, target_->Row(row) + x1 + 1, colour_);
    target_->MarkDirty(x0, x1, y0, y1);
    return STATUS_OK;
  }
  const int shift = CoverageShift(quality_);
  // The value the path scan gives a fully covered pixel, 255 for each of its 1 << shift samples.
  // At quality 4 that is 255 << 4 = 4080; at the highest quality 65280, which still fits 16 bits.
  // One row serves the whole rectangle, because masks and opacity write their results to the
  // second half.
  std::fill(coverage_.get() + x0, coverage_.get() + x1 + 1, static_cast<uint16_t>(255 << shift));
  DirtyBox dirty = EmptyDirtyBox();
  Status status = STATUS_OK;
  for (int row = y0; row <= y1 && IsOk(status); ++row) {
    // Fresh for each row, since a mask may narrow the span differently in each.
    int from = x0, to = x1;
    status = CompositeSpan(row, from, to, usable);
    if (from <= to) dirty.Add(row, from, to);
  }
  // Hands the row back zeroed, as CoverRows does after each row it draws.
  std::fill(coverage_.get() + x0, coverage_.get() + x1 + 1, uint16_t{0});
  if (!dirty.IsEmpty()) target_->MarkDirty(dirty.min_x, dirty.max_x, dirty.min_y, dirty.max_y);
  return status;
}

// Sets pixels to the colour, alpha included, without blending. Under a transform the rectangle
// becomes a path and goes through FillPath in copy mode, so its slanted edges still mix with the
// old pixels.
void VectorRenderer::ClearRect(int x, int y, int w, int h, Pixel colour, const VectorTransform* transform) {
  if (!target_ || !target_->GetPixels() || w <= 0 || h <= 0) return;
  if (transform) {
    VectorPath rectangle;
    const auto fx = static_cast<float>(x), fy = static_cast<float>(y);
    const auto fr = static_cast<float>(int64_t{x} + w), fb = static_cast<float>(int64_t{y} + h);
    if (IsError(rectangle.MoveTo(fx, fy)) || IsError(rectangle.LineTo(fr, fy)) || IsError(rectangle.LineTo(fr, fb)) ||
        IsError(rectangle.LineTo(fx, fb)) || IsError(rectangle.ClosePath(true)))
      return;
    rectangle.Transform(*transform);
    // FillPath takes its paint from these members, so they are swapped for the call and put back
    // whatever it returns. The early return above comes before the swap and has nothing to
    // restore.
    const Pixel old_colour = colour_;
    VectorSpanFiller* old_filler = filler_;
    const bool old_mode = source_over_;
    colour_ = colour;
    filler_ = nullptr;
    source_over_ = false;
    IgnoreStatus(FillPath(rectangle, nullptr));
    colour_ = old_colour;
    filler_ = old_filler;
    source_over_ = old_mode;
    return;
  }
  const int left = static_cast<int>(std::max<int64_t>(x, ToPixel(std::floor(clip_.left))));
  const int top = static_cast<int>(std::max<int64_t>(y, ToPixel(std::floor(clip_.top))));
  const int right = static_cast<int>(std::min<int64_t>(
      int64_t{x} + w, ToPixel(std::ceil(std::min(clip_.right, static_cast<float>(target_->GetWidth()))))));
  const int bottom = static_cast<int>(std::min<int64_t>(
      int64_t{y} + h, ToPixel(std::ceil(std::min(clip_.bottom, static_cast<float>(target_->GetHeight()))))));
  // A rectangle wholly outside the clip or the target sets nothing, though it is still reported.
  for (int row = top; row < bottom && left < right; ++row) {
    if (target_->GetFormat() == TargetFormat::AlphaOnly) {
      uint8_t* bytes = target_->GetPixels() + static_cast<ptrdiff_t>(row) * target_->GetStride();
      // An alpha-only target keeps just the colour's alpha.
      std::fill(bytes + left, bytes + right, static_cast<uint8_t>(AlphaOf(colour)));
    } else {
      std::fill(target_->Row(row) + left, target_->Row(row) + right, colour);
    }
  }
  target_->MarkDirty(x, static_cast<int>(std::min<int64_t>(int64_t{x} + w - 1, INT32_MAX)), y,
                     static_cast<int>(std::min<int64_t>(int64_t{y} + h - 1, INT32_MAX)));
}

// Neither the clip nor the target's bounds are applied: the block and its destination must both
// lie inside the target. Nothing is marked dirty either.
void VectorRenderer::MoveRect(int x, int y, int w, int h, int dx, int dy) {
  if (!target_ || !target_->GetPixels() || target_->GetFormat() != TargetFormat::Argb || w <= 0 || h <= 0) return;
  if (dx == 0 && dy == 0) return;
  // Rows bottom-up when moving down and pixels right to left when moving right, so that nothing is overwritten
  // before it is read.
  const auto move_row = [&](int row) { std::copy_n(target_->Row(row) + x, w, target_->Row(row + dy) + x + dx); };
  // With dy other than 0 a row is copied into a different row, so the order of the rows is what
  // matters and dx may have either sign.
  if (dy > 0) {
    for (int row = y + h - 1; row >= y; --row) move_row(row);
  } else if (dy < 0) {
    for (int row = y; row < y + h; ++row) move_row(row);
  } else if (dx > 0) {
    for (int row = y; row < y + h; ++row)
      std::copy_backward(target_->Row(row) + x, target_->Row(row) + x + w, target_->Row(row) + x + dx + w);
  } else {
    for (int row = y; row < y + h; ++row)
      std::copy(target_->Row(row) + x, target_->Row(row) + x + w, target_->Row(row) + x + dx);
  }
}

// The mask comes first, as it may narrow or empty the span; x0 and x1 return what is left, so that
// callers mark just that as dirty. An alpha-only target then takes the coverage itself and uses
// neither filler nor colour, and a filler takes precedence over the colour.
Status VectorRenderer::CompositeSpan(int y, int& x0, int& x1, const VectorBufferTarget* mask) {
  const uint16_t* coverage = mask ? MaskCoverage(y, x0, x1, *mask) : coverage_.get();
  if (x0 > x1) return STATUS_OK;
  if (target_->GetFormat() == TargetFormat::AlphaOnly) {
    CompositeAlphaSpan(y, x0, x1, coverage);
    return STATUS_OK;
  }
  if (filler_) return FillSpan(y, x0, x1, coverage);
  PaintColourSpan(y, x0, x1, coverage);
  return STATUS_OK;
}

const uint16_t* VectorRenderer::MaskCoverage(int y, int& x0, int& x1, const VectorBufferTarget& mask) {
  const uint16_t* coverage = coverage_.get();
  // The original coverage stays untouched, because FillRect uses it again for the next row. Full
  // coverage at quality 4 under a mask value of 128 becomes 4080 * 128 / 255 = 2048, which shifts
  // down to 128. Ends that the mask hides are then trimmed, in copy mode too, so those pixels keep
  // their old values.
  uint16_t* scaled = coverage_.get() + width_;
  for (int x = x0; x <= x1; ++x)
    scaled[x] = static_cast<uint16_t>(coverage[x] * MaskValue(mask, x - mask.origin_x, y - mask.origin_y) / 255);
  while (x0 <= x1 && !scaled[x0]) ++x0;
  while (x1 >= x0 && !scaled[x1]) --x1;
  return scaled;
}

void VectorRenderer::CompositeAlphaSpan(int y, int x0, int x1, const uint16_t* coverage) {
  const int shift = CoverageShift(quality_);
  uint8_t* row = target_->GetPixels() + static_cast<ptrdiff_t>(y) * target_->GetStride();
  for (int x = x0; x <= x1; ++x) {
    const uint32_t cover = coverage[x] >> shift;
    // In source-over, overlapping shapes add up and stop at 255: 200 and 100 give 255. Copy mode
    // stores the new coverage, zeros included.
    row[x] = static_cast<uint8_t>(source_over_ ? std::min<uint32_t>(255, row[x] + cover) : cover);
  }
}

Status VectorRenderer::FillSpan(int y, int x0, int x1, const uint16_t* coverage) {
  const int shift = CoverageShift(quality_);
  Pixel* row = target_->Row(y);
  const uint32_t opacity = filler_->opacity;
  // A fully transparent filler leaves the target as it is, in copy mode as well.
  if (opacity == 0) return STATUS_OK;
  if (source_over_) {
    if (opacity < 255) {
      // After a mask, coverage already points at this half; each entry is read before it is
      // overwritten, so scaling in place works. The factor is opacity + 1 over 256: opacity 127
      // turns 4080 into 2040. At 255 it would be 1, so the pass is skipped.
      uint16_t* scaled = coverage_.get() + width_;
      for (int x = x0; x <= x1; ++x) scaled[x] = static_cast<uint16_t>((coverage[x] * (opacity + 1)) >> 8);
      coverage = scaled;
    }
    filler_->Fill(row, y, x0, x1, coverage, shift);
    return STATUS_OK;
  }
  // Copy mode: the filler paints its colours over nothing, and the shape's coverage then decides how much of the
  // old pixel stays.
  if (!copy_row_) RETURN_IF_ERROR(MakeCopyRow());
  // The filler blends over what the row holds, so colours left from an earlier span would show
  // through.
  std::fill(copy_row_.get() + x0, copy_row_.get() + x1 + 1, Pixel{0});
  filler_->Fill(copy_row_.get(), y, x0, x1, full_coverage_.get(), 0);
  for (int x = x0; x <= x1; ++x) {
    Pixel source = copy_row_[x];
    // Opacity goes into the source's alpha here and not into the coverage, which in copy mode
    // decides how much of the old pixel stays. A fully covered pixel with an opaque source and
    // opacity 127 ends with alpha 127 and no trace of the old colour.
    if (opacity < 255) source = WithAlpha(source, (AlphaOf(source) * (opacity + 1)) >> 8);
    row[x] = CopyRule(row[x], source, coverage[x] >> shift);
  }
  return STATUS_OK;
}

Status VectorRenderer::MakeCopyRow() {
  copy_row_.reset(new (std::nothrow) Pixel[static_cast<size_t>(std::max(width_, 1))]);
  full_coverage_.reset(new (std::nothrow) uint16_t[static_cast<size_t>(std::max(width_, 1))]);
  if (!copy_row_ || !full_coverage_) {
    // FillSpan tests copy_row_ alone to see whether both rows exist, so it must not stay set when
    // the other allocation failed.
    copy_row_.reset();
    return STATUS_NO_MEMORY;
  }
  // Used with a shift of 0, so 255 means full coverage whatever the quality.
  std::fill_n(full_coverage_.get(), std::max(width_, 1), static_cast<uint16_t>(255));
  return STATUS_OK;
}

void VectorRenderer::PaintColourSpan(int y, int x0, int x1, const uint16_t* coverage) {
  const int shift = CoverageShift(quality_);
  Pixel* row = target_->Row(y);
  if (!source_over_) {
    // Runs even for a transparent colour, since copying one is how a shape erases what lies under
    // it.
    for (int x = x0; x <= x1; ++x) row[x] = CopyRule(row[x], colour_, coverage[x] >> shift);
    return;
  }
  const Pixel colour = colour_;
  const uint32_t alpha = AlphaOf(colour);
  if (alpha == 0) return;
  const uint32_t red = RedOf(colour), green = GreenOf(colour), blue = BlueOf(colour);
  // An opaque colour, the common case, covers each pixel as the shape does; apart so that its loop stays short.
  if (alpha == 255) {
    for (int x = x0; x <= x1; ++x) {
      const uint32_t cover = coverage[x] >> shift;
      // Stored directly because BlendPixel is meant for partial coverage, up to 254, and would end
      // one step short of the colour.
      if (cover >= 255)
        row[x] = colour;
      else if (cover > 0)
        row[x] = BlendPixel(red, green, blue, cover, row[x]);
    }
    return;
  }
  for (int x = x0; x <= x1; ++x) {
    // Adding 1 lets full coverage keep the whole alpha: 255 with alpha 128 gives (256 * 128) >> 8
    // = 128. Zero coverage stays 0, as alpha alone is below 256.
    const uint32_t cover = (((coverage[x] >> shift) + 1) * alpha) >> 8;
    if (cover >= 255)
      row[x] = colour;
    else if (cover > 0)
      row[x] = BlendPixel(red, green, blue, cover, row[x]);
  }
}

// The filter works on the target's memory with the rectangle as given; the clip is not applied.
// Statuses other than lack of memory become STATUS_OK, and the area is marked dirty even then.
Status VectorRenderer::ApplyFilter(VectorFilter& filter, int x, int y, int w, int h) {
  if (!target_ || !target_->GetPixels()) return STATUS_ERROR;
  const Status status =
      filter.Apply(target_->GetPixels(), target_->GetWidth(), target_->GetHeight(), target_->GetStride(), x, y, w, h);
  // A filter that finds nothing to do has changed nothing, which is no failure of the renderer; one that ran out
  // of memory is.
  if (RanOutOfMemory(status)) return status;
  // Cuts the reported area to the target as inclusive bounds, in 64 bits because x + w may
  // overflow an int.
  const int64_t right = std::min<int64_t>(int64_t{x} + w, target_->GetWidth()) - 1;
  const int64_t bottom = std::min<int64_t>(int64_t{y} + h, target_->GetHeight()) - 1;
  const int left = std::max(x, 0), top = std::max(y, 0);
  if (right >= left && bottom >= top) target_->MarkDirty(left, static_cast<int>(right), top, static_cast<int>(bottom));
  return STATUS_OK;
}

Status VectorRenderer::CreateTargetForBitmap(Bitmap* bitmap, std::unique_ptr<VectorRenderTarget>* target) const {
  target->reset();
  // The same size limit as in SetRenderTarget, so a target made here can be set as long as Init
  // has not changed the size since.
  if (!bitmap || bitmap->Width() > width_ || bitmap->Height() > height_) return STATUS_ERROR;
  std::unique_ptr<VectorBitmapTarget> made(new (std::nothrow) VectorBitmapTarget);
  if (!made) return STATUS_NO_MEMORY;
  // The target keeps a pointer to the bitmap and may write to it when destroyed, so the bitmap has
  // to outlive it.
  RETURN_IF_ERROR(made->Bind(*bitmap));
  *target = std::move(made);
  return STATUS_OK;
}

Status VectorRenderer::CreateTarget(int width, int height, std::unique_ptr<VectorBufferTarget>* target) const {
  target->reset();
  std::unique_ptr<VectorBufferTarget> made(new (std::nothrow) VectorBufferTarget);
  if (!made) return STATUS_NO_MEMORY;
  // A width or height of 0 stands for the renderer's own, each taken separately. The pixels are
  // left uninitialised, and a size beyond the renderer's can be allocated but not set as render
  // target.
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
  // Zero bytes are transparent in both formats. Rows have no padding, so stride times height is
  // the whole buffer.
  std::fill_n(made->GetPixels(), static_cast<size_t>(made->GetStride()) * made->GetHeight(), uint8_t{0});
  *target = std::move(made);
  return STATUS_OK;
}

Status VectorRenderer::CreateLinearGradient(float x1, float y1, float x2, float y2, std::span<const float> offsets,
                                            std::span<const Pixel> colours,
                                            std::unique_ptr<VectorGradientFiller>* filler) const {
  filler->reset();
  // Offsets and colours pair up by index. The upper limit is there because the filler counts its
  // stops in an int.
  if (offsets.size() != colours.size() || offsets.size() > INT32_MAX) return STATUS_BAD_ARGUMENT;
  std::unique_ptr<VectorGradientFiller> made(new (std::nothrow) VectorGradientFiller);
  if (!made) return STATUS_NO_MEMORY;
  // Comes before the stops, as it tells the filler how many there will be.
  RETURN_IF_ERROR(made->InitLinear(static_cast<int>(offsets.size()), x1, y1, x2, y2));
  for (size_t i = 0; i < offsets.size(); ++i) made->SetStop(static_cast<int>(i), offsets[i], colours[i]);
  *filler = std::move(made);
  return STATUS_OK;
}

Status VectorRenderer::CreateRadialGradient(float fx, float fy, float cx, float cy, float r,
                                            std::span<const float> offsets, std::span<const Pixel> colours,
                                            std::unique_ptr<VectorGradientFiller>* filler) const {
  filler->reset();
  if (offsets.size() != colours.size() || offsets.size() > INT32_MAX) return STATUS_BAD_ARGUMENT;
  std::unique_ptr<VectorGradientFiller> made(new (std::nothrow) VectorGradientFiller);
  if (!made) return STATUS_NO_MEMORY;
  // The argument order changes here: fx and fy come first in this method but last in InitRadial.
  RETURN_IF_ERROR(made->InitRadial(static_cast<int>(offsets.size()), cx, cy, r, fx, fy));
  for (size_t i = 0; i < offsets.size(); ++i) made->SetStop(static_cast<int>(i), offsets[i], colours[i]);
  *filler = std::move(made);
  return STATUS_OK;
}

Status VectorRenderer::CreateImageFiller(Bitmap& bitmap, bool premultiplied,
                                         std::unique_ptr<VectorImageFiller>* filler) const {
  filler->reset();
  std::unique_ptr<VectorImageFiller> made(new (std::nothrow) VectorImageFiller);
  if (!made) return STATUS_NO_MEMORY;
  // The caller's pointer is filled after this succeeds, so on failure it stays null instead of
  // holding a filler without an image.
  RETURN_IF_ERROR(made->SetBitmap(bitmap, premultiplied));
  *filler = std::move(made);
  return STATUS_OK;
}

Status VectorRenderer::CreateBlurFilter(float sx, float sy, BlurEdgeMode edge_mode,
                                        std::unique_ptr<VectorBlurFilter>* filter) const {
  filter->reset();
  std::unique_ptr<VectorBlurFilter> made(new (std::nothrow) VectorBlurFilter(edge_mode));
  if (!made) return STATUS_NO_MEMORY;
  // Deviations that the filter refuses end the call with its status, and the caller gets no
  // filter.
  RETURN_IF_ERROR(made->SetStdDeviation(sx, sy));
  *filter = std::move(made);
  return STATUS_OK;
}

}  // namespace torvi
