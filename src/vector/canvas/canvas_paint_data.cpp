/*
 * Turns stored gradient and pattern settings into span fillers that a renderer can draw with. The
 * setters record geometry, stops or a copied image and drop a filler made from earlier values;
 * GetFiller then builds what is missing and fits it to the transform of the current drawing.
 * Radial and image fillers are kept between calls, a linear one is not. A null filler covers both
 * nothing to draw and a failed creation.
 */
#include "vector/canvas/canvas_paint_data.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "foundation/status.h"
#include "images/bitmap.h"
#include "vector/fillers/gradient_filler.h"
#include "vector/fillers/image_filler.h"
#include "vector/vector_renderer.h"
#include "vector/vector_transform.h"

namespace torvi {

CanvasGradientData::CanvasGradientData() = default;
CanvasGradientData::~CanvasGradientData() = default;

void CanvasGradientData::SetLinear(float x0, float y0, float x1, float y1) {
  radial_ = false;
  x0_ = x0, y0_ = y0, x1_ = x1, y1_ = y1;
  filler_.reset();
}

// Call this before adding stops: AddColorStop turns an offset round as it is stored, so stops
// already present keep their old direction.
void CanvasGradientData::SetRadial(float x0, float y0, float r0, float x1, float y1, float r1) {
  radial_ = true;
  radii_exchanged_ = r0 > r1;
  if (radii_exchanged_) std::swap(r0, r1);
  x0_ = x0, y0_ = y0, r0_ = r0, x1_ = x1, y1_ = y1, r1_ = r1;
  filler_.reset();
}

Status CanvasGradientData::AddColorStop(double offset, Pixel colour) {
  // With the radii exchanged, an offset of 0.25 is stored as 0.75.
  auto stop = static_cast<float>(radii_exchanged_ ? 1 - offset : offset);
  // The search passes equal offsets: among 0, 0.5 and 1, another 0.5 goes in at index 2.
  const auto at = std::upper_bound(offsets_.begin(), offsets_.end(), stop) - offsets_.begin();
  // Both arrays get their room before either changes, so running out of memory leaves them equally
  // long.
  const Status status = TrapFrame::Run([&] {
    offsets_.reserve(offsets_.size() + 1);
    colours_.reserve(colours_.size() + 1);
  });
  if (IsError(status)) return STATUS_NO_MEMORY;
  offsets_.insert(offsets_.begin() + at, stop);
  colours_.insert(colours_.begin() + at, SwapCanvasRedAndBlue(colour));
  filler_.reset();
  return STATUS_OK;
}

VectorSpanFiller* CanvasGradientData::GetFiller(const VectorRenderer& renderer, const VectorTransform& transform) {
  if (offsets_.empty()) return nullptr;
  // Page numbers beyond every float give no gradient to draw.
  for (const float v : {x0_, y0_, r0_, x1_, y1_, r1_})
    if (!std::isfinite(v)) return nullptr;
  if (radial_) {
    if (x0_ == x1_ && y0_ == y1_ && r0_ == r1_) return nullptr;
    // Both radii 0 give no circle to measure the stops along: nothing is drawn.
    if (!(r1_ > 0)) return nullptr;
    VectorTransform inverse = transform;
    if (!inverse.Invert()) inverse = transform;
    if (!filler_) {
      std::vector<float> remapped;
      if (IsError(TrapFrame::Run([&] { remapped.resize(offsets_.size()); }))) return nullptr;
      // The filler is given only the outer radius and measures from the centre, so stops are
      // squeezed into the ring. With radii 10 and 40, offsets 0, 0.5 and 1 become 0.25, 0.625 and
      // 1.
      for (size_t i = 0; i < offsets_.size(); ++i) remapped[i] = offsets_[i] + (1 - offsets_[i]) * (r0_ / r1_);
      if (IsError(renderer.CreateRadialGradient(x0_, y0_, x1_, y1_, r1_, remapped, colours_, &filler_))) return nullptr;
    }
    filler_->SetTransform(transform, inverse);
  } else {
    if (x0_ == x1_ && y0_ == y1_) return nullptr;
    float ax = x0_, ay = y0_, bx = x1_, by = y1_;
    transform.Apply(ax, ay);
    transform.Apply(bx, by);
    // The end points are transformed before creation, so a filler from an earlier transform cannot
    // be reused.
    filler_.reset();
    if (IsError(renderer.CreateLinearGradient(ax, ay, bx, by, offsets_, colours_, &filler_))) return nullptr;
  }
  filler_->spread_x = filler_->spread_y = SpreadMethod::Pad;
  return filler_.get();
}

CanvasPatternData::CanvasPatternData() = default;
CanvasPatternData::~CanvasPatternData() = default;

Status CanvasPatternData::SetImage(const Bitmap& source, SpreadMethod repeat_x, SpreadMethod repeat_y) {
  // The filler was made from image_, so it goes first. A failure further down leaves no image, and
  // GetFiller then returns null.
  filler_.reset();
  image_.reset();
  repeat_x_ = repeat_x;
  repeat_y_ = repeat_y;
  std::unique_ptr<Bitmap> copy = Bitmap::Create(source.GetSize());
  if (!copy) return STATUS_NO_MEMORY;
  std::vector<Pixel> row;
  if (IsError(TrapFrame::Run([&] { row.resize(static_cast<size_t>(source.Width())); }))) return STATUS_NO_MEMORY;
  for (int y = 0; y < source.Height(); ++y) {
    source.GetLine(row, y);
    copy->AddLine(row, y);
  }
  image_ = std::move(copy);
  return STATUS_OK;
}

VectorSpanFiller* CanvasPatternData::GetFiller(const VectorRenderer& renderer, const VectorTransform& transform) {
  if (!image_ || image_->Width() == 0 || image_->Height() == 0) return nullptr;
  if (!filler_ && IsError(renderer.CreateImageFiller(*image_, false, &filler_))) return nullptr;
  filler_->spread_x = repeat_x_;
  filler_->spread_y = repeat_y_;
  filler_->outside_colour = 0;
  filler_->SetTransform(transform, transform.InverseOrIdentity());
  return filler_.get();
}

}  // namespace torvi
