#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string_view>
#include <vector>

#include "foundation/containers/list.h"
#include "foundation/messages/timer.h"
#include "url/storage/cache_index_entry.h"
#include "url/url.h"
#include "url/url_rep.h"

namespace torvi {

/// Every URL that has a storage, by last use. Keeps their data within the memory and disk limits, and carries those
/// on disk over to the next session through the index "dcache4.url". Of a URL that nobody holds, whose data lie in a
/// cache file, only an idle entry stays, and looking its name up makes the URL again.
class UrlCache {
 public:
  /// Restores the URLs of the index, and deletes the cache files that it does not name.
  void ReadIndex();
  /// Stops every load and drops every storage; the files that the index names stay.
  void Shutdown();

  void MarkUsed(UrlRep& rep) { entries_.Append(rep); }
  /// A URL of this name has just been made: it takes the place of the idle entry of its name, if there is one, with
  /// all that the entry kept.
  void RestoreIdleEntry(UrlRep& rep);
  /// A held URL whose settled data the cache took wants them back; they are gone if the entry has been dropped.
  void GiveBackLentStorage(UrlRep& rep);
  /// A load has ended; the limits will be checked soon.
  void NoteChange();
  /// The stored answer to a GET of this address is out of date (RFC 2616 §13.10).
  void Invalidate(const Url& changed);
  /// A name in the cache folder that no file has.
  WideString NextFilePath();

  /// Least recently used first. The idle entries become URLs again, so this is for what the user asks to see.
  std::vector<Url> Urls();
  /// The URLs that are not idle, least recently used first: all that may load or be in use.
  std::vector<Url> ActiveUrls() const;
  size_t IdleCount() const { return idle_.size(); }
  /// Moves what may be kept to disk, drops the least recently used data beyond the limits, and lets the URLs that
  /// nobody holds go idle.
  void CheckSize();
  /// Likewise, but leaves nothing unused in memory.
  void FreeMemory();
  /// Drops all data that are not in use, and leaves nothing for the next session.
  void Clear();
  Status WriteIndexIfChanged();

 private:
  /// Leaves out the entries that are about to go.
  Status WriteIndexIfChanged(const std::function<bool(CacheEntry&)>& leaving);
  void Trim(uint64_t memory_limit, uint64_t disk_limit);
  void LetIdleUrlsGo();
  void TakeIdleEntry(UrlRep& rep, bool with_marks);
  /// The place of the idle entry of that name, or where it would go.
  /// A name and its forms with escapes that equal their characters find one entry.
  std::vector<std::unique_ptr<IdleCacheEntry>>::iterator FindIdle(std::string_view name);
  bool IsIdleEntryOf(std::vector<std::unique_ptr<IdleCacheEntry>>::iterator place, std::string_view name);
  void Forget(IdleCacheEntry& entry, bool keep_file);
  void DeleteStrayFiles() const;

  List<CacheEntry> entries_;
  /// By name. A sorted vector costs a pointer a name, which a hash table does not.
  std::vector<std::unique_ptr<IdleCacheEntry>> idle_;
  /// The base-36 number in the last file name.
  uint32_t file_counter_ = 0;
  double last_trim_ms_ = 0;
  bool changed_ = false;
  Timer check_timer_{[this] { CheckSize(); }};
};

}  // namespace torvi
