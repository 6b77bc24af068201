#include "url/storage/url_cache.h"

#include <algorithm>
#include <unordered_set>

#include "foundation/files/folder_lister.h"
#include "foundation/numbers/integer_text.h"
#include "foundation/strings/ascii.h"
#include "foundation/time/clock.h"
#include "network/http/http_response_reader.h"
#include "prefs/collections/network_prefs.h"
#include "url/storage/freshness.h"
#include "url/storage/state_file.h"
#include "url/storage/url_data_storage.h"
#include "url/url_api.h"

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
constexpr size_t kMaxIndexedText = 16 * 1024;

constexpr WideView kFilePrefix = u"vyr";
constexpr size_t kCounterDigits = 5;
constexpr uint32_t kCounterValues = 36 * 36 * 36 * 36 * 36;

enum Tag : uint32_t {
  kEntryRecord = 1,
  kCounterRecord = 2,
  kName = 3,
  kFileName,
  kSize,
  kMimeType,
  kCharset,
  kReason,
  kHeaders,
  kRequestTime,
  kResponseTime,
  kSecurityLevel,
  kSecurityText,
  kCounter,
};

constexpr uint32_t kIndexVersion = 0x00020000;

StateFile IndexFile() { return {u"dcache4.url", Folder::Cache, kIndexVersion}; }

uint64_t DiskLimit() {
  return static_cast<uint64_t>(std::max(NetworkPrefs::Get().Integer(NetworkPref::DiskCacheSize), 0)) * 1024;
}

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

bool BelongsInIndex(const UrlRep& rep) {
  if (!MayKeepOnDisk(rep) || !rep.Storage()->Data()->IsInCacheFile() || rep.Storage()->Data()->Size() > DiskLimit())
    return false;
  if (rep.Name().Type() == SchemeType::Https && !NetworkPrefs::Get().Boolean(NetworkPref::CacheHttpsAfterSessions))
    return false;
  const UrlResponse& response = rep.Storage()->Response();
  return rep.Name().Text().size() + response.HeaderText().size() + response.reason.size() <= kMaxIndexedText;
}

void WriteEntry(const UrlRep& rep, DataFileRecord& record) {
  const UrlResponse& response = rep.Storage()->Response();
  const CacheStorage& data = *rep.Storage()->Data();
  record.WriteStringField(kName, rep.Name().Text());
  record.WriteStringField(kFileName, ToUtf8(FileObject(data.FilePath()).GetFileName()));
  record.WriteInt64Field(kSize, data.Size());
  record.WriteStringField(kMimeType, response.mime_type);
  record.WriteStringField(kCharset, response.charset_setting.empty() ? response.charset : "");
  record.WriteStringField(kReason, response.reason);
  record.WriteStringField(kHeaders, response.HeaderText());
  record.WriteInt64Field(kRequestTime, static_cast<uint64_t>(response.request_time));
  record.WriteInt64Field(kResponseTime, static_cast<uint64_t>(response.response_time));
  record.WriteIntField(kSecurityLevel, static_cast<uint32_t>(response.security.level));
  record.WriteStringField(kSecurityText, ToUtf8(response.security.description));
}

}  // namespace

void UrlCache::ReadIndex() {
  for (const auto& record : IndexFile().Read()) {
    if (record->Tag() == kCounterRecord) file_counter_ = record->GetIntField(kCounter);
    if (record->Tag() == kEntryRecord) RestoreEntry(*record);
  }
  DeleteStrayFiles();
}

void UrlCache::RestoreEntry(const DataFileRecord& record) {
  const Url url = UrlApi::GetUrlNarrow(record.GetStringField(kName));
  const WideString file_name = FromUtf8(record.GetStringField(kFileName));
  if (!url.GetServerName() || !file_name.starts_with(kFilePrefix) ||
      !std::ranges::all_of(file_name, IsAsciiAlphanumeric))
    return;
  auto data = std::make_shared<CacheStorage>(ResolvePath(file_name, Folder::Cache), record.GetInt64Field(kSize),
                                             CacheStorage::FileOwner::Cache);
  if (!data->IsIntact()) return;
  UrlResponse response{.charset = record.GetStringField(kCharset),
                       .security = {static_cast<SecurityLevel>(record.GetIntField(kSecurityLevel)),
                                    FromUtf8(record.GetStringField(kSecurityText))},
                       .status = kHttpOk,
                       .reason = record.GetStringField(kReason),
                       .headers = ParameterList::ParseHeaderBlock(record.GetStringField(kHeaders)),
                       .request_time = static_cast<int64_t>(record.GetInt64Field(kRequestTime)),
                       .response_time = static_cast<int64_t>(record.GetInt64Field(kResponseTime))};
  response.SetMimeType(record.GetStringField(kMimeType));
  response.last_modified = ParseHttpDate(response.headers.GetValue("Last-Modified")).value_or(0);
  url.GetRep()->EnsureDataStorage().Restore(std::move(response), std::move(data));
}

void UrlCache::DeleteStrayFiles() const {
  std::unordered_set<WideString> known;
  for (const UrlRep& rep : urls_)
    if (const auto data = rep.Storage()->Data()) known.emplace(FileObject(data->FilePath()).GetFileName());
  for (const FolderEntry& file : ListFolder(Folder::Cache, Concat(kFilePrefix, u'*')))
    if (!known.contains(file.name) && int64_t{CurrentTimeSeconds()} - file.last_modified > kStrayFileAgeSeconds)
      IgnoreStatus(FileObject(file.full_path).Delete());
}

Status UrlCache::WriteIndexIfChanged() { return WriteIndexIfChanged({}); }

Status UrlCache::WriteIndexIfChanged(const std::unordered_set<const UrlRep*>& leaving) {
  if (!changed_) return STATUS_OK;
  RETURN_IF_ERROR(IndexFile().Write([&](const StateFile::RecordWriter& write) {
    write(kCounterRecord, [this](DataFileRecord& record) { record.WriteIntField(kCounter, file_counter_); });
    for (const UrlRep& rep : urls_)
      if (!leaving.contains(&rep) && BelongsInIndex(rep))
        write(kEntryRecord, [&rep](DataFileRecord& record) { WriteEntry(rep, record); });
  }));
  changed_ = false;
  return STATUS_OK;
}

void UrlCache::Shutdown() {
  IgnoreStatus(TrapFrame::Run([this] {
    for (const Url& url : Urls()) url.StopLoading(nullptr);
    NetworkPrefs::Get().Boolean(NetworkPref::EmptyCacheOnExit) ? Clear() : CheckSize();
    RaiseIfError(WriteIndexIfChanged());
    for (const UrlRep& rep : urls_)
      if (BelongsInIndex(rep)) rep.Storage()->Data()->KeepFile();
  }));
  while (UrlRep* rep = urls_.First()) Url(rep).Unload();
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
    const FileObject file(Concat(kFilePrefix, WideString(kCounterDigits - digits.size(), u'0'), digits), Folder::Cache);
    if (!file.Exists()) return file.GetFullPath();
  }
}

std::vector<Url> UrlCache::Urls() const {
  std::vector<Url> urls;
  for (UrlRep& rep : urls_) urls.emplace_back(&rep);
  return urls;
}

void UrlCache::CheckSize() { Trim(kMemoryLimit, DiskLimit()); }

void UrlCache::FreeMemory() { Trim(0, DiskLimit()); }

void UrlCache::Trim(uint64_t memory_limit, uint64_t disk_limit) {
  uint64_t in_memory = 0;
  uint64_t on_disk = 0;
  std::vector<Url> dropped;
  for (UrlRep* rep = urls_.Last(); rep; rep = rep->Previous()) {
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
  changed_ = changed_ || !dropped.empty();
  for (const Url& url : dropped) url.Unload();
}

void UrlCache::Clear() {
  // The index is rewritten before any file goes: a browser stopped half-way then finds either the whole cache or an
  // empty one, never a part of it. Files left behind by such a stop are strays, deleted at a later start.
  std::vector<Url> leaving;
  std::unordered_set<const UrlRep*> leaving_reps;
  for (const Url& url : Urls()) {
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
  IgnoreStatus(WriteIndexIfChanged(leaving_reps));
  IndexFile().DeleteBackup();
  for (const Url& url : leaving) url.Unload();
}

}  // namespace torvi
