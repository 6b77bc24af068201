#pragma once

#include <cstddef>
#include <unordered_map>

#include "layout/cascade/style_ref.h"

namespace torvi {

/// Keeps one copy of each computed style that a document's boxes use. References may outlive the cache.
class StyleCache {
 public:
  StyleCache() = default;
  StyleCache(const StyleCache&) = delete;
  ~StyleCache();

  StyleRef Share(const LayoutProperties& props);

  /// How far outlines, shadows and overhanging glyphs may be painted beyond a bounding rectangle.
  int ink_overflow() const { return ink_overflow_; }

 private:
  friend class StyleRef;
  struct Entry;

  std::unordered_multimap<size_t, Entry*> entries_;
  int ink_overflow_ = 0;
};

}  // namespace torvi
