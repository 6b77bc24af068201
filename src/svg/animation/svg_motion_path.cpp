/*
 * Measures a path by flattening it into straight lines, then turns a fraction of an animation's
 * duration into a distance and that distance into a rotated and moved matrix. Evaluate runs the
 * chain: DistanceAt picks the distance by calc mode, key points or commands, and TransformAt asks
 * PointAt for the place and direction there. A transform must be set before SetPath, which bakes
 * it into the lines. Distances passed between the steps count in units of length_scale_, while the
 * stored lengths are real ones. The key-spline functions ease a fraction by flattening a cubic in
 * the same way.
 */
#include "svg/animation/svg_motion_path.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "svg/values/svg_value_classes.h"
#include "svg/values/svg_value_list.h"
#include "vector/paths/vector_path.h"
#include "vector/vector_transform.h"

namespace torvi {
namespace {

// Applied before the path's transform, so a transform that enlarges the path enlarges this
// deviation with it.
constexpr float kMotionFlatness = 0.05f;
constexpr float kSplineFlatness = 0.01f;

// A missing list, an index past its end or an item that yields no number reads as 0.
float NumberAt(const SvgValueList* list, size_t index) {
  const auto* number = list && index < list->Count() ? list->ItemAs<SvgNumberValue>(index) : nullptr;
  return number ? number->value : 0;
}

/// Adds one stored segment to the flattened path; false when the renderer refuses it.
bool Flatten(VectorPath& path, const SvgPathSegment& s) {
  switch (s.kind) {
    case SvgPathSegmentKind::MoveTo: return IsOk(path.MoveTo(s.x, s.y));
    case SvgPathSegmentKind::LineTo: return IsOk(path.LineTo(s.x, s.y));
    case SvgPathSegmentKind::CubicTo: return IsOk(path.CubicTo(s.x, s.y, s.x1, s.y1, s.x2, s.y2, kMotionFlatness));
    case SvgPathSegmentKind::ArcTo:
      return IsOk(
          PathArcTo(path, s.x, s.y, s.x1, s.y1, s.x2, {.large_arc = s.large_arc, .sweep = s.sweep}, kMotionFlatness));
    case SvgPathSegmentKind::Close: return IsOk(path.ClosePath(true));
    // Other kinds add no line and do not count as a failure.
    default: return true;
  }
}

}  // namespace

SvgMotionPath::SvgMotionPath() = default;
SvgMotionPath::~SvgMotionPath() = default;

// Leaves transform_ alone, so that a transform set before SetPath survives the Clear that SetPath
// begins with.
void SvgMotionPath::Clear() {
  path_ = nullptr;
  flattened_.reset();
  total_length_ = 0;
  command_ends_.clear();
  command_lengths_.clear();
  length_scale_ = -1;
}

Status SvgMotionPath::SetPath(Ref<SvgPathValue> path, float path_length) {
  Clear();
  path_ = std::move(path);
  if (!path_) return STATUS_OK;
  auto flattened = std::make_unique<VectorPath>();
  for (const SvgPathSegment& segment : path_->list().segments()) {
    // A path the renderer cannot hold moves nothing, but its first point still places the element.
    if (!Flatten(*flattened, segment)) return STATUS_OK;
    // Moves get no entry, so index i here means the i-th drawing command. A move's own flattened
    // entry falls into the range of the command after it and is skipped when lengths are summed.
    if (segment.kind != SvgPathSegmentKind::MoveTo) command_ends_.push_back(flattened->SegmentCount());
  }
  if (!transform_.IsIdentity())
    flattened->Transform({transform_.a, transform_.c, transform_.e, transform_.b, transform_.d, transform_.f});
  // Moves are left out, so the gap between two subpaths adds no length.
  for (int i = 0; i < flattened->SegmentCount(); ++i)
    if (!flattened->IsMove(i)) total_length_ += flattened->SegmentLength(i);
  flattened_ = std::move(flattened);
  command_lengths_.assign(command_ends_.size(), 0);
  for (size_t i = 0; i < command_ends_.size(); ++i) {
    // A command covers the flattened entries from the previous command's end up to its own.
    const int first = i == 0 ? 0 : command_ends_[i - 1];
    float length = 0;
    for (int j = first; j < command_ends_[i]; ++j)
      if (!flattened_->IsMove(j)) length += flattened_->SegmentLength(j);
    command_lengths_[i] = length;
  }
  length_scale_ = path_length > 0 ? path_length : total_length_;
  return STATUS_OK;
}

float SvgMotionPath::CommandLength(size_t command) const {
  return command < command_lengths_.size() ? command_lengths_[command] : 0;
}

// A command index past the last one gives the sum of all commands.
float SvgMotionPath::LengthBefore(size_t command) const {
  float sum = 0;
  for (size_t i = 0; i < command && i < command_lengths_.size(); ++i) sum += command_lengths_[i];
  return sum;
}

// Counts the stored segments, moves included, so a path of one move and two lines gives 3 although
// it has two command lengths.
size_t SvgMotionPath::SegmentCount() const { return path_ ? path_->list().Count() : 0; }

Status SvgMotionPath::DistanceAt(SvgMotionQuery& q, float& distance) {
  const float t = std::clamp(q.t, 0.0f, 1.0f);
  if (q.calc_mode == SvgCalcMode::Paced) {
    distance = t * length_scale_;
    return STATUS_OK;
  }
  const size_t key_count = q.key_times ? q.key_times->Count() : 0;
  // Key points count only when they pair up one to one with at least two key times; otherwise the
  // commands below share out the time.
  if (key_count > 1 && q.key_points && q.key_points->Count() == key_count) {
    size_t i = 1;
    while (i < key_count && t > NumberAt(q.key_times, i)) ++i;
    float k0, k1, p0, p1;
    // Past the last key time the motion heads for the path's end at time 1. With a last key time
    // of 0.8 and key point of 0.5, linear motion at t = 0.9 has u = 0.5 and reaches point 0.75.
    if (i == key_count) {
      k0 = NumberAt(q.key_times, key_count - 1), p0 = NumberAt(q.key_points, key_count - 1);
      k1 = 1, p1 = 1;
    } else {
      k0 = NumberAt(q.key_times, i - 1), k1 = NumberAt(q.key_times, i);
      p0 = NumberAt(q.key_points, i - 1), p1 = NumberAt(q.key_points, i);
    }
    float point = p0;
    if (q.calc_mode != SvgCalcMode::Discrete) {
      // Two equal key times make a jump: the later key point holds from that moment.
      float u = k1 > k0 ? (t - k0) / (k1 - k0) : 1;
      if (q.calc_mode == SvgCalcMode::Spline) u = SvgKeySplineAt(q.key_splines, i - 1, u);
      point = p0 + (p1 - p0) * u;
    }
    distance = point * length_scale_;
    return STATUS_OK;
  }
  const size_t segments = SegmentCount();
  if (segments == 0) return SVG_STATUS_INVALID_ANIMATION;
  float real = 0;
  switch (q.calc_mode) {
    case SvgCalcMode::Discrete: {
      // Each stored segment holds for an equal share of the time. With 4 segments, t = 0.6 gives
      // index 2 and the next jump at 0.75; the min keeps t = 1 on the last one.
      const auto index = std::min(static_cast<size_t>(segments * t), segments - 1);
      real = LengthBefore(index);
      q.next_jump = static_cast<float>(index + 1) / static_cast<float>(segments);
      if (q.next_jump > 1) q.next_jump -= 1;
      break;
    }
    case SvgCalcMode::Linear:
    case SvgCalcMode::Spline: {
      // The opening move takes no time. A move and three lines give n = 3, so t = 0.5 falls on
      // index 1 with u = 0.5, halfway along the second line.
      const size_t n = segments > 1 ? segments - 1 : segments;
      if (t >= 1) {
        real = LengthBefore(n);
        break;
      }
      const float share = 1.0f / static_cast<float>(n);
      const auto index = std::min(static_cast<size_t>(static_cast<float>(n) * t), n - 1);
      float u = std::fmod(t, share) / share;
      if (q.calc_mode == SvgCalcMode::Spline) u = SvgKeySplineAt(q.key_splines, index, u);
      real = LengthBefore(index) + CommandLength(index) * u;
      break;
    }
    default: return STATUS_ERROR;
  }
  // Turns a real length into length-scale units: 50 of a real 200 with a path length of 100
  // becomes 25. A path of no length gives 0 instead of dividing by it.
  distance = total_length_ > 0 ? real / total_length_ * length_scale_ : 0;
  return STATUS_OK;
}

SvgPoint SvgMotionPath::PointAt(float distance, float* angle) {
  if (angle) *angle = 0;
  if (!flattened_ || !(total_length_ > 0)) {
    if (path_ && path_->list().Count() > 0) {
      const SvgPathSegment& first = path_->list().Segment(0);
      // The stored segments are untransformed, unlike the flattened lines, so the transform is
      // applied here.
      return transform_.TransformPoint(first.x, first.y);
    }
    return {};
  }
  // Distances count in the author's units; the clamp is to their whole length.
  const float scale = length_scale_ > 0 ? length_scale_ : total_length_;
  distance = std::clamp(distance, 0.0f, scale);
  const float factor = scale / total_length_;
  float sum = 0;
  int last = -1;
  for (int i = 0; i < flattened_->SegmentCount(); ++i) {
    if (flattened_->IsMove(i)) continue;
    const float length = flattened_->SegmentLength(i) * factor;
    last = i;
    // At a vertex shared by two lines the earlier one wins and gives the direction. Lines of no
    // length are passed over, as they have no direction and would divide by zero.
    if (sum + length >= distance && length > 0) {
      const VectorSegment s = flattened_->GetSegment(i);
      const float fraction = (distance - sum) / length;
      if (angle) *angle = std::atan2(s.to.y - s.from.y, s.to.x - s.from.x) * 180 / std::numbers::pi_v<float>;
      return {s.from.x + (s.to.x - s.from.x) * fraction, s.from.y + (s.to.y - s.from.y) * fraction};
    }
    sum += length;
  }
  // Rounding can leave the sum just short of the clamped distance; the end of the last line then
  // stands for the path's end.
  if (last < 0) return {};
  const VectorSegment s = flattened_->GetSegment(last);
  if (angle) *angle = std::atan2(s.to.y - s.from.y, s.to.x - s.from.x) * 180 / std::numbers::pi_v<float>;
  return {s.to.x, s.to.y};
}

SvgMatrix SvgMotionPath::TransformAt(float distance, const SvgRotateValue* rotate) {
  float direction = 0;
  const SvgPoint point = PointAt(distance, &direction);
  float degrees = 0;
  if (rotate) {
    switch (rotate->mode) {
      case SvgRotateMode::Auto: degrees = direction; break;
      case SvgRotateMode::AutoReverse: degrees = direction + 180; break;
      case SvgRotateMode::Angle: degrees = rotate->angle ? rotate->angle->Degrees() : 0; break;
      default: break;
    }
  }
  // Rotating before moving turns the element about its own origin rather than swinging it around
  // the path's.
  SvgMatrix matrix = SvgMatrix::Rotation(degrees);
  matrix.Translate(point.x, point.y);
  return matrix;
}

Status SvgMotionPath::Evaluate(SvgMotionQuery& query, SvgMatrix& out) {
  float distance = 0;
  RETURN_IF_ERROR(DistanceAt(query, distance));
  out = TransformAt(distance, query.rotate);
  return STATUS_OK;
}

float SvgKeySpline(float x1, float y1, float x2, float y2, float t) {
  VectorPath curve;
  if (IsError(curve.MoveTo(0, 0)) || IsError(curve.CubicTo(1, 1, x1, y1, x2, y2, kSplineFlatness))) return 0;
  for (int i = 0; i < curve.SegmentCount(); ++i) {
    if (curve.IsMove(i)) continue;
    const VectorSegment s = curve.GetSegment(i);
    // The span is half open, so t = 1 matches no line and falls through to return t, which is
    // exactly 1.
    if (s.from.x <= t && t < s.to.x)
      return s.to.x == s.from.x ? s.from.y : s.from.y + (s.to.y - s.from.y) * (t - s.from.x) / (s.to.x - s.from.x);
  }
  return t;
}

float SvgKeySplineAt(const SvgValueList* splines, size_t index, float t) {
  const auto* spline = splines && index < splines->Count() ? splines->ItemAs<SvgKeySplineValue>(index) : nullptr;
  return spline ? SvgKeySpline(spline->x1, spline->y1, spline->x2, spline->y2, t) : t;
}

}  // namespace torvi
