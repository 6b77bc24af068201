/*
 * Splits a stretch of pixels among frames whose lengths are given in pixels, percentages or
 * relative shares. DemandOf totals the lengths of one unit, DistributeFrameSizes turns the totals
 * into a budget for each unit, and Share divides a budget in proportion to the values. One unit is
 * flexible and is served last, from what is really left, so that rounding and shortage end up
 * there.
 */
#include "browsing/frames/frame_sizing.h"

#include <algorithm>
#include <numeric>

#include "foundation/arithmetic.h"

namespace torvi {
namespace {

using Unit = MultiLength::Unit;

/// The least that a percentage frame gets at the cost of its pixel-sized neighbours.
constexpr int kMinimumPercentFrame = 25;

/// The frames of one unit.
struct Demand {
  int AtMost(int limit) const { return static_cast<int>(std::min<int64_t>(sum, limit)); }

  int count = 0;
  int64_t sum = 0;
};

Demand DemandOf(std::span<const MultiLength> lengths, Unit unit) {
  Demand demand;
  for (const MultiLength& length : lengths) {
    if (length.unit != unit) continue;
    ++demand.count;
    // A negative value counts as zero here and in Share, so that the parts match the sum that they
    // are divided by.
    demand.sum += std::max(length.value, 0);
  }
  return demand;
}

/// Gives each frame of the unit its share of `budget`.
void Share(std::span<const MultiLength> lengths, Unit unit, int budget, std::vector<int>& sizes) {
  const int64_t sum = DemandOf(lengths, unit).sum;
  if (sum == 0) return;
  for (size_t i = 0; i < lengths.size(); ++i) {
    if (lengths[i].unit == unit) sizes[i] = static_cast<int>(std::max(lengths[i].value, 0) * int64_t{budget} / sum);
  }
}

}  // namespace

std::vector<int> DistributeFrameSizes(std::span<const MultiLength> lengths, int available) {
  std::vector<int> sizes(lengths.size());
  if (lengths.empty()) return sizes;
  available = std::max(available, 0);
  const Demand pixels = DemandOf(lengths, Unit::Pixels);
  const Demand percent = DemandOf(lengths, Unit::Percent);
  const Demand relative = DemandOf(lengths, Unit::Relative);

  // The frames of this unit take whatever the others leave.
  const Unit flexible = relative.count > 0 ? Unit::Relative : percent.count > 0 ? Unit::Percent : Unit::Pixels;

  int pixel_budget = pixels.AtMost(available);
  int percent_budget = std::min(MultiplyDivide(percent.AtMost(100), available, 100), available - pixel_budget);
  // With 300 pixels and 50% in a space of 200, the pixel frame would take all 200; 25 are moved,
  // which gives 175 and 25. At most half of the pixel budget moves.
  if (percent.count > 0 && pixels.count > 0 && percent_budget / percent.count < kMinimumPercentFrame) {
    const int moved = std::min(MultiplyDivide(kMinimumPercentFrame, percent.count, 1), pixel_budget / 2);
    pixel_budget -= moved;
    percent_budget += moved;
  }
  if (flexible != Unit::Pixels) Share(lengths, Unit::Pixels, pixel_budget, sizes);
  if (flexible != Unit::Percent) Share(lengths, Unit::Percent, percent_budget, sizes);

  const auto unused = [&] { return available - std::accumulate(sizes.begin(), sizes.end(), 0); };
  Share(lengths, flexible, unused(), sizes);
  size_t last = lengths.size() - 1;
  while (lengths[last].unit != flexible) --last;
  // Share rounds down, so three equal relative frames in 100 get 33 each and the last one becomes
  // 34. If the flexible values are all zero, this frame takes the whole rest.
  sizes[last] += unused();
  return sizes;
}

}  // namespace torvi
