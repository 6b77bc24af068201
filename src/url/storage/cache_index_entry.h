// One URL's entry in the cache index, in the file and in memory.
#pragma once

#include <memory>
#include <string_view>

#include "foundation/bytes.h"
#include "foundation/strings/wide_string.h"
#include "network/url_types.h"
#include "url/content_type.h"
#include "url/storage/cache_entry.h"

namespace torvi {

class DataFileRecord;

/// The names of cache files start with this.
inline constexpr WideView kCacheFilePrefix = u"vyr";

/// Fills an entry of the index from a URL whose data lie in a cache file.
void WriteIndexEntry(const UrlRep& rep, DataFileRecord& entry);
/// Gives the URL that the entry names its response and data, unless the entry is unusable or the file is gone.
void RestoreIndexEntry(const DataFileRecord& entry);
/// Whether the URL's description is short enough for the index.
bool FitsIndex(const UrlRep& rep);

/// What the cache keeps of a URL that nothing uses and whose data are settled in a cache file: its entry of the index
/// as the file has it, and what else the URL knew of itself in this session. Looking the name up makes the URL again,
/// as reading the index at start-up does, and with all that it had. A URL that is still held, as the history holds
/// the addresses of its freed pages, stays, and asking it for its data takes them back from the entry.
class IdleCacheEntry final : public CacheEntry {
 public:
  /// Null while the URL is in use or loads, or has more than the entry can keep.
  static std::unique_ptr<IdleCacheEntry> From(const UrlRep& rep);

  std::string_view Name() const { return AsText(Fields().subspan(kNameStart, name_length_)); }
  std::string_view Host() const { return Name().substr(host_start_, host_length_); }
  SchemeType Scheme() const { return scheme_; }
  ContentType GetContentType() const { return content_type_; }
  uint64_t Size() const { return size_; }
  double LastUsedMs() const { return last_used_ms_; }
  WideString FilePath() const;

  /// Adds what the index keeps to one of its entries.
  void WriteIndexFields(DataFileRecord& entry) const;
  /// Gives the URL of this name what it had before it went idle.
  void RestoreInto(UrlRep& rep) const;
  /// Gives a URL that stayed, with its marks, the stored data and their description.
  void RestoreStorageInto(UrlRep& rep) const;

 private:
  /// Where WriteIndexEntry, which writes the name first, puts its text.
  static constexpr size_t kNameStart = 3;

  IdleCacheEntry(ByteView fields, size_t index_length, const UrlRep& rep);
  ByteView Fields() const { return {fields_.get(), fields_length_}; }
  std::unique_ptr<DataFileRecord> ReadFields() const;
  void RestoreStorage(const DataFileRecord& fields, UrlRep& rep) const;

  /// The fields of the index entry, then those that only this session needs.
  const std::unique_ptr<uint8_t[]> fields_;
  const uint32_t fields_length_;
  const uint32_t index_length_;
  const uint32_t name_length_;
  const uint16_t host_start_;
  const uint16_t host_length_;
  const uint64_t size_;
  const double last_used_ms_;
  const SchemeType scheme_;
  const ContentType content_type_;
};

}  // namespace torvi
