/*
 * Keeps running minimums of the tops for a binary search, and links to deeper earlier entries for
 * skipping.
 */
#include "layout/content/reach_index.h"

#include <algorithm>

namespace torvi {

void ReachIndex::Add(int top, int bottom) {
  int deeper = static_cast<int>(entries_.size()) - 1;
  while (deeper >= 0 && entries_[deeper].bottom <= bottom) deeper = entries_[deeper].previous_deeper;
  entries_.push_back({top, bottom, deeper});
}

// Makes the tops ascend, which the binary search in Find relies on.
void ReachIndex::Finish() {
  for (size_t index = entries_.size(); index > 1; --index) {
    int& top = entries_[index - 2].top_from_here;
    top = std::min(top, entries_[index - 1].top_from_here);
  }
}

std::vector<uint32_t> ReachIndex::Find(int top, int bottom) const {
  std::vector<uint32_t> found;
  const auto end = std::ranges::upper_bound(entries_, bottom, {}, &Entry::top_from_here);
  for (int index = static_cast<int>(end - entries_.begin()) - 1; index >= 0;) {
    // Everything between here and the linked entry ends no lower, so it can be skipped too.
    if (entries_[index].bottom < top) {
      index = entries_[index].previous_deeper;
    } else {
      found.push_back(index--);
    }
  }
  std::ranges::reverse(found);
  return found;
}

}  // namespace torvi
