/*
 * Draws, hit-tests or measures SVG shapes and images, depending on hit_mode_, over a stack of
 * pixel targets whose origins are kept in target_rect_. Shape methods build a path in user space;
 * DrawPath carries it through values.transform to FillOrTest, which either notes bounds and hits
 * or shifts the path to target pixels and fills it with renderer_. BeginElement has to run before
 * the shapes of an element so that its gradients are ready. A pushed layer takes the place of the
 * target until PopOffscreen hands it back, and a composite call then blends it into the target
 * below. What is painted or measured gathers in dirty_.
 */
#include "svg/render/svg_canvas.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>
#include <numbers>

#include "foundation/arithmetic.h"
#include "foundation/status.h"
#include "images/bitmap.h"
#include "svg/render/svg_matrix_math.h"
#include "svg/render/svg_pattern.h"
#include "svg/values/svg_status.h"
#include "vector/fillers/gradient_filler.h"
#include "vector/fillers/image_filler.h"
#include "vector/filters/composite_filter.h"
#include "vector/paths/vector_path.h"

namespace torvi {

namespace {

/// Dashes shorter than this still draw their caps.
constexpr float kShortestDash = 1.1920899822825959e-07f;
// The length that StrokeOutline gives to a dash below that threshold, about a hundred times the
// threshold itself, so that a dash of 0 becomes a sliver with ends to cap.
constexpr float kShortDashLength = 1.1920899851247668e-05f;
/// Segments per quarter of a rounded corner, and around an ellipse.
constexpr int kCornerSegments = 8;
// Has to stay a power of two: DrawEllipse wraps its index with a mask of this value less one.
constexpr int kEllipseSegments = 128;
constexpr int kQuality = 4;

/// The paint state keeps red in the low byte; the renderer wants it in the third.
Pixel ToPixel(uint32_t svg_color) {
  // Alpha and green stay in place while red and blue change places: 0x80FF2010 becomes 0x801020FF.
  return (svg_color & 0xff00ff00) | (svg_color & 0xff) << 16 | (svg_color >> 16 & 0xff);
}

// Pad is also the answer for a value outside the enumeration.
SpreadMethod ToSpread(SvgGradientSpread spread) {
  switch (spread) {
    case SvgGradientSpread::Reflect: return SpreadMethod::Reflect;
    case SvgGradientSpread::Repeat: return SpreadMethod::Repeat;
    case SvgGradientSpread::Pad: break;
  }
  return SpreadMethod::Pad;
}

}  // namespace

// The canvas reaches `out` only once its renderer is ready, so every failure leaves `out` null,
// even if it held a canvas before.
Status SvgCanvas::Create(Size size, std::unique_ptr<SvgCanvas>& out) {
  out.reset();
  if (size.IsEmpty()) return STATUS_ERROR;
  std::unique_ptr<SvgCanvas> canvas(new (std::nothrow) SvgCanvas);
  if (!canvas) return STATUS_NO_MEMORY;
  canvas->size_ = size;
  RETURN_IF_ERROR(canvas->renderer_.Init(size.width, size.height, kQuality));
  canvas->Reset(25);
  out = std::move(canvas);
  return STATUS_OK;
}

SvgCanvas::~SvgCanvas() = default;

// BoundsOnly does not count as hit testing. DrawPath then goes by the element's paint kinds rather
// than by AllowsHit, although nothing is painted in that mode either.
bool SvgCanvas::IsHitTesting() const {
  return hit_mode_ == SvgHitMode::Point || hit_mode_ == SvgHitMode::Intersects || hit_mode_ == SvgHitMode::Encloses;
}

// Makes the target cover `wanted`, or the whole canvas if that is empty, at the least cost: keep
// it, slide it, or allocate another. Pixels that both the old and the new place cover survive in
// all three cases.
Status SvgCanvas::PrepareTarget(const Rect& wanted) {
  const Rect area = wanted.IsEmpty() ? Rect{0, 0, size_.width, size_.height} : wanted;
  if (target_ && target_rect_.Contains(area)) return STATUS_OK;
  if (target_ && target_rect_.width >= area.width && target_rect_.height >= area.height) {
    // Slide the target over the area, keeping the pixels that it still covers.
    const int x = std::clamp(target_rect_.x, area.Right() - target_rect_.width, area.x);
    // Each clamp moves the target no further than needed. A target at 0 that is 100 long, asked to
    // cover 80 to 120, has limits 20 and 80 and so goes to 20. The lower limit cannot exceed the
    // upper one, because the target is known to be at least as large as the area.
    const int y = std::clamp(target_rect_.y, area.Bottom() - target_rect_.height, area.y);
    return SlideTarget({x, y});
  }
  return ReplaceTarget(area);
}

/// Moves the target to a new origin in place: the pixels that it still covers are shifted inside the bitmap to
/// where they now belong, and the rest is cleared.
Status SvgCanvas::SlideTarget(Point origin) {
  const Rect moved = Rect::At(origin, target_rect_.GetSize());
  const Rect kept = moved.Intersection(target_rect_);
  if (!kept.IsEmpty()) {
    renderer_.SetRenderTarget(target_.get());
    // A renderer smaller than the target refuses it; a copy does the same work.
    if (renderer_.GetRenderTarget() != target_.get()) return ReplaceTarget(moved);
    // The source is given in old target pixels, followed by the shift. Sliding from 0 to 20 with a
    // width of 100 keeps 20 to 100, which moves by -20 to columns 0 to 80.
    renderer_.MoveRect(kept.x - target_rect_.x, kept.y - target_rect_.y, kept.width, kept.height,
                       target_rect_.x - moved.x, target_rect_.y - moved.y);
  }
  // The kept part in the pixels of the moved target. When nothing is kept the empty rectangle ends
  // at row 0, so the loop clears every row in full.
  const Rect in_target = kept.IsEmpty() ? Rect{} : kept.Offset(-moved.x, -moved.y);
  for (int row = 0; row < moved.height; ++row) {
    Pixel* pixels = target_->Row(row);
    if (row < in_target.y || row >= in_target.Bottom()) {
      std::fill(pixels, pixels + moved.width, Pixel{0});
      continue;
    }
    std::fill(pixels, pixels + in_target.x, Pixel{0});
    std::fill(pixels + in_target.Right(), pixels + moved.width, Pixel{0});
  }
  target_rect_ = moved;
  return STATUS_OK;
}

/// A clear target over `area`, with the pixels of the old target that lie in it.
Status SvgCanvas::ReplaceTarget(const Rect& area) {
  // The old target stays in place until the new one is allocated, so a failed allocation loses
  // neither its pixels nor its position.
  auto fresh = std::make_unique<VectorBufferTarget>();
  RETURN_IF_ERROR(fresh->Allocate(area.width, area.height, TargetFormat::Argb));
  for (int row = 0; row < area.height; ++row) std::memset(fresh->Row(row), 0, sizeof(Pixel) * area.width);
  if (target_) {
    const Rect kept = area.Intersection(target_rect_);
    if (!kept.IsEmpty())
      for (int row = kept.y; row < kept.Bottom(); ++row)
        std::memcpy(fresh->Row(row - area.y) + (kept.x - area.x),
                    target_->Row(row - target_rect_.y) + (kept.x - target_rect_.x), sizeof(Pixel) * kept.width);
  }
  target_ = std::move(fresh);
  target_rect_ = area;
  return STATUS_OK;
}

// Changes only where the target lies; its pixels stay as they are and go along with it.
Status SvgCanvas::MoveTarget(int dx, int dy) {
  if (!target_) return STATUS_ERROR;
  target_rect_ = target_rect_.Offset(dx, dy);
  return STATUS_OK;
}

// `area` is in the same space as target_rect_, and `bitmap_origin` is the point of that space
// where the bitmap's corner lies. Cutting the area to both target and bitmap keeps each row copy
// within bounds; bitmap pixels outside the common part are not touched.
void SvgCanvas::CopyToBitmap(const Rect& area, Bitmap& bitmap, Point bitmap_origin) const {
  if (!target_) return;
  const Rect in_bitmap = Rect::At(bitmap_origin, bitmap.GetSize());
  const Rect common = area.Intersection(target_rect_).Intersection(in_bitmap);
  if (common.IsEmpty()) return;
  for (int y = common.y; y < common.Bottom(); ++y) {
    const Pixel* row = target_->Row(y - target_rect_.y) + (common.x - target_rect_.x);
    const auto destination = bitmap.Row(y - bitmap_origin.y);
    std::copy_n(row, common.width, destination.begin() + (common.x - bitmap_origin.x));
  }
}

// Overwrites pixels rather than blending them, and pays no heed to clip_. A null area means the
// whole target. The dirty area is cleared first, even when there is no target to fill.
void SvgCanvas::FillRect(Pixel colour, const Rect* area) {
  ClearDirtyRect();
  if (!target_) return;
  const Rect fill = (area ? *area : target_rect_).Intersection(target_rect_);
  if (fill.IsEmpty()) return;
  for (int y = fill.y; y < fill.Bottom(); ++y)
    std::fill_n(target_->Row(y - target_rect_.y) + (fill.x - target_rect_.x), fill.width, colour);
}

// Replaces the clip instead of narrowing it. The clip belongs to the current target: PushLayer
// saves it and PopOffscreen brings it back.
void SvgCanvas::SetClipRect(const Rect& clip) { clip_ = clip; }

// How far a new layer may extend. Layers pushed over a transformed one inherit a matrix, so
// without a matrix the bottom of the stack is in view space and its rectangle can be used, widened
// by half its size on each side: 200 by 100 at the origin gives -100, -50 to 300, 150. Under a
// matrix only the current target counts.
Rect SvgCanvas::ReachableArea() const {
  if (target_to_view_) return target_rect_;
  const Rect& view = offscreen_.empty() ? target_rect_ : offscreen_.front().rect;
  return view.Inset(-(view.width / 2), -(view.height / 2));
}

// The cut to ReachableArea bounds the memory that a huge request can take. A request wholly
// outside it becomes empty, and PushLayer refuses that with STATUS_ERROR.
Status SvgCanvas::PushOffscreen(const Rect& wanted) {
  if (!target_) return STATUS_ERROR;
  return PushLayer(wanted.Intersection(ReachableArea()), target_to_view_);
}

// `area` is in the layer's own coordinates and is not cut to ReachableArea, so its size is up to
// the caller. The matrices are combined so that AddDirtyRect can go from the innermost layer to
// the view in one step.
Status SvgCanvas::PushTransformedLayer(const Rect& area, const SvgMatrix& layer_to_target) {
  if (!target_) return STATUS_ERROR;
  return PushLayer(area, target_to_view_ ? SvgMultiply(*target_to_view_, layer_to_target) : layer_to_target);
}

Status SvgCanvas::PushLayer(const Rect& area, const std::optional<SvgMatrix>& target_to_view) {
  if (area.IsEmpty()) return STATUS_ERROR;
  // A layer may be larger than the canvas: the renderer grows to cover it.
  if (area.width > renderer_.GetWidth() || area.height > renderer_.GetHeight())
    RETURN_IF_ERROR(renderer_.Init(std::max(area.width, renderer_.GetWidth()),
                                   std::max(area.height, renderer_.GetHeight()), renderer_.GetQuality()));
  // The spare layer that KeepIfClear put by is used only if its size matches exactly, and it is
  // not cleared again. One of another size is dropped here.
  std::unique_ptr<VectorBufferTarget> layer = std::move(clear_layer_);
  if (!layer || layer->GetWidth() != area.width || layer->GetHeight() != area.height) {
    layer = std::make_unique<VectorBufferTarget>();
    RETURN_IF_ERROR(layer->Allocate(area.width, area.height, TargetFormat::Argb));
    for (int row = 0; row < area.height; ++row) std::memset(layer->Row(row), 0, sizeof(Pixel) * area.width);
  }
  try {
    offscreen_.push_back({std::move(target_), target_rect_, clip_, target_to_view_});
  } catch (const std::bad_alloc&) {
    return STATUS_NO_MEMORY;
  }
  target_ = std::move(layer);
  // Drawing into the layer starts with a clip that is the whole layer; the clip of the target
  // below does not apply until the layer is popped.
  target_rect_ = area;
  clip_ = area;
  target_to_view_ = target_to_view;
  return STATUS_OK;
}

// Gives the top layer to the caller, with its rectangle in `area` for the composite call that
// follows, and restores the target, clip and matrix saved by the matching push. With no layer on
// the stack it returns null and leaves `area` alone.
std::unique_ptr<VectorBufferTarget> SvgCanvas::PopOffscreen(Rect& area) {
  if (offscreen_.empty()) return nullptr;
  std::unique_ptr<VectorBufferTarget> layer = std::move(target_);
  area = target_rect_;
  Offscreen& saved = offscreen_.back();
  target_ = std::move(saved.target);
  target_rect_ = saved.rect;
  clip_ = saved.clip;
  target_to_view_ = saved.to_view;
  offscreen_.pop_back();
  return layer;
}

// Tells whether nothing was drawn in the layer, so that compositing can be skipped. If so the
// layer is taken from the caller, whose pointer is null afterwards, and kept for PushLayer. The
// test is for pixels of exactly 0, since PushLayer relies on the spare being blank. `layer` must
// not be null.
bool SvgCanvas::KeepIfClear(std::unique_ptr<VectorBufferTarget>& layer) {
  for (int y = 0; y < layer->GetHeight(); ++y) {
    const Pixel* row = layer->Row(y);
    if (std::any_of(row, row + layer->GetWidth(), [](Pixel pixel) { return pixel != 0; })) return false;
  }
  clear_layer_ = std::move(layer);
  return true;
}

// Takes a rectangle in the space of the current target. dirty_ itself is in view space, so under a
// matrix the rectangle's mapped bounds are added, rounded outwards: 1.2 to 3.7 becomes 1 to 4.
void SvgCanvas::AddDirtyRect(const Rect& rect) {
  if (rect.IsEmpty()) return;
  if (!target_to_view_) {
    dirty_ = dirty_.Union(rect);
    return;
  }
  const SvgBounds view = SvgTransformBounds(*target_to_view_, static_cast<float>(rect.x), static_cast<float>(rect.y),
                                            static_cast<float>(rect.Right()), static_cast<float>(rect.Bottom()));
  dirty_ = dirty_.Union(Rect::FromEdges(SvgToPixel(std::floor(view.min_x)), SvgToPixel(std::floor(view.min_y)),
                                        SvgToPixel(std::ceil(view.max_x)), SvgToPixel(std::ceil(view.max_y))));
}

// Blends a popped layer into the current target. Both rectangles are in the target's space, and
// the layer's first pixel lies at the corner of `area`. Having no target, no overlap or no opacity
// is a success that leaves the dirty area as it was.
Status SvgCanvas::CompositeOver(const VectorBufferTarget& layer, const Rect& area, uint8_t opacity) {
  if (!target_) return STATUS_OK;
  Rect common = area.Intersection(target_rect_);
  if (clip_) common = common.Intersection(*clip_);
  if (common.IsEmpty() || opacity == 0) return STATUS_OK;
  if (opacity < 255) {
    std::unique_ptr<VectorFilter> faded;
    RETURN_IF_ERROR(renderer_.CreateOpacityFilter(opacity, &faded));
    faded->SetSource(layer, false);
    faded->SetSourceOffset(area.x - target_rect_.x, area.y - target_rect_.y);
    // The filter places its rectangle in the coordinates of whichever of the two lies further up and left.
    const int x = std::min(common.x - area.x, common.x - target_rect_.x);
    // For example, with the layer at 10, the target at 0 and a clip from 15, the choice is between
    // 5 and 15, and 5 counts from the layer's corner.
    const int y = std::min(common.y - area.y, common.y - target_rect_.y);
    RETURN_IF_ERROR(faded->Apply(target_->GetPixels(), target_->GetWidth(), target_->GetHeight(), target_->GetStride(),
                                 x, y, common.width, common.height));
    AddDirtyRect(common);
    return STATUS_OK;
  }
  const VectorCompositeFilter over(CompositeMode::Over);
  for (int y = common.y; y < common.Bottom(); ++y) {
    const Pixel* from = layer.Row(y - area.y) + (common.x - area.x);
    Pixel* to = target_->Row(y - target_rect_.y) + (common.x - target_rect_.x);
    // Layer pixels with zero alpha are passed over, which leaves the target's pixels under the
    // blank parts of a layer untouched.
    for (int x = 0; x < common.width; ++x)
      if (from[x] >> 24) to[x] = over.Combine(from[x], to[x]);
  }
  AddDirtyRect(common);
  return STATUS_OK;
}

Status SvgCanvas::CompositeTransformed(const VectorBufferTarget& layer, const Rect& area,
                                       const SvgMatrix& layer_to_target) {
  if (!target_ || area.IsEmpty()) return STATUS_OK;
  Rect clip = target_rect_;
  if (clip_) clip = clip.Intersection(*clip_);
  if (clip.IsEmpty()) return STATUS_OK;
  // The layer's pixels to the target's: from the layer's corner into its space, then onto the target.
  VectorTransform matrix;
  // Each Multiply adds a step that acts before those already there, so the steps are written last
  // to first. With the target at 3, a scale of 2 and the layer's corner at 5, layer pixel 0 goes
  // to 5, then 10, then 7 in the target.
  matrix.SetTranslate(static_cast<float>(-target_rect_.x), static_cast<float>(-target_rect_.y));
  matrix.Multiply(ToVectorTransform(layer_to_target));
  VectorTransform corner;
  corner.SetTranslate(static_cast<float>(area.x), static_cast<float>(area.y));
  matrix.Multiply(corner);
  VectorPath path;
  RETURN_IF_ERROR(path.MoveTo(0, 0));
  RETURN_IF_ERROR(path.LineTo(static_cast<float>(area.width), 0));
  RETURN_IF_ERROR(path.LineTo(static_cast<float>(area.width), static_cast<float>(area.height)));
  RETURN_IF_ERROR(path.LineTo(0, static_cast<float>(area.height)));
  RETURN_IF_ERROR(path.ClosePath(true));
  path.Transform(matrix);
  VectorImageFiller filler;
  RETURN_IF_ERROR(filler.SetPixels(layer.GetPixels(), layer.GetWidth(), layer.GetHeight(), layer.GetStride(), {}));
  filler.SetTransform(matrix, matrix.InverseOrIdentity());
  filler.spread_x = filler.spread_y = SpreadMethod::Pad;
  renderer_.SetRenderTarget(target_.get());
  renderer_.SetClipRect(static_cast<float>(clip.x - target_rect_.x), static_cast<float>(clip.y - target_rect_.y),
                        static_cast<float>(clip.width), static_cast<float>(clip.height));
  renderer_.even_odd = false;
  renderer_.SetFiller(&filler);
  const Status status = renderer_.FillPath(path, nullptr);
  // The filler is local to this call, so the renderer is set back to a plain colour rather than
  // left with a pointer to it.
  renderer_.SetColor(0);
  // The path is in target pixels by now, while AddPathBounds expects the space of target_rect_, so
  // the origin is added back.
  VectorTransform to_view;
  to_view.SetTranslate(static_cast<float>(target_rect_.x), static_cast<float>(target_rect_.y));
  path.Transform(to_view);
  AddPathBounds(path);
  return status;
}

VectorTransform SvgCanvas::DeviceTransform() const { return ToVectorTransform(values.transform); }

// The curve tolerance is meant for view pixels, and stroking happens in user units: 0.25 under a
// scale of 4 becomes 0.0625. A transform that collapses everything has scale 0, and the fixed
// value avoids the division.
float SvgCanvas::UserTolerance() const {
  const float scale = values.transform.ExpansionFactor();
  return scale > 0 ? values.tolerance / scale : 0.25f;
}

// Builds the filler for one gradient with the target origin and transform of this moment worked
// into it. Stop colours keep their own alpha, and the top byte of `color` fades the gradient as a
// whole. A gradient without stops is an error and leaves `out` null.
Status SvgCanvas::MakeFiller(const SvgGradient& gradient, uint32_t color, std::unique_ptr<VectorGradientFiller>& out) {
  out.reset();
  if (gradient.stops.empty()) return STATUS_ERROR;
  std::vector<float> offsets;
  std::vector<Pixel> colours;
  try {
    for (const SvgGradientStop& stop : gradient.stops) {
      offsets.push_back(stop.offset);
      colours.push_back(ToPixel(stop.color));
    }
  } catch (const std::bad_alloc&) {
    return STATUS_NO_MEMORY;
  }
  // Paint space to target pixels: the target origin, the device transform, the box, the gradient's own.
  VectorTransform matrix;
  matrix.SetTranslate(static_cast<float>(-target_rect_.x), static_cast<float>(-target_rect_.y));
  matrix.Multiply(DeviceTransform());
  if (gradient.units == SvgGradientUnits::ObjectBoundingBox) {
    // Stretches the unit square over the box: with x 10 and width 50, 0.5 becomes 35. The six
    // values run row by row, with the translation third in each row.
    VectorTransform box{gradient.box.width, 0, gradient.box.x, 0, gradient.box.height, gradient.box.y};
    matrix.Multiply(box);
  }
  matrix.Multiply(ToVectorTransform(gradient.transform));
  if (gradient.radial) {
    RETURN_IF_ERROR(renderer_.CreateRadialGradient(gradient.fx, gradient.fy, gradient.cx, gradient.cy, gradient.r,
                                                   offsets, colours, &out));
    out->SetTransform(matrix, matrix.InverseOrIdentity());
  } else {
    // The renderer's gradient runs along a vector in target pixels, with colour lines across it. Under a matrix
    // that skews or scales unevenly the colour lines are no longer across the mapped vector, so the vector is
    // found from where the colour changes fastest: the gradient's parameter is affine in the target's pixels.
    const float dx = gradient.x2 - gradient.x1, dy = gradient.y2 - gradient.y1;
    const float length2 = dx * dx + dy * dy;
    float x1 = gradient.x1, y1 = gradient.y1;
    matrix.Apply(x1, y1);
    // Both ends coincide unless a direction is found below, which is so for a gradient of zero
    // length.
    float x2 = x1, y2 = y1;
    if (length2 > 0) {
      const VectorTransform inverse = matrix.InverseOrIdentity();
      // The parameter's change per target pixel along x and along y.
      const float nx = (inverse.a * dx + inverse.c * dy) / length2;
      const float ny = (inverse.b * dx + inverse.d * dy) / length2;
      // Dividing the rate of change by its squared length gives the step over which the parameter
      // grows by exactly 1. For a gradient from 0, 0 to 10, 0 under x' = x + y, the rates are 0.1
      // and -0.1, n2 is 0.02, and the end is 5, -5. The mapped end, 10, 0, would have tilted the
      // colour lines.
      const float n2 = nx * nx + ny * ny;
      if (n2 > 0) {
        x2 = x1 + nx / n2;
        y2 = y1 + ny / n2;
      }
    }
    RETURN_IF_ERROR(renderer_.CreateLinearGradient(x1, y1, x2, y2, offsets, colours, &out));
  }
  out->spread_x = out->spread_y = ToSpread(gradient.spread);
  out->opacity = static_cast<uint8_t>(color >> 24);
  return STATUS_OK;
}

// Maps one tile to target pixels and lets the Repeat spread cover the rest of the shape with it.
// The filler depends on the current target origin and transform, and FillOrTest makes one for each
// fill.
Status SvgCanvas::MakeTileFiller(const SvgPatternTile& tile, uint32_t color, std::unique_ptr<VectorImageFiller>& out) {
  out.reset(new (std::nothrow) VectorImageFiller);
  if (!out) return STATUS_NO_MEMORY;
  const VectorBufferTarget& pixels = tile.pixels;
  RETURN_IF_ERROR(out->SetPixels(pixels.GetPixels(), pixels.GetWidth(), pixels.GetHeight(), pixels.GetStride(), {}));
  VectorTransform matrix;
  matrix.SetTranslate(static_cast<float>(-target_rect_.x), static_cast<float>(-target_rect_.y));
  matrix.Multiply(DeviceTransform());
  matrix.Multiply(ToVectorTransform(tile.tile_to_user));
  out->SetTransform(matrix, matrix.InverseOrIdentity());
  out->spread_x = out->spread_y = SpreadMethod::Repeat;
  out->opacity = static_cast<uint8_t>(color >> 24);
  return STATUS_OK;
}

// Prepares the gradient fillers for fill and stroke. Since they hold the target origin and the
// transform, this has to come after both are set, and later changes to either would misplace the
// gradient. Running out of memory is reported; a gradient without stops is not, and leaves no
// filler, so FillOrTest paints nothing unless there is a tile. Old fillers go first, so that one
// element cannot paint with another's.
Status SvgCanvas::BeginElement() {
  EndElement();
  if (IsHitTesting() || hit_mode_ == SvgHitMode::BoundsOnly) return STATUS_OK;
  if (values.fill_kind == SvgPaintKind::Server && values.fill_server) {
    const Status status = MakeFiller(*values.fill_server, values.fill_color, fill_filler_);
    if (status == STATUS_NO_MEMORY) return status;
  }
  if (values.stroke_kind == SvgPaintKind::Server && values.stroke_server) {
    const Status status = MakeFiller(*values.stroke_server, values.stroke_color, stroke_filler_);
    if (RanOutOfMemory(status)) return status;
  }
  return STATUS_OK;
}

void SvgCanvas::EndElement() {
  fill_filler_.reset();
  stroke_filler_.reset();
}

// The path has to be in the space of the current target. Rounding the start down and the end up
// takes in pixels that are only partly covered. A path without bounds adds nothing.
void SvgCanvas::AddPathBounds(const VectorPath& path) {
  const std::optional<VectorBounds> drawn = path.GetBounds();
  if (!drawn) return;
  const VectorBounds& bounds = *drawn;
  const int x0 = SvgToPixel(std::floor(bounds.x) + 0.5f);
  const int y0 = SvgToPixel(std::floor(bounds.y) + 0.5f);
  const int x1 = SvgToPixel(std::ceil(bounds.x + bounds.width) + 0.5f);
  const int y1 = SvgToPixel(std::ceil(bounds.y + bounds.height) + 0.5f);
  // Coordinates far outside any picture are clamped, and the span between two such ends exceeds an int.
  AddDirtyRect({x0, y0, SaturateCast<int>(int64_t{x1} - x0), SaturateCast<int>(int64_t{y1} - y0)});
}

// Point mode sets the hit element anew at each match, while the two rectangle modes add to a list,
// where an element whose fill and stroke both match is entered once for each. Encloses looks at
// the path's extent alone, so the fill rule plays no part there.
void SvgCanvas::NoteHit(const VectorPath& path, bool even_odd) {
  switch (hit_mode_) {
    case SvgHitMode::Point:
      if (path.Contains(hit_point_.x, hit_point_.y, even_odd)) SetHitElement(element());
      break;
    case SvgHitMode::Intersects:
      if (path.IntersectsRect(hit_rect_.x, hit_rect_.y, hit_rect_.x + hit_rect_.width, hit_rect_.y + hit_rect_.height,
                              even_odd))
        hit_list().push_back(element());
      break;
    case SvgHitMode::Encloses:
      if (path.InsideRect(hit_rect_.x, hit_rect_.y, hit_rect_.x + hit_rect_.width, hit_rect_.y + hit_rect_.height))
        hit_list().push_back(element());
      break;
    case SvgHitMode::Paint:
    case SvgHitMode::BoundsOnly: break;
  }
}

// Takes a path already carried through the device transform. It is moved to target pixels in place
// and some returns leave it there, so callers pass a copy or an outline that they do not use
// again. The fill rule applies to fills only.
Status SvgCanvas::FillOrTest(VectorPath& path, Paint paint) {
  const bool even_odd = paint == Paint::Fill && values.fill_rule == SvgFillRule::EvenOdd;
  if (hit_mode_ != SvgHitMode::Paint) {
    AddPathBounds(path);
    NoteHit(path, even_odd);
    return STATUS_OK;
  }
  if (!target_) return STATUS_OK;
  Rect clip = target_rect_;
  if (clip_) clip = clip.Intersection(*clip_);
  if (clip.IsEmpty()) return STATUS_OK;
  VectorTransform to_target;
  to_target.SetTranslate(static_cast<float>(-target_rect_.x), static_cast<float>(-target_rect_.y));
  path.Transform(to_target);
  const uint32_t color = paint == Paint::Fill ? values.fill_color : values.stroke_color;
  const SvgPaintKind kind = paint == Paint::Fill ? values.fill_kind : values.stroke_kind;
  VectorSpanFiller* filler = paint == Paint::Fill ? fill_filler_.get() : stroke_filler_.get();
  std::unique_ptr<VectorImageFiller> tile_filler;
  if (const SvgPatternTile* tile = (paint == Paint::Fill ? values.fill_tile : values.stroke_tile).get();
      kind == SvgPaintKind::Server && !filler && tile) {
    RETURN_IF_ERROR(MakeTileFiller(*tile, color, tile_filler));
    filler = tile_filler.get();
  }
  // A gradient made by BeginElement comes before a tile. A paint server that gave neither paints
  // nothing, rather than falling back to the plain colour.
  if (kind == SvgPaintKind::Server && !filler) return STATUS_OK;
  if (filler) {
    renderer_.SetFiller(filler);
  } else {
    renderer_.SetColor(ToPixel(color));
    if ((color >> 24) == 0) return STATUS_OK;
  }
  renderer_.SetRenderTarget(target_.get());
  renderer_.SetClipRect(static_cast<float>(clip.x - target_rect_.x), static_cast<float>(clip.y - target_rect_.y),
                        static_cast<float>(clip.width), static_cast<float>(clip.height));
  renderer_.even_odd = even_odd;
  const Status status = renderer_.FillPath(path, nullptr);
  renderer_.SetColor(0);
  path.Transform(to_target.InverseOrIdentity());
  AddPathBounds(path);
  return status;
}

// Turns the centre line into the outline of its stroke, in whatever space `path` is in.
// values.transform has to describe the way from that space to the view, because the tolerance and
// the dash check both depend on it.
Status SvgCanvas::StrokeOutline(VectorPath& path, float path_length, VectorPath& outline) {
  const float tolerance = UserTolerance();
  path.line_width = values.stroke_width;
  path.line_cap = static_cast<LineCap>(values.line_cap);
  path.line_join = static_cast<LineJoin>(values.line_join);
  path.miter_limit = values.miter_limit;
  VectorPath dashed;
  VectorPath* centre = &path;
  if (values.dashes && !values.dashes->empty()) {
    std::vector<float> pattern(*values.dashes);
    float sum = 0;
    for (size_t i = 0; i < pattern.size(); ++i) {
      // Even places are dashes and odd places are gaps; only dashes are lengthened, so a gap of 0
      // stays 0.
      if (i % 2 == 0 && pattern[i] < kShortestDash) pattern[i] = kShortDashLength;
      sum += pattern[i];
    }
    // An odd count repeats to an even one.
    if (pattern.size() % 2) pattern.insert(pattern.end(), pattern.begin(), pattern.end());
    // A pattern no longer on screen than the tolerance could not be made out, so the line is
    // stroked solid. Dashes of 0.1 and 0.1 at scale 1 with a tolerance of 0.25 end up so. The
    // check also keeps a pattern of zero total from Dash.
    if (sum * values.transform.ExpansionFactor() > values.tolerance) {
      RETURN_IF_ERROR(path.Dash(dashed, values.dash_offset, static_cast<int>(pattern.size()), pattern.data(),
                                path_length > 0 ? path_length : -1));
      dashed.line_width = path.line_width;
      dashed.line_cap = path.line_cap;
      dashed.line_join = path.line_join;
      dashed.miter_limit = path.miter_limit;
      centre = &dashed;
    }
  }
  // Segments that stroking adds to the centre line are taken off again, whether or not it
  // succeeded, so that the path ends with as many as it had. The loop stops if a removal fails.
  const int count = centre->SegmentCount();
  const Status stroked = centre->Stroke(outline, tolerance, 0);
  while (centre->SegmentCount() > count && centre->RemoveLastSegment()) {
  }
  return stroked;
}

// Fills first and strokes over the fill. In hit testing AllowsHit chooses the parts, so a part
// without paint can still be hit. `path` is in user space; a `path_length` of exactly 0 suppresses
// the fill, and a negative one stands for no given length.
Status SvgCanvas::DrawPath(VectorPath& path, float path_length, bool fillable) {
  if (path.SegmentCount() == 0) return STATUS_OK;
  const VectorTransform device = DeviceTransform();
  const bool testing = IsHitTesting();
  const bool fill = testing ? AllowsHit(SvgHitParts::Fill) : values.fill_kind != SvgPaintKind::None;
  const bool stroke = testing ? AllowsHit(SvgHitParts::Stroke) : values.stroke_kind != SvgPaintKind::None;
  if (fill && fillable && path_length != 0) {
    // Transform works in place, and the stroke below still needs the path in user units.
    VectorPath copy;
    RETURN_IF_ERROR(copy.Copy(path));
    copy.Transform(device);
    RETURN_IF_ERROR(FillOrTest(copy, Paint::Fill));
  }
  if (stroke && values.stroke_width > 0) {
    VectorPath outline;
    if (values.vector_effect == SvgVectorEffect::NonScalingStroke) {
      // Stroked in view space, so that the width does not follow the transform.
      VectorPath copy;
      RETURN_IF_ERROR(copy.Copy(path));
      copy.Transform(device);
      // The path is in view space already, so the identity stands in while StrokeOutline works out
      // tolerance and dash size; otherwise the scale would count twice. The real transform is put
      // back before the status is looked at, so a failure cannot leave the identity behind.
      const SvgMatrix kept = values.transform;
      values.transform = SvgMatrix{};
      const Status status = StrokeOutline(copy, path_length, outline);
      values.transform = kept;
      RETURN_IF_ERROR(status);
    } else {
      RETURN_IF_ERROR(StrokeOutline(path, path_length, outline));
      // Stroking before the transform lets an uneven scale or a skew shape the line's width as
      // well as its course.
      outline.Transform(device);
    }
    const SvgFillRule rule = values.fill_rule;
    values.fill_rule = SvgFillRule::NonZero;
    const Status status = FillOrTest(outline, Paint::Stroke);
    values.fill_rule = rule;
    RETURN_IF_ERROR(status);
  }
  return STATUS_OK;
}

// A line encloses no area, so it is marked as not fillable and only its stroke is drawn or tested.
Status SvgCanvas::DrawLine(float x1, float y1, float x2, float y2) {
  VectorPath path;
  RETURN_IF_ERROR(path.MoveTo(x1, y1));
  RETURN_IF_ERROR(path.LineTo(x2, y2));
  return DrawPath(path, -1, false);
}

// An open list of points is still filled; `closed` only adds the last edge to the outline. An
// empty list is refused, since the first point is read before the loop.
Status SvgCanvas::DrawPoints(std::span<const SvgPoint> points, bool closed) {
  if (points.empty()) return SVG_STATUS_BAD_ARGUMENT;
  VectorPath path;
  RETURN_IF_ERROR(path.MoveTo(points[0].x, points[0].y));
  for (const SvgPoint& point : points.subspan(1)) RETURN_IF_ERROR(path.LineTo(point.x, point.y));
  if (closed) RETURN_IF_ERROR(path.ClosePath(true));
  return DrawPath(path);
}

// Only `rx` decides between sharp and rounded corners. The radii are used as given, so with `rx`
// over half the width the top edge would run backwards.
Status SvgCanvas::DrawRect(float x, float y, float w, float h, float rx, float ry) {
  VectorPath path;
  if (rx == 0) {
    RETURN_IF_ERROR(path.MoveTo(x, y));
    RETURN_IF_ERROR(path.LineTo(x + w, y));
    RETURN_IF_ERROR(path.LineTo(x + w, y + h));
    RETURN_IF_ERROR(path.LineTo(x, y + h));
    RETURN_IF_ERROR(path.ClosePath(true));
    return DrawPath(path);
  }
  // Clockwise on the screen from the top edge, as SVG lays out a rectangle's outline, so that dashes fall where
  // they should. Each corner is a quarter of an ellipse, starting at `quadrant` quarter turns past 3 o'clock.
  const auto corner = [&](int quadrant, float cx, float cy) -> Status {
    for (int k = 1; k <= kCornerSegments; ++k) {
      // The first angle is quadrant - 1 quarter turns: quadrant 4 runs from 270 to 360 degrees,
      // which with y pointing down goes from the top to the right-hand side. k starts at 1 because
      // the path already stands at the corner's start. The step of pi / 16 is a quarter turn over
      // kCornerSegments, so the two have to change together.
      const double angle = (quadrant - 1) * std::numbers::pi / 2 + k * std::numbers::pi / 16;
      RETURN_IF_ERROR(
          path.LineTo(cx + static_cast<float>(std::cos(angle)) * rx, cy + static_cast<float>(std::sin(angle)) * ry));
    }
    return STATUS_OK;
  };
  RETURN_IF_ERROR(path.MoveTo(x + rx, y));
  RETURN_IF_ERROR(path.LineTo(x + w - rx, y));
  RETURN_IF_ERROR(corner(4, x + w - rx, y + ry));
  RETURN_IF_ERROR(path.LineTo(x + w, y + h - ry));
  RETURN_IF_ERROR(corner(1, x + w - rx, y + h - ry));
  RETURN_IF_ERROR(path.LineTo(x + rx, y + h));
  RETURN_IF_ERROR(corner(2, x + rx, y + h - ry));
  RETURN_IF_ERROR(path.LineTo(x, y + ry));
  RETURN_IF_ERROR(corner(3, x + rx, y + ry));
  RETURN_IF_ERROR(path.ClosePath(true));
  return DrawPath(path);
}

Status SvgCanvas::DrawEllipse(float cx, float cy, float rx, float ry) {
  // From 3 o'clock, clockwise on the screen.
  VectorPath path;
  RETURN_IF_ERROR(path.MoveTo(cx + rx, cy));
  for (int i = 1; i <= kEllipseSegments; ++i) {
    // The mask turns the last index, 128, into 0, so the final point is computed from angle 0 and
    // meets the start exactly instead of missing it by a rounding error.
    const double angle = 2 * std::numbers::pi / kEllipseSegments * (i & (kEllipseSegments - 1));
    RETURN_IF_ERROR(
        path.LineTo(cx + static_cast<float>(std::cos(angle)) * rx, cy + static_cast<float>(std::sin(angle)) * ry));
  }
  RETURN_IF_ERROR(path.ClosePath(true));
  return DrawPath(path);
}

namespace {

/// The destination of an image in view space.
Status ImageOutline(const SvgRect& destination, const VectorTransform& to_view, VectorPath& path) {
  RETURN_IF_ERROR(path.MoveTo(destination.x, destination.y));
  RETURN_IF_ERROR(path.LineTo(destination.x + destination.width, destination.y));
  RETURN_IF_ERROR(path.LineTo(destination.x + destination.width, destination.y + destination.height));
  RETURN_IF_ERROR(path.LineTo(destination.x, destination.y + destination.height));
  RETURN_IF_ERROR(path.ClosePath(true));
  path.Transform(to_view);
  return STATUS_OK;
}

}  // namespace

// Stands in for drawing when nothing is to be painted: the image's area is added to the bounds,
// and in hit testing the image counts as a fill, whatever its pixels hold.
Status SvgCanvas::NoteImageArea(const SvgRect& destination) {
  if (hit_mode_ == SvgHitMode::Paint) return STATUS_OK;
  VectorPath path;
  RETURN_IF_ERROR(ImageOutline(destination, DeviceTransform(), path));
  AddPathBounds(path);
  if (IsHitTesting() && AllowsHit(SvgHitParts::Fill)) NoteHit(path, false);
  return STATUS_OK;
}

Status SvgCanvas::DrawImage(Bitmap& bitmap, const Rect& source, const SvgRect& destination, float opacity) {
  if (hit_mode_ != SvgHitMode::Paint) return NoteImageArea(destination);
  VectorPath path;
  RETURN_IF_ERROR(ImageOutline(destination, DeviceTransform(), path));
  // An empty source must not get further, as its width and height are divisors below.
  if (!target_ || source.IsEmpty()) return STATUS_OK;
  std::unique_ptr<VectorImageFiller> filler;
  RETURN_IF_ERROR(renderer_.CreateImageFiller(bitmap, false, &filler));
  // Image pixels to target pixels: the source rectangle onto the destination, then the device transform.
  VectorTransform matrix;
  matrix.SetTranslate(static_cast<float>(-target_rect_.x), static_cast<float>(-target_rect_.y));
  matrix.Multiply(DeviceTransform());
  const float sx = destination.width / static_cast<float>(source.width);
  const float sy = destination.height / static_cast<float>(source.height);
  // Scales the source and moves its corner onto the destination's. A source at 10 with width 20
  // going to 100 with width 40 gives a scale of 2 and an offset of 80, so pixel 10 lands on 100
  // and pixel 30 on 140.
  matrix.Multiply({sx, 0, destination.x - source.x * sx, 0, sy, destination.y - source.y * sy});
  filler->SetTransform(matrix, matrix.InverseOrIdentity());
  // Clamping comes first because a float outside the range of a byte has no defined conversion.
  // The added half rounds to the nearest value: 0.5 gives 128.
  filler->opacity = static_cast<uint8_t>(std::clamp(opacity, 0.0f, 1.0f) * 255 + 0.5f);
  filler->spread_x = filler->spread_y = SpreadMethod::Pad;
  Rect clip = target_rect_;
  if (clip_) clip = clip.Intersection(*clip_);
  if (clip.IsEmpty()) return STATUS_OK;
  VectorTransform to_target;
  to_target.SetTranslate(static_cast<float>(-target_rect_.x), static_cast<float>(-target_rect_.y));
  path.Transform(to_target);
  renderer_.SetRenderTarget(target_.get());
  renderer_.SetClipRect(static_cast<float>(clip.x - target_rect_.x), static_cast<float>(clip.y - target_rect_.y),
                        static_cast<float>(clip.width), static_cast<float>(clip.height));
  renderer_.even_odd = false;
  renderer_.SetFiller(filler.get());
  const Status status = renderer_.FillPath(path, nullptr);
  renderer_.SetColor(0);
  // Undoes the shift to target pixels, so that the dirty area is noted in the target's space.
  path.Transform(to_target.InverseOrIdentity());
  AddPathBounds(path);
  return status;
}

}  // namespace torvi
