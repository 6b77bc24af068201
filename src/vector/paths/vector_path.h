#pragma once

#include <cstdint>
#include <memory>
#include <optional>

#include "platform/status_codes.h"

namespace torvi {

struct VectorTransform;

struct VectorPoint {
  float x = 0, y = 0;
  bool operator==(const VectorPoint&) const = default;
};

struct VectorSegment {
  VectorPoint from, to;
};

enum class LineJoin : int32_t { Miter = 0, Round = 1, Bevel = 2 };
enum class LineCap : int32_t { Butt = 0, Round = 1, Square = 2 };

struct VectorBounds {
  float x = 0, y = 0, width = 0, height = 0;
};

/// A polyline of straight segments in device pixels, grouped into subpaths; curves are flattened as they are added.
/// Points are stored in blocks of a fixed number of segments, so they never move once stored.
class VectorPath {
 public:
  VectorPath() = default;
  ~VectorPath() { Clear(); }
  VectorPath(const VectorPath&) = delete;
  VectorPath& operator=(const VectorPath&) = delete;

  /// Forgets the geometry, keeping the storage and adding room for `capacity` segments.
  [[nodiscard]] Status Reset(int capacity);
  /// Out of memory leaves this path empty.
  [[nodiscard]] Status Copy(const VectorPath& other);
  /// Releases every block.
  void Clear();

  // Points that are not finite are refused with STATUS_BAD_ARGUMENT and add nothing.
  [[nodiscard]] Status MoveTo(float x, float y);
  [[nodiscard]] Status LineTo(float x, float y);
  /// An implicit close joins the subpath for filling but is not stroked, so the stroke keeps its open ends.
  [[nodiscard]] Status ClosePath(bool explicit_close);
  bool IsClosed() const;
  bool RemoveLastSegment();
  /// End point first, then the control points.
  [[nodiscard]] Status CubicTo(float x, float y, float c1x, float c1y, float c2x, float c2y, float tolerance);
  [[nodiscard]] Status QuadTo(float x, float y, float cx, float cy, float tolerance);

  int SegmentCount() const { return segment_count_; }
  VectorSegment GetSegment(int i) const;
  /// None for a pen-up move between subpaths.
  std::optional<VectorSegment> GetFillSegment(int i) const;
  bool IsStroked(int i) const { return !(Flags(i) & kNoStroke); }
  bool IsMove(int i) const { return Flags(i) & kMoveFlag; }
  bool IsCloseSegment(int i) const { return Flags(i) & kClose; }
  bool HasSeveralSubpaths() const { return several_subpaths_; }
  bool HasCurrentPoint() const { return has_current_point_; }
  /// The last point added.
  VectorPoint CurrentPoint() const { return PointAt(segment_count_); }
  float SegmentLength(int i);

  void Transform(const VectorTransform& transform);
  /// The box of every drawn segment's end points; none without a drawn segment.
  std::optional<VectorBounds> GetBounds() const;
  /// Casts a ray towards +x.
  bool Contains(float x, float y, bool even_odd) const;
  bool IntersectsRect(float x0, float y0, float x1, float y1, bool even_odd) const;
  bool InsideRect(float x0, float y0, float x1, float y1) const;

  /// Builds the outline of this centre line for its stroke settings; the outline fills with the nonzero rule.
  [[nodiscard]] Status Stroke(VectorPath& destination, float tolerance, int first_segment);
  /// Cuts this path into dashes. `pattern` holds dash and gap lengths by turns; a positive `path_length` rescales
  /// the offset and the pattern (in place) by the real length over it, a negative one leaves them, 0 is refused.
  [[nodiscard]] Status Dash(VectorPath& destination, float offset, int count, float* pattern, float path_length);

  LineJoin line_join = LineJoin::Bevel;
  LineCap line_cap = LineCap::Butt;
  float miter_limit = 0;
  float line_width = 1;

 private:
  static constexpr int kBlockSegments = 128;
  static constexpr uint8_t kNoStroke = 1;
  static constexpr uint8_t kMoveFlag = 2;
  static constexpr uint8_t kMove = kMoveFlag | kNoStroke;  ///< A move is never filled nor stroked.
  static constexpr uint8_t kClose = 4;

  struct Block {
    VectorPoint points[kBlockSegments + 1];  ///< Point 0 repeats the last point of the block before.
    uint8_t flags[kBlockSegments];
    float lengths[kBlockSegments];
    int cached_lengths;
  };

  [[nodiscard]] Status AddBlock();
  [[nodiscard]] Status AppendSegment(VectorPoint to, uint8_t flags);
  [[nodiscard]] static Status JoinDashAtStart(VectorPath& dashes);
  [[nodiscard]] Status FlattenCubic(VectorPoint p0, VectorPoint c1, VectorPoint c2, VectorPoint p3, float tolerance,
                                    int depth);
  VectorPoint PointAt(int index) const;
  uint8_t Flags(int i) const { return blocks_[i / kBlockSegments]->flags[i % kBlockSegments]; }
  uint8_t& Flags(int i) { return blocks_[i / kBlockSegments]->flags[i % kBlockSegments]; }
  void SetPoint(int index, VectorPoint point);

  int subpath_start_ = 0;
  int segment_count_ = 0;
  std::unique_ptr<Block*[]> blocks_;
  int block_count_ = 0;
  int block_capacity_ = 0;
  bool has_current_point_ = false;
  bool several_subpaths_ = false;
};

/// An elliptical arc between two points, as a part of its ellipse. Angles are in radians, in the frame of the
/// ellipse's own axes; the sweep is negative against the direction of positive angles.
struct ArcEllipse {
  double cx = 0, cy = 0, rx = 0, ry = 0;
  double start = 0, sweep = 0;
};

/// Which of the four arcs between two points on an ellipse is meant (SVG 1.1 §8.3.8).
struct ArcFlags {
  bool large_arc = false;  ///< The arc of more than 180 degrees.
  bool sweep = false;      ///< The arc that turns in the positive angle direction.
};

/// The ellipse of an SVG arc, rotated by `rotation` radians; radii too small to reach from one point to the other
/// grow until they just do. Empty where no ellipse joins them: a radius of 0, the same point twice, or values out of
/// range. The arc is then drawn as a straight line, or not at all.
std::optional<ArcEllipse> ArcEllipseBetween(VectorPoint from, VectorPoint to, double rx, double ry, double rotation,
                                            ArcFlags flags);

/// Appends an SVG elliptical arc from the current point to (x, y); the rotation is in degrees.
[[nodiscard]] Status PathArcTo(VectorPath& path, float x, float y, float rx, float ry, float rotation, ArcFlags flags,
                               float tolerance);

}  // namespace torvi
