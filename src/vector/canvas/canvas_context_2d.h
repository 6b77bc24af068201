#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string_view>
#include <vector>

#include "images/pixel_format.h"
#include "platform/status_codes.h"
#include "vector/paths/vector_path.h"
#include "vector/vector_transform.h"

namespace torvi {

class Bitmap;
class CanvasBackend;
class CanvasGradientData;
class CanvasPatternData;
class VectorBufferTarget;
class VectorFilter;
class VectorRenderer;
class VectorSpanFiller;

/// How a canvas drawing is laid over what is there. The numbers are those that scripts' state is saved in.
enum class CanvasOperator : int32_t {
  SourceAtop = 0,
  SourceIn = 1,
  SourceOut = 2,
  SourceOver = 3,
  DestinationAtop = 4,
  DestinationIn = 5,
  DestinationOut = 6,
  DestinationOver = 7,
  Lighter = 9,
  Copy = 10,
  Xor = 11,
};

/// The part of a 2D context that save and restore copy.
struct CanvasState {
  VectorTransform transform;
  std::shared_ptr<VectorBufferTarget> clip;  ///< Alpha-only, covering the canvas; shared with saved states.
  uint8_t global_alpha = 255;
  CanvasOperator composite = CanvasOperator::SourceOver;
  CanvasGradientData* stroke_gradient = nullptr;  ///< Borrowed from the script's gradient object.
  CanvasPatternData* stroke_pattern = nullptr;
  Pixel stroke_colour = kOpaqueBlack;  ///< ARGB
  CanvasGradientData* fill_gradient = nullptr;
  CanvasPatternData* fill_pattern = nullptr;
  Pixel fill_colour = kOpaqueBlack;
  float line_width = 1;
  LineCap line_cap = LineCap::Butt;
  LineJoin line_join = LineJoin::Miter;
  float miter_limit = 10;
  // Kept and reported; drawing casts no shadows.
  float shadow_offset_x = 0;
  float shadow_offset_y = 0;
  float shadow_blur = 0;
  Pixel shadow_colour = 0;
};

/// The drawing engine behind a canvas's 2D context. Scripts check their arguments first and pass numbers as
/// doubles and colours in the canvas form (red in the low byte). Path coordinates are kept as given and mapped
/// through the transform when drawn.
class CanvasContext2D {
 public:
  CanvasContext2D(CanvasBackend* backend, VectorRenderer* renderer);
  ~CanvasContext2D();
  CanvasContext2D(const CanvasContext2D&) = delete;
  CanvasContext2D& operator=(const CanvasContext2D&) = delete;

  void AddRef() { ++references_; }
  /// The last release deletes the context.
  void Release();

  /// Null once the backend has gone; every drawing call then does nothing.
  CanvasBackend* GetCanvas() const { return canvas_; }
  /// Called by the backend as it goes.
  void Detach();
  /// A new target after a resize: the path and the drawing layer go.
  [[nodiscard]] Status SetTarget(VectorBufferTarget* target);
  /// The state's reset values; saved states stay.
  void ResetState();
  /// Every state, saved or current, lets go of its gradients and patterns, whose owner is going.
  void ForgetPaints();

  [[nodiscard]] Status Save();
  void Restore();
  int GetStateCount() const { return 1 + static_cast<int>(saved_.size()); }
  /// 0 is the current state, 1 the innermost saved one; null beyond the stack.
  const CanvasState* GetState(int index) const;
  const CanvasState& state() const { return state_; }

  void SetGlobalAlpha(double alpha);
  double GetGlobalAlpha() const { return state_.global_alpha / 255.0; }
  /// Names not in the table are ignored.
  void SetCompositeOperation(std::u16string_view name);
  std::u16string_view GetCompositeOperation() const;
  void SetStrokeColor(Pixel canvas_colour);
  void SetStrokeGradient(CanvasGradientData* gradient);
  void SetStrokePattern(CanvasPatternData* pattern);
  void SetFillColor(Pixel canvas_colour);
  void SetFillGradient(CanvasGradientData* gradient);
  void SetFillPattern(CanvasPatternData* pattern);
  Pixel GetStrokeColor() const;
  Pixel GetFillColor() const;
  void SetLineWidth(double width);
  void SetLineCap(std::u16string_view name);
  std::u16string_view GetLineCap() const;
  void SetLineJoin(std::u16string_view name);
  std::u16string_view GetLineJoin() const;
  void SetMiterLimit(double limit);
  void SetShadowOffsetX(double x);
  void SetShadowOffsetY(double y);
  void SetShadowBlur(double blur);
  void SetShadowColour(Pixel canvas_colour);
  Pixel GetShadowColour() const;

  void Scale(double sx, double sy);
  /// In radians.
  void Rotate(double angle);
  void Translate(double dx, double dy);
  /// (x, y) maps to (m11 x + m21 y + dx, m12 x + m22 y + dy).
  void Transform(double m11, double m12, double m21, double m22, double dx, double dy);
  void SetTransform(double m11, double m12, double m21, double m22, double dx, double dy);

  void BeginPath();
  void MoveTo(double x, double y);
  void LineTo(double x, double y);
  void QuadraticCurveTo(double cpx, double cpy, double x, double y);
  void BezierCurveTo(double cp1x, double cp1y, double cp2x, double cp2y, double x, double y);
  void ClosePath();
  /// The arc of the given radius tangent to the lines from the current point to (x1, y1) and on to (x2, y2).
  void ArcTo(double x1, double y1, double x2, double y2, double radius);
  void Rect(double x, double y, double w, double h);
  /// Angles in radians.
  void Arc(double x, double y, double radius, double start, double end, bool anticlockwise);

  [[nodiscard]] Status Fill();
  [[nodiscard]] Status Stroke();
  [[nodiscard]] Status FillRect(double x, double y, double w, double h);
  [[nodiscard]] Status StrokeRect(double x, double y, double w, double h);
  [[nodiscard]] Status ClearRect(double x, double y, double w, double h);
  /// Draws the source rectangle of `bitmap` into the destination rectangle.
  [[nodiscard]] Status DrawImage(Bitmap& bitmap, double sx, double sy, double sw, double sh, double dx, double dy,
                                 double dw, double dh);
  /// Intersects the clip with the current path, which stays as it was.
  [[nodiscard]] Status Clip();
  /// Whether the transformed path holds the point, which is not transformed.
  bool IsPointInPath(double x, double y);

  /// A canvas colour, or 0 outside the canvas.
  Pixel GetPixel(int x, int y) const;
  /// Stores a canvas colour without blending; nothing outside the canvas.
  void SetPixel(int x, int y, Pixel canvas_colour);

 private:
  /// Detaching clears both, so a context whose store has gone does nothing.
  bool Ready() const { return renderer_ && target_; }
  void SetFillPaint();
  void SetStrokePaint();
  /// A gradient comes before a pattern, and a pattern before the colour.
  void SelectPaint(CanvasGradientData* gradient, CanvasPatternData* pattern, Pixel colour);
  /// Draws a path already in canvas coordinates with the current paint, clip and operator.
  [[nodiscard]] Status DrawPath(VectorPath& path);
  [[nodiscard]] Status StrokePath(VectorPath& path);
  [[nodiscard]] Status TransformedRect(double x, double y, double w, double h, VectorPath& path) const;
  [[nodiscard]] Status ClearArea(int left, int top, int right, int bottom, const VectorTransform* transform, float x,
                                 float y, float w, float h);
  void ArcDegrees(float x, float y, float radius, float start, float end, bool anticlockwise, bool join_start);
  void DropFilter();

  CanvasBackend* canvas_;
  VectorRenderer* renderer_;
  CanvasState state_;
  std::vector<CanvasState> saved_;  ///< Innermost last.
  VectorPath path_;
  bool has_current_point_ = false;
  std::unique_ptr<VectorFilter> filter_;
  VectorBufferTarget* target_ = nullptr;
  std::unique_ptr<VectorBufferTarget> layer_;
  int references_ = 1;
};

}  // namespace torvi
