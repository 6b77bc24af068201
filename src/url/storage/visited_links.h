#pragma once

#include <cstdint>
#include <unordered_map>

#include "foundation/status.h"
#include "foundation/strings/wide_string.h"

namespace torvi {

/// When each address was last visited; kept in "vlink4.dat".
class VisitedLinks {
 public:
  VisitedLinks();

  void Add(const NarrowString& name);
  /// False once the visit is older than the link expiry preference.
  bool Contains(const NarrowString& name) const;
  Status Clear();
  Status SaveIfChanged();

 private:
  void DropOldest();

  std::unordered_map<NarrowString, int64_t> visits_;
  bool changed_ = false;
};

}  // namespace torvi
