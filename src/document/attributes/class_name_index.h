#pragma once

#include <cstdint>
#include <vector>

#include "foundation/strings/ascii.h"
#include "foundation/strings/wide_string.h"

namespace torvi {

/// Calls `visit` with each name of a class attribute.
void ForEachClassName(WideView names, auto visit) {
  size_t start = 0;
  for (size_t index = 0; index <= names.size(); ++index) {
    if (index < names.size() && !IsAsciiSpace(names[index])) continue;
    if (index > start) visit(names.substr(start, index - start));
    start = index + 1;
  }
}

/// The names of a long class attribute by their hashes, so that a selector finds one of them without reading them
/// all. It holds places in the text it was made from, and is dropped when the attribute changes.
class ClassNameIndex {
 public:
  /// Below this many names a walk through them is as quick.
  static constexpr size_t kMinNames = 16;

  /// Raises for want of memory.
  explicit ClassNameIndex(WideView names);

  /// `names` is the text the index was made from. Case is ignored in ASCII letters only.
  bool Has(WideView names, WideView name, bool ignore_case) const;

 private:
  struct Entry {
    uint32_t hash;
    uint32_t start;
    uint32_t length;
  };

  std::vector<Entry> entries_;  ///< By hash.
};

/// Whether `names` holds at least `count` names, read no further than that.
bool HasClassNames(WideView names, size_t count);

}  // namespace torvi
