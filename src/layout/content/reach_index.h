#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "foundation/containers/compact_vector.h"

namespace torvi {

/// Finds which of a sequence of things, such as lines or rows, reach into a vertical range, without looking at the
/// others. They may overlap and be out of order.
class ReachIndex {
 public:
  void Clear() { entries_.clear(); }
  bool IsEmpty() const { return entries_.empty(); }
  void Reserve(size_t count) { entries_.reserve(count); }

  /// Adds the next thing. Call Finish after the last.
  void Add(int top, int bottom);
  void Finish();

  /// The ascending indexes of all that touch the range, and perhaps a few that lie below it.
  std::vector<uint32_t> Find(int top, int bottom) const;

 private:
  struct Entry {
    /// The highest top of this entry and all after it.
    int top_from_here;
    int bottom;
    /// The nearest earlier entry that reaches further down, or -1.
    int previous_deeper;
  };

  CompactVector<Entry> entries_;
};

}  // namespace torvi
