// A stroke is the outline of its centre line, filled with the nonzero rule: a pass along the left side of each
// subpath and one back along its right side, with joins between stroked segments and caps at open ends. A subpath
// whose inner side would turn inside out is outlined instead as the union of its segments, joins and caps.

#include <cmath>
#include <optional>
#include <vector>

#include "foundation/status.h"
#include "vector/paths/vector_path.h"
#include "vector/vector_transform.h"

namespace torvi {
namespace {

VectorPoint operator+(VectorPoint a, VectorPoint b) { return {a.x + b.x, a.y + b.y}; }
VectorPoint operator-(VectorPoint a, VectorPoint b) { return {a.x - b.x, a.y - b.y}; }
VectorPoint operator*(VectorPoint a, float k) { return {a.x * k, a.y * k}; }
float Cross(VectorPoint a, VectorPoint b) { return a.x * b.y - a.y * b.x; }

/// Where the lines through (p1, p2) and (p3, p4) meet: for segments strictly inside both, else anywhere. Parallel
/// lines, and segments that share an end point, do not meet.
std::optional<VectorPoint> Intersect(VectorPoint p1, VectorPoint p2, VectorPoint p3, VectorPoint p4, bool lines) {
  if (!lines && (p1 == p3 || p1 == p4 || p2 == p3 || p2 == p4)) return std::nullopt;
  const VectorPoint r = p2 - p1, s = p4 - p3;
  const float denominator = Cross(r, s);
  if (denominator == 0 || !std::isfinite(denominator)) return std::nullopt;
  const float t = Cross(p3 - p1, s) / denominator;
  const float u = Cross(p3 - p1, r) / denominator;
  if (!lines && !(t > 0 && t < 1 && u > 0 && u < 1)) return std::nullopt;
  const VectorPoint point{p1.x + t * r.x, p1.y + t * r.y};
  if (!std::isfinite(point.x) || !std::isfinite(point.y)) return std::nullopt;
  return point;
}

/// One segment of a subpath as the stroker sees it, in the direction of the pass.
struct Piece {
  VectorPoint from, to;
  VectorPoint normal;   ///< Half the width, to the left of the direction of travel (y down).
  VectorPoint tangent;  ///< Half the width along it.
  bool stroked;

  Piece Reversed() const { return {to, from, {-normal.x, -normal.y}, {-tangent.x, -tangent.y}, stroked}; }
};

class Outliner {
 public:
  Outliner(VectorPath& out, float tolerance) : out_(out), tolerance_(tolerance), half_(out.line_width / 2) {}

  void SingleSegment(const Piece& piece) {
    const VectorPoint e = out_.line_cap == LineCap::Square ? piece.tangent : VectorPoint{};
    const VectorPoint p = piece.from, q = piece.to, n = piece.normal;
    Move(p - e + n);
    Line(q + e + n);
    if (out_.line_cap == LineCap::Round)
      Arc(q - n);
    else
      Line(q + e - n);
    Line(p - e - n);
    if (out_.line_cap == LineCap::Round)
      Arc(p + n);
    else
      NoteOutOfMemory(out_.ClosePath(true));
  }

  /// One side of a subpath: its stroked pieces in order, each ending in a join with the next or in a cap.
  void StrokeSide(const std::vector<Piece>& pieces) {
    const size_t count = pieces.size();
    bool started = false;
    for (size_t k = 0; k < count; ++k) {
      const Piece& piece = pieces[k];
      if (!piece.stroked) continue;
      const Piece& previous = pieces[(k + count - 1) % count];
      const Piece& next = pieces[(k + 1) % count];
      if (!started || !previous.stroked) Move(piece.from + piece.normal);
      started = true;
      if (!next.stroked)
        Cap(piece);
      else
        Join(piece, next);
    }
  }

  /// The two sides leave a hole where the inner side turns inside out, for its winding then cancels the outer
  /// side's: next to a segment shorter than the width, or at an inner corner whose offset edges do not cross.
  bool SidesMayLeaveHole(const std::vector<Piece>& pieces) const {
    const size_t count = pieces.size();
    for (size_t k = 0; k < count; ++k) {
      const Piece& piece = pieces[k];
      if (!piece.stroked) continue;
      if (IsShort(piece)) return true;
      const Piece& next = pieces[(k + 1) % count];
      if (next.stroked && next.from == piece.to && !InnerEdgesCross(piece, next)) return true;
    }
    return false;
  }

  /// The stroke as the union of its pieces, each segment's band, each join and each cap turning the same way, so
  /// that the nonzero rule leaves no part of it out.
  void StrokePieces(const std::vector<Piece>& pieces) {
    const size_t count = pieces.size();
    for (size_t k = 0; k < count; ++k) {
      const Piece& piece = pieces[k];
      if (!piece.stroked) continue;
      const VectorPoint p = piece.from, q = piece.to, n = piece.normal, t = piece.tangent;
      Band(p, q, n);
      const Piece& previous = pieces[(k + count - 1) % count];
      const Piece& next = pieces[(k + 1) % count];
      if (!previous.stroked || previous.to != p) PieceCap(p, t * -1, n);
      if (!next.stroked || next.from != q)
        PieceCap(q, t, n);
      else
        CoverJoin(piece, next);
    }
  }

  Status status() const { return status_; }

 private:
  void NoteOutOfMemory(Status status) {
    if (IsOk(status_) && RanOutOfMemory(status)) status_ = status;
  }
  void Move(VectorPoint p) { NoteOutOfMemory(out_.MoveTo(p.x, p.y)); }
  void Line(VectorPoint p) { NoteOutOfMemory(out_.LineTo(p.x, p.y)); }
  void Arc(VectorPoint p) { NoteOutOfMemory(PathArcTo(out_, p.x, p.y, half_, half_, 0, {.sweep = true}, tolerance_)); }

  void Cap(const Piece& piece) {
    const VectorPoint q = piece.to, n = piece.normal, t = piece.tangent;
    switch (out_.line_cap) {
      case LineCap::Butt:
        Line(q + n);
        Line(q - n);
        break;
      case LineCap::Round:
        Line(q + n);
        Arc(q - n);
        break;
      case LineCap::Square:
        Line(q + n + t);
        Line(q - n + t);
        Line(q - n);
        break;
    }
  }

  bool IsShort(const Piece& piece) const {
    const VectorPoint d = piece.to - piece.from;
    return d.x * d.x + d.y * d.y < out_.line_width * out_.line_width;
  }

  /// The rectangle swept by the normal (-n, n) from p to q; every band turns the same way whatever its direction.
  void Band(VectorPoint p, VectorPoint q, VectorPoint n) {
    Move(p + n);
    Line(q + n);
    Line(q - n);
    Line(p - n);
    NoteOutOfMemory(out_.ClosePath(true));
  }

  /// A cap at the end `at` of a segment, `outward` pointing away from the segment, half the width long.
  void PieceCap(VectorPoint at, VectorPoint outward, VectorPoint n) {
    if (out_.line_cap == LineCap::Square) Band(at, at + outward, n);
    if (out_.line_cap == LineCap::Round) Disc(at);
  }

  void Disc(VectorPoint centre) {
    // Sweeping forward turns the way the bands do.
    Move({centre.x + half_, centre.y});
    Arc({centre.x - half_, centre.y});
    Arc({centre.x + half_, centre.y});
    NoteOutOfMemory(out_.ClosePath(true));
  }

  static bool InnerEdgesCross(const Piece& piece, const Piece& next) {
    const VectorPoint d = piece.to - piece.from, e = next.to - next.from;
    // Going straight on has no inner corner.
    if (Cross(d, e) == 0 && d.x * e.x + d.y * e.y > 0) return true;
    const bool left_outer = Cross(d, e) > 0;
    const VectorPoint n = left_outer ? VectorPoint{-piece.normal.x, -piece.normal.y} : piece.normal;
    const VectorPoint m = left_outer ? VectorPoint{-next.normal.x, -next.normal.y} : next.normal;
    return Intersect(piece.from + n, piece.to + n, next.from + m, next.to + m, false).has_value();
  }

  void CoverJoin(const Piece& piece, const Piece& next) {
    const VectorPoint q = piece.to;
    if (out_.line_join == LineJoin::Round) return Disc(q);
    const bool left_outer = Cross(piece.to - piece.from, next.to - next.from) > 0;
    const VectorPoint n = left_outer ? piece.normal : VectorPoint{-piece.normal.x, -piece.normal.y};
    const VectorPoint m = left_outer ? next.normal : VectorPoint{-next.normal.x, -next.normal.y};
    const float turn = Cross(n, m);
    if (turn == 0) return;
    const VectorPoint a = q + n, b = q + m;
    std::optional<VectorPoint> corner;
    if (out_.line_join == LineJoin::Miter) {
      corner = Intersect(piece.from + n, a, b, next.to + m, true);
      if (corner) {
        const float dx = corner->x - q.x, dy = corner->y - q.y;
        if ((dx * dx + dy * dy) / (half_ * half_) > out_.miter_limit * out_.miter_limit) corner.reset();
      }
    }
    Move(q);
    Line(turn > 0 ? a : b);
    if (corner) Line(*corner);
    Line(turn > 0 ? b : a);
    NoteOutOfMemory(out_.ClosePath(true));
  }

  void Join(const Piece& piece, const Piece& next) {
    const VectorPoint p = piece.from, q = piece.to, n = piece.normal;
    const VectorPoint r = next.from, s = next.to, m = next.normal;
    const bool outer = Cross(q - p, s - r) > 0;
    if (outer) {
      if (out_.line_join == LineJoin::Miter) {
        if (const auto corner = Intersect(p + n, q + n, r + m, s + m, true)) {
          const float dx = corner->x - q.x, dy = corner->y - q.y;
          const float ratio_squared = (dx * dx + dy * dy) / (half_ * half_);
          if (ratio_squared <= out_.miter_limit * out_.miter_limit) return Line(*corner);
        }
      }
      Line(q + n);
      if (out_.line_join == LineJoin::Round)
        Arc(r + m);
      else
        Line(r + m);
      return;
    }
    if (const auto crossing = Intersect(p + n, q + n, r + m, s + m, false)) return Line(*crossing);
    const VectorPoint direction = s - r;
    const float length = std::sqrt(direction.x * direction.x + direction.y * direction.y);
    const float across = (direction.x * n.x + direction.y * n.y) / (length * half_);
    if (std::fabs(across) > 1.19208998e-05f) {
      // A short segment: the next offset edge may cross this one's start, or this edge the next one's end.
      if (const auto corner = Intersect(r + m, s + m, p + n, p - n, false)) return Line(*corner);
      if (const auto corner = Intersect(p + n, q + n, s + m, s - m, false)) {
        Line(q + n);
        return Line(*corner);
      }
    }
    Line(q + n);
    Line(r + m);
  }

  VectorPath& out_;
  float tolerance_;
  float half_;
  Status status_ = STATUS_OK;
};

}  // namespace

Status VectorPath::Stroke(VectorPath& destination, float tolerance, int first_segment) {
  if (segment_count_ > 1) RETURN_IF_ERROR(ClosePath(false));
  if (first_segment < 0 || first_segment >= segment_count_) return STATUS_ERROR;
  RETURN_IF_ERROR(destination.Reset(2 * segment_count_));
  destination.line_join = line_join;
  destination.line_cap = line_cap;
  destination.miter_limit = miter_limit;
  destination.line_width = line_width;
  const float half = line_width / 2;
  if (!(half > 0) || !std::isfinite(half)) return STATUS_OK;

  Outliner outliner(destination, tolerance);
  std::vector<Piece> pieces;
  int index = first_segment;
  while (index < segment_count_) {
    while (index < segment_count_ && IsMove(index)) ++index;
    pieces.clear();
    bool stroked_any = false;
    for (; index < segment_count_ && !IsMove(index); ++index) {
      const VectorSegment segment = GetSegment(index);
      const float length = SegmentLength(index);
      if (IsStroked(index) && !(length > 0 && std::isfinite(length))) continue;  // a point has no direction
      const float k = length > 0 ? half / length : 0;
      const float dx = segment.to.x - segment.from.x, dy = segment.to.y - segment.from.y;
      if (IsError(TrapFrame::Run([&] {
            pieces.push_back({segment.from, segment.to, {dy * k, -dx * k}, {dx * k, dy * k}, IsStroked(index)});
          })))
        return STATUS_NO_MEMORY;
      stroked_any |= IsStroked(index);
    }
    if (!stroked_any) continue;
    if (pieces.size() == 1) {
      outliner.SingleSegment(pieces[0]);
    } else if (outliner.SidesMayLeaveHole(pieces)) {
      outliner.StrokePieces(pieces);
    } else {
      outliner.StrokeSide(pieces);
      std::vector<Piece> reversed;
      if (IsError(TrapFrame::Run([&] { reversed.reserve(pieces.size()); }))) return STATUS_NO_MEMORY;
      for (auto it = pieces.rbegin(); it != pieces.rend(); ++it) reversed.push_back(it->Reversed());
      outliner.StrokeSide(reversed);
    }
    // Each contour of the outline is a closed polygon, also for hit tests on it.
    RETURN_IF_ERROR(destination.ClosePath(false));
    RETURN_IF_ERROR(outliner.status());
  }
  return outliner.status();
}

}  // namespace torvi
