#include "forms/vasp/vasp_manager.h"

#include <algorithm>
#include <array>

#include "foundation/files/file_object.h"
#include "foundation/files/safe_write_file.h"
#include "foundation/services/random.h"
#include "foundation/strings/ascii.h"
#include "prefs/collections/core_prefs.h"
#include "prefs/collections/file_prefs.h"
#include "prefs/collections/network_prefs.h"
#include "security/stores/security_options.h"

namespace torvi {
namespace {

constexpr size_t kKeyBytes = 32;
constexpr WideView kLogProfileName = u"Log profile";
constexpr WideView kNewProfileName = u"New profile";
constexpr WideView kPersonalProfileName = u"Personal profile";
/// The logins of the browser's own pages, which survive clearing everything else.
constexpr WideView kBrowserPagePrefix = u"torvi:";

bool IsKeyText(std::string_view text) {
  return text.size() == kKeyBytes * 2 &&
         std::ranges::all_of(text, [](char c) { return IsHexDigit(static_cast<unsigned char>(c)); });
}

}  // namespace

NarrowString VaspDataFolderKey(WideView key_path) {
  FileObject file(key_path);
  if (file.Exists()) {
    NarrowString content;
    if (IsOk(file.Open(FILE_READ))) IgnoreStatus(file.ReadAll(content));
    IgnoreStatus(file.Close());
    const std::string_view text = TrimAsciiSpace(std::string_view(content));
    // A damaged key is not replaced: the store may still be read with it once it is mended.
    NarrowString key = IsKeyText(text) ? NarrowString(text) : NarrowString();
    WipeMemory(content.data(), content.size());
    return key;
  }
  std::array<uint8_t, kKeyBytes> random{};
  if (IsError(TrapFrame::Run([&] { RandomBytes(random); }))) return {};
  NarrowString key = ToHexText(random);
  WipeMemory(random.data(), random.size());
  SafeWriteFile out(key_path);
  if (IsError(out.Open()) || IsError(out.Write(AsBytes(key))) || IsError(out.CommitAndClose())) {
    Wipe(key);
    return {};
  }
  return key;
}

WideString VaspCutUrlToServer(WideView url) {
  const size_t first = url.find(u'/');
  for (size_t last = url.rfind(u'/'); last != WideView::npos && first != WideView::npos && last > first + 1;
       last = url.rfind(u'/', last - 1))
    url = url.substr(0, last);
  return WideString(url);
}

bool VaspServerPatternsEqual(WideView first, WideView second) {
  if (!first.starts_with(u'*') && !second.starts_with(u'*')) return first == second;
  if (first.starts_with(u'*')) first.remove_prefix(1);
  if (second.starts_with(u'*')) second.remove_prefix(1);
  return VaspCutUrlToServer(first) == VaspCutUrlToServer(second);
}

VaspManager::VaspManager()
    : VaspManager(FilePrefs::Get().GetFile(FilePref::VaspStorage),
                  VaspDataFolderKey(FilePrefs::Get().GetFile(FilePref::VaspKey))) {}

VaspManager::VaspManager(WideView store_path, NarrowString default_key)
    : store_path_(store_path), keys_(std::move(default_key)) {
  enabled_ = CorePrefs::TryGet() ? CorePrefs::Get().Boolean(CorePref::EnableVasp) : true;
  // Without the key of the data folder nothing could be read back: keep nothing, and leave the file alone.
  if (keys_.DefaultKey().empty()) {
    enabled_ = false;
    save_allowed_ = false;
    UseDefaults();
    return;
  }
  IgnoreStatus(Load());
}

VaspManager::~VaspManager() = default;

void VaspManager::UseDefaults() {
  uses_master_password_ = NetworkPrefs::TryGet() && NetworkPrefs::Get().Boolean(NetworkPref::UseParanoidMailpassword);
  log_profile_ = {.name = WideString(kLogProfileName)};
  profiles_.clear();
  auto& personal = *profiles_.emplace_back(std::make_unique<VaspProfile>());
  personal.name = WideString(kNewProfileName);
  personal.personal = true;
  personal.entries.emplace_back();
  personal.name = WideString(kPersonalProfileName);
  current_profile_ = 0;
}

bool VaspManager::SyncMasterPasswordMode() {
  const bool wanted = NetworkPrefs::TryGet() && NetworkPrefs::Get().Boolean(NetworkPref::UseParanoidMailpassword);
  if (wanted == uses_master_password_) return true;
  // Every password moves between the data folder's key and the master password's, so that must be unlocked.
  const VaspUnlockScope unlocked(keys_, true);
  if (!unlocked) return false;
  const std::string_view from = wanted ? keys_.DefaultKey() : keys_.WorkingKey();
  const std::string_view to = wanted ? keys_.WorkingKey() : keys_.DefaultKey();
  std::vector<VaspPasswordRecord*> records = PasswordRecords();
  // Copies first, so that a record that cannot be read leaves every one as it was.
  std::vector<VaspPasswordRecord> moved;
  for (const VaspPasswordRecord* record : records) {
    if (IsError(moved.emplace_back(*record).Reencrypt(from, to))) return false;
  }
  for (size_t i = 0; i < records.size(); ++i) *records[i] = moved[i];
  uses_master_password_ = wanted;
  IgnoreStatus(Save());
  return true;
}

std::vector<VaspPasswordRecord*> VaspManager::PasswordRecords() {
  std::vector<VaspPasswordRecord*> records;
  const auto add_profile = [&](VaspProfile& profile) {
    for (VaspPageEntry& entry : profile.entries)
      for (VaspField& field : entry.fields)
        if (field.is_password) records.push_back(&field.password);
  };
  for (const auto& profile : profiles_) add_profile(*profile);
  add_profile(log_profile_);
  for (VaspLogin& login : logins_) records.push_back(&login.password);
  return records;
}

void VaspManager::RefuseStore() {
  for (VaspListener* listener : listeners_) listener->OnStoreRefused();
}

void VaspManager::Notify(void (VaspListener::*event)(size_t), size_t index) {
  for (VaspListener* listener : std::vector(listeners_)) (listener->*event)(index);
}

const VaspLogin* VaspManager::FindLogin(WideView server, size_t n) const {
  for (const VaspLogin& login : logins_) {
    if (VaspServerPatternsEqual(login.server, server) && n-- == 0) return &login;
  }
  return nullptr;
}

std::optional<WideString> VaspManager::GetLoginPassword(const VaspLogin& login) {
  return GetFieldPassword(VaspField{.password = login.password});
}

std::optional<WideString> VaspManager::GetFieldPassword(const VaspField& field) {
  if (!enabled_) return std::nullopt;
  const VaspUnlockScope unlocked(keys_, uses_master_password_);
  if (!unlocked) return std::nullopt;
  return field.password.Decrypt(keys_);
}

Status VaspManager::StoreLogin(WideView server, WideView user_name, WideView password) {
  if (!enabled_ || server.empty()) return STATUS_ERROR;
  const MasterPasswordHold hold;
  const bool synced = SyncMasterPasswordMode();
  const VaspUnlockScope unlocked(keys_, synced && uses_master_password_);
  if (!synced || !unlocked) {
    RefuseStore();
    return STATUS_ACCESS_DENIED;
  }
  VaspPasswordRecord record;
  RETURN_IF_ERROR(record.Encrypt(password, keys_));
  const auto same = std::ranges::find_if(logins_, [&](const VaspLogin& login) {
    return VaspServerPatternsEqual(login.server, server) && login.user_name == user_name;
  });
  if (same != logins_.end()) {
    same->password = record;
  } else {
    logins_.push_back({WideString(server), WideString(user_name), record});
    Notify(&VaspListener::OnLoginAdded, logins_.size() - 1);
  }
  return Save();
}

Status VaspManager::DeleteLogin(WideView server, WideView user_name) {
  const auto same = std::ranges::find_if(logins_, [&](const VaspLogin& login) {
    return VaspServerPatternsEqual(login.server, server) && login.user_name == user_name;
  });
  if (same == logins_.end()) return STATUS_NOT_FOUND;
  return DeleteLoginAt(static_cast<size_t>(same - logins_.begin()));
}

Status VaspManager::DeleteLoginAt(size_t index) {
  if (index >= logins_.size()) return STATUS_NOT_FOUND;
  logins_.erase(logins_.begin() + static_cast<ptrdiff_t>(index));
  Notify(&VaspListener::OnLoginRemoved, index);
  return Save();
}

Status VaspManager::StoreEntry(VaspPageEntry entry, std::vector<WideString> passwords) {
  const auto wipe = [&] { std::ranges::for_each(passwords, [](WideString& text) { Wipe(text); }); };
  if (!enabled_) {
    wipe();
    return STATUS_ERROR;
  }
  if (entry.IsNever()) {
    entry.fields.clear();
  } else {
    const MasterPasswordHold hold;
    const bool synced = SyncMasterPasswordMode();
    const VaspUnlockScope unlocked(keys_, synced && uses_master_password_);
    if (!synced || !unlocked) {
      wipe();
      RefuseStore();
      return STATUS_ACCESS_DENIED;
    }
    auto next = passwords.begin();
    for (VaspField& field : entry.fields) {
      if (!field.is_password) continue;
      const Status status =
          next != passwords.end() ? field.password.Encrypt(*next++, keys_) : field.password.ToWorkingKey(keys_);
      if (IsError(status)) {
        wipe();
        return status;
      }
    }
  }
  wipe();
  log_profile_.entries.push_back(std::move(entry));
  Notify(&VaspListener::OnPageAdded, log_profile_.entries.size() - 1);
  return Save();
}

size_t VaspManager::AddProfile() {
  auto& profile = *profiles_.emplace_back(std::make_unique<VaspProfile>());
  profile.name = WideString(kNewProfileName);
  profile.personal = true;
  IgnoreStatus(Save());
  return profiles_.size() - 1;
}

Status VaspManager::SetProfileEntry(size_t profile, VaspPageEntry entry) {
  if (profile >= profiles_.size()) return STATUS_NOT_FOUND;
  // What the profile fills into any page is never a password.
  std::erase_if(entry.fields, &VaspField::is_password);
  auto& entries = profiles_[profile]->entries;
  entries.clear();
  entries.push_back(std::move(entry));
  return Save();
}

Status VaspManager::SetCurrentProfile(size_t profile) {
  if (profile >= profiles_.size()) return STATUS_NOT_FOUND;
  current_profile_ = static_cast<int32_t>(profile);
  return Save();
}

Status VaspManager::DeletePageAt(size_t index) {
  if (index >= log_profile_.entries.size()) return STATUS_NOT_FOUND;
  log_profile_.entries.erase(log_profile_.entries.begin() + static_cast<ptrdiff_t>(index));
  ForgetPageIndex(index);
  Notify(&VaspListener::OnPageRemoved, index);
  return Save();
}

Status VaspManager::ClearAll(bool all) {
  for (ChoiceRequest& request : choice_requests_) request.entries.clear();
  while (!log_profile_.entries.empty()) {
    log_profile_.entries.pop_back();
    Notify(&VaspListener::OnPageRemoved, log_profile_.entries.size());
  }
  for (size_t i = logins_.size(); i-- > 0;) {
    if (!all && StartsWithIgnoreCase(WideView(logins_[i].server), kBrowserPagePrefix)) continue;
    logins_.erase(logins_.begin() + static_cast<ptrdiff_t>(i));
    Notify(&VaspListener::OnLoginRemoved, i);
  }
  return Save();
}

}  // namespace torvi
