/*
 * Keeps the ascending positions of hidden rows in step with a list, so that option indexes can be
 * converted to positions and back. The owner must report each insertion and removal, as the later
 * entries shift by one.
 */
#include "widgets/lists/option_index_map.h"

#include <algorithm>

namespace torvi {

int OptionIndexMap::ToPosition(int option) const {
  // Each hidden position at or before the option's place pushes it one further.
  int position = option;
  // With positions 1 and 2 hidden, option 1 moves to 2, then 3.
  for (const int hidden : hidden_) {
    if (hidden > position) break;
    ++position;
  }
  return position;
}

int OptionIndexMap::ToOptionIndex(int position) const {
  const auto before = std::ranges::lower_bound(hidden_, position);
  return position - static_cast<int>(before - hidden_.begin());
}

void OptionIndexMap::OnInserted(int position, bool hidden) {
  const auto at = std::ranges::lower_bound(hidden_, position);
  for (auto later = at; later != hidden_.end(); ++later) ++*later;
  if (hidden) hidden_.insert(at, position);
}

void OptionIndexMap::OnRemoved(int position) {
  const auto at = std::ranges::lower_bound(hidden_, position);
  auto later = at != hidden_.end() && *at == position ? hidden_.erase(at) : at;
  for (; later != hidden_.end(); ++later) --*later;
}

}  // namespace torvi
