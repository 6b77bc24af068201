#include <cmath>

#include "vector/paths/vector_path.h"

namespace torvi {
namespace {

// A pattern so fine for its path that it would cut it into more dashes than this is refused, as an empty one is:
// the caller then strokes without dashes.
constexpr double kMaxDashes = 1 << 20;

/// Where in the pattern the walk is: which entry, whether it draws, and how much of it is left.
struct DashPhase {
  int entry = 0;
  bool on = true;
  float remaining = 0;
};

class DashWalker {
 public:
  DashWalker(const float* pattern, int count) : pattern_(pattern), count_(count) {}

  /// Shifts the start of the pattern by `offset`, which may be negative or larger than the pattern.
  DashPhase Start(float offset) const {
    double total = 0;
    for (int i = 0; i < count_; ++i) total += pattern_[i];
    // An odd count swaps dashes and gaps on every round, so the pattern repeats after two.
    const double period = count_ % 2 ? 2 * total : total;
    double rest = std::fmod(static_cast<double>(offset), period);
    if (rest < 0) rest += period;
    DashPhase phase{0, true, pattern_[0]};
    while (rest > 0) {
      if (rest < phase.remaining) {
        phase.remaining -= static_cast<float>(rest);
        break;
      }
      rest -= phase.remaining;
      Advance(phase);
    }
    return phase;
  }

  void Advance(DashPhase& phase) const {
    phase.entry = (phase.entry + 1) % count_;
    phase.on = !phase.on;
    phase.remaining = pattern_[phase.entry];
  }

 private:
  const float* pattern_;
  int count_;
};

}  // namespace

Status VectorPath::Dash(VectorPath& destination, float offset, int count, float* pattern, float path_length) {
  RETURN_IF_ERROR(destination.Reset(segment_count_));
  destination.line_join = line_join;
  destination.line_cap = line_cap;
  destination.miter_limit = miter_limit;
  destination.line_width = line_width;
  if (!has_current_point_) return STATUS_OK;
  RETURN_IF_ERROR(destination.MoveTo(PointAt(0).x, PointAt(0).y));
  if (path_length == 0 || !std::isfinite(path_length) || !std::isfinite(offset) || count <= 0 || !pattern)
    return STATUS_ERROR;

  double stroked_length = 0;
  for (int i = 0; i < segment_count_; ++i)
    if (IsStroked(i)) stroked_length += SegmentLength(i);
  double total = 0;
  for (int i = 0; i < count; ++i) {
    if (!(pattern[i] >= 0) || !std::isfinite(pattern[i])) return STATUS_ERROR;
    total += pattern[i];
  }
  if (path_length > 0) {
    const double scale = stroked_length / path_length;
    offset = static_cast<float>(offset * scale);
    for (int i = 0; i < count; ++i) pattern[i] = static_cast<float>(pattern[i] * scale);
    total *= scale;
  }
  if (!(total > 0) || !std::isfinite(total) || stroked_length / total * count > kMaxDashes) return STATUS_ERROR;

  const DashWalker walker(pattern, count);
  const DashPhase start = walker.Start(offset);
  DashPhase phase = start;
  const auto add = [&](VectorPoint p, bool on) {
    return on ? destination.LineTo(p.x, p.y) : destination.MoveTo(p.x, p.y);
  };
  for (int i = 0; i < segment_count_; ++i) {
    const VectorSegment segment = GetSegment(i);
    if (!IsStroked(i)) {
      RETURN_IF_ERROR(destination.MoveTo(segment.to.x, segment.to.y));
      phase = start;
      continue;
    }
    const float length = SegmentLength(i);
    if (phase.remaining >= length) {
      RETURN_IF_ERROR(add(segment.to, phase.on));
      phase.remaining -= length;
      continue;
    }
    // The segment is cut where entries end; entries of length 0 pass at once.
    double walked = 0;
    while (length - walked > phase.remaining) {
      walked += phase.remaining;
      const auto t = static_cast<float>(walked / length);
      RETURN_IF_ERROR(add(
          {segment.from.x + t * (segment.to.x - segment.from.x), segment.from.y + t * (segment.to.y - segment.from.y)},
          phase.on));
      do walker.Advance(phase);
      while (phase.remaining <= 0);
    }
    RETURN_IF_ERROR(add(segment.to, phase.on));
    phase.remaining -= static_cast<float>(length - walked);
  }
  if (!IsClosed()) return STATUS_OK;
  const int segments = destination.SegmentCount();
  const bool starts_with_dash = segments > 0 && destination.IsStroked(0);
  // Only a path drawn as one dash can close itself: a close of the last of several dashes would cut across.
  if (!destination.HasSeveralSubpaths()) return destination.ClosePath(starts_with_dash);
  // A dash that runs on through the start point is one dash there, which the stroke turns with a join.
  if (starts_with_dash && !several_subpaths_ && destination.IsStroked(segments - 1))
    return JoinDashAtStart(destination);
  return destination.ClosePath(false);
}

/// Makes the last dash, which ends where the first one begins, go on into the first: the dashes become the last
/// one continued by the first, then those between them.
Status VectorPath::JoinDashAtStart(VectorPath& dashes) {
  const int count = dashes.SegmentCount();
  int first_end = 0;
  while (first_end < count && dashes.IsStroked(first_end)) ++first_end;
  int last_start = count;
  while (last_start > first_end && dashes.IsStroked(last_start - 1)) --last_start;
  if (last_start == first_end) return dashes.ClosePath(false);

  VectorPath joined;
  RETURN_IF_ERROR(joined.Reset(count));
  joined.line_join = dashes.line_join;
  joined.line_cap = dashes.line_cap;
  joined.miter_limit = dashes.miter_limit;
  joined.line_width = dashes.line_width;
  const VectorPoint tail = dashes.GetSegment(last_start).from;
  RETURN_IF_ERROR(joined.MoveTo(tail.x, tail.y));
  const auto line_to = [&](int i) {
    const VectorPoint to = dashes.GetSegment(i).to;
    return joined.LineTo(to.x, to.y);
  };
  for (int i = last_start; i < count; ++i) RETURN_IF_ERROR(line_to(i));
  for (int i = 0; i < first_end; ++i) RETURN_IF_ERROR(line_to(i));
  for (int i = first_end; i < last_start; ++i) {
    // The closes that moves added come again with the moves.
    if (dashes.IsStroked(i)) {
      RETURN_IF_ERROR(line_to(i));
    } else if (dashes.IsMove(i)) {
      const VectorPoint to = dashes.GetSegment(i).to;
      RETURN_IF_ERROR(joined.MoveTo(to.x, to.y));
    }
  }
  RETURN_IF_ERROR(joined.ClosePath(false));
  return dashes.Copy(joined);
}

}  // namespace torvi
