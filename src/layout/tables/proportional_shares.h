#pragma once

#include <cstdint>

namespace torvi {

/// Hands out an amount by weight so that the shares add up to it exactly; rounding favours the later ones.
class ProportionalShares {
 public:
  /// With a total weight of 0, the amount is shared equally among `count` takers.
  ProportionalShares(int amount, int64_t total_weight, int count)
      : amount_(amount), is_equal_(total_weight == 0), total_(is_equal_ ? count : total_weight) {}

  int Take(int64_t weight) {
    const int64_t before = amount_ * taken_ / total_;
    taken_ += is_equal_ ? 1 : weight;
    return static_cast<int>(amount_ * taken_ / total_ - before);
  }

 private:
  int64_t amount_;
  bool is_equal_;
  int64_t total_;
  int64_t taken_ = 0;
};

}  // namespace torvi
