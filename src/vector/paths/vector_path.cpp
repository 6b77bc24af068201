/*
 * Stores a polyline as a run of points held in fixed-size blocks: segment i goes from point i to
 * point i + 1, and its flags say whether it is a move, unstroked or a close. Building calls need a
 * current point from MoveTo first; lines and flattened curves then reach AppendSegment, while
 * closing adds a flagged segment back to the subpath's start. The end point of each block is
 * repeated as the start of the next, and SetPoint, AppendSegment and AddBlock keep the two copies
 * equal. Segment lengths are worked out on demand, and edits lower the count of lengths still
 * valid. The queries at the end walk the same segments and pass over moves.
 */
#include "vector/paths/vector_path.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <new>

#include "vector/vector_transform.h"

namespace torvi {
namespace {

// Each level of splitting halves a curve; the deviation of a piece shrinks by 16 in squared terms, so 16 levels
// flatten a curve across any coordinate a float holds to well under a pixel's error on screen, while a level
// more for each doubling of size would let one huge curve ask for billions of segments.
constexpr int kMaxCurveDepth = 16;

bool IsFinite(float v) { return std::isfinite(v); }
bool IsFinite(VectorPoint p) { return IsFinite(p.x) && IsFinite(p.y); }

VectorPoint Midpoint(VectorPoint a, VectorPoint b) { return {(a.x + b.x) / 2, (a.y + b.y) / 2}; }

}  // namespace

// The array holds plain pointers, so the blocks belong to the path and Clear has to delete them.
// If the block itself can't be allocated, the array may already have grown, but the count and the
// geometry are unchanged.
Status VectorPath::AddBlock() {
  if (block_count_ == block_capacity_) {
    // The block array grows by doubling, so that a long path does not copy it once per block.
    const int capacity = std::max(4, block_capacity_ * 2);
    std::unique_ptr<Block*[]> grown(new (std::nothrow) Block*[capacity]);
    if (!grown) return STATUS_NO_MEMORY;
    std::copy_n(blocks_.get(), block_count_, grown.get());
    blocks_ = std::move(grown);
    block_capacity_ = capacity;
  }
  Block* block = new (std::nothrow) Block;
  if (!block) return STATUS_NO_MEMORY;
  block->cached_lengths = 0;
  // The new block starts where the one before it ends, so a segment's two points can be read from
  // a single block.
  block->points[0] = block_count_ ? blocks_[block_count_ - 1]->points[kBlockSegments] : VectorPoint{};
  blocks_[block_count_++] = block;
  return STATUS_OK;
}

Status VectorPath::Reset(int capacity) {
  has_current_point_ = false;
  several_subpaths_ = false;
  segment_count_ = 0;
  subpath_start_ = 0;
  // The kept blocks still hold lengths of the old geometry, which must not be returned for new
  // points.
  for (int i = 0; i < block_count_; ++i) blocks_[i]->cached_lengths = 0;
  // Rounds up to whole blocks, with at least one even for a capacity of 0 or less: 128 segments
  // need 1 block, 129 need 2. The 64-bit sum keeps a capacity near the top of int from
  // overflowing.
  const int64_t needed = (std::max<int64_t>(capacity, 1) + kBlockSegments - 1) / kBlockSegments;
  while (block_count_ < needed) RETURN_IF_ERROR(AddBlock());
  return STATUS_OK;
}

Status VectorPath::Copy(const VectorPath& other) {
  if (&other == this) return STATUS_OK;
  Clear();
  for (int i = 0; i < other.block_count_; ++i) {
    if (IsError(AddBlock())) {
      Clear();
      return STATUS_NO_MEMORY;
    }
    // Takes the flags and cached lengths along with the points, so the copy need not measure them
    // again.
    std::memcpy(blocks_[i], other.blocks_[i], sizeof(Block));
  }
  subpath_start_ = other.subpath_start_;
  segment_count_ = other.segment_count_;
  has_current_point_ = other.has_current_point_;
  several_subpaths_ = other.several_subpaths_;
  line_join = other.line_join;
  line_cap = other.line_cap;
  miter_limit = other.miter_limit;
  line_width = other.line_width;
  return STATUS_OK;
}

void VectorPath::Clear() {
  for (int i = 0; i < block_count_; ++i) delete blocks_[i];
  blocks_.reset();
  block_count_ = block_capacity_ = 0;
  segment_count_ = subpath_start_ = 0;
  has_current_point_ = several_subpaths_ = false;
}

// Needs at least one block. When the last block is full, the end point has no block of its own:
// with one block, point 128 is read from the extra slot of block 0.
VectorPoint VectorPath::PointAt(int index) const {
  const int block = index / kBlockSegments;
  if (block < block_count_) return blocks_[block]->points[index % kBlockSegments];
  return blocks_[block - 1]->points[kBlockSegments];
}

void VectorPath::SetPoint(int index, VectorPoint point) {
  const int block = index / kBlockSegments;
  const int offset = index % kBlockSegments;
  if (block < block_count_) blocks_[block]->points[offset] = point;
  // The first point of a block repeats the last of the block before.
  if (offset == 0 && block > 0) blocks_[block - 1]->points[kBlockSegments] = point;
  // The segments on either side of the point have new lengths.
  for (const int segment : {index - 1, index}) {
    if (segment < 0 || segment / kBlockSegments >= block_count_) continue;
    Block& owner = *blocks_[segment / kBlockSegments];
    // Lengths are cached from the front of a block, so lowering the count to the changed segment
    // keeps those before it. Moving point 5 with all lengths cached leaves 4 valid, since segments
    // 4 and 5 both touch it.
    owner.cached_lengths = std::min(owner.cached_lengths, segment % kBlockSegments);
  }
}

// Only the end point is stored, because the segment starts at the current point. The one step that
// can fail comes first, so a failure adds nothing.
Status VectorPath::AppendSegment(VectorPoint to, uint8_t flags) {
  if (segment_count_ / kBlockSegments >= block_count_) RETURN_IF_ERROR(AddBlock());
  Block& block = *blocks_[segment_count_ / kBlockSegments];
  const int offset = segment_count_ % kBlockSegments;
  block.flags[offset] = flags;
  // RemoveLastSegment leaves the cache as it is, so a segment reusing a freed slot must drop the
  // length found there.
  block.cached_lengths = std::min(block.cached_lengths, offset);
  block.points[offset + 1] = to;
  ++segment_count_;
  // A block made earlier, kept by Reset, repeats this point as its first.
  if (segment_count_ % kBlockSegments == 0 && segment_count_ / kBlockSegments < block_count_)
    blocks_[segment_count_ / kBlockSegments]->points[0] = to;
  return STATUS_OK;
}

// The first move just places point 0 and adds no segment. A later one closes the open subpath
// implicitly, then records the jump as a segment that is neither filled nor stroked.
Status VectorPath::MoveTo(float x, float y) {
  const VectorPoint point{x, y};
  if (!IsFinite(point)) return STATUS_BAD_ARGUMENT;
  if (!has_current_point_) {
    if (!block_count_) RETURN_IF_ERROR(AddBlock());
    SetPoint(0, point);
    has_current_point_ = true;
    return STATUS_OK;
  }
  if (!block_count_) return STATUS_ERROR;
  RETURN_IF_ERROR(ClosePath(false));
  if (segment_count_ > 0 && IsMove(segment_count_ - 1)) {
    // Several moves in a row share one segment, whose end slides to the newest point.
    SetPoint(segment_count_, point);
  } else if (!(CurrentPoint() == point)) {
    RETURN_IF_ERROR(AppendSegment(point, kMove));
  }
  several_subpaths_ = true;
  subpath_start_ = segment_count_;
  return STATUS_OK;
}

Status VectorPath::LineTo(float x, float y) {
  const VectorPoint point{x, y};
  if (!has_current_point_ || !block_count_) return STATUS_ERROR;
  if (!IsFinite(point)) return STATUS_BAD_ARGUMENT;
  // A repeated point adds nothing, so no segment of length 0 comes from here.
  if (CurrentPoint() == point) return STATUS_OK;
  return AppendSegment(point, 0);
}

Status VectorPath::ClosePath(bool explicit_close) {
  if (segment_count_ == subpath_start_) return STATUS_OK;
  const VectorPoint first = PointAt(subpath_start_);
  if (!(CurrentPoint() == first)) {
    RETURN_IF_ERROR(AppendSegment(first, explicit_close ? 0 : kNoStroke));
  } else if (!explicit_close && !IsCloseSegment(segment_count_ - 1)) {
    // The path is back at its start but was not closed explicitly. This unstroked segment of
    // length 0 marks the close and keeps the last and first stroked segments apart, so the stroker
    // puts caps there, not a join. The check on the last segment stops a second close from adding
    // another.
    RETURN_IF_ERROR(AppendSegment(first, kNoStroke));
  }
  Flags(segment_count_ - 1) |= kClose;
  return STATUS_OK;
}

// Goes by position, not by the close flag; a subpath without segments counts as closed.
bool VectorPath::IsClosed() const {
  return segment_count_ == subpath_start_ || CurrentPoint() == PointAt(subpath_start_);
}

// Stops at the start of the current subpath, so earlier subpaths can't be eaten into.
bool VectorPath::RemoveLastSegment() {
  if (segment_count_ == subpath_start_) return false;
  --segment_count_;
  return true;
}

Status VectorPath::FlattenCubic(VectorPoint p0, VectorPoint c1, VectorPoint c2, VectorPoint p3, float tolerance,
                                int depth) {
  const float ux = 3 * c1.x - 2 * p0.x - p3.x, uy = 3 * c1.y - 2 * p0.y - p3.y;
  const float vx = 3 * c2.x - 2 * p3.x - p0.x, vy = 3 * c2.y - 2 * p3.y - p0.y;
  const float limit = 16 * tolerance * tolerance;
  // Measures how far the control points lie from the thirds of the chord, scaled by 3. For (0,0),
  // (1,1), (2,1), (3,0) it is 9: a tolerance of 0.75 gives a limit of 9 and one line, while 0.25
  // gives 1 and a split, after which each half measures 0.5625 and becomes a line.
  const float deviation = std::max(ux * ux, vx * vx) + std::max(uy * uy, vy * vy);
  if (deviation <= limit || limit < kVectorEpsilon || depth >= kMaxCurveDepth) return LineTo(p3.x, p3.y);
  const VectorPoint m01 = Midpoint(p0, c1), m12 = Midpoint(c1, c2), m23 = Midpoint(c2, p3);
  const VectorPoint a = Midpoint(m01, m12), b = Midpoint(m12, m23), mid = Midpoint(a, b);
  // The midpoint test waits for three splits because a symmetric S-curve has its middle exactly on
  // the chord while bulging to both sides.
  if (depth >= 3) {
    const VectorPoint chord = Midpoint(p0, p3);
    const float dx = mid.x - chord.x, dy = mid.y - chord.y;
    if (dx * dx + dy * dy < tolerance * tolerance) return LineTo(p3.x, p3.y);
  }
  // The first half must go first, since LineTo continues from the current point. If memory runs
  // out, lines already added stay.
  RETURN_IF_ERROR(FlattenCubic(p0, m01, a, mid, tolerance, depth + 1));
  return FlattenCubic(mid, b, m23, p3, tolerance, depth + 1);
}

Status VectorPath::CubicTo(float x, float y, float c1x, float c1y, float c2x, float c2y, float tolerance) {
  if (!has_current_point_ || !block_count_) return STATUS_ERROR;
  const VectorPoint end{x, y}, c1{c1x, c1y}, c2{c2x, c2y};
  // Control points are checked here because LineTo sees just the points on the curve.
  if (!IsFinite(end) || !IsFinite(c1) || !IsFinite(c2) || !IsFinite(tolerance)) return STATUS_BAD_ARGUMENT;
  return FlattenCubic(CurrentPoint(), c1, c2, end, tolerance, 0);
}

Status VectorPath::QuadTo(float x, float y, float cx, float cy, float tolerance) {
  if (!has_current_point_ || !block_count_) return STATUS_ERROR;
  const VectorPoint p0 = CurrentPoint();
  constexpr float kTwoThirds = 0.666666687f;
  constexpr float kOneThird = 0.333333343f;
  // Raises the quadratic to the same curve as a cubic. In one coordinate, from 0 by way of 3 to 6,
  // the control points become 2 and 4.
  return CubicTo(x, y, p0.x + kTwoThirds * (cx - p0.x), p0.y + kTwoThirds * (cy - p0.y), cx + kOneThird * (x - cx),
                 cy + kOneThird * (y - cy), tolerance);
}

VectorSegment VectorPath::GetSegment(int i) const { return {PointAt(i), PointAt(i + 1)}; }

std::optional<VectorSegment> VectorPath::GetFillSegment(int i) const {
  if (IsMove(i)) return std::nullopt;
  return GetSegment(i);
}

// Fills the block's cache up to the segment asked for, hence not const. Segment 130 is entry 2 of
// block 1, so entries 0 to 2 are measured if they aren't yet.
float VectorPath::SegmentLength(int i) {
  Block& block = *blocks_[i / kBlockSegments];
  const int offset = i % kBlockSegments;
  for (; block.cached_lengths <= offset; ++block.cached_lengths) {
    const VectorPoint from = block.points[block.cached_lengths], to = block.points[block.cached_lengths + 1];
    const float dx = to.x - from.x, dy = to.y - from.y;
    block.lengths[block.cached_lengths] = std::sqrt(dx * dx + dy * dy);
  }
  return block.lengths[offset];
}

void VectorPath::Transform(const VectorTransform& transform) {
  if (!has_current_point_) return;
  for (int i = 0; i < block_count_; ++i) {
    Block& block = *blocks_[i];
    // Covers the repeated end point too, so both copies of a shared point stay equal. The line
    // width is not scaled.
    for (VectorPoint& point : block.points) transform.Apply(point.x, point.y);
    block.cached_lengths = 0;
  }
}

std::optional<VectorBounds> VectorPath::GetBounds() const {
  constexpr float kInfinity = std::numeric_limits<float>::infinity();
  float min_x = kInfinity, min_y = kInfinity, max_x = -kInfinity, max_y = -kInfinity;
  for (int i = 0; i < segment_count_; ++i) {
    if (IsMove(i)) continue;
    for (const VectorPoint p : {PointAt(i), PointAt(i + 1)}) {
      // With the running value as first argument, std::min and std::max keep it when the
      // coordinate is NaN.
      min_x = std::min(min_x, p.x);
      max_x = std::max(max_x, p.x);
      min_y = std::min(min_y, p.y);
      max_y = std::max(max_y, p.y);
    }
  }
  // No drawn segment, or none with a number for a point, leaves the box inside out.
  if (!(min_x <= max_x) || !(min_y <= max_y)) return std::nullopt;
  return VectorBounds{min_x, min_y, max_x - min_x, max_y - min_y};
}

bool VectorPath::Contains(float x, float y, bool even_odd) const {
  int up = 0, down = 0;
  for (int i = 0; i < segment_count_; ++i) {
    if (IsMove(i)) continue;
    const VectorPoint p = PointAt(i), q = PointAt(i + 1);
    // Taking in the lower end on screen but not the upper one counts a vertex shared by two edges
    // running on in the same vertical direction once, and leaves out horizontal edges.
    if (!(y > std::min(p.y, q.y) && y <= std::max(p.y, q.y))) continue;
    // From the end further down the screen to the one further up.
    const VectorPoint low = p.y > q.y ? p : q, high = p.y > q.y ? q : p;
    // Positive where the edge lies left of the point, so the ray misses it. For an edge from
    // (0,10) to (0,0), the point (-1,5) gives -10 and counts, (1,5) gives 10 and does not; a point
    // on the edge counts.
    const float cross = (high.x - low.x) * (y - low.y) - (high.y - low.y) * (x - low.x);
    if (cross > 0) continue;
    (p.y > q.y ? up : down)++;
  }
  return even_odd ? ((up + down) & 1) : up != down;
}

bool VectorPath::IntersectsRect(float x0, float y0, float x1, float y1, bool even_odd) const {
  const auto outcode = [&](VectorPoint p) {
    return (p.x < x0 ? 1 : 0) | (p.x > x1 ? 2 : 0) | (p.y < y0 ? 4 : 0) | (p.y > y1 ? 8 : 0);
  };
  for (int i = 0; i < segment_count_; ++i) {
    if (IsMove(i)) continue;
    const VectorPoint p = PointAt(i), q = PointAt(i + 1);
    const int cp = outcode(p), cq = outcode(q);
    if (!cp || !cq) return true;
    // Both ends lie beyond the same side, so the segment can't reach the rectangle. Past this
    // check, the ends differ in the coordinate each branch divides by.
    if (cp & cq) continue;
    const int either = cp | cq;
    if (either & 3) {
      const float edge = either & 1 ? x0 : x1;
      const float t = (edge - p.x) / (q.x - p.x);
      const float cy = p.y + t * (q.y - p.y);
      if (t > 0 && t < 1 && cy >= y0 && cy <= y1) return true;
    }
    if (either & 12) {
      const float edge = either & 4 ? y0 : y1;
      const float t = (edge - p.y) / (q.y - p.y);
      const float cx = p.x + t * (q.x - p.x);
      if (t > 0 && t < 1 && cx >= x0 && cx <= x1) return true;
    }
  }
  // Answers true for a rectangle lying wholly within the fill, where no edge comes near it.
  return Contains(x0, y0, even_odd);
}

// Testing end points is enough because a rectangle is convex. Its border counts as inside, and a
// path with no drawn segment gives true.
bool VectorPath::InsideRect(float x0, float y0, float x1, float y1) const {
  for (int i = 0; i < segment_count_; ++i) {
    if (IsMove(i)) continue;
    for (const VectorPoint p : {PointAt(i), PointAt(i + 1)})
      if (p.x < x0 || p.x > x1 || p.y < y0 || p.y > y1) return false;
  }
  return true;
}

}  // namespace torvi
