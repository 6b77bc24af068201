#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "foundation/singleton.h"
#include "foundation/status.h"
#include "foundation/strings/wide_string.h"

namespace torvi {

/// What the history knows of one address.
struct VisitedPage {
  WideString address;
  WideString title;
  int64_t last_visit = 0;
  int64_t interval = -1;  ///< The estimated seconds between visits; -1 after only one.
};

/// The addresses that the user has visited, in any window.
class GlobalHistory : public Singleton<GlobalHistory> {
 public:
  /// Records a visit; `time` is in seconds since 1970.
  void Add(WideView address, WideView title, int64_t time);

  int GetVisitedCount() const;
  /// The most recent comes first.
  std::optional<VisitedPage> GetVisitedEntry(int index) const;
  /// The entries that match a typed text; the ranked ones come with the likeliest first.
  std::vector<VisitedPage> CollectCandidates(WideView text) const;
  std::vector<VisitedPage> CollectRankedCandidates(WideView text) const;
  void Clear();
  Status Save();
};

}  // namespace torvi
