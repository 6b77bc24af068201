#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "foundation/status.h"
#include "foundation/strings/wide_string.h"

namespace torvi {

/// When each address was last visited; kept in "vlink4.dat". The names lie one after another in a single block, and
/// a table sorted by name points into it, which costs a fraction of a string and a hash node for each.
class VisitedLinks {
 public:
  VisitedLinks();

  void Add(std::string_view name);
  /// False once the visit is older than the link expiry preference.
  bool Contains(std::string_view name) const;
  size_t Count() const { return visits_.size(); }
  Status Clear();
  Status SaveIfChanged();

 private:
  struct Visit {
    uint32_t start;  ///< Of the name, in `names_`.
    uint32_t length;
    int64_t seconds;
  };
  using Visits = std::vector<Visit>;

  std::string_view NameOf(const Visit& visit) const {
    return std::string_view(names_).substr(visit.start, visit.length);
  }
  /// The first visit whose name does not come before `name`.
  Visits::const_iterator Find(std::string_view name) const;
  void Record(std::string_view name, int64_t seconds);
  void DropOldest();
  /// Leaves the names of the visits that went to a later compaction.
  void Erase(Visits::const_iterator first, Visits::const_iterator last);
  void CompactNames();

  NarrowString names_;
  Visits visits_;
  /// The bytes in `names_` that no visit names any longer.
  size_t unused_bytes_ = 0;
  bool changed_ = false;
};

}  // namespace torvi
