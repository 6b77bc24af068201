/*
 * Paints linear and radial gradients over a row by turning pixel centres into a parameter t and
 * looking t up among the stops. An init call sizes the stop arrays and fixes the geometry, SetStop
 * then fills the stops, and Fill hands the span to the linear or the radial painter. The linear
 * painter works in runs of pixels within one stop interval, while the radial one finds t pixel by
 * pixel. Both carry a stop index along the row, so a search goes on from the last interval found.
 */
#include "vector/fillers/gradient_filler.h"

#include <algorithm>
#include <cmath>
#include <new>

#include "vector/paths/vector_path.h"

namespace torvi {
namespace {

constexpr int kMaxStops = 1 << 28;  // Keeps the stop arrays within 30 bits.

/// floor(v) + 0.5, truncated: v rounded, for values the caller has bounded.
int RoundDown(double v) { return static_cast<int>(std::floor(v) + 0.5); }

// fmod keeps the sign of its argument, so -1 gives -1 and still counts as odd; reflected tiles
// left of zero depend on that.
bool IsOdd(float whole) { return std::fmod(whole, 2.0f) != 0; }

}  // namespace

Status VectorGradientFiller::AllocateStops(int count) {
  // The old stops go first and `stop_count_` is set last, so a failure leaves an empty filler, for
  // which Fill paints nothing.
  offsets_.reset();
  colours_.reset();
  stop_count_ = 0;
  if (count <= 0 || count >= kMaxStops) return count <= 0 ? STATUS_BAD_ARGUMENT : STATUS_NO_MEMORY;
  // The trailing () zeroes both arrays: a stop that is not set has offset 0 and colour 0.
  offsets_.reset(new (std::nothrow) float[count]());
  colours_.reset(new (std::nothrow) Pixel[count]());
  if (!offsets_ || !colours_) return STATUS_NO_MEMORY;
  stop_count_ = count;
  opacity = 255;
  return STATUS_OK;
}

Status VectorGradientFiller::InitLinear(int count, float x1, float y1, float x2, float y2) {
  RETURN_IF_ERROR(AllocateStops(count));
  linear_ = true;
  // t is the projection on the line between the end points, 0 at the first and 1 at the second.
  // From (10, 0) to (110, 0), q is 10000, `ax_` 0.01 and `ac_` -0.1, so x = 60 gives t = 0.5.
  // Coinciding end points leave zero coefficients, and t is 0 everywhere.
  const float dx = x2 - x1, dy = y2 - y1, q = dx * dx + dy * dy;
  ax_ = q != 0 && std::isfinite(q) ? dx / q : 0;
  ay_ = q != 0 && std::isfinite(q) ? dy / q : 0;
  ac_ = -(ax_ * x1 + ay_ * y1);
  if (!std::isfinite(ac_)) ax_ = ay_ = ac_ = 0;
  return STATUS_OK;
}

Status VectorGradientFiller::InitRadial(int count, float cx, float cy, float r, float fx, float fy) {
  RETURN_IF_ERROR(AllocateStops(count));
  linear_ = false;
  cx_ = cx, cy_ = cy, r_ = r, fx_ = fx, fy_ = fy;
  return STATUS_OK;
}

void VectorGradientFiller::SetStop(int index, float offset, Pixel colour) {
  if (index < 0 || index >= stop_count_) return;
  offsets_[index] = offset;
  colours_[index] = colour;
}

void VectorGradientFiller::Fill(Pixel* row, int y, int x0, int x1, const uint16_t* coverage, int shift) {
  if (!stop_count_ || x1 < x0) return;
  if (linear_)
    FillLinear(row, y, x0, x1, coverage, shift);
  else
    FillRadial(row, y, x0, x1, coverage, shift);
}

// Needs offsets that do not decrease. The result is 0 at or before the first stop and
// `stop_count_` past the last: with offsets 0.2 and 0.8, t = 0.5 gives 1 and t = 0.9 gives 2.
void VectorGradientFiller::FindStop(float t, int& index) const {
  while (index > 0 && offsets_[index - 1] > t) --index;
  while (index < stop_count_ && offsets_[index] < t) ++index;
}

void VectorGradientFiller::FillLinear(Pixel* row, int y, int x0, int x1, const uint16_t* coverage, int shift) {
  const auto at = [&](int x) {
    return ax_ * (static_cast<float>(x) + 0.5f) + ay_ * (static_cast<float>(y) + 0.5f) + ac_;
  };
  float t = at(x0);
  const float dt = x1 > x0 ? (at(x1) - t) / static_cast<float>(x1 - x0) : 0.0f;
  // The run lengths below are computed from t and dt and need finite numbers.
  if (!std::isfinite(t) || !std::isfinite(dt)) {
    for (int x = x0; x <= x1; ++x) Composite(row[x], First(), coverage[x] >> shift);
    return;
  }
  int index = 0;
  int x = x0;
  while (x <= x1) {
    const int left = x1 - x + 1;
    float u = t;
    float step = dt;
    float whole = 0;
    const bool outside = !(u >= 0 && u < 1);
    if (outside) whole = std::floor(u);
    int run = left;
    if (outside && (spread_x == SpreadMethod::Pad || spread_x == SpreadMethod::None)) {
      // Constant until t comes back into 0..1.
      float k = static_cast<float>(left);
      // Pixels until t reaches 0: u = -0.5 with dt = 0.125 gives 4.
      if (u < 0 && dt > 0) k = -u / dt;
      if (u >= 1 && dt < 0) k = (1 - u) / dt;
      // At least one pixel is taken, or the outer loop would stand still on a boundary. Comparing
      // k with `left` first bounds it before it becomes an int.
      if (k < static_cast<float>(left)) run = std::max(1, RoundDown(k));
      const Pixel colour = spread_x == SpreadMethod::None ? outside_colour : u < 0 ? First() : Last();
      for (int i = 0; i < run; ++i) Composite(row[x + i], colour, coverage[x + i] >> shift);
    } else {
      if (outside) u -= whole;
      // Odd tiles run backwards: t = -0.25 has whole = -1 and u = 0.75, which turns into 0.25. The
      // step changes sign as well, so that the run is measured to the stop it really approaches.
      if (spread_x == SpreadMethod::Reflect && IsOdd(whole)) {
        u = 1 - u;
        step = -step;
      }
      FindStop(u, index);
      const float lo = index == 0 ? 0.0f : offsets_[index - 1];
      const float hi = index == stop_count_ ? 1.0f : offsets_[index];
      float k = static_cast<float>(left);
      if (step > 0) k = (hi - u) / step;
      if (step < 0) k = (lo - u) / step;
      if (k < static_cast<float>(left)) run = std::max(1, RoundDown(k));
      // The colour position in 16.16: stop index and the weight towards the next stop.
      int64_t h = 0, h_step = 0;
      if (index == stop_count_) {
        h = int64_t{stop_count_ - 1} << 16;
      } else if (index > 0) {
        // Stops that share an offset make an interval without width; w is then 0 instead of a
        // division by zero.
        const float w = hi > lo ? std::clamp((u - lo) / (hi - lo), 0.0f, 1.0f) : 0.0f;
        // With stops at 0 and 1, u = 0.25 and a step of 1/128, k is 96, h starts at 16384 and
        // `h_step` is 49152 / 96 = 512, so h would reach 65536, the next stop, after 96 pixels.
        h = (int64_t{index - 1} << 16) + RoundDown(w * 65536.0);
        // Along a row that runs across the gradient's direction the colour does not change.
        if (run > 1 && k > 0 && step != 0) h_step = RoundDown((step > 0 ? 65536.0 * (1 - w) : -65536.0 * w) / k);
      }
      const int64_t top = int64_t{stop_count_ - 1} << 16;
      for (int i = 0; i < run; ++i, h += h_step) {
        // Holds h on the stops when rounded steps add up to too much. At `top` the weight is 0, so
        // `colours_[stop + 1]` is not read past the end.
        const int64_t position = std::clamp<int64_t>(h, 0, top);
        const int stop = static_cast<int>(position >> 16);
        const auto weight = static_cast<uint32_t>((position >> 8) & 255);
        const Pixel colour = weight ? InterpolatePixel(colours_[stop], colours_[stop + 1], weight) : colours_[stop];
        Composite(row[x + i], colour, coverage[x + i] >> shift);
      }
    }
    x += run;
    // Only u and step are folded for a tile; t itself keeps the true position along the row.
    t += static_cast<float>(run) * dt;
  }
}

Pixel VectorGradientFiller::ColourAt(float t, int& index) const {
  FindStop(t, index);
  if (index == 0) return First();
  if (index == stop_count_) return Last();
  const float lo = offsets_[index - 1], hi = offsets_[index];
  const float w = hi > lo ? (t - lo) / (hi - lo) : 0.0f;
  if (w < 0.00392156886f) return colours_[index - 1];
  if (w >= 1) return colours_[index];
  return InterpolatePixel(colours_[index - 1], colours_[index], static_cast<uint32_t>(std::floor(w * 256) + 0.5f));
}

void VectorGradientFiller::FillRadial(Pixel* row, int y, int x0, int x1, const uint16_t* coverage, int shift) {
  // The negated test also catches a NaN radius, ahead of the divisions by `r_`.
  if (!(r_ >= kVectorEpsilon)) {
    for (int x = x0; x <= x1; ++x) Composite(row[x], Last(), coverage[x] >> shift);
    return;
  }
  const auto position = [&](int x) {
    float px = static_cast<float>(x) + 0.5f, py = static_cast<float>(y) + 0.5f;
    inverse_.Apply(px, py);
    return VectorPoint{(px - fx_) / r_, (py - fy_) / r_};
  };
  VectorPoint p = position(x0);
  VectorPoint step{};
  if (x1 > x0) {
    const VectorPoint end = position(x1);
    // Only the two end pixels go through the inverse; those between are interpolated.
    step = {(end.x - p.x) / static_cast<float>(x1 - x0), (end.y - p.y) / static_cast<float>(x1 - x0)};
  }
  const bool centred = std::fabs(cx_ - fx_) <= kVectorEpsilon && std::fabs(cy_ - fy_) <= kVectorEpsilon;
  const float zx = (cx_ - fx_) / r_, zy = (cy_ - fy_) / r_;
  const bool near_edge = zx * zx + zy * zy > 0.81f;
  float root = std::sqrt(p.x * p.x + p.y * p.y);
  int index = 0;
  for (int x = x0; x <= x1; ++x, p.x += step.x, p.y += step.y) {
    const float length_squared = p.x * p.x + p.y * p.y;
    float t;
    // Square roots carry from pixel to pixel by one Newton step from the neighbour's.
    const auto approach = [&](float v, bool exact) {
      // One Newton step for v = 4.41 from a neighbour's root of 2 gives 2.1025, against an exact
      // 2.1. A root close to 0 cannot serve as divisor, so sqrt takes over there.
      root = exact || std::fabs(root) <= kVectorEpsilon ? std::sqrt(v) : v / (2 * root) + root / 2;
    };
    if (centred) {
      approach(length_squared, false);
      t = root;
    } else {
      // Solves for the circle through p in the family that grows from the focal point (t = 0) to
      // the outer circle (t = 1). With z = (0.5, 0) and p = (0.75, 0), cross is 0 and the exact
      // root 0.75, so t = 0.5625 / (0.375 + 0.75) = 0.5.
      const float cross = zx * p.y - zy * p.x;
      const float disc = std::max(0.0f, length_squared - cross * cross);
      approach(disc, near_edge && disc < 0.01f);
      const float denominator = zx * p.x + zy * p.y + root;
      t = denominator <= kVectorEpsilon ? 1.0f : length_squared / denominator;
    }
    Pixel colour;
    if (!std::isfinite(t)) {
      colour = Last();
    } else if (t >= 1 && (spread_x == SpreadMethod::Pad || spread_x == SpreadMethod::None)) {
      colour = spread_x == SpreadMethod::Pad ? Last() : outside_colour;
    } else {
      float u = t;
      if (!(u >= 0 && u < 1) && spread_x != SpreadMethod::Pad && spread_x != SpreadMethod::None) {
        // t = 1.25 gives u = 0.25 when repeating and 0.75 when reflecting.
        const float whole = std::floor(u);
        u -= whole;
        if (spread_x == SpreadMethod::Reflect && IsOdd(whole)) u = 1 - u;
      }
      colour = ColourAt(u, index);
    }
    Composite(row[x], colour, coverage[x] >> shift);
  }
}

}  // namespace torvi
