#include "url/storage/url_cache.h"

#include <algorithm>
#include <unordered_set>

#include "foundation/files/folder_lister.h"
#include "foundation/numbers/integer_text.h"
#include "foundation/strings/ascii.h"
#include "foundation/strings/url_escapes.h"
#include "foundation/time/clock.h"
#include "network/http/http_response_reader.h"
#include "prefs/collections/network_prefs.h"
#include "url/storage/cache_index_entry.h"
#include "url/storage/freshness.h"
#include "url/storage/state_file.h"
#include "url/storage/url_data_storage.h"
#include "url/url_api.h"
#include "url/url_manager.h"

namespace torvi {
namespace {

constexpr uint64_t kMemoryLimit = 4 << 20;
/// What a storage costs without its data.
constexpr uint64_t kEntryOverhead = 1024;
constexpr uint32_t kCheckDelayMs = 3000;
/// Whoever asked for a URL gets this long to start reading it.
constexpr double kGraceMs = 30'000;
/// A younger file may belong to another process that shares the device.
constexpr int64_t kStrayFileAgeSeconds = 3600;

constexpr size_t kCounterDigits = 5;
constexpr uint32_t kCounterValues = 36 * 36 * 36 * 36 * 36;

/// The fields of an entry record, 3 to 13, are in cache_index_entry.cpp.
enum Tag : uint32_t {
  kEntryRecord = 1,
  kCounterRecord = 2,
  kCounter = 14,
};

constexpr uint32_t kIndexVersion = 0x00020000;

StateFile IndexFile() { return {u"dcache4.url", Folder::Cache, kIndexVersion}; }

uint64_t DiskLimit() {
  return static_cast<uint64_t>(std::max(NetworkPrefs::Get().Integer(NetworkPref::DiskCacheSize), 0)) * 1024;
}

/// An idle entry is the other kind.
IdleCacheEntry& AsIdle(CacheEntry& entry) { return static_cast<IdleCacheEntry&>(entry); }

bool MustStay(const UrlRep& rep) {
  const UrlDataStorage& storage = *rep.Storage();
  if (rep.IsInUse()) return true;
  if (!rep.IsReferenced()) return false;
  const bool irreplaceable = rep.HasMark(UrlMark::Unique) || rep.HasMark(UrlMark::Generated) || rep.ContextId() != 0;
  return irreplaceable || !storage.Data() || storage.GetStatus() == LoadStatus::Loading ||
         GetRuntimeMS() - storage.LastUsedMs() < kGraceMs;
}

bool IsWorthKeeping(const UrlRep& rep) {
  return rep.Storage()->GetStatus() == LoadStatus::Loaded && !ForbidsStoring(rep) &&
         (rep.IsReferenced() || !UrlApi::IsLocalSchemeType(rep.Name().Type()));
}

/// What the size and the settings say of data on disk that are fit for later sessions.
bool IndexTakes(SchemeType scheme, uint64_t size) {
  return size <= DiskLimit() &&
         (scheme != SchemeType::Https || NetworkPrefs::Get().Boolean(NetworkPref::CacheHttpsAfterSessions));
}

bool BelongsInIndex(const UrlRep& rep) {
  return MayKeepOnDisk(rep) && rep.Storage()->Data()->IsInCacheFile() &&
         IndexTakes(rep.Name().Type(), rep.Storage()->Data()->Size()) && FitsIndex(rep);
}

/// The rest of what made the entry's URL belong in the index cannot change while its data wait in the entry: whatever
/// would change it takes them back first.
bool BelongsInIndex(const IdleCacheEntry& entry) {
  return SettingsKeepOnDisk(entry.Scheme(), FromLatin1(entry.Host()), entry.GetContentType()) &&
         IndexTakes(entry.Scheme(), entry.Size());
}

bool BelongsInIndex(CacheEntry& entry) {
  const UrlRep* rep = entry.AsUrlRep();
  return rep ? BelongsInIndex(*rep) : BelongsInIndex(AsIdle(entry));
}

WideString FileNameOf(CacheEntry& entry) {
  const UrlRep* rep = entry.AsUrlRep();
  if (!rep) return WideString(FileObject(AsIdle(entry).FilePath()).GetFileName());
  const auto data = rep->Storage()->Data();
  return data ? WideString(FileObject(data->FilePath()).GetFileName()) : WideString();
}

}  // namespace

void UrlCache::ReadIndex() {
  for (const auto& record : IndexFile().Read()) {
    if (record->Tag() == kCounterRecord) file_counter_ = record->GetIntField(kCounter);
    if (record->Tag() == kEntryRecord) RestoreIndexEntry(*record);
  }
  DeleteStrayFiles();
  LetIdleUrlsGo();
}

void UrlCache::DeleteStrayFiles() const {
  std::unordered_set<WideString> known;
  for (CacheEntry& entry : entries_) known.insert(FileNameOf(entry));
  for (const FolderEntry& file : ListFolder(Folder::Cache, Concat(kCacheFilePrefix, u'*')))
    if (!known.contains(file.name) && int64_t{CurrentTimeSeconds()} - file.last_modified > kStrayFileAgeSeconds)
      IgnoreStatus(FileObject(file.full_path).Delete());
}

Status UrlCache::WriteIndexIfChanged() {
  return WriteIndexIfChanged([](CacheEntry&) { return false; });
}

Status UrlCache::WriteIndexIfChanged(const std::function<bool(CacheEntry&)>& leaving) {
  if (!changed_) return STATUS_OK;
  RETURN_IF_ERROR(IndexFile().Write([&](const StateFile::RecordWriter& write) {
    write(kCounterRecord, [this](DataFileRecord& record) { record.WriteIntField(kCounter, file_counter_); });
    for (CacheEntry& entry : entries_) {
      if (leaving(entry) || !BelongsInIndex(entry)) continue;
      write(kEntryRecord, [&entry](DataFileRecord& record) {
        const UrlRep* rep = entry.AsUrlRep();
        rep ? WriteIndexEntry(*rep, record) : AsIdle(entry).WriteIndexFields(record);
      });
    }
  }));
  changed_ = false;
  return STATUS_OK;
}

void UrlCache::Shutdown() {
  std::unordered_set<const CacheEntry*> kept_idle;
  IgnoreStatus(TrapFrame::Run([&] {
    for (const Url& url : ActiveUrls()) url.StopLoading(nullptr);
    NetworkPrefs::Get().Boolean(NetworkPref::EmptyCacheOnExit) ? Clear() : CheckSize();
    RaiseIfError(WriteIndexIfChanged());
    for (CacheEntry& entry : entries_) {
      if (!BelongsInIndex(entry)) continue;
      if (UrlRep* rep = entry.AsUrlRep())
        rep->Storage()->Data()->KeepFile();
      else
        kept_idle.insert(&entry);
    }
  }));
  while (CacheEntry* entry = entries_.First()) {
    if (UrlRep* rep = entry->AsUrlRep())
      Url(rep).Unload();
    else
      Forget(AsIdle(*entry), kept_idle.contains(entry));
  }
}

std::vector<std::unique_ptr<IdleCacheEntry>>::iterator UrlCache::FindIdle(std::string_view name) {
  return std::ranges::lower_bound(idle_, name, UrlNameLess(), [](const auto& entry) { return entry->Name(); });
}

bool UrlCache::IsIdleEntryOf(std::vector<std::unique_ptr<IdleCacheEntry>>::iterator place, std::string_view name) {
  return place != idle_.end() && !UrlNameLess()(name, (*place)->Name());
}

void UrlCache::RestoreIdleEntry(UrlRep& rep) { TakeIdleEntry(rep, /*with_marks=*/true); }

void UrlCache::GiveBackLentStorage(UrlRep& rep) { TakeIdleEntry(rep, /*with_marks=*/false); }

void UrlCache::TakeIdleEntry(UrlRep& rep, bool with_marks) {
  const auto found = FindIdle(rep.Name().Text());
  if (!IsIdleEntryOf(found, rep.Name().Text())) return;
  IdleCacheEntry& entry = **found;
  with_marks ? entry.RestoreInto(rep) : entry.RestoreStorageInto(rep);
  // Being looked up is no use: the URL keeps the entry's place.
  entries_.InsertBefore(rep, &entry);
  idle_.erase(found);
}

void UrlCache::Forget(IdleCacheEntry& entry, bool keep_file) {
  // A URL that lent its storage to the entry has none from now on.
  if (UrlRep* lender = UrlManager::Get().FindInContext(entry.Name(), 0)) lender->ForgetLentStorage();
  if (!keep_file) IgnoreStatus(FileObject(entry.FilePath()).Delete());
  idle_.erase(FindIdle(entry.Name()));
}

void UrlCache::LetIdleUrlsGo() {
  for (CacheEntry* entry = entries_.First(); entry;) {
    CacheEntry* const next = entry->Next();
    UrlRep* const rep = entry->AsUrlRep();
    // A held URL that the limits would not drop yet keeps its storage, so that an idle entry is never dropped first.
    const bool kept_whole = rep && rep->IsReferenced() && MustStay(*rep);
    if (std::unique_ptr<IdleCacheEntry> idle = rep && !kept_whole ? IdleCacheEntry::From(*rep) : nullptr) {
      const auto place = FindIdle(idle->Name());
      if (!IsIdleEntryOf(place, idle->Name())) {
        entries_.InsertBefore(**idle_.insert(place, std::move(idle)), rep);
        // A URL that history still names keeps its handles and marks; only the storage waits in the entry.
        const bool held = rep->IsReferenced();
        const Url last(rep);
        rep->Storage()->Data()->KeepFile();
        held ? rep->LendStorageToCache() : rep->DetachStorage();
      }
    }
    entry = next;
  }
}

void UrlCache::NoteChange() {
  if (!check_timer_.IsRunning()) IgnoreStatus(TrapFrame::Run([this] { check_timer_.Start(kCheckDelayMs); }));
}

void UrlCache::Invalidate(const Url& changed) {
  const Url stored = UrlApi::GetUrlNarrow(changed.Name(NameForm::WithPassword));
  if (!stored.GetRedirectTarget().IsEmpty() || !stored.IsLoaded()) return;
  stored.ApplyCacheHeader("Cache-Control", "no-cache");
  changed_ = true;
}

WideString UrlCache::NextFilePath() {
  for (;;) {
    file_counter_ = (file_counter_ + 1) % kCounterValues;
    const WideString digits = ToUpperAscii(UIntToUniStr(file_counter_, 36));
    const FileObject file(Concat(kCacheFilePrefix, WideString(kCounterDigits - digits.size(), u'0'), digits),
                          Folder::Cache);
    if (!file.Exists()) return file.GetFullPath();
  }
}

std::vector<Url> UrlCache::Urls() {
  std::vector<Url> urls;
  for (CacheEntry* entry = entries_.First(); entry;) {
    // Looking an idle entry's name up gives its URL, which takes the entry's place, at once or when it is first asked
    // for its data.
    CacheEntry* const next = entry->Next();
    UrlRep* const rep = entry->AsUrlRep();
    urls.push_back(rep ? Url(rep) : UrlApi::GetUrlNarrow(AsIdle(*entry).Name()));
    entry = next;
  }
  return urls;
}

std::vector<Url> UrlCache::ActiveUrls() const {
  std::vector<Url> urls;
  for (CacheEntry& entry : entries_)
    if (UrlRep* rep = entry.AsUrlRep()) urls.emplace_back(rep);
  return urls;
}

void UrlCache::CheckSize() { Trim(kMemoryLimit, DiskLimit()); }

void UrlCache::FreeMemory() { Trim(0, DiskLimit()); }

void UrlCache::Trim(uint64_t memory_limit, uint64_t disk_limit) {
  uint64_t in_memory = 0;
  uint64_t on_disk = 0;
  std::vector<Url> dropped;
  std::vector<IdleCacheEntry*> dropped_idle;
  for (CacheEntry* entry = entries_.Last(); entry; entry = entry->Previous()) {
    UrlRep* const rep = entry->AsUrlRep();
    if (!rep) {
      IdleCacheEntry& idle = AsIdle(*entry);
      const uint64_t size = idle.Size() + kEntryOverhead;
      if (on_disk + size <= disk_limit)
        on_disk += size;
      else
        dropped_idle.push_back(&idle);
      changed_ = changed_ || idle.LastUsedMs() >= last_trim_ms_;
      continue;
    }
    const auto data = rep->Storage()->Data();
    const uint64_t size = (data && (!data->IsInFile() || data->IsInCacheFile()) ? data->Size() : 0) + kEntryOverhead;
    if (data && !data->IsInFile() && on_disk + size <= disk_limit && MayKeepOnDisk(*rep))
      IgnoreStatus(data->MoveToCacheFile());
    if (data) data->CloseReader();
    const bool is_on_disk = data && data->IsInCacheFile();
    uint64_t& total = is_on_disk ? on_disk : in_memory;
    const bool fits = total + size <= (is_on_disk ? disk_limit : memory_limit);
    if (fits && IsWorthKeeping(*rep))
      total += size;
    else if (!MustStay(*rep))
      dropped.emplace_back(rep);
    changed_ = changed_ || (is_on_disk && rep->Storage()->LastUsedMs() >= last_trim_ms_);
  }
  last_trim_ms_ = GetRuntimeMS();
  changed_ = changed_ || !dropped.empty() || !dropped_idle.empty();
  for (IdleCacheEntry* idle : dropped_idle) Forget(*idle, false);
  for (const Url& url : dropped) url.Unload();
  LetIdleUrlsGo();
}

void UrlCache::Clear() {
  // The index is rewritten before any file goes: a browser stopped half-way then finds either the whole cache or an
  // empty one, never a part of it. Files left behind by such a stop are strays, deleted at a later start.
  std::vector<Url> leaving;
  std::unordered_set<const CacheEntry*> leaving_reps;
  for (const Url& url : ActiveUrls()) {
    UrlRep& rep = *url.GetRep();
    UrlDataStorage* storage = rep.Storage();
    if (!storage || storage->GetStatus() == LoadStatus::Loading || rep.HasMark(UrlMark::Generated)) continue;
    if (rep.IsInUse()) {
      storage->Response().headers.Add("Cache-Control", "no-store");
    } else {
      leaving.push_back(url);
      leaving_reps.insert(&rep);
    }
  }
  changed_ = true;
  // Nothing loads or uses an idle entry, so all of them go.
  IgnoreStatus(
      WriteIndexIfChanged([&](CacheEntry& entry) { return !entry.AsUrlRep() || leaving_reps.contains(&entry); }));
  IndexFile().DeleteBackup();
  while (!idle_.empty()) Forget(*idle_.back(), false);
  idle_.shrink_to_fit();
  for (const Url& url : leaving) url.Unload();
}

}  // namespace torvi
