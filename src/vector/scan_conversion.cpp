// Point sampling on a regular sub-pixel grid: edges are bucketed by the pixel row they start in and, within a row,
// by the column they start in, so the work per row follows the edges that cross it, and the pixels between
// crossings cost one addition each.

#include "vector/scan_conversion.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <new>

#include "vector/fillers/span_filler.h"
#include "vector/paths/vector_path.h"
#include "vector/vector_renderer.h"

namespace torvi {
namespace {

// Beyond these an edge's position or slope changes nothing that a target can show, and the float arithmetic of the
// walk stays finite.
constexpr double kMaxSubColumn = 1 << 30;
constexpr float kMaxSubSlope = 1 << 24;
/// An edge at least this steep is placed at the middle of its x range: its slope's rounding would move it further.
constexpr float kSteepSlope = 10000;

/// v + 0.5 truncated toward zero.
int RoundHalf(double v) { return static_cast<int>(v + 0.5); }

/// Sets `count` coverage values four at a time.
void FillCoverage(uint16_t* at, int count, uint16_t value) {
  const uint64_t four = value * uint64_t{0x0001000100010001};
  int index = 0;
  for (; index + 4 <= count; index += 4) std::memcpy(at + index, &four, sizeof four);
  for (; index < count; ++index) at[index] = value;
}

}  // namespace

struct VectorRenderer::Scan {
  int h, v, log2h, log2v;
  int top_row, bottom_row, left_col, right_col;
  int first_visible_sub, last_visible_sub, left_sub, last_visible_sub_col;
  int active = -1;
  int16_t windings[kMaxSubSamples];

  /// The sub-rows of the current pixel row that the edge crosses, from the row's first sub-row `row_sub`.
  std::pair<int, int> SubRowsOf(const Edge& edge, int row_sub) const {
    return {std::max(edge.first_sub - row_sub, 0), std::min(edge.last_sub - row_sub, v - 1)};
  }

  /// A crossing's sub-column, clamped to what the visible columns can tell apart.
  int SubColumn(float x) const {
    const float low = static_cast<float>(left_sub - 1), high = static_cast<float>(last_visible_sub_col + h + 1);
    return static_cast<int>(std::clamp(x, low, high) + 0.5f);
  }
  int FloorSubColumn(float x) const {
    const float low = static_cast<float>(left_sub - 1), high = static_cast<float>(last_visible_sub_col + h + 1);
    return static_cast<int>(std::floor(std::clamp(x, low, high)));
  }
  /// Where the edge crosses sub-row `j`, as a sub-column within pixel column `column`; -1 when it crosses in an
  /// earlier column, which counted it, or in a later one, which `continues` then says.
  int Crossing(const Edge& edge, int j, int column, bool& continues) const {
    int d = SubColumn(edge.x + static_cast<float>(j) * edge.dx_per_sub) - column * h;
    if (d < 0) {
      if (column != left_col) return -1;
      d = 0;
    }
    if (d >= h) {
      continues = true;
      return -1;
    }
    return d;
  }
};

bool VectorRenderer::GrowEdges(int count) {
  if (count <= edge_capacity_) return true;
  const int capacity =
      static_cast<int>(std::min<int64_t>(INT32_MAX, std::max<int64_t>(count, 2 * int64_t{edge_capacity_})));
  std::unique_ptr<Edge[]> grown(new (std::nothrow) Edge[capacity]);
  if (!grown) return false;
  edges_ = std::move(grown);
  edge_capacity_ = capacity;
  return true;
}

/// The part of the clip that the target and the mask's drawn area leave; empty when nothing can be drawn.
VectorRenderer::Clip VectorRenderer::FillArea(const VectorBufferTarget* mask) const {
  Clip area{clip_.left, clip_.top, std::min(clip_.right, static_cast<float>(target_->GetWidth())),
            std::min(clip_.bottom, static_cast<float>(target_->GetHeight()))};
  if (!mask) return area;
  const auto& box = mask->GetDirtyBox();
  if (box.IsEmpty()) return {};
  area.left = std::max(area.left, static_cast<float>(int64_t{box.min_x} + mask->origin_x));
  area.right = std::min(area.right, static_cast<float>(int64_t{box.max_x} + mask->origin_x + 1));
  area.top = std::max(area.top, static_cast<float>(int64_t{box.min_y} + mask->origin_y));
  area.bottom = std::min(area.bottom, static_cast<float>(int64_t{box.max_y} + mask->origin_y + 1));
  return area;
}

/// The sample grid over the area's pixels; false when the area covers no whole pixel.
bool VectorRenderer::SetUpScan(Scan& scan, const Clip& area) const {
  const int quality = std::clamp(quality_, 0, kMaxQuality);
  scan.log2h = kSubColumnsLog2[quality];
  scan.log2v = kSubRowsLog2[quality];
  scan.h = 1 << scan.log2h;
  scan.v = 1 << scan.log2v;
  const auto pixel = [](float b) { return static_cast<int>(std::floor(b) + 0.5f); };
  scan.top_row = pixel(area.top);
  scan.bottom_row = pixel(area.bottom);
  scan.left_col = pixel(area.left);
  scan.right_col = pixel(area.right);
  if (scan.right_col <= scan.left_col || scan.bottom_row <= scan.top_row) return false;
  scan.first_visible_sub = scan.top_row * scan.v;
  scan.last_visible_sub = scan.bottom_row * scan.v - 1;
  scan.left_sub = scan.left_col * scan.h;
  scan.last_visible_sub_col = scan.right_col * scan.h - 1;
  return true;
}

Status VectorRenderer::FillPath(VectorPath& path, VectorBufferTarget* mask) {
  if (!target_ || !target_->GetPixels()) return STATUS_ERROR;
  const VectorBufferTarget* usable = UsableMask(mask);
  const Clip area = FillArea(usable);
  if (!(area.right > area.left) || !(area.bottom > area.top) || path.SegmentCount() == 0) return STATUS_OK;
  Scan scan;
  if (!SetUpScan(scan, area)) return STATUS_OK;

  RETURN_IF_ERROR(path.ClosePath(false));
  const int count = path.SegmentCount();
  // Geometry that is not finite has no place on the grid; such a path draws nothing.
  for (int i = 0; i < count; ++i) {
    const std::optional<VectorSegment> s = path.GetFillSegment(i);
    if (!s) continue;
    if (!std::isfinite(s->from.x) || !std::isfinite(s->from.y) || !std::isfinite(s->to.x) || !std::isfinite(s->to.y))
      return STATUS_OK;
  }
  if (!GrowEdges(count)) return STATUS_NO_MEMORY;

  int first_row = INT_MAX, last_row = -1;
  if (!BucketEdges(path, scan, first_row, last_row)) return STATUS_OK;
  return CoverRows(scan, first_row, std::min(last_row, scan.bottom_row - 1), usable);
}

double VectorRenderer::EdgeXAtY(const VectorSegment& segment, float y, float slope) {
  if (std::fabs(slope) >= kSteepSlope) return (static_cast<double>(segment.from.x) + segment.to.x) / 2;
  return segment.from.x + static_cast<double>(y - segment.from.y) * slope;
}

int VectorRenderer::BucketEdges(const VectorPath& path, const Scan& scan, int& first_row, int& last_row) {
  int edge_count = 0;
  const auto sub_limit = static_cast<double>(scan.last_visible_sub + 2);
  for (int i = 0; i < path.SegmentCount(); ++i) {
    const std::optional<VectorSegment> fill_segment = path.GetFillSegment(i);
    if (!fill_segment) continue;
    const VectorSegment& s = *fill_segment;
    if (s.from.y == s.to.y) continue;
    const double y_min = std::min(s.from.y, s.to.y), y_max = std::max(s.from.y, s.to.y);
    const int s0 = RoundHalf(std::clamp(y_min * scan.v, -1.0, sub_limit));
    const int s1 = RoundHalf(std::clamp(y_max * scan.v, -1.0, sub_limit));
    const int first = std::max(s0, scan.first_visible_sub), last = s1 - 1;
    if (last < first || first > scan.last_visible_sub) continue;
    const float slope = (s.to.x - s.from.x) / (s.to.y - s.from.y);
    const float y = (static_cast<float>(first) + 0.5f) / static_cast<float>(scan.v);
    const double x = EdgeXAtY(s, y, slope);
    Edge& edge = edges_[edge_count];
    edge.dx_per_sub = std::clamp(static_cast<float>(scan.h / scan.v) * slope, -kMaxSubSlope, kMaxSubSlope);
    edge.x = static_cast<float>(std::clamp(x * scan.h, -kMaxSubColumn, kMaxSubColumn));
    // Moved back so that the first advance by a pixel row lands on the first sub-scanline of the edge's row.
    edge.x -= static_cast<float>((first & (scan.v - 1)) + scan.v) * edge.dx_per_sub;
    edge.first_sub = first;
    edge.last_sub = last;
    edge.up = s.from.y > s.to.y;
    const int row = first >> scan.log2v;
    edge.next = row_heads_[row];
    row_heads_[row] = edge_count++;
    first_row = std::min(first_row, row);
    last_row = std::max(last_row, last >> scan.log2v);
  }
  return edge_count;
}

Status VectorRenderer::CoverRows(Scan& scan, int first_row, int last_row, const VectorBufferTarget* mask) {
  DirtyBox dirty = EmptyDirtyBox();
  Status status = STATUS_OK;
  for (int y = first_row; y <= last_row; ++y) {
    int first = 0, last = -1;
    ScanRow(scan, y, first, last);
    if (first > last) continue;
    if (IsOk(status)) {
      int x0 = first, x1 = last;
      // Pixels without coverage are left alone in source-over, so the span need not hold them.
      if (source_over_) {
        while (x0 <= x1 && !coverage_[x0]) ++x0;
        while (x1 >= x0 && !coverage_[x1]) --x1;
      }
      if (x0 <= x1) status = CompositeSpan(y, x0, x1, mask);
      if (x0 <= x1) dirty.Add(y, x0, x1);
    }
    std::fill(coverage_.get() + first, coverage_.get() + last + 1, uint16_t{0});
  }
  if (!dirty.IsEmpty()) target_->MarkDirty(dirty.min_x, dirty.max_x, dirty.min_y, dirty.max_y);
  return status;
}

void VectorRenderer::ScanRow(Scan& scan, int y, int& first, int& last) {
  ActivateRowEdges(scan, y, first, last);
  if (first == INT_MAX) {
    first = 0;
    last = -1;
    return;
  }
  last = std::max(last, first);
  CoverColumns(scan, y, first, last);
}

void VectorRenderer::ActivateRowEdges(Scan& scan, int y, int& first, int& last) {
  const int row_sub = y * scan.v;
  for (int e = row_heads_[y]; e != -1;) {
    const int next = edges_[e].next;
    edges_[e].next = scan.active;
    scan.active = e;
    e = next;
  }
  row_heads_[y] = -1;

  first = INT_MAX;
  last = -1;
  const int last_column = scan.right_col - 1;
  for (int* link = &scan.active; *link != -1;) {
    Edge& edge = edges_[*link];
    if (edge.last_sub < row_sub) {
      *link = edge.next;
      continue;
    }
    link = &edge.next;
    edge.x += static_cast<float>(scan.v) * edge.dx_per_sub;
    const auto [a, b] = scan.SubRowsOf(edge, row_sub);
    const float xa = edge.x + static_cast<float>(a) * edge.dx_per_sub;
    const float xb = edge.x + static_cast<float>(b) * edge.dx_per_sub;
    const float x_min = std::min(xa, xb), x_max = std::max(xa, xb);
    last = std::max(last, std::min(scan.SubColumn(x_max) >> scan.log2h, last_column));
    // An edge right of every visible sample changes none of them.
    const int floor_min = scan.FloorSubColumn(x_min);
    if (floor_min > scan.last_visible_sub_col) continue;
    const int column = std::max(floor_min, scan.left_sub) >> scan.log2h;
    edge.column_next = column_heads_[column];
    column_heads_[column] = static_cast<int>(&edge - edges_.get());
    first = std::min(first, column);
  }
}

void VectorRenderer::CoverColumns(Scan& scan, int y, int first, int last) {
  const int row_sub = y * scan.v;
  std::fill_n(scan.windings, scan.v, int16_t{0});
  uint32_t carried = 0;  // The coverage of a column whose windings do not change.
  for (int column = first; column <= last; ++column) {
    const int head = column_heads_[column];
    if (head == -1) {
      // Columns that no edge crosses carry the coverage on, a run of them at a time: most of a large shape's row.
      int end = column + 1;
      while (end <= last && column_heads_[end] == -1) ++end;
      FillCoverage(coverage_.get() + column, end - column, static_cast<uint16_t>(carried));
      column = end - 1;
      continue;
    }
    column_heads_[column] = -1;
    if (edges_[head].column_next == -1) {
      bool continues = false;
      coverage_[column] = static_cast<uint16_t>(CoverLoneEdge(scan, edges_[head], row_sub, column, carried, continues));
      if (continues) RequeueEdge(head, column, last);
    } else {
      coverage_[column] = static_cast<uint16_t>(CoverCrowdedColumn(scan, head, row_sub, column, last, carried));
    }
  }
}

uint32_t VectorRenderer::CoverLoneEdge(Scan& scan, const Edge& edge, int row_sub, int column, uint32_t& carried,
                                       bool& continues) const {
  const int h = scan.h;
  uint32_t cover = carried;
  const auto [a, b] = scan.SubRowsOf(edge, row_sub);
  for (int j = a; j <= b; ++j) {
    const int d = scan.Crossing(edge, j, column, continues);
    if (d < 0) continue;
    const int old_inside = Inside(scan.windings[j]);
    scan.windings[j] = static_cast<int16_t>(even_odd ? scan.windings[j] ^ 1 : scan.windings[j] + (edge.up ? 1 : -1));
    const int change = Inside(scan.windings[j]) - old_inside;
    cover += static_cast<uint32_t>(static_cast<int>(kSampleCoverage) * (h - d) * change);
    carried += static_cast<uint32_t>(static_cast<int>(kSampleCoverage) * h * change);
  }
  return cover;
}

uint32_t VectorRenderer::CoverCrowdedColumn(Scan& scan, int head, int row_sub, int column, int last,
                                            uint32_t& carried) {
  const int h = scan.h;
  int16_t* deltas = winding_deltas_.get();
  while (head != -1) {
    const Edge& edge = edges_[head];
    const int next = edge.column_next;
    bool continues = false;
    const auto [a, b] = scan.SubRowsOf(edge, row_sub);
    for (int j = a; j <= b; ++j) {
      const int d = scan.Crossing(edge, j, column, continues);
      if (d < 0) continue;
      int16_t& delta = deltas[j * kMaxSubSamples + d];
      delta = static_cast<int16_t>(even_odd ? delta ^ 1 : delta + (edge.up ? 1 : -1));
    }
    if (continues) RequeueEdge(head, column, last);
    head = next;
  }
  uint32_t cover = 0;
  carried = 0;
  for (int j = 0; j < scan.v; ++j) {
    int16_t& winding = scan.windings[j];
    for (int k = 0; k < h; ++k) {
      int16_t& delta = deltas[j * kMaxSubSamples + k];
      if (delta) {
        winding = static_cast<int16_t>(even_odd ? winding ^ delta : winding + delta);
        delta = 0;
      }
      if (Inside(winding)) cover += kSampleCoverage;
    }
    if (Inside(winding)) carried += kSampleCoverage * static_cast<uint32_t>(h);
  }
  return cover;
}

void VectorRenderer::RequeueEdge(int edge, int column, int last) {
  if (column >= last) return;
  edges_[edge].column_next = column_heads_[column + 1];
  column_heads_[column + 1] = edge;
}

}  // namespace torvi
