/*
 * Hashes the names of a class attribute and sorts them by hash, so that a lookup is a binary
 * search and a few text comparisons.
 */
#include "document/attributes/class_name_index.h"

#include <algorithm>

#include "foundation/strings/name_index.h"

namespace torvi {

ClassNameIndex::ClassNameIndex(WideView names) {
  ForEachClassName(names, [&](WideView name) {
    entries_.push_back({HashIgnoringCase(name), static_cast<uint32_t>(name.data() - names.data()),
                        static_cast<uint32_t>(name.size())});
  });
  std::ranges::sort(entries_, {}, &Entry::hash);
}

bool ClassNameIndex::Has(WideView names, WideView name, bool ignore_case) const {
  // The hash ignores case for both kinds of lookup, so "Foo" and "foo" meet in one range and the
  // comparison below decides.
  const uint32_t hash = HashIgnoringCase(name);
  const auto [first, last] = std::ranges::equal_range(entries_, hash, {}, &Entry::hash);
  return std::any_of(first, last, [&](const Entry& entry) {
    const WideView candidate = names.substr(entry.start, entry.length);
    return ignore_case ? EqualsIgnoreCase(candidate, name) : candidate == name;
  });
}

bool HasClassNames(WideView names, size_t count) {
  size_t start = 0, found = 0;
  // Running one step past the end closes the last name. Empty runs do not count: "a  b" holds two
  // names.
  for (size_t index = 0; index <= names.size() && found < count; ++index) {
    if (index < names.size() && !IsAsciiSpace(names[index])) continue;
    if (index > start) ++found;
    start = index + 1;
  }
  return found >= count;
}

}  // namespace torvi
