#pragma once

#include <vector>

namespace torvi {

/// Maps between positions in a list and the indexes of its options, which skip the hidden positions.
class OptionIndexMap {
 public:
  int HiddenCount() const { return static_cast<int>(hidden_.size()); }
  int ToPosition(int option) const;
  /// For a hidden position, the option that follows it.
  int ToOptionIndex(int position) const;
  void OnInserted(int position, bool hidden);
  void OnRemoved(int position);

 private:
  std::vector<int> hidden_;  ///< Ascending.
};

}  // namespace torvi
