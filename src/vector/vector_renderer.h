#pragma once

#include <cstdint>
#include <memory>
#include <span>

#include "images/pixel_format.h"
#include "platform/status_codes.h"
#include "vector/filters/blur_filter.h"
#include "vector/filters/color_filter.h"
#include "vector/filters/composite_mode.h"
#include "vector/filters/convolve_filter.h"
#include "vector/filters/lighting_filter.h"
#include "vector/render_target.h"
#include "vector/vector_transform.h"

namespace torvi {

class Bitmap;
class VectorPath;
struct VectorSegment;
class VectorSpanFiller;
class VectorGradientFiller;
class VectorImageFiller;

/// Draws into one current render target at a time, no larger than the size it was made for. Anti-aliasing samples
/// a regular grid in each pixel whose density is the quality. Targets, fillers and filters belong to the caller.
class VectorRenderer {
 public:
  VectorRenderer() = default;
  VectorRenderer(const VectorRenderer&) = delete;
  VectorRenderer& operator=(const VectorRenderer&) = delete;
  VectorRenderer(VectorRenderer&&) = default;
  VectorRenderer& operator=(VectorRenderer&&) = default;

  /// Sizes the scan-conversion buffers and drops the current target. Quality above 8 counts as 8. Out of memory
  /// keeps the buffers and size it had.
  [[nodiscard]] Status Init(int width, int height, int quality);
  /// A target larger than the renderer is refused, leaving none current.
  void SetRenderTarget(VectorRenderTarget* target);
  VectorRenderTarget* GetRenderTarget() const { return target_; }
  /// Replaces the clip, cut to the renderer's size.
  void SetClipRect(float x, float y, float w, float h);
  /// Paints with one colour from now on.
  void SetColor(Pixel colour) {
    colour_ = colour;
    filler_ = nullptr;
  }
  /// Paints with `filler` (borrowed) from now on; none returns to the colour.
  void SetFiller(VectorSpanFiller* filler) { filler_ = filler; }
  Pixel GetColor() const { return colour_; }
  VectorSpanFiller* GetFiller() const { return filler_; }

  /// Fills an integer rectangle with the paint. A mask is a buffer target placed over the current one by its
  /// origin; it is used only when it covers the whole target, else ignored.
  [[nodiscard]] Status FillRect(int x, int y, int w, int h, VectorBufferTarget* mask);
  /// Closes the path's open subpath and fills it with the paint under the fill rule.
  [[nodiscard]] Status FillPath(VectorPath& path, VectorBufferTarget* mask);
  /// Sets a rectangle to `colour` without blending, within the clip; mapped through `transform` when given, with
  /// anti-aliased edges. Without a transform the whole rectangle is reported as changed.
  void ClearRect(int x, int y, int w, int h, Pixel colour, const VectorTransform* transform = nullptr);
  /// Copies a block of 32-bit pixels by (dx, dy) in an order that keeps overlapping blocks intact. The caller keeps
  /// both blocks inside the target.
  void MoveRect(int x, int y, int w, int h, int dx, int dy);

  /// Runs `filter` in place on the current target and reports the rectangle as changed. STATUS_ERROR without a
  /// target with pixels, STATUS_NO_MEMORY when the filter could not have its working memory.
  [[nodiscard]] Status ApplyFilter(VectorFilter& filter, int x, int y, int w, int h);

  [[nodiscard]] Status CreateTargetForBitmap(Bitmap* bitmap, std::unique_ptr<VectorRenderTarget>* target) const;
  /// An ARGB buffer whose pixels are not cleared; 0 means the renderer's width or height.
  [[nodiscard]] Status CreateTarget(int width, int height, std::unique_ptr<VectorBufferTarget>* target) const;
  /// All pixels 0; ARGB `with_colour`, else alpha-only.
  [[nodiscard]] Status CreateClearedTarget(bool with_colour, int width, int height,
                                           std::unique_ptr<VectorBufferTarget>* target) const;
  /// Stops in the order given; offsets in 0..1, not decreasing. The end points are in device pixels.
  [[nodiscard]] Status CreateLinearGradient(float x1, float y1, float x2, float y2, std::span<const float> offsets,
                                            std::span<const Pixel> colours,
                                            std::unique_ptr<VectorGradientFiller>* filler) const;
  /// Focal point first, then centre and radius.
  [[nodiscard]] Status CreateRadialGradient(float fx, float fy, float cx, float cy, float r,
                                            std::span<const float> offsets, std::span<const Pixel> colours,
                                            std::unique_ptr<VectorGradientFiller>* filler) const;
  [[nodiscard]] Status CreateImageFiller(Bitmap& bitmap, bool premultiplied,
                                         std::unique_ptr<VectorImageFiller>* filler) const;
  /// The compositing primitive in `mode`; the caller gives it its source.
  [[nodiscard]] Status CreateCompositeFilter(CompositeMode mode, std::unique_ptr<VectorFilter>* filter) const;
  /// Over, with the source's alpha scaled by `opacity`.
  [[nodiscard]] Status CreateOpacityFilter(uint8_t opacity, std::unique_ptr<VectorFilter>* filter) const;
  /// k1 * source * target + k2 * source + k3 * target + k4 on premultiplied values in 0..1.
  [[nodiscard]] Status CreateArithmeticFilter(float k1, float k2, float k3, float k4,
                                              std::unique_ptr<VectorFilter>* filter) const;
  /// Functions for red, green, blue and alpha, in that order.
  [[nodiscard]] Status CreateComponentTransferFilter(std::span<const TransferFunctionSpec, 4> functions,
                                                     std::unique_ptr<VectorFilter>* filter) const;
  [[nodiscard]] Status CreateLuminanceToAlphaFilter(std::unique_ptr<VectorFilter>* filter) const;
  /// Copies the 20 values of `matrix`; with none given the caller fills in the filter's own matrix.
  [[nodiscard]] Status CreateColourMatrixFilter(std::span<const float> matrix,
                                                std::unique_ptr<VectorColorFilter>* filter) const;
  /// STATUS_ERROR unless one space goes to the other.
  [[nodiscard]] Status CreateColourSpaceFilter(ColourSpace from, ColourSpace to,
                                               std::unique_ptr<VectorFilter>* filter) const;
  /// The kernel's `order_x` by `order_y` values row by row.
  [[nodiscard]] Status CreateConvolveFilter(std::span<const float> kernel, int order_x, int order_y,
                                            const ConvolveSettings& settings,
                                            std::unique_ptr<VectorFilter>* filter) const;
  [[nodiscard]] Status CreateMorphologyFilter(MorphologyOperator op, int radius_x, int radius_y, bool wrap,
                                              std::unique_ptr<VectorFilter>* filter) const;
  [[nodiscard]] Status CreateDistantLightFilter(const LightingSurface& surface, Vector3 direction,
                                                std::unique_ptr<VectorFilter>* filter) const;
  [[nodiscard]] Status CreatePointLightFilter(const LightingSurface& surface, Vector3 position,
                                              std::unique_ptr<VectorFilter>* filter) const;
  /// The cone angle in degrees.
  [[nodiscard]] Status CreateSpotLightFilter(const LightingSurface& surface, Vector3 position, Vector3 points_at,
                                             float exponent, float cone_angle,
                                             std::unique_ptr<VectorFilter>* filter) const;
  /// Displaces by two channels of `map` (0 red, 1 green, 2 blue, else alpha), which must outlive the filter.
  [[nodiscard]] Status CreateDisplacementFilter(const VectorRenderTarget& map, float scale, int x_channel,
                                                int y_channel, std::unique_ptr<VectorFilter>* filter) const;
  [[nodiscard]] Status CreateBlurFilter(float sx, float sy, BlurEdgeMode edge_mode,
                                        std::unique_ptr<VectorBlurFilter>* filter) const;

  int GetWidth() const { return width_; }
  int GetHeight() const { return height_; }
  int GetQuality() const { return quality_; }

  struct Clip {
    float left = 0, top = 0, right = 0, bottom = 0;
  };
  Clip GetClipRect() const { return clip_; }

  /// The fill rule: false for nonzero.
  bool even_odd = false;

 private:
  /// A segment as the scan converter walks it, in sub-sample units.
  struct Edge {
    float x;           ///< At the current sub-scanline, in sub-columns.
    float dx_per_sub;  ///< Change of x per sub-scanline.
    int first_sub, last_sub;
    bool up;          ///< Runs from larger to smaller y.
    int next;         ///< The next edge on the row or active list, -1 at the end.
    int column_next;  ///< The next edge on the list of the column it starts in for the current row.
  };
  struct DirtyBox {
    int min_x, max_x, min_y, max_y;
    void Add(int y, int x0, int x1);
    bool IsEmpty() const { return max_x < min_x || max_y < min_y; }
  };
  struct Scan;

  /// Paints the covered pixels x0..x1 of row y; a mask may narrow the span.
  [[nodiscard]] Status CompositeSpan(int y, int& x0, int& x1, const VectorBufferTarget* mask);
  /// The coverage weighed by the mask, in the second coverage row; x0 and x1 narrowed to what stays covered.
  const uint16_t* MaskCoverage(int y, int& x0, int& x1, const VectorBufferTarget& mask);
  void CompositeAlphaSpan(int y, int x0, int x1, const uint16_t* coverage);
  [[nodiscard]] Status FillSpan(int y, int x0, int x1, const uint16_t* coverage);
  /// The row that a filler paints into in copy mode, and the full coverage it paints with.
  [[nodiscard]] Status MakeCopyRow();
  void PaintColourSpan(int y, int x0, int x1, const uint16_t* coverage);
  const VectorBufferTarget* UsableMask(const VectorBufferTarget* mask) const;
  DirtyBox EmptyDirtyBox() const { return {width_ - 1, 0, height_ - 1, 0}; }
  [[nodiscard]] bool GrowEdges(int count);
  Clip FillArea(const VectorBufferTarget* mask) const;
  bool SetUpScan(Scan& scan, const Clip& area) const;
  /// The segment's x at height y, given its slope dx/dy; a nearly horizontal one is placed at its middle.
  static double EdgeXAtY(const VectorSegment& segment, float y, float slope);
  /// Files each segment that crosses a visible sub-row under the pixel row it starts in; gives how many.
  int BucketEdges(const VectorPath& path, const Scan& scan, int& first_row, int& last_row);
  [[nodiscard]] Status CoverRows(Scan& scan, int first_row, int last_row, const VectorBufferTarget* mask);
  /// Leaves the coverage of row y's pixels first..last in the coverage row; first > last when none is covered.
  void ScanRow(Scan& scan, int y, int& first, int& last);
  /// Adds the edges that start in row y to the active list, drops those that have ended, and files the others
  /// under the column they start in; first and last bound those columns, first INT_MAX when there are none.
  void ActivateRowEdges(Scan& scan, int y, int& first, int& last);
  void CoverColumns(Scan& scan, int y, int first, int last);
  /// A column that one edge starts in: its windings change only at that edge's crossings.
  uint32_t CoverLoneEdge(Scan& scan, const Edge& edge, int row_sub, int column, uint32_t& carried,
                         bool& continues) const;
  /// A column that several edges start in: their crossings are gathered as winding changes per sample first.
  uint32_t CoverCrowdedColumn(Scan& scan, int head, int row_sub, int column, int last, uint32_t& carried);
  /// Files an edge that goes on past its column under the next one, if there is one in the row.
  void RequeueEdge(int edge, int column, int last);
  bool Inside(int winding) const { return even_odd ? (winding & 1) != 0 : winding != 0; }

  int width_ = 0;
  int height_ = 0;
  int quality_ = 4;
  Clip clip_;
  VectorRenderTarget* target_ = nullptr;
  Pixel colour_ = 0;
  VectorSpanFiller* filler_ = nullptr;
  bool source_over_ = true;

  // Scan-conversion buffers, reused by every fill, which leaves them cleared.
  std::unique_ptr<Edge[]> edges_;
  int edge_capacity_ = 0;
  std::unique_ptr<uint16_t[]> coverage_;       ///< Two rows: the coverage, then the masked or opacity-scaled coverage.
  std::unique_ptr<int16_t[]> winding_deltas_;  ///< 16 sub-rows by 16 sub-columns.
  std::unique_ptr<int[]> row_heads_;
  std::unique_ptr<int[]> column_heads_;
  std::unique_ptr<Pixel[]> copy_row_;  ///< The filler's colours for a span drawn in copy mode.
  std::unique_ptr<uint16_t[]> full_coverage_;
};

}  // namespace torvi
