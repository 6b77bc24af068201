/*
 * Draws a script's canvas calls into a pixel target through the vector renderer. The path methods
 * collect segments in path_ in the coordinates the script gives; Fill, Stroke, Clip and
 * IsPointInPath apply the transform that is in force when they run. Fills, strokes and images set
 * a paint on the renderer and then meet in DrawPath, which deals with the composite operator and
 * the clip. Save and Restore stack the drawing state, but not the path. ToFloat turns away numbers
 * that have no finite float before they reach the path.
 */
#include "vector/canvas/canvas_context_2d.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <numbers>

#include "foundation/status.h"
#include "images/bitmap.h"
#include "vector/canvas/canvas_paint_data.h"
#include "vector/fillers/image_filler.h"
#include "vector/filters/vector_filter.h"
#include "vector/render_target.h"
#include "vector/vector_renderer.h"

namespace torvi {
namespace {

// Curves and arcs are flattened to this in the coordinates they are given in.
constexpr float kTolerance = 0.25f;
// Radians and degrees, the arc code's pair whose round trip keeps an angle.
constexpr float kArcRadiansToDegrees = 57.29747f;
// The two factors multiply to one within float precision, so neither can change alone. A clockwise
// turn from 0 to 2 pi comes out at about 360.01 degrees, which the clamp in ArcDegrees brings back
// to 360.
constexpr float kArcDegreesToRadians = 0.017452778f;

// Ties a script's operator name to its code and the filter's mode. The source and destination
// forms share a mode, since DrawPath tells them apart by which image it makes the filter's source.
struct OperatorName {
  std::u16string_view name;
  CanvasOperator code;
  CompositeMode mode;
};
constexpr OperatorName kOperators[] = {
    {u"source-atop", CanvasOperator::SourceAtop, CompositeMode::Atop},
    {u"source-in", CanvasOperator::SourceIn, CompositeMode::In},
    {u"source-out", CanvasOperator::SourceOut, CompositeMode::Out},
    {u"source-over", CanvasOperator::SourceOver, CompositeMode::Over},
    {u"destination-atop", CanvasOperator::DestinationAtop, CompositeMode::Atop},
    {u"destination-in", CanvasOperator::DestinationIn, CompositeMode::In},
    {u"destination-out", CanvasOperator::DestinationOut, CompositeMode::Out},
    {u"destination-over", CanvasOperator::DestinationOver, CompositeMode::Over},
    {u"lighter", CanvasOperator::Lighter, CompositeMode::Lighter},
    {u"copy", CanvasOperator::Copy, CompositeMode::Copy},
    {u"xor", CanvasOperator::Xor, CompositeMode::Xor},
};
// Positions in these two lists are cast to LineCap and LineJoin and back, so their order must
// match the enums.
constexpr std::u16string_view kCaps[] = {u"butt", u"round", u"square"};
constexpr std::u16string_view kJoins[] = {u"miter", u"round", u"bevel"};

/// The operators whose result lands in the drawing layer, with the canvas as the filter's source.
bool IsDestinationOperator(CanvasOperator op) {
  // Tests a range, so the destination operators must stay next to each other in CanvasOperator.
  return op >= CanvasOperator::DestinationAtop && op <= CanvasOperator::DestinationOver;
}

/// A script's number as the renderer's float, when it is one: a finite double can be beyond every float.
std::optional<float> ToFloat(double value) {
  const auto narrowed = static_cast<float>(value);
  if (!std::isfinite(narrowed)) return std::nullopt;
  return narrowed;
}

/// Pixel bounds far beyond any canvas are clamped before they become integers.
int ToPixelBound(float value) { return static_cast<int>(std::clamp(value, -1e9f, 1e9f)); }

template <size_t N>
std::optional<int32_t> FindName(const std::u16string_view (&names)[N], std::u16string_view name) {
  for (size_t i = 0; i < N; ++i)
    if (names[i] == name) return static_cast<int32_t>(i);
  return std::nullopt;
}

}  // namespace

CanvasContext2D::CanvasContext2D(CanvasBackend* backend, VectorRenderer* renderer)
    : canvas_(backend), renderer_(renderer) {
  ResetState();
}

CanvasContext2D::~CanvasContext2D() = default;

// The last reference deletes the object, so it must live on the heap and not be used by that
// caller afterwards.
void CanvasContext2D::Release() {
  if (--references_ == 0) delete this;
}

void CanvasContext2D::Detach() {
  // The filter and the layer read the backend's pixels.
  filter_.reset();
  layer_.reset();
  canvas_ = nullptr;
  renderer_ = nullptr;
  target_ = nullptr;
}

Status CanvasContext2D::SetTarget(VectorBufferTarget* target) {
  // The layer has the old target's size and the filter may still refer to its pixels. DrawPath
  // makes both again when an operator needs them.
  layer_.reset();
  filter_.reset();
  has_current_point_ = false;
  target_ = target;
  return path_.Reset(0);
}

void CanvasContext2D::ResetState() {
  state_ = CanvasState{};
  DropFilter();
}

// Gradients and patterns are held as plain pointers. The saved states must lose them too, or a
// later Restore would bring a stale one back.
void CanvasContext2D::ForgetPaints() {
  const auto forget = [](CanvasState& state) {
    state.fill_gradient = state.stroke_gradient = nullptr;
    state.fill_pattern = state.stroke_pattern = nullptr;
  };
  forget(state_);
  std::ranges::for_each(saved_, forget);
}

void CanvasContext2D::DropFilter() { filter_.reset(); }

Status CanvasContext2D::Save() {
  return TrapFrame::Run([&] { saved_.push_back(state_); });
}

// Does nothing when no state is saved. The filter goes because the restored state may have another
// operator.
void CanvasContext2D::Restore() {
  if (saved_.empty()) return;
  state_ = std::move(saved_.back());
  saved_.pop_back();
  DropFilter();
}

// Index 0 is the current state and 1 the one saved last: with three saved, index 3 gives saved_[0]
// and index 4 null. A pointer to a saved state may dangle after the next Save or Restore.
const CanvasState* CanvasContext2D::GetState(int index) const {
  if (index == 0) return &state_;
  if (index < 0 || index > static_cast<int>(saved_.size())) return nullptr;
  return &saved_[saved_.size() - static_cast<size_t>(index)];
}

void CanvasContext2D::SetGlobalAlpha(double alpha) {
  // The comparison also turns away NaN. The product is cut, not rounded: 0.5 gives 127.
  if (alpha >= 0 && alpha <= 1) state_.global_alpha = static_cast<uint8_t>(alpha * 255);
}

void CanvasContext2D::SetCompositeOperation(std::u16string_view name) {
  for (const auto& entry : kOperators) {
    if (entry.name != name) continue;
    // The filter was made for the old operator's mode.
    if (entry.code != state_.composite) DropFilter();
    state_.composite = entry.code;
  }
}

std::u16string_view CanvasContext2D::GetCompositeOperation() const {
  for (const auto& entry : kOperators)
    if (entry.code == state_.composite) return entry.name;
  return u"source-over";
}

void CanvasContext2D::SetStrokeColor(Pixel canvas_colour) {
  // Colours are kept in the renderer's channel order, and the getters swap them back. A plain
  // colour has to clear gradient and pattern, because SelectPaint prefers those.
  state_.stroke_colour = SwapCanvasRedAndBlue(canvas_colour);
  state_.stroke_gradient = nullptr;
  state_.stroke_pattern = nullptr;
}
void CanvasContext2D::SetStrokeGradient(CanvasGradientData* gradient) {
  state_.stroke_gradient = gradient;
  state_.stroke_pattern = nullptr;
}
void CanvasContext2D::SetStrokePattern(CanvasPatternData* pattern) {
  state_.stroke_pattern = pattern;
  state_.stroke_gradient = nullptr;
}
void CanvasContext2D::SetFillColor(Pixel canvas_colour) {
  state_.fill_colour = SwapCanvasRedAndBlue(canvas_colour);
  state_.fill_gradient = nullptr;
  state_.fill_pattern = nullptr;
}
void CanvasContext2D::SetFillGradient(CanvasGradientData* gradient) {
  state_.fill_gradient = gradient;
  state_.fill_pattern = nullptr;
}
void CanvasContext2D::SetFillPattern(CanvasPatternData* pattern) {
  state_.fill_pattern = pattern;
  state_.fill_gradient = nullptr;
}
Pixel CanvasContext2D::GetStrokeColor() const { return SwapCanvasRedAndBlue(state_.stroke_colour); }
Pixel CanvasContext2D::GetFillColor() const { return SwapCanvasRedAndBlue(state_.fill_colour); }

void CanvasContext2D::SetLineWidth(double width) {
  // Tested after narrowing, so a tiny double that becomes 0 as a float is refused like zero
  // itself.
  if (const auto value = ToFloat(width); value && *value > 0) state_.line_width = *value;
}
void CanvasContext2D::SetLineCap(std::u16string_view name) {
  if (const auto code = FindName(kCaps, name)) state_.line_cap = static_cast<LineCap>(*code);
}
std::u16string_view CanvasContext2D::GetLineCap() const { return kCaps[static_cast<int>(state_.line_cap)]; }
void CanvasContext2D::SetLineJoin(std::u16string_view name) {
  if (const auto code = FindName(kJoins, name)) state_.line_join = static_cast<LineJoin>(*code);
}
std::u16string_view CanvasContext2D::GetLineJoin() const { return kJoins[static_cast<int>(state_.line_join)]; }
void CanvasContext2D::SetMiterLimit(double limit) {
  if (const auto value = ToFloat(limit); value && *value > 0) state_.miter_limit = *value;
}
void CanvasContext2D::SetShadowOffsetX(double x) {
  if (const auto value = ToFloat(x)) state_.shadow_offset_x = *value;
}
void CanvasContext2D::SetShadowOffsetY(double y) {
  if (const auto value = ToFloat(y)) state_.shadow_offset_y = *value;
}
void CanvasContext2D::SetShadowBlur(double blur) {
  if (const auto value = ToFloat(blur); value && *value >= 0) state_.shadow_blur = *value;
}
void CanvasContext2D::SetShadowColour(Pixel canvas_colour) {
  state_.shadow_colour = SwapCanvasRedAndBlue(canvas_colour);
}
Pixel CanvasContext2D::GetShadowColour() const { return SwapCanvasRedAndBlue(state_.shadow_colour); }

void CanvasContext2D::Scale(double sx, double sy) { Transform(sx, 0, 0, sy, 0, 0); }

void CanvasContext2D::Rotate(double angle) {
  // Whole turns are taken off first: a float of many turns has lost the angle's fraction.
  const auto degrees = ToFloat(std::fmod(angle, 2 * std::numbers::pi) * 180 / std::numbers::pi);
  if (!degrees) return;
  VectorTransform rotation;
  rotation.SetRotate(*degrees);
  state_.transform.Multiply(rotation);
}

void CanvasContext2D::Translate(double dx, double dy) { Transform(1, 0, 0, 1, dx, dy); }

// The script gives the matrix by columns, VectorTransform takes it by rows: Translate(5, 7)
// arrives as 1, 0, 0, 1, 5, 7 and goes on as 1, 0, 5, 0, 1, 7. The new matrix acts on a point
// before the transform that was already there. One unusable number drops the whole call.
void CanvasContext2D::Transform(double m11, double m12, double m21, double m22, double dx, double dy) {
  const auto a = ToFloat(m11), b = ToFloat(m21), tx = ToFloat(dx), c = ToFloat(m12), d = ToFloat(m22), ty = ToFloat(dy);
  if (!a || !b || !tx || !c || !d || !ty) return;
  state_.transform.Multiply({*a, *b, *tx, *c, *d, *ty});
}

void CanvasContext2D::SetTransform(double m11, double m12, double m21, double m22, double dx, double dy) {
  const auto a = ToFloat(m11), b = ToFloat(m21), tx = ToFloat(dx), c = ToFloat(m12), d = ToFloat(m22), ty = ToFloat(dy);
  if (!a || !b || !tx || !c || !d || !ty) return;
  state_.transform = {*a, *b, *tx, *c, *d, *ty};
}

void CanvasContext2D::BeginPath() {
  has_current_point_ = false;
  IgnoreStatus(path_.Reset(0));
}

void CanvasContext2D::MoveTo(double x, double y) {
  const auto fx = ToFloat(x), fy = ToFloat(y);
  if (!fx || !fy || IsError(path_.MoveTo(*fx, *fy))) return;
  has_current_point_ = true;
}

void CanvasContext2D::LineTo(double x, double y) {
  const auto fx = ToFloat(x), fy = ToFloat(y);
  if (has_current_point_ && fx && fy) IgnoreStatus(path_.LineTo(*fx, *fy));
}

void CanvasContext2D::QuadraticCurveTo(double cpx, double cpy, double x, double y) {
  // The script names the control point first, but QuadTo takes the end point first, as CubicTo
  // does below.
  const auto cx = ToFloat(cpx), cy = ToFloat(cpy), fx = ToFloat(x), fy = ToFloat(y);
  if (has_current_point_ && cx && cy && fx && fy) IgnoreStatus(path_.QuadTo(*fx, *fy, *cx, *cy, kTolerance));
}

void CanvasContext2D::BezierCurveTo(double cp1x, double cp1y, double cp2x, double cp2y, double x, double y) {
  const auto c1x = ToFloat(cp1x), c1y = ToFloat(cp1y), c2x = ToFloat(cp2x), c2y = ToFloat(cp2y), fx = ToFloat(x),
             fy = ToFloat(y);
  if (has_current_point_ && c1x && c1y && c2x && c2y && fx && fy)
    IgnoreStatus(path_.CubicTo(*fx, *fy, *c1x, *c1y, *c2x, *c2y, kTolerance));
}

void CanvasContext2D::ClosePath() {
  if (has_current_point_) IgnoreStatus(path_.ClosePath(true));
}

void CanvasContext2D::ArcTo(double x1, double y1, double x2, double y2, double radius) {
  const auto ax = ToFloat(x1), ay = ToFloat(y1), bx = ToFloat(x2), by = ToFloat(y2), r = ToFloat(radius);
  if (!has_current_point_ || !ax || !ay || !bx || !by || !r || *r < 0) return;
  // HTML's arcTo: the arc of radius r touching both lines through the corner (x1, y1).
  const VectorPoint p0 = path_.CurrentPoint(), p1{*ax, *ay}, p2{*bx, *by};
  // u and v run from the corner to the current point and to (x2, y2). From (0, 0) round the corner
  // (10, 0) towards (10, 10), u is (-10, 0), v is (0, 10) and cross is -100, so the arc sweeps
  // clockwise.
  const double ux = p0.x - p1.x, uy = p0.y - p1.y, vx = p2.x - p1.x, vy = p2.y - p1.y;
  const double lu = std::hypot(ux, uy), lv = std::hypot(vx, vy);
  const double cross = ux * vy - uy * vx;
  // With a side of no length, a zero radius or both sides on one line there is no arc, and a line
  // to the corner takes its place. The bound is scaled by both lengths, so it tests the sine of
  // the angle whatever the size of the drawing.
  if (lu == 0 || lv == 0 || *r == 0 || std::fabs(cross) <= 1e-12 * lu * lv) {
    IgnoreStatus(path_.LineTo(p1.x, p1.y));
    return;
  }
  // Rounding can carry the quotient just past 1, where acos gives NaN.
  const double cosine = std::clamp((ux * vx + uy * vy) / (lu * lv), -1.0, 1.0);
  // How far the touching points lie from the corner. In the example above with radius 5, the half
  // angle is 45 degrees and its tangent 1: the line goes to (5, 0) and the arc ends at (10, 5).
  const double distance = *r / std::tan(std::acos(cosine) / 2);
  const auto t1x = static_cast<float>(p1.x + ux / lu * distance), t1y = static_cast<float>(p1.y + uy / lu * distance);
  const auto t2x = static_cast<float>(p1.x + vx / lv * distance), t2y = static_cast<float>(p1.y + vy / lv * distance);
  // A very sharp corner or a huge radius can put the touching points beyond every float; the call
  // then adds nothing.
  if (!std::isfinite(t1x) || !std::isfinite(t1y) || !std::isfinite(t2x) || !std::isfinite(t2y)) return;
  IgnoreStatus(path_.LineTo(t1x, t1y));
  // Turning clockwise on screen, from p0 towards p1 and then towards p2, the arc turns clockwise too.
  IgnoreStatus(PathArcTo(path_, t2x, t2y, *r, *r, 0, {.sweep = cross < 0}, kTolerance));
}

void CanvasContext2D::Rect(double x, double y, double w, double h) {
  // The far edges are summed as doubles before they are narrowed. A negative width or height is
  // allowed.
  const auto fx = ToFloat(x), fy = ToFloat(y), fr = ToFloat(x + w), fb = ToFloat(y + h);
  if (!fx || !fy || !fr || !fb) return;
  if (IsError(path_.MoveTo(*fx, *fy))) return;
  has_current_point_ = true;
  IgnoreStatus(path_.LineTo(*fr, *fy));
  IgnoreStatus(path_.LineTo(*fr, *fb));
  IgnoreStatus(path_.LineTo(*fx, *fb));
  IgnoreStatus(path_.ClosePath(true));
}

void CanvasContext2D::Arc(double x, double y, double radius, double start, double end, bool anticlockwise) {
  const auto fx = ToFloat(x), fy = ToFloat(y), r = ToFloat(radius);
  const auto s = ToFloat(start * kArcRadiansToDegrees), e = ToFloat(end * kArcRadiansToDegrees);
  if (!fx || !fy || !r || !s || !e || *r < 0) return;
  ArcDegrees(*fx, *fy, *r, *s, *e, anticlockwise, true);
}

// Angles are in degrees, and a positive sweep is clockwise on screen. With `join_start` a line
// leads from the current point to the start of the arc, or the path begins there when it has no
// current point.
void CanvasContext2D::ArcDegrees(float x, float y, float radius, float start, float end, bool anticlockwise,
                                 bool join_start) {
  // The sweep is reduced with fmod: stepping by whole turns never ends for a large angle in single precision.
  float sweep = end - start;
  if (!std::isfinite(sweep)) return;
  // Clockwise from 90 to 0 gives -90, which becomes 270.
  if (sweep < 0) {
    sweep = std::fmod(sweep, 360.0f);
    if (sweep < 0) sweep += 360;
  }
  // Takes the other way round to the same end: 0 to 90 gives 90 - 360 = -270, and 90 to 0, which
  // became 270 above, gives -90.
  if (anticlockwise && sweep >= 0) sweep = std::fmod(sweep, 360.0f) - 360;
  // More than a whole turn draws the whole circle; a start of many turns keeps its precision once reduced.
  sweep = std::clamp(sweep, -360.0f, 360.0f);
  start = std::fmod(start, 360.0f);
  // PathArcTo is told where an arc ends, not how far it turns, and a full circle ends where it
  // began. Halves of at most 180 degrees are unambiguous and are not split again. The second
  // starts where the first ended, so it needs no joining line.
  if (sweep > 270 || sweep < -270) {
    const float half = sweep / 2;
    ArcDegrees(x, y, radius, start, start + half, anticlockwise, join_start);
    ArcDegrees(x, y, radius, start + half, start + sweep, anticlockwise, false);
    return;
  }
  const float s = start * kArcDegreesToRadians, e = (start + sweep) * kArcDegreesToRadians;
  if (join_start) {
    const float sx = x + radius * std::cos(s), sy = y + radius * std::sin(s);
    if (has_current_point_)
      IgnoreStatus(path_.LineTo(sx, sy));
    else if (IsOk(path_.MoveTo(sx, sy)))
      has_current_point_ = true;
  }
  if (!has_current_point_) return;
  // The large arc is still needed here, for sweeps between 180 and 270 degrees.
  IgnoreStatus(PathArcTo(path_, x + radius * std::cos(e), y + radius * std::sin(e), radius, radius, 0,
                         {.large_arc = sweep > 180 || sweep<-180, .sweep = sweep> 0}, kTolerance));
}

void CanvasContext2D::SetFillPaint() { SelectPaint(state_.fill_gradient, state_.fill_pattern, state_.fill_colour); }

void CanvasContext2D::SetStrokePaint() {
  SelectPaint(state_.stroke_gradient, state_.stroke_pattern, state_.stroke_colour);
}

void CanvasContext2D::SelectPaint(CanvasGradientData* gradient, CanvasPatternData* pattern, Pixel colour) {
  if (gradient || pattern) {
    VectorSpanFiller* filler =
        gradient ? gradient->GetFiller(*renderer_, state_.transform) : pattern->GetFiller(*renderer_, state_.transform);
    if (!filler) return renderer_->SetColor(0);
    filler->opacity = state_.global_alpha;
    return renderer_->SetFiller(filler);
  }
  // Full opacity is left out because the shift divides by 256: 255 * 255 >> 8 would make it 254.
  // With a global alpha of 127 an opaque colour gets 126.
  if (state_.global_alpha < 255) colour = WithAlpha(colour, (AlphaOf(colour) * state_.global_alpha) >> 8);
  renderer_->SetColor(colour);
}

// Expects a transformed path and a paint already set on the renderer. SourceOver and Copy draw
// straight into the canvas. The others draw the shape into a layer of the canvas's size and let a
// filter combine the two: source operators leave the result in the canvas, destination operators
// in the layer, from where it has to be brought back.
Status CanvasContext2D::DrawPath(VectorPath& path) {
  if (!Ready()) return STATUS_OK;
  const CanvasOperator op = state_.composite;
  const bool layered = op != CanvasOperator::SourceOver && op != CanvasOperator::Copy;
  const bool destination = IsDestinationOperator(op);
  const int width = target_->GetWidth(), height = target_->GetHeight();
  VectorBufferTarget* drawn = target_;
  if (layered) {
    if (!layer_) RETURN_IF_ERROR(renderer_->CreateTarget(width, height, &layer_));
    if (!filter_) {
      CompositeMode mode = CompositeMode::Over;
      for (const auto& entry : kOperators)
        if (entry.code == op) mode = entry.mode;
      RETURN_IF_ERROR(renderer_->CreateCompositeFilter(mode, &filter_));
    }
    filter_->SetSource(destination ? *target_ : *layer_, false);
    drawn = layer_.get();
  }
  renderer_->SetRenderTarget(drawn);
  // The layer is reused and may still hold the last shape; for Copy it is the canvas that is
  // wiped.
  if (op != CanvasOperator::SourceOver) renderer_->ClearRect(0, 0, width, height, 0);
  RETURN_IF_ERROR(renderer_->FillPath(path, state_.clip.get()));
  if (!layered) return STATUS_OK;
  renderer_->SetRenderTarget(destination ? layer_.get() : target_);
  RETURN_IF_ERROR(renderer_->ApplyFilter(*filter_, 0, 0, width, height));
  if (!destination) return STATUS_OK;
  // The result lies in the layer: it replaces the canvas, within the clip when there is one.
  renderer_->SetRenderTarget(target_);
  if (!state_.clip) {
    // Rows are copied, since drawing would blend the result with the old canvas. That bypasses the
    // renderer, so the change is reported by hand, with inclusive bounds.
    for (int y = 0; y < height; ++y) std::copy_n(layer_->Row(y), width, target_->Row(y));
    target_->MarkDirty(0, width - 1, 0, height - 1);
    return STATUS_OK;
  }
  VectorImageFiller* image = nullptr;
  RETURN_IF_ERROR(layer_->GetImageFiller(&image));
  // The result in the layer already contains the canvas's share. Without emptying the clipped area
  // first, the old pixels would count twice.
  RETURN_IF_ERROR(ClearArea(0, 0, width, height, nullptr, 0, 0, 0, 0));
  image->SetTransform({}, {});
  renderer_->SetRenderTarget(target_);
  renderer_->SetFiller(image);
  const Status status = renderer_->FillRect(0, 0, width, height, state_.clip.get());
  renderer_->SetColor(0);
  return status;
}

Status CanvasContext2D::TransformedRect(double x, double y, double w, double h, VectorPath& path) const {
  const auto fx = ToFloat(x), fy = ToFloat(y), fr = ToFloat(x + w), fb = ToFloat(y + h);
  if (!fx || !fy || !fr || !fb) return STATUS_BAD_ARGUMENT;
  RETURN_IF_ERROR(path.MoveTo(*fx, *fy));
  RETURN_IF_ERROR(path.LineTo(*fr, *fy));
  RETURN_IF_ERROR(path.LineTo(*fr, *fb));
  RETURN_IF_ERROR(path.LineTo(*fx, *fb));
  RETURN_IF_ERROR(path.ClosePath(true));
  path.Transform(state_.transform);
  return STATUS_OK;
}

Status CanvasContext2D::Fill() {
  if (!Ready()) return STATUS_OK;
  // Works on a copy, so that path_ stays in the script's coordinates and can be extended or drawn
  // again under another transform.
  VectorPath copy;
  RETURN_IF_ERROR(copy.Copy(path_));
  copy.Transform(state_.transform);
  SetFillPaint();
  const Status status = DrawPath(copy);
  renderer_->SetColor(0);
  return status;
}

Status CanvasContext2D::StrokePath(VectorPath& path) {
  if (path.SegmentCount() == 0) return STATUS_OK;
  path.line_width = state_.line_width;
  path.line_cap = state_.line_cap;
  path.line_join = state_.line_join;
  path.miter_limit = state_.miter_limit;
  VectorPath outline;
  const int count = path.SegmentCount();
  const Status stroked = path.Stroke(outline, kTolerance, 0);
  // The outline builder closes the open subpath; the path stays as it was.
  while (path.SegmentCount() > count && path.RemoveLastSegment()) {
  }
  // Checked only after the extra segments are gone, so that path_ is restored on failure too.
  RETURN_IF_ERROR(stroked);
  outline.Transform(state_.transform);
  SetStrokePaint();
  const Status status = DrawPath(outline);
  renderer_->SetColor(0);
  return status;
}

Status CanvasContext2D::Stroke() {
  if (!Ready()) return STATUS_OK;
  return StrokePath(path_);
}

Status CanvasContext2D::FillRect(double x, double y, double w, double h) {
  if (!Ready()) return STATUS_OK;
  VectorPath rectangle;
  if (IsError(TransformedRect(x, y, w, h, rectangle))) return STATUS_OK;
  SetFillPaint();
  const Status status = DrawPath(rectangle);
  renderer_->SetColor(0);
  return status;
}

Status CanvasContext2D::StrokeRect(double x, double y, double w, double h) {
  if (!Ready() || (w == 0 && h == 0)) return STATUS_OK;
  const auto fx = ToFloat(x), fy = ToFloat(y), fr = ToFloat(x + w), fb = ToFloat(y + h);
  if (!fx || !fy || !fr || !fb) return STATUS_OK;
  VectorPath shape;
  RETURN_IF_ERROR(shape.MoveTo(*fx, *fy));
  // With one side zero the shape is a single open line, which has caps at its ends; the closed
  // rectangle has joins at its corners.
  if (w == 0) {
    RETURN_IF_ERROR(shape.LineTo(*fx, *fb));
  } else if (h == 0) {
    RETURN_IF_ERROR(shape.LineTo(*fr, *fy));
  } else {
    RETURN_IF_ERROR(shape.LineTo(*fr, *fy));
    RETURN_IF_ERROR(shape.LineTo(*fr, *fb));
    RETURN_IF_ERROR(shape.LineTo(*fx, *fb));
    RETURN_IF_ERROR(shape.ClosePath(true));
  }
  return StrokePath(shape);
}

Status CanvasContext2D::ClearRect(double x, double y, double w, double h) {
  if (!Ready()) return STATUS_OK;
  const auto fx = ToFloat(x), fy = ToFloat(y), fr = ToFloat(x + w), fb = ToFloat(y + h);
  if (!fx || !fy || !fr || !fb) return STATUS_OK;
  renderer_->SetRenderTarget(target_);
  const VectorTransform& transform = state_.transform;
  if (transform.IsAxisAligned()) {
    // Edges are rounded outwards: a span from 1.2 to 3.5 becomes 1 to 4 and clears columns 1 to 3
    // entirely.
    float x0 = *fx, y0 = *fy, x1 = *fr, y1 = *fb;
    transform.Apply(x0, y0);
    transform.Apply(x1, y1);
    // A mirroring transform swaps the corners.
    return ClearArea(ToPixelBound(std::floor(std::min(x0, x1))), ToPixelBound(std::floor(std::min(y0, y1))),
                     ToPixelBound(std::ceil(std::max(x0, x1))), ToPixelBound(std::ceil(std::max(y0, y1))), nullptr, 0,
                     0, 0, 0);
  }
  return ClearArea(0, 0, 0, 0, &transform, std::round(*fx), std::round(*fy), std::round(*fr - *fx),
                   std::round(*fb - *fy));
}

// With a `transform` the rectangle is x, y, w, h before transforming, and the four edges are not
// used. Without one the edges count, with right and bottom exclusive.
Status CanvasContext2D::ClearArea(int left, int top, int right, int bottom, const VectorTransform* transform, float x,
                                  float y, float w, float h) {
  if (!state_.clip) {
    renderer_->SetRenderTarget(target_);
    if (transform)
      renderer_->ClearRect(ToPixelBound(x), ToPixelBound(y), ToPixelBound(w), ToPixelBound(h), 0, transform);
    else
      renderer_->ClearRect(left, top, right - left, bottom - top, 0);
    return STATUS_OK;
  }
  // Only where the area and the clip overlap: the area is drawn through the clip into a mask, which then takes
  // away as much of each canvas pixel's alpha as it covers.
  std::unique_ptr<VectorBufferTarget> area;
  RETURN_IF_ERROR(renderer_->CreateClearedTarget(false, target_->GetWidth(), target_->GetHeight(), &area));
  VectorPath shape;
  if (transform) {
    RETURN_IF_ERROR(shape.MoveTo(x, y));
    RETURN_IF_ERROR(shape.LineTo(x + w, y));
    RETURN_IF_ERROR(shape.LineTo(x + w, y + h));
    RETURN_IF_ERROR(shape.LineTo(x, y + h));
    shape.Transform(*transform);
  } else {
    const auto l = static_cast<float>(left), t = static_cast<float>(top), r = static_cast<float>(right),
               b = static_cast<float>(bottom);
    RETURN_IF_ERROR(shape.MoveTo(l, t));
    RETURN_IF_ERROR(shape.LineTo(r, t));
    RETURN_IF_ERROR(shape.LineTo(r, b));
    RETURN_IF_ERROR(shape.LineTo(l, b));
  }
  renderer_->SetRenderTarget(area.get());
  const Status filled = renderer_->FillPath(shape, state_.clip.get());
  renderer_->SetRenderTarget(target_);
  RETURN_IF_ERROR(filled);
  const auto& box = area->GetDirtyBox();
  if (box.IsEmpty()) return STATUS_OK;
  for (int row = box.min_y; row <= box.max_y; ++row) {
    const uint8_t* cover = area->GetPixels() + static_cast<ptrdiff_t>(row) * area->GetStride();
    Pixel* pixels = target_->Row(row);
    for (int column = box.min_x; column <= box.max_x; ++column) {
      if (!cover[column]) continue;
      // Cover 255 takes everything away. Alpha 200 under cover 127 leaves 200 * 128 / 255 = 100.
      // When no alpha is left, the colour is cleared with it.
      const uint32_t alpha = AlphaOf(pixels[column]) * (255 - cover[column]) / 255;
      pixels[column] = alpha ? WithAlpha(pixels[column], alpha) : 0;
    }
  }
  target_->MarkDirty(box.min_x, box.max_x, box.min_y, box.max_y);
  return STATUS_OK;
}

Status CanvasContext2D::DrawImage(Bitmap& bitmap, double sx, double sy, double sw, double sh, double dx, double dy,
                                  double dw, double dh) {
  if (!Ready() || bitmap.Width() <= 0 || bitmap.Height() <= 0) return STATUS_OK;
  const auto fsx = ToFloat(sx), fsy = ToFloat(sy), fsw = ToFloat(sw), fsh = ToFloat(sh);
  // The source sizes are divisors below, so zero has to end here; negative sizes go on.
  if (!fsx || !fsy || !fsw || !fsh || *fsw == 0 || *fsh == 0 || !ToFloat(dw) || !ToFloat(dh)) return STATUS_OK;
  VectorPath rectangle;
  if (IsError(TransformedRect(dx, dy, dw, dh, rectangle))) return STATUS_OK;

  std::unique_ptr<VectorImageFiller> image;
  RETURN_IF_ERROR(renderer_->CreateImageFiller(bitmap, false, &image));
  const auto bound = [](double v) { return static_cast<int>(std::clamp(v, -1e9, 1e9)); };
  // The last column and row are inclusive, hence the - 1: a source from 0.5 with a width of 2
  // needs columns 0 to 2. Taking min and max puts negative sizes in order.
  RETURN_IF_ERROR(image->PremultiplyRegion(bound(std::min(sx, sx + sw)), bound(std::min(sy, sy + sh)),
                                           bound(std::ceil(std::max(sx, sx + sw))) - 1,
                                           bound(std::ceil(std::max(sy, sy + sh))) - 1));
  VectorTransform transform = state_.transform;
  // These steps act on a point in reverse: the source corner moves to the origin, the size is
  // scaled, and the result moves to the destination. With sx 10, sw 20, dx 100 and dw 40, source
  // column 20 becomes 10, then 20, then 120, before the state's transform.
  transform.Multiply({1, 0, static_cast<float>(dx), 0, 1, static_cast<float>(dy)});
  transform.Multiply({static_cast<float>(dw / sw), 0, 0, 0, static_cast<float>(dh / sh), 0});
  transform.Multiply({1, 0, -*fsx, 0, 1, -*fsy});
  image->SetTransform(transform, transform.InverseOrIdentity());
  image->spread_x = image->spread_y = SpreadMethod::Pad;
  image->opacity = state_.global_alpha;
  renderer_->SetFiller(image.get());
  const Status status = DrawPath(rectangle);
  // `image` is destroyed on return, so the renderer must let go of it first.
  renderer_->SetColor(0);
  return status;
}

// Makes a new mask instead of changing the old one, because saved states share theirs and Restore
// has to bring back the earlier clip.
Status CanvasContext2D::Clip() {
  if (!Ready()) return STATUS_OK;
  std::unique_ptr<VectorBufferTarget> mask;
  RETURN_IF_ERROR(renderer_->CreateClearedTarget(false, target_->GetWidth(), target_->GetHeight(), &mask));
  VectorPath copy;
  RETURN_IF_ERROR(copy.Copy(path_));
  copy.Transform(state_.transform);
  renderer_->SetRenderTarget(mask.get());
  renderer_->SetColor(0);
  // Filling through the old clip makes the new mask the overlap of both, so a clip can only
  // shrink.
  const Status status = renderer_->FillPath(copy, state_.clip.get());
  renderer_->SetRenderTarget(target_);
  RETURN_IF_ERROR(status);
  std::shared_ptr<VectorBufferTarget> shared;
  // Making the shared pointer allocates; if that fails, the old clip stays in force.
  RETURN_IF_ERROR(TrapFrame::Run([&] { shared = std::move(mask); }));
  state_.clip = std::move(shared);
  return STATUS_OK;
}

// The point is taken in canvas pixels, so only the path is transformed. The copy is closed for the
// test, and path_ itself stays open.
bool CanvasContext2D::IsPointInPath(double x, double y) {
  VectorPath copy;
  if (IsError(copy.Copy(path_)) || IsError(copy.ClosePath(false))) return false;
  copy.Transform(state_.transform);
  const auto fx = ToFloat(x), fy = ToFloat(y);
  return fx && fy && copy.Contains(*fx, *fy, false);
}

Pixel CanvasContext2D::GetPixel(int x, int y) const {
  if (!target_ || !target_->GetPixels() || x < 0 || y < 0 || x >= target_->GetWidth() || y >= target_->GetHeight())
    return 0;
  return SwapCanvasRedAndBlue(target_->Row(y)[x]);
}

void CanvasContext2D::SetPixel(int x, int y, Pixel canvas_colour) {
  if (!target_ || !target_->GetPixels() || x < 0 || y < 0 || x >= target_->GetWidth() || y >= target_->GetHeight())
    return;
  target_->Row(y)[x] = SwapCanvasRedAndBlue(canvas_colour);
  // The pixel is written without the renderer, past clip, alpha and operator, so the change has to
  // be reported here.
  target_->MarkDirty(x, x, y, y);
}

}  // namespace torvi
