/*
 * Turns a URL's name, response and cache file into a record of numbered fields and back again. The
 * index file and the idle entries in memory share WriteIndexEntry and ReadIndexResponse; an idle
 * entry appends session fields, so the front part of its bytes is already a finished index entry.
 * When a response is rebuilt, the index fields are read first and the session fields laid over
 * them. A field added to one direction must be added to the other, or IdleCacheEntry::From finds a
 * difference and makes no entry.
 */
#include "url/storage/cache_index_entry.h"

#include <algorithm>

#include "foundation/files/file_object.h"
#include "foundation/files/folder_manager.h"
#include "foundation/strings/ascii.h"
#include "network/http/http_response_reader.h"
#include "url/storage/freshness.h"
#include "url/storage/state_file.h"
#include "url/storage/url_data_storage.h"
#include "url/url_api.h"
#include "url/url_rep.h"

namespace torvi {
namespace {

// Bounds name, headers and reason together. It also keeps the name short enough for the 16-bit
// host position and length in IdleCacheEntry.
constexpr size_t kMaxIndexedText = 16 * 1024;

// The numbers up to kSecurityText (13) are written to the index file, so changing or reordering
// them would make existing indexes unreadable. New index fields can take 14 to 31; those from 32
// live only in memory.
enum Field : uint32_t {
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
  // What an idle entry keeps besides, which the file never has. Each is left out when the URL has the usual value.
  kInferredCharset = 32,
  kCharsetSetting,
  kReferrerCharset,
  kForcedType,
  kContentLength,
  kLastModified,
  kWasDecoded,
  kMarks,
  kCharsetHint,
};

/// What the file says; the session fields are written over it afterwards.
UrlResponse ReadIndexResponse(const DataFileRecord& entry) {
  UrlResponse response{.charset = entry.GetStringField(kCharset),
                       .security = {static_cast<SecurityLevel>(entry.GetIntField(kSecurityLevel)),
                                    FromUtf8(entry.GetStringField(kSecurityText))},
                       .status = kHttpOk,
                       .reason = entry.GetStringField(kReason),
                       .headers = ParameterList::ParseHeaderBlock(entry.GetStringField(kHeaders)),
                       .request_time = static_cast<int64_t>(entry.GetInt64Field(kRequestTime)),
                       .response_time = static_cast<int64_t>(entry.GetInt64Field(kResponseTime))};
  response.SetMimeType(entry.GetStringField(kMimeType));
  // Not a field of its own: it is worked out from the header, and a missing or unreadable date
  // gives 0. WriteSessionFields makes the same computation and must stay in step.
  response.last_modified = ParseHttpDate(response.headers.GetValue("Last-Modified")).value_or(0);
  return response;
}

void WriteSessionFields(const UrlRep& rep, DataFileRecord& fields) {
  const UrlResponse& response = rep.Storage()->Response();
  // With a charset setting, WriteIndexEntry leaves the index's charset empty. The charset in
  // effect is kept here beside the setting, whose presence tells ReadSessionFields to take both.
  if (!response.charset_setting.empty()) {
    fields.WriteStringField(kInferredCharset, response.charset);
    fields.WriteStringField(kCharsetSetting, response.charset_setting);
  }
  if (!response.referrer_charset.empty()) fields.WriteStringField(kReferrerCharset, response.referrer_charset);
  if (response.forced_type != ContentType::Undetermined)
    fields.WriteIntField(kForcedType, static_cast<uint32_t>(response.forced_type));
  // Tests whether a length is known, not its value: a known length of 0 is written.
  if (response.content_length) fields.WriteInt64Field(kContentLength, *response.content_length);
  // Written only when it differs from what ReadIndexResponse would work out from the header. With
  // no such header and a value of 0, nothing is stored.
  if (response.last_modified != ParseHttpDate(response.headers.GetValue("Last-Modified")).value_or(0))
    fields.WriteInt64Field(kLastModified, static_cast<uint64_t>(response.last_modified));
  if (response.was_decoded) fields.WriteFlagField(kWasDecoded);
  // The marks and the charset hint belong to the URL, not to its response, so RestoreInto reads
  // them back and ReadSessionFields does not.
  if (rep.Marks().any()) fields.WriteIntField(kMarks, static_cast<uint32_t>(rep.Marks().to_ulong()));
  if (!rep.CharsetHint().empty()) fields.WriteStringField(kCharsetHint, rep.CharsetHint());
}

void ReadSessionFields(const DataFileRecord& fields, UrlResponse& response) {
  if (fields.HasField(kCharsetSetting)) {
    response.charset = fields.GetStringField(kInferredCharset);
    response.charset_setting = fields.GetStringField(kCharsetSetting);
  }
  response.referrer_charset = fields.GetStringField(kReferrerCharset);
  if (fields.HasField(kForcedType)) response.forced_type = static_cast<ContentType>(fields.GetIntField(kForcedType));
  if (fields.HasField(kContentLength)) response.content_length = fields.GetInt64Field(kContentLength);
  if (fields.HasField(kLastModified))
    response.last_modified = static_cast<int64_t>(fields.GetInt64Field(kLastModified));
  response.was_decoded = fields.HasField(kWasDecoded);
}

UrlResponse ResponseOf(const DataFileRecord& fields) {
  UrlResponse response = ReadIndexResponse(fields);
  ReadSessionFields(fields, response);
  return response;
}

}  // namespace

void WriteIndexEntry(const UrlRep& rep, DataFileRecord& entry) {
  // The URL must have a storage with data in a file; neither is checked here.
  const UrlResponse& response = rep.Storage()->Response();
  const CacheStorage& data = *rep.Storage()->Data();
  // The name has to be the first field, because IdleCacheEntry::Name reads it at a fixed offset
  // without parsing the record.
  entry.WriteStringField(kName, rep.Name().Text());
  // Only the bare file name is kept; readers resolve it against the cache folder.
  entry.WriteStringField(kFileName, ToUtf8(FileObject(data.FilePath()).GetFileName()));
  entry.WriteInt64Field(kSize, data.Size());
  entry.WriteStringField(kMimeType, response.mime_type);
  entry.WriteStringField(kCharset, response.charset_setting.empty() ? response.charset : "");
  entry.WriteStringField(kReason, response.reason);
  entry.WriteStringField(kHeaders, response.HeaderText());
  entry.WriteInt64Field(kRequestTime, static_cast<uint64_t>(response.request_time));
  entry.WriteInt64Field(kResponseTime, static_cast<uint64_t>(response.response_time));
  entry.WriteIntField(kSecurityLevel, static_cast<uint32_t>(response.security.level));
  entry.WriteStringField(kSecurityText, ToUtf8(response.security.description));
}

void RestoreIndexEntry(const DataFileRecord& entry) {
  const Url url = UrlApi::GetUrlNarrow(entry.GetStringField(kName));
  const WideString file_name = FromUtf8(entry.GetStringField(kFileName));
  // The name must be the prefix followed by letters and digits, so it cannot hold a separator or
  // dots that lead out of the cache folder: "vyr01a" passes, "vyr\\..\\x" does not.
  if (!url.GetServerName() || !file_name.starts_with(kCacheFilePrefix) ||
      !std::ranges::all_of(file_name, IsAsciiAlphanumeric))
    return;
  auto data = std::make_shared<CacheStorage>(ResolvePath(file_name, Folder::Cache), entry.GetInt64Field(kSize),
                                             CacheStorage::FileOwner::Cache);
  // Compares the file's length with the one in the entry, so a file cut short is refused like a
  // missing one.
  if (!data->IsIntact()) return;
  url.GetRep()->EnsureDataStorage().Restore(ReadIndexResponse(entry), std::move(data));
}

bool FitsIndex(const UrlRep& rep) {
  const UrlResponse& response = rep.Storage()->Response();
  return rep.Name().Text().size() + response.HeaderText().size() + response.reason.size() <= kMaxIndexedText;
}

std::unique_ptr<IdleCacheEntry> IdleCacheEntry::From(const UrlRep& rep) {
  const UrlDataStorage* storage = rep.Storage();
  // The entry has no field for a context or request data, so a URL with either cannot go idle. The
  // null test must come first, as the later ones use the storage.
  if (!storage || rep.HasMark(UrlMark::Unique) || rep.IsInUse() || rep.ContextId() != 0 || rep.HasRequestData() ||
      !storage->IsSettled() || !MayKeepOnDisk(rep) || !FitsIndex(rep))
    return nullptr;
  const WideString& path = storage->Data()->FilePath();
  // The entry will know the file by its bare name, so a path that does not come back from
  // resolving that name in the cache folder, such as a file saved elsewhere, is refused.
  if (ResolvePath(FileObject(path).GetFileName(), Folder::Cache) != path) return nullptr;

  std::unique_ptr<IdleCacheEntry> entry;
  UrlResponse given_back;
  // Writing and reading records can raise; the trap turns that into a null result, and the URL
  // stays as it was.
  const Status status = TrapFrame::Run([&] {
    DataFileRecord fields(0, StateFile::kRecordLayout);
    WriteIndexEntry(rep, fields);
    // Taken between the two writes, this marks where the index fields end and the session fields
    // begin.
    const size_t index_length = fields.PayloadLength();
    WriteSessionFields(rep, fields);
    entry.reset(new IdleCacheEntry(fields.Payload(), index_length, rep));
    given_back = ResponseOf(*entry->ReadFields());
  });
  // Nothing may be lost on the way but the header lines as the server wrote them, which the index does not keep:
  // the parsed headers stand in for them.
  UrlResponse kept = storage->Response();
  kept.header_block.clear();
  // The status is tested first because `entry` may still be null after a failure.
  const bool whole = IsOk(status) && given_back == kept && entry->Name() == rep.Name().Text() &&
                     entry->Host() == rep.Name().Host() && entry->FilePath() == path;
  return whole ? std::move(entry) : nullptr;
}

IdleCacheEntry::IdleCacheEntry(ByteView fields, size_t index_length, const UrlRep& rep)
    : fields_(std::make_unique_for_overwrite<uint8_t[]>(fields.size())),
      fields_length_(static_cast<uint32_t>(fields.size())),
      index_length_(static_cast<uint32_t>(index_length)),
      name_length_(static_cast<uint32_t>(rep.Name().Text().size())),
      host_start_(static_cast<uint16_t>(rep.Name().Host().data() - rep.Name().Text().data())),
      host_length_(static_cast<uint16_t>(rep.Name().Host().size())),
      size_(rep.Storage()->Data()->Size()),
      last_used_ms_(rep.Storage()->LastUsedMs()),
      scheme_(rep.Name().Type()),
      content_type_(rep.Storage()->Response().content_type) {
  // The bytes belong to the caller's record, which is gone when From returns, so the entry needs
  // its own copy.
  std::ranges::copy(fields, fields_.get());
}

// Parses the bytes anew on every call. Name, size, type and time of use are therefore available
// without it.
std::unique_ptr<DataFileRecord> IdleCacheEntry::ReadFields() const {
  auto fields = std::make_unique<DataFileRecord>(0, StateFile::kRecordLayout);
  fields->WriteData(Fields());
  fields->ReadChildren();
  return fields;
}

WideString IdleCacheEntry::FilePath() const {
  return ResolvePath(FromUtf8(ReadFields()->GetStringField(kFileName)), Folder::Cache);
}

// Copies the front bytes unparsed, which is right only while the index's records use the same
// layout as these.
void IdleCacheEntry::WriteIndexFields(DataFileRecord& entry) const { entry.WriteData(Fields().first(index_length_)); }

void IdleCacheEntry::RestoreInto(UrlRep& rep) const {
  const auto fields = ReadFields();
  rep.SetMarks(fields->GetIntField(kMarks));
  rep.SetCharsetHint(fields->GetStringField(kCharsetHint));
  RestoreStorage(*fields, rep);
}

// The marks and the hint are left alone, as the URL that stayed may have gained others since.
void IdleCacheEntry::RestoreStorageInto(UrlRep& rep) const { RestoreStorage(*ReadFields(), rep); }

void IdleCacheEntry::RestoreStorage(const DataFileRecord& fields, UrlRep& rep) const {
  UrlDataStorage& storage = rep.EnsureDataStorage();
  storage.Restore(ResponseOf(fields),
                  std::make_shared<CacheStorage>(ResolvePath(FromUtf8(fields.GetStringField(kFileName)), Folder::Cache),
                                                 size_, CacheStorage::FileOwner::Cache));
  // Brings back the time of use from before the URL went idle, so it must come after Restore.
  storage.SetLastUsedMs(last_used_ms_);
}

}  // namespace torvi
