#pragma once

#include <memory>
#include <optional>
#include <span>
#include <vector>

#include "platform/geometry.h"
#include "svg/render/svg_paint_state.h"
#include "vector/render_target.h"
#include "vector/vector_renderer.h"

namespace torvi {

class Bitmap;
class VectorGradientFiller;
class VectorImageFiller;
struct SvgPatternTile;
class VectorPath;

enum class SvgHitMode : int32_t {
  Paint = 0,
  Point = 1,       ///< The element under a point.
  Intersects = 2,  ///< Every element that meets a rectangle.
  Encloses = 3,    ///< Every element that a rectangle encloses.
  BoundsOnly = 4,  ///< Nothing drawn nor tested; the dirty rectangle collects what would be drawn.
};

/// The drawing surface of SVG paint walks: the paint state with a vector renderer and a target bitmap placed in view
/// space. The same canvas draws, hit-tests shapes against a point or a rectangle, or only collects their bounds.
class SvgCanvas : public SvgPaintState {
 public:
  /// STATUS_ERROR for an empty size.
  [[nodiscard]] static Status Create(Size size, std::unique_ptr<SvgCanvas>& out);
  ~SvgCanvas() override;

  int width() const { return size_.width; }
  int height() const { return size_.height; }

  // The target: pixels for a rectangle of view space.

  /// Makes or grows the target so that it covers `area` (the whole canvas when empty); a target that already covers
  /// it keeps its pixels, one large enough moves over the area keeping what it still covers.
  [[nodiscard]] Status PrepareTarget(const Rect& area);
  /// STATUS_ERROR without a target.
  [[nodiscard]] Status MoveTarget(int dx, int dy);
  bool HasTarget() const { return target_ != nullptr; }
  Rect target_rect() const { return target_rect_; }
  /// Whether the target is a layer in a space of its own, whose rectangle is not one of view space.
  bool IsTargetTurned() const { return target_to_view_.has_value(); }
  VectorBufferTarget* target() const { return target_.get(); }
  /// Copies the part of the target in `area` that lies in the bitmap, to the same place of the bitmap, whose (0, 0)
  /// is `bitmap_origin` in view space.
  void CopyToBitmap(const Rect& area, Bitmap& bitmap, Point bitmap_origin = {}) const;
  /// Draws from now on into a new transparent target over `area`, clipped to it, until PopOffscreen gives it back and
  /// returns to the target and clip before. The area is cut to ReachableArea. STATUS_ERROR when nothing of it is left.
  [[nodiscard]] Status PushOffscreen(const Rect& area);
  /// The same for a layer in a space of its own, which `layer_to_target` maps onto the space of the current target;
  /// the caller has cut `area` to what can be seen. The dirty rectangle stays in view space.
  [[nodiscard]] Status PushTransformedLayer(const Rect& area, const SvgMatrix& layer_to_target);
  /// The offscreen target with the rectangle it covers, in the space it was pushed in; null when none is open.
  std::unique_ptr<VectorBufferTarget> PopOffscreen(Rect& area);
  /// Takes back a layer that PopOffscreen gave when nothing was drawn into it, and says whether it did: the next
  /// layer of its size is then this one, so that elements that draw nothing into their layers do not each allocate
  /// and clear one.
  bool KeepIfClear(std::unique_ptr<VectorBufferTarget>& layer);
  /// Frees the layer kept for the next one, once a run of drawing is over.
  void DropClearLayer() { clear_layer_.reset(); }
  /// Lays `layer`, which covers `area` of view space, over the current target within the clip.
  [[nodiscard]] Status CompositeOver(const VectorBufferTarget& layer, const Rect& area, uint8_t opacity = 255);
  /// Lays `layer`, which covers `area` of its own space, over the current target through `layer_to_target`.
  [[nodiscard]] Status CompositeTransformed(const VectorBufferTarget& layer, const Rect& area,
                                            const SvgMatrix& layer_to_target);
  /// How far a layer may reach, in the current target's space. Filters move and spread pixels, so a layer reaches
  /// past the view by half its size on every side: what lies just outside can be moved in. Beyond that it is cut,
  /// which bounds its memory. Inside a layer of a space of its own, that layer.
  Rect ReachableArea() const;
  /// The part of the target that drawing can reach: the target cut to the clip rectangle.
  Rect VisibleArea() const { return clip_ ? clip_->Intersection(target_rect_) : target_rect_; }
  /// Replaces the pixels of `area` (the whole target when null) with the colour and empties the dirty rectangle.
  void FillRect(Pixel colour, const Rect* area);

  // Clip and dirty rectangles, in view space.

  void SetClipRect(const Rect& clip);
  void ClearClipRect() { clip_.reset(); }
  const std::optional<Rect>& clip_rect() const { return clip_; }
  void RestoreClipRect(const std::optional<Rect>& clip) { clip_ = clip; }
  /// True without a clip.
  bool IntersectsClip(const Rect& rect) const { return !clip_ || clip_->SharesPixel(rect); }
  /// False without a clip.
  bool ContainedInClip(const Rect& rect) const { return clip_ && clip_->Contains(rect); }
  const Rect& dirty_rect() const { return dirty_; }
  /// `rect` is in the current target's space.
  void AddDirtyRect(const Rect& rect);
  void ClearDirtyRect() { dirty_ = {}; }

  // Hit testing.

  SvgHitMode hit_mode() const { return hit_mode_; }
  void BeginHitPoint(SvgPoint point) {
    hit_mode_ = SvgHitMode::Point;
    hit_point_ = point;
  }
  void BeginHitIntersect(const SvgRect& rect) {
    hit_mode_ = SvgHitMode::Intersects;
    hit_rect_ = rect;
  }
  void BeginHitEnclose(const SvgRect& rect) {
    hit_mode_ = SvgHitMode::Encloses;
    hit_rect_ = rect;
  }
  void BeginBoundsOnly() { hit_mode_ = SvgHitMode::BoundsOnly; }
  void EndHitTest() { hit_mode_ = SvgHitMode::Paint; }
  bool IsHitTesting() const;
  SvgPoint hit_point() const { return hit_point_; }

  // Drawing, in user units through the paint state's transform, with its fill and stroke.

  /// Makes the renderer fillers of gradient paint servers for the element about to be drawn.
  [[nodiscard]] Status BeginElement();
  void EndElement();
  [[nodiscard]] Status DrawLine(float x1, float y1, float x2, float y2);
  [[nodiscard]] Status DrawRect(float x, float y, float width, float height, float rx, float ry);
  [[nodiscard]] Status DrawCircle(float cx, float cy, float r) { return DrawEllipse(cx, cy, r, r); }
  [[nodiscard]] Status DrawEllipse(float cx, float cy, float rx, float ry);
  [[nodiscard]] Status DrawPolygon(std::span<const SvgPoint> points) { return DrawPoints(points, true); }
  [[nodiscard]] Status DrawPolyline(std::span<const SvgPoint> points) { return DrawPoints(points, false); }
  /// Fills and strokes a path built in user units; `path_length` scales the dashes when positive.
  [[nodiscard]] Status DrawPath(VectorPath& path, float path_length = -1, bool fillable = true);
  /// Outside painting, what an image drawn into `destination` would do: its area is tested or added to the bounds.
  [[nodiscard]] Status NoteImageArea(const SvgRect& destination);
  /// Draws `source` of the bitmap into `destination` in user units.
  [[nodiscard]] Status DrawImage(Bitmap& bitmap, const Rect& source, const SvgRect& destination, float opacity);

  /// The curve tolerance in user units for the current transform.
  float UserTolerance() const;
  /// User units to view space.
  VectorTransform DeviceTransform() const;

 private:
  SvgCanvas() = default;
  [[nodiscard]] Status ReplaceTarget(const Rect& area);
  [[nodiscard]] Status SlideTarget(Point origin);
  [[nodiscard]] Status PushLayer(const Rect& area, const std::optional<SvgMatrix>& target_to_view);

  enum class Paint { Fill, Stroke };
  [[nodiscard]] Status DrawPoints(std::span<const SvgPoint> points, bool closed);
  /// Fills or tests a path already in view space.
  [[nodiscard]] Status FillOrTest(VectorPath& path, Paint paint);
  [[nodiscard]] Status StrokeOutline(VectorPath& path, float path_length, VectorPath& outline);
  [[nodiscard]] Status MakeFiller(const SvgGradient& gradient, uint32_t color,
                                  std::unique_ptr<VectorGradientFiller>& out);
  [[nodiscard]] Status MakeTileFiller(const SvgPatternTile& tile, uint32_t color,
                                      std::unique_ptr<VectorImageFiller>& out);
  void AddPathBounds(const VectorPath& path);
  void NoteHit(const VectorPath& path, bool even_odd);

  Size size_;
  VectorRenderer renderer_;
  int renderer_quality_ = 0;
  std::unique_ptr<VectorBufferTarget> target_;
  Rect target_rect_;
  std::optional<Rect> clip_;
  /// Set while the target is a layer of a space of its own: that space to view space.
  std::optional<SvgMatrix> target_to_view_;
  Rect dirty_;
  SvgHitMode hit_mode_ = SvgHitMode::Paint;
  SvgPoint hit_point_;
  SvgRect hit_rect_;
  struct Offscreen {
    std::unique_ptr<VectorBufferTarget> target;
    Rect rect;
    std::optional<Rect> clip;
    std::optional<SvgMatrix> to_view;
  };
  std::vector<Offscreen> offscreen_;
  std::unique_ptr<VectorBufferTarget> clear_layer_;
  std::unique_ptr<VectorGradientFiller> fill_filler_;
  std::unique_ptr<VectorGradientFiller> stroke_filler_;
};

}  // namespace torvi
