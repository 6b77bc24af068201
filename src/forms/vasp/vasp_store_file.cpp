// The store file: big-endian words, texts encrypted under the default key, passwords as their encrypted records.
// Versions 2 to 5 are read; version 5 is written.
#include <array>

#include "forms/vasp/vasp_cipher.h"
#include "forms/vasp/vasp_manager.h"
#include "foundation/files/safe_write_file.h"

namespace torvi {
namespace {

constexpr uint32_t kWrittenVersion = 5;
constexpr uint32_t kOldestVersion = 2;
/// From this version on, the header has reserved words and entries keep their top and action servers.
constexpr uint32_t kLongHeaderVersion = 5;
constexpr uint32_t kServersVersion = 4;
constexpr size_t kReservedHeaderWords = 5;

constexpr size_t kWordBytes = 4;
/// Lengths are written as signed words, so one with the top bit set was never written by a save.
constexpr uint32_t kMaxStoredLength = INT32_MAX;

constexpr uint8_t kFieldIsPassword = 0x1;
constexpr uint8_t kFieldNotTyped = 0x2;

/// Ends a save, which keeps the old file, or a load, which sets the damaged file aside.
[[noreturn]] void Fail() { RaiseError(STATUS_ERROR); }

class StoreWriter {
 public:
  explicit StoreWriter(std::string_view key) : key_(key) {}
  StoreWriter(const StoreWriter&) = delete;
  StoreWriter& operator=(const StoreWriter&) = delete;
  ~StoreWriter() { Wipe(bytes_); }

  void Word(uint32_t value) {
    std::array<uint8_t, kWordBytes> word{};
    EncodeInteger(value, word);
    bytes_.insert(bytes_.end(), word.begin(), word.end());
  }
  void Byte(uint8_t value) { bytes_.push_back(value); }
  void Bytes(ByteView bytes) {
    if (bytes.size() > VaspPasswordRecord::kMaxBytes) Fail();
    Word(static_cast<uint32_t>(bytes.size()));
    bytes_.insert(bytes_.end(), bytes.begin(), bytes.end());
  }
  /// A text that does not encrypt fails the save rather than being written empty.
  void Text(WideView text) {
    if (text.empty()) return Word(0);
    ByteVector plain = ToUtf16LeBytes(text, true);
    std::optional<ByteVector> encrypted = SecurityEncrypt(plain, key_);
    Wipe(plain);
    if (!encrypted || encrypted->size() > kMaxStoredLength) Fail();
    Word(static_cast<uint32_t>(encrypted->size()));
    bytes_.insert(bytes_.end(), encrypted->begin(), encrypted->end());
  }
  ByteView Result() const { return bytes_; }

 private:
  std::string_view key_;
  ByteVector bytes_;
};

class StoreReader {
 public:
  StoreReader(ByteView bytes, std::string_view key) : rest_(bytes), key_(key) {}

  bool AtEnd() const { return rest_.empty(); }
  uint32_t Word() { return static_cast<uint32_t>(DecodeInteger(Take(kWordBytes))); }
  uint8_t Byte() { return Take(1)[0]; }
  ByteView Bytes() {
    const uint32_t length = Word();
    if (length > VaspPasswordRecord::kMaxBytes) Fail();
    return Take(length);
  }
  /// A text that does not decrypt reads as empty.
  WideString Text() {
    const uint32_t length = Word();
    if (length == 0 || length > kMaxStoredLength) return {};
    std::optional<ByteVector> plain = SecurityDecrypt(Take(length), key_);
    if (!plain) return {};
    WideString text = FromUtf16LeBytes(*plain);
    Wipe(*plain);
    return text;
  }
  /// A count of items that each take at least `item_size` bytes, which the rest of the file must be able to hold.
  uint32_t Count(size_t item_size) {
    const uint32_t count = Word();
    if (count > rest_.size() / item_size) Fail();
    return count;
  }

 private:
  ByteView Take(size_t length) {
    if (length > rest_.size()) Fail();
    const ByteView taken = rest_.first(length);
    rest_ = rest_.subspan(length);
    return taken;
  }

  ByteView rest_;
  std::string_view key_;
};

// The smallest items of each kind, to check counts against the size of the file.
constexpr size_t kMinProfileBytes = kWordBytes + 1 + kWordBytes;
constexpr size_t kMinEntryBytes = kWordBytes * 2 + kWordBytes * 5 + kWordBytes + kWordBytes;
constexpr size_t kMinFieldBytes = 1 + kWordBytes * 3;
constexpr size_t kMinLoginBytes = kWordBytes * 3;

void WriteEntry(StoreWriter& out, const VaspPageEntry& entry) {
  out.Text(entry.page_url);
  out.Text(entry.submit_name);
  out.Text(entry.top_server);
  out.Text(entry.action_server);
  for (const int32_t value :
       {entry.form_number, entry.submit_x, entry.submit_y, entry.submit_detail, entry.submit_extra})
    out.Word(static_cast<uint32_t>(value));
  out.Word(entry.flags.ToBits());
  out.Word(static_cast<uint32_t>(entry.fields.size()));
  for (const VaspField& field : entry.fields) {
    out.Byte(static_cast<uint8_t>((field.is_password ? kFieldIsPassword : 0) | (field.typed ? 0 : kFieldNotTyped)));
    out.Text(field.name);
    out.Text(field.value);
    out.Bytes(field.password.Bytes());
  }
}

void WriteProfile(StoreWriter& out, const VaspProfile& profile) {
  out.Text(profile.name);
  out.Byte(profile.personal ? 1 : 0);
  out.Word(static_cast<uint32_t>(profile.entries.size()));
  for (const VaspPageEntry& entry : profile.entries) WriteEntry(out, entry);
}

VaspPageEntry ReadEntry(StoreReader& in, uint32_t version) {
  VaspPageEntry entry;
  entry.page_url = in.Text();
  entry.submit_name = in.Text();
  if (version >= kServersVersion) {
    entry.top_server = in.Text();
    entry.action_server = in.Text();
  }
  for (int32_t* value :
       {&entry.form_number, &entry.submit_x, &entry.submit_y, &entry.submit_detail, &entry.submit_extra})
    *value = static_cast<int32_t>(in.Word());
  entry.flags = VaspEntryFlags::FromBits(in.Word());
  const uint32_t fields = in.Count(kMinFieldBytes);
  for (uint32_t i = 0; i < fields; ++i) {
    VaspField& field = entry.fields.emplace_back();
    const uint8_t flags = in.Byte();
    field.is_password = flags & kFieldIsPassword;
    field.typed = !(flags & kFieldNotTyped);
    field.name = in.Text();
    field.value = in.Text();
    field.password.SetBytes(in.Bytes());
  }
  return entry;
}

void ReadProfile(StoreReader& in, uint32_t version, VaspProfile& profile) {
  profile.name = in.Text();
  const uint8_t personal = in.Byte();
  if (personal > 1) Fail();
  profile.personal = personal == 1;
  const uint32_t entries = in.Count(kMinEntryBytes);
  for (uint32_t i = 0; i < entries; ++i) profile.entries.push_back(ReadEntry(in, version));
}

/// What the words before the first profile say.
struct StoreHeader {
  uint32_t version = 0;
  bool uses_master_password = false;
  uint32_t current_profile = 0;
  uint32_t profile_count = 0;
};

void WriteHeader(StoreWriter& out, const StoreHeader& header) {
  out.Word(header.version);
  out.Word(header.uses_master_password ? 1 : 0);
  out.Word(0);
  out.Word(header.current_profile);
  for (size_t i = 1; i < kReservedHeaderWords; ++i) out.Word(0);
  out.Word(header.profile_count);
}

/// Older versions keep the current profile after the count, and have no reserved words.
StoreHeader ReadHeader(StoreReader& in) {
  StoreHeader header;
  header.version = in.Word();
  if (header.version < kOldestVersion || header.version > kWrittenVersion) Fail();
  header.uses_master_password = in.Word() != 0;
  if (header.version < kLongHeaderVersion) {
    header.profile_count = in.Count(kMinProfileBytes);
    header.current_profile = in.Word();
    return header;
  }
  in.Word();
  header.current_profile = in.Word();
  for (size_t i = 1; i < kReservedHeaderWords; ++i) in.Word();
  header.profile_count = in.Count(kMinProfileBytes);
  return header;
}

void WriteLogins(StoreWriter& out, const std::vector<VaspLogin>& logins) {
  out.Word(static_cast<uint32_t>(logins.size()));
  for (const VaspLogin& login : logins) {
    out.Text(login.server);
    out.Text(login.user_name);
    out.Bytes(login.password.Bytes());
  }
}

/// Files of the oldest versions may end before the logins.
void ReadLogins(StoreReader& in, std::vector<VaspLogin>& logins) {
  if (in.AtEnd()) return;
  const uint32_t count = in.Count(kMinLoginBytes);
  for (uint32_t i = 0; i < count; ++i) {
    VaspLogin& login = logins.emplace_back();
    login.server = in.Text();
    login.user_name = in.Text();
    login.password.SetBytes(in.Bytes());
  }
}

/// The whole file, or nothing when it cannot be read.
std::optional<NarrowString> ReadWholeFile(FileObject& file) {
  NarrowString content;
  const bool read = IsOk(file.Open(FILE_READ)) && IsOk(file.ReadAll(content));
  IgnoreStatus(file.Close());
  if (read) return content;
  Wipe(content);
  return std::nullopt;
}

}  // namespace

Status VaspManager::Save() {
  if (store_path_.empty() || !save_allowed_) return STATUS_ACCESS_DENIED;
  return TrapFrame::Run([&]() -> Status {
    StoreWriter out(keys_.DefaultKey());
    WriteHeader(out, {.version = kWrittenVersion,
                      .uses_master_password = uses_master_password_,
                      .current_profile = static_cast<uint32_t>(current_profile_),
                      .profile_count = static_cast<uint32_t>(profiles_.size())});
    for (const auto& profile : profiles_) WriteProfile(out, *profile);
    WriteProfile(out, log_profile_);
    WriteLogins(out, logins_);
    SafeWriteFile file(store_path_);
    RETURN_IF_ERROR(file.Open());
    RETURN_IF_ERROR(file.Write(out.Result()));
    return file.CommitAndClose();
  });
}

Status VaspManager::Load() {
  profiles_.clear();
  log_profile_ = {};
  logins_.clear();
  save_allowed_ = true;
  FileObject file(store_path_);
  if (!file.Exists()) {
    UseDefaults();
    return STATUS_OK;
  }
  std::optional<NarrowString> content = ReadWholeFile(file);
  if (!content) {
    SetAsideUnreadable(file);
    UseDefaults();
    return STATUS_OK;
  }

  StoreReader in(AsBytes(*content), keys_.DefaultKey());
  const Status status = TrapFrame::Run([&] {
    const StoreHeader header = ReadHeader(in);
    uses_master_password_ = header.uses_master_password;
    for (uint32_t i = 0; i < header.profile_count; ++i)
      ReadProfile(in, header.version, *profiles_.emplace_back(std::make_unique<VaspProfile>()));
    ReadProfile(in, header.version, log_profile_);
    current_profile_ = header.current_profile < profiles_.size() ? static_cast<int32_t>(header.current_profile) : 0;
    ReadLogins(in, logins_);
  });
  Wipe(*content);
  if (IsError(status)) logins_.clear();
  if (status == STATUS_NO_MEMORY) {
    // Nothing is wrong with the file: keep it, and keep away from it until it has been read whole.
    save_allowed_ = false;
    UseDefaults();
    return status;
  }
  if (IsError(status)) {
    SetAsideUnreadable(file);
    UseDefaults();
    return STATUS_OK;
  }
  for (size_t i = 0; i < log_profile_.entries.size(); ++i) Notify(&VaspListener::OnPageAdded, i);
  for (size_t i = 0; i < logins_.size(); ++i) Notify(&VaspListener::OnLoginAdded, i);
  return STATUS_OK;
}

void VaspManager::SetAsideUnreadable(FileObject& file) {
  WideString aside = Concat(store_path_, u".unread");
  FileObject target;
  if (IsOk(MakeUniqueFileName(aside)) && IsOk(target.Construct(aside)) && IsOk(target.ReplaceWith(file))) return;
  // What cannot be moved away must not be written over either.
  save_allowed_ = false;
}

}  // namespace torvi
