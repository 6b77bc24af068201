#pragma once

#include <cstdint>

#include "foundation/singleton.h"
#include "foundation/strings/wide_string.h"

namespace torvi {

/// The addresses that the user has visited, in any window.
class GlobalHistory : public Singleton<GlobalHistory> {
 public:
  /// Records a visit; `time` is in seconds since 1970.
  void Add(WideView address, WideView title, int64_t time);
};

}  // namespace torvi
