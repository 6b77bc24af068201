// Motion along a path for animateMotion and textPath, and the key-spline easing of spline animation.
#pragma once

#include <memory>
#include <vector>

#include "svg/values/svg_geometry.h"
#include "svg/values/svg_path.h"

namespace torvi {

class SvgRotateValue;
class SvgValueList;
class VectorPath;

/// How an animation moves between its values.
enum class SvgCalcMode : int32_t { Discrete = 0, Linear = 1, Paced = 2, Spline = 3 };

/// What the motion at one moment depends on.
struct SvgMotionQuery {
  float t = 0;           ///< The fraction of the simple duration.
  float next_jump = -1;  ///< Set by discrete motion: the fraction of the next jump.
  SvgCalcMode calc_mode = SvgCalcMode::Paced;
  const SvgValueList* key_times = nullptr;
  const SvgValueList* key_points = nullptr;
  const SvgValueList* key_splines = nullptr;
  const SvgRotateValue* rotate = nullptr;
};

/// A path measured for motion: flattened into lines, with the length of each of its commands.
class SvgMotionPath {
 public:
  SvgMotionPath();
  ~SvgMotionPath();
  SvgMotionPath(const SvgMotionPath&) = delete;
  SvgMotionPath& operator=(const SvgMotionPath&) = delete;

  /// A positive `path_length` is the length the author counts distances in; otherwise the real length.
  Status SetPath(Ref<SvgPathValue> path, float path_length);
  void Clear();
  /// Applied to the path before it is measured.
  void SetTransform(const SvgMatrix& transform) { transform_ = transform; }

  /// The distance along the path at the query's fraction, in the units of the length scale.
  /// SVG_STATUS_INVALID_ANIMATION for a path without segments, STATUS_ERROR for an unknown calcMode.
  Status DistanceAt(SvgMotionQuery& query, float& distance);
  /// The motion at a distance: rotated as `rotate` asks, then moved to the point.
  SvgMatrix TransformAt(float distance, const SvgRotateValue* rotate);
  Status Evaluate(SvgMotionQuery& query, SvgMatrix& out);

  float total_length() const { return total_length_; }
  float length_scale() const { return length_scale_; }
  /// The point at a distance in length-scale units, and the direction there in degrees.
  SvgPoint PointAt(float distance, float* angle = nullptr);

 private:
  float CommandLength(size_t command) const;
  float LengthBefore(size_t command) const;
  size_t SegmentCount() const;

  Ref<SvgPathValue> path_;
  SvgMatrix transform_;
  std::unique_ptr<VectorPath> flattened_;
  float total_length_ = 0;
  std::vector<int> command_ends_;  ///< Flattened vertices after each drawing command.
  std::vector<float> command_lengths_;
  float length_scale_ = -1;
};

/// `t` eased by the cubic from (0, 0) to (1, 1) with control points (x1, y1) and (x2, y2).
float SvgKeySpline(float x1, float y1, float x2, float y2, float t);
/// `t` eased by spline `index` of a keySplines list; `t` itself when the list has no such spline.
float SvgKeySplineAt(const SvgValueList* splines, size_t index, float t);

}  // namespace torvi
