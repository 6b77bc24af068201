#pragma once

#include <cstdint>
#include <unordered_set>
#include <vector>

#include "foundation/containers/list.h"
#include "foundation/messages/timer.h"
#include "url/url.h"
#include "url/url_rep.h"

namespace torvi {

class DataFileRecord;

/// Every URL that has a storage, by last use. Keeps their data within the memory and disk limits, and carries those
/// on disk over to the next session through the index "dcache4.url".
class UrlCache {
 public:
  /// Restores the URLs of the index, and deletes the cache files that it does not name.
  void ReadIndex();
  /// Stops every load and drops every storage; the files that the index names stay.
  void Shutdown();

  void MarkUsed(UrlRep& rep) { urls_.Append(rep); }
  /// A load has ended; the limits will be checked soon.
  void NoteChange();
  /// The stored answer to a GET of this address is out of date (RFC 2616 §13.10).
  void Invalidate(const Url& changed);
  /// A name in the cache folder that no file has.
  WideString NextFilePath();

  /// Least recently used first.
  std::vector<Url> Urls() const;
  /// Moves what may be kept to disk, and drops the least recently used data beyond the limits.
  void CheckSize();
  /// Likewise, but leaves nothing unused in memory.
  void FreeMemory();
  /// Drops all data that are not in use, and leaves nothing for the next session.
  void Clear();
  Status WriteIndexIfChanged();

 private:
  /// Leaves out the URLs that are about to go.
  Status WriteIndexIfChanged(const std::unordered_set<const UrlRep*>& leaving);
  void Trim(uint64_t memory_limit, uint64_t disk_limit);
  void RestoreEntry(const DataFileRecord& record);
  void DeleteStrayFiles() const;

  List<UrlRep> urls_;
  /// The base-36 number in the last file name.
  uint32_t file_counter_ = 0;
  double last_trim_ms_ = 0;
  bool changed_ = false;
  Timer check_timer_{[this] { CheckSize(); }};
};

}  // namespace torvi
