/*
 * Holds the security settings of a run: the cipher suites offered, the master password, the
 * certificate decisions and what servers were found to speak. The constructor reads the options
 * file through TakeRecord or sets defaults, and Save writes the same content with WriteOptions and
 * WriteVersionMemory. Refusals and acceptances go to stores with files of their own and are saved
 * as they are made, while OCSP outcomes stay in memory. The master password's check is kept in the
 * personal store and copied to master_. Its questions run through one dialogue, driven by
 * callbacks or by a blocking loop.
 */
#include "security/stores/security_options.h"

#include <algorithm>
#include <memory>

#include "foundation/time/clock.h"
#include "prefs/collections/network_prefs.h"
#include "prefs/language/language_manager.h"
#include "prefs/prefs_manager.h"
#include "security/certificates/certificate_listener.h"
#include "security/connection/server_record.h"
#include "security/crypto/cipher_suites.h"
#include "security/stores/store_strings.h"
#include "url/url_manager.h"

namespace torvi {
namespace {

constexpr WideView kOptionsFile = u"vyssl6.dat";
/// Options files older than this are not read.
constexpr uint32_t kOldestOptionsVersion = 0x05000000;
/// Files up to this version may have selected weak suites, which are no longer offered.
constexpr uint32_t kLastWeakSelectionVersion = 0x05050022;
/// Files before this version knew no TLS 1.1 switch.
constexpr uint32_t kFirstTls11Version = 0x05050020;

constexpr uint32_t kOptionsRecord = 1;
constexpr uint32_t kPasswordModeField = 16;
constexpr uint32_t kSuiteSelectionField = 17;
constexpr uint32_t kSsl2SelectionField = 18;
// The payload is carried from the old file to the new one as raw bytes and is not decoded here.
constexpr uint32_t kStoredCertificateRecord = 21;
constexpr uint32_t kServerVersionRecord = 22;
constexpr uint32_t kExpiryField = 112;
constexpr uint32_t kHostField = 113;
constexpr uint32_t kPortField = 114;
constexpr uint32_t kVersionField = 115;
/// The server takes the hello's extensions.
constexpr uint32_t kExtensionsFlag = 0x80000074;
/// The server once sent a weak Diffie-Hellman group, so it is offered strong suites only.
constexpr uint32_t kStrongSuitesOnlyFlag = 0x80000075;

// The width of one number in the stored lists: 2 bytes for a suite id, 3 for an SSL 2.0 kind.
constexpr size_t kSuiteIdBytes = 2;
constexpr size_t kSsl2KindBytes = 3;
/// A new profile selects the suites with more key than single DES.
constexpr uint16_t kDefaultKeyBytes = 9;

// In seconds: 90 days are 7776000. This is how long an acceptance lasts when the certificate had a
// validity problem.
constexpr int64_t kValidityProblemAcceptance = 90 * 24 * 60 * 60;
constexpr int kMasterPasswordTries = 3;

/// The SSL 3.0/TLS suites and SSL 2.0 kinds of the table that pass `keep`, from the last row to the first.
template <class Keep>
std::pair<std::vector<uint16_t>, std::vector<uint32_t>> SelectSuites(Keep keep) {
  // With rows A, B and C all kept, the lists hold them as C, B, A. Suites and SSL 2.0 kinds go to
  // separate lists because their numbers differ in width.
  std::pair<std::vector<uint16_t>, std::vector<uint32_t>> selection;
  const auto all = AllCipherSuites();
  for (auto suite = all.rbegin(); suite != all.rend(); ++suite) {
    if (!keep(*suite)) continue;
    if (suite->IsSsl2())
      selection.second.push_back(suite->ssl2_kind);
    else
      selection.first.push_back(suite->id);
  }
  return selection;
}

/// A list with a 2-byte length in bytes, of big-endian numbers of `width` bytes.
ByteVector EncodeList(std::span<const uint32_t> values, size_t width) {
  // The suites 0x002F and 0x0035 at width 2 give the bytes 00 04 00 2F 00 35. The length has 16
  // bits, so the values must take fewer than 65536 bytes.
  const size_t length = values.size() * width;
  ByteVector bytes{static_cast<uint8_t>(length >> 8), static_cast<uint8_t>(length)};
  for (const uint32_t value : values)
    for (size_t shift = width; shift-- > 0;) bytes.push_back(static_cast<uint8_t>(value >> (8 * shift)));
  return bytes;
}

// Reads what EncodeList writes and copes with damage: a length beyond the payload is cut to the
// bytes there are, and an incomplete last value is dropped. A length of 5 at width 2 gives two
// values.
std::vector<uint32_t> DecodeList(ByteView bytes, size_t width) {
  std::vector<uint32_t> values;
  if (bytes.size() < 2) return values;
  const size_t length = std::min<size_t>(static_cast<size_t>(bytes[0] << 8 | bytes[1]), bytes.size() - 2);
  for (size_t at = 2; at + width <= length + 2; at += width) {
    uint32_t value = 0;
    for (size_t i = 0; i < width; ++i) value = value << 8 | bytes[at + i];
    values.push_back(value);
  }
  return values;
}

/// SSL 3.0 up to TLS 1.1, as two bytes.
bool ReadsAsVersion(ByteView bytes, ProtocolVersion& version) {
  if (bytes.size() != 2) return false;
  const ProtocolVersion stored{bytes[0], bytes[1]};
  // A newer version is refused, such as TLS 1.2 with its bytes 3 3, and `version` is then left as
  // it was.
  if (stored.major != kSsl30.major || stored > kTls11) return false;
  version = stored;
  return true;
}

/// The version of a settled fallback state; none while the server's versions are still being probed.
std::optional<ProtocolVersion> SettledVersion(FallbackState state) {
  switch (state) {
    case FallbackState::Ssl30: return kSsl30;
    case FallbackState::Tls10:
    case FallbackState::Tls10Extensions: return kTls10;
    case FallbackState::Tls11:
    case FallbackState::Tls11Extensions: return kTls11;
    // Unknown and the states of a running probe end here, which keeps them out of the options
    // file.
    default: return std::nullopt;
  }
}

// Puts together what SettledVersion and the extensions flag took apart. SSL 3.0 has a single
// state, so the flag is ignored for it. What is left is taken for TLS 1.1, which holds for the
// versions ReadsAsVersion lets through.
FallbackState SettledState(ProtocolVersion version, bool extensions) {
  if (version == kSsl30) return FallbackState::Ssl30;
  if (version == kTls10) return extensions ? FallbackState::Tls10Extensions : FallbackState::Tls10;
  return extensions ? FallbackState::Tls11Extensions : FallbackState::Tls11;
}

bool Equal(ByteView first, ByteView second) { return std::ranges::equal(first, second); }

/// The questions that unlock the master password, or make one when there is none, an answer at a time.
class MasterPasswordDialogue {
 public:
  explicit MasterPasswordDialogue(SecurityOptions& options)
      : options_(options), step_(options.Master().IsSet() ? Step::Enter : Step::Choose) {
    message_ = step_ == Step::Enter ? kStringEnterMasterPassword : kStringChooseMasterPassword;
    // With the secret already unlocked the dialogue is finished before its first question.
    if (options.Master().IsUnlocked()) Finish(true);
  }
  ~MasterPasswordDialogue() { Wipe(chosen_); }

  bool IsFinished() const { return step_ == Step::Finished; }
  bool IsUnlocked() const { return unlocked_; }
  PasswordQuestion Question() const {
    return {.title = GetLanguageString(kStringMasterPasswordTitle), .message = GetLanguageString(message_)};
  }

  // Takes the answer to the current question and moves on to the next step. No password at all
  // ends the dialogue as not unlocked, whatever the step.
  void Answer(std::optional<WideString> password) {
    if (!password) return Finish(false);
    switch (step_) {
      case Step::Enter:
        if (options_.Master().Unlock(*password, CurrentTimeSeconds())) return Finish(true);
        message_ = kStringWrongMasterPassword;
        // The third wrong password ends the dialogue. The count belongs to this dialogue, so a new
        // one starts from zero.
        if (++tries_ >= kMasterPasswordTries) Finish(false);
        break;
      case Step::Choose:
        // An empty password is not taken; the step and the message stay, so the same question
        // comes again.
        if (password->empty()) break;
        chosen_ = std::move(*password);
        step_ = Step::Repeat;
        message_ = kStringRepeatMasterPassword;
        break;
      case Step::Repeat:
        // Counts as unlocked only when the personal store could be saved too, since
        // CreateMasterPassword returns the status of that save.
        if (*password == chosen_) return Finish(IsOk(options_.CreateMasterPassword(chosen_)));
        // The two entries differ, so the first one is wiped and the user chooses from the start.
        Wipe(chosen_);
        chosen_.clear();
        step_ = Step::Choose;
        message_ = kStringMasterPasswordsDiffer;
        break;
      case Step::Finished: break;
    }
    Wipe(*password);
  }

 private:
  // The path is Enter to Finished, or Choose to Repeat to Finished, with a step back from Repeat
  // to Choose when the entries differ.
  enum class Step : uint8_t { Enter, Choose, Repeat, Finished };

  void Finish(bool unlocked) {
    step_ = Step::Finished;
    unlocked_ = unlocked;
  }

  // Not owned: the options must outlive the last answer.
  SecurityOptions& options_;
  Step step_;
  StringId message_{0};
  int tries_ = 0;
  // The first entry of a new password, kept until it has been repeated. The destructor wipes it if
  // the dialogue ends in between.
  WideString chosen_;
  bool unlocked_ = false;
};

CertificateListener& Listener() { return GetCertificateListener(); }

/// Asks the next question until the dialogue ends; the dialogue lives as long as its questions.
void Continue(std::shared_ptr<MasterPasswordDialogue> dialogue, WindowCommander* commander,
              std::function<void(bool)> done) {
  if (dialogue->IsFinished()) return done(dialogue->IsUnlocked());
  Listener().OnPasswordRequired(commander, dialogue->Question(),
                                [dialogue, commander, done = std::move(done)](std::optional<WideString> password) {
                                  dialogue->Answer(std::move(password));
                                  // The lambda is not mutable, so `done` is copied into the next
                                  // round and cannot be moved.
                                  Continue(dialogue, commander, done);
                                });
}

}  // namespace

SecurityOptions::SecurityOptions() {
  ReadOptionsFile();
  // KeyProtection does not load the store by itself. ReadOptionsFile has loaded it by now; with
  // the two steps swapped the check would be empty and the master password would seem not to be
  // set.
  master_.SetStoredCheck(personal_.KeyProtection());
}

SecurityOptions::~SecurityOptions() {
  // What servers were found to speak is kept for the next run.
  if (options_state_ != StoreFileState::Locked) IgnoreStatus(TrapFrame::Run([this] { return Save(); }));
}

void SecurityOptions::ReadOptionsFile() {
  // One time for the whole file, so that all its records are judged against the same moment.
  const int64_t now = CurrentTimeSeconds();
  personal_.Load();
  options_state_ = ReadStoreFile(kOptionsFile, kOldestOptionsVersion, file_version_,
                                 [&](DataFileRecord& record) { TakeRecord(record, now); });
  if (options_state_ != StoreFileState::Read) {
    UseDefaults();
    // The defaults are set before this, since Save writes the members UseDefaults fills.
    if (options_state_ != StoreFileState::Locked) IgnoreStatus(Save());
    return;
  }
  ReadProtocolSwitches();
}

void SecurityOptions::TakeRecord(DataFileRecord& record, int64_t now) {
  if (record.Tag() == kStoredCertificateRecord) {
    // Taken before ReadChildren, as the payload is wanted whole; WriteOptions puts the same bytes
    // back.
    stored_certificates_.emplace_back(record.Payload().begin(), record.Payload().end());
    return;
  }
  record.ReadChildren();
  if (record.Tag() == kOptionsRecord) return TakeOptionsRecord(record, now);
  // A record with another tag is passed over and not kept, so the next save leaves it out.
  if (record.Tag() == kServerVersionRecord) TakeServerVersionRecord(record, now);
}

void SecurityOptions::TakeOptionsRecord(const DataFileRecord& record, int64_t now) {
  constexpr auto kLastMode = static_cast<uint32_t>(PasswordMode::ForgetAfterLifetime);
  // The stored number is cut to the last known mode before the cast: a 7 becomes 2,
  // ForgetAfterLifetime. ForgetIfIdle switches over the modes without a default, so an unknown one
  // would keep the secret for good.
  master_.SetMode(static_cast<PasswordMode>(std::min(record.GetIntField(kPasswordModeField), kLastMode)), now);
  // A missing field leaves its list empty, which selects no suite of that sort.
  std::vector<uint32_t> stored_suites;
  if (const DataFileRecord* field = record.FindChild(kSuiteSelectionField))
    stored_suites = DecodeList(field->Payload(), kSuiteIdBytes);
  std::vector<uint32_t> stored_kinds;
  if (const DataFileRecord* field = record.FindChild(kSsl2SelectionField))
    stored_kinds = DecodeList(field->Payload(), kSsl2KindBytes);
  // Only suites of the table are offered, in its reverse order; files from before weak suites were dropped keep
  // only their strong ones.
  const bool strong_only = file_version_ <= kLastWeakSelectionVersion;
  auto [suites, kinds] = SelectSuites([&](const SslCipherSuite& suite) {
    if (strong_only && !IsStrongSuite(suite)) return false;
    return suite.IsSsl2() ? std::ranges::find(stored_kinds, suite.ssl2_kind) != stored_kinds.end()
                          : std::ranges::find(stored_suites, suite.id) != stored_suites.end();
  });
  suites_ = std::move(suites);
  ssl2_kinds_ = std::move(kinds);
}

/// What a server was found to speak, until the record expires.
void SecurityOptions::TakeServerVersionRecord(const DataFileRecord& record, int64_t now) {
  const int64_t expiry = static_cast<int64_t>(record.GetInt64Field(kExpiryField));
  const NarrowString host = record.GetStringField(kHostField);
  const uint32_t port = record.GetIntField(kPortField);
  const DataFileRecord* version_field = record.FindChild(kVersionField);
  ProtocolVersion version;
  // A record that expires at this very second is already over. The null test of `version_field`
  // has to come before its payload is read.
  if (expiry <= now || host.empty() || port == 0 || port > UINT16_MAX || !version_field ||
      !ReadsAsVersion(version_field->Payload(), version))
    return;
  // What is learnt about servers lives with the URL manager's server names, so without a manager
  // the record is dropped.
  UrlManager* urls = UrlManager::TryGet();
  ServerName* server = urls ? urls->GetServerName(host, true) : nullptr;
  if (!server) return;
  SslServerRecord& port_record = SslServerRecord::Of(*server, static_cast<uint16_t>(port));
  const bool extensions = record.HasField(kExtensionsFlag);
  port_record.RestoreFallback(SettledState(version, extensions), expiry);
  // The file has no field for this fact. It follows from the version, and so it is set here beside
  // the fallback state.
  if (version == kSsl30) port_record.facts.ssl3_only = true;
  if (record.HasField(kStrongSuitesOnlyFlag)) port_record.strong_suites_only = true;
}

void SecurityOptions::UseDefaults() {
  // The mode and the suites are set even when there are no network preferences; just the protocol
  // switches below depend on them.
  master_.SetMode(PasswordMode::ForgetAfterUse, CurrentTimeSeconds());
  auto [suites, kinds] =
      SelectSuites([](const SslCipherSuite& suite) { return IsStrongSuite(suite, kDefaultKeyBytes); });
  suites_ = std::move(suites);
  ssl2_kinds_ = std::move(kinds);
  // A new profile speaks every version but SSL 2.0, whatever the preferences' own defaults say.
  if (NetworkPrefs* prefs = NetworkPrefs::TryGet()) {
    IgnoreStatus(prefs->Write(NetworkPref::EnableSslV2, 0));
    IgnoreStatus(prefs->Write(NetworkPref::EnableSslV3, 1));
    IgnoreStatus(prefs->Write(NetworkPref::EnableTlsV10, 1));
    IgnoreStatus(prefs->Write(NetworkPref::EnableTlsV11, 1));
    // A single commit after the four writes.
    if (PrefsManager* manager = PrefsManager::TryGet()) IgnoreStatus(manager->Commit());
  }
}

// Called only after a file was read, as UseDefaults sets the switches otherwise. From version
// 0x05050020 on the switch is left alone, because TLS 1.1 being off may then be the user's choice.
void SecurityOptions::ReadProtocolSwitches() {
  NetworkPrefs* prefs = NetworkPrefs::TryGet();
  if (!prefs || file_version_ >= kFirstTls11Version) return;
  // Files from before TLS 1.1 could be switched mean it to be on wherever TLS 1.0 is.
  if (!prefs->Boolean(NetworkPref::EnableTlsV11) && prefs->Boolean(NetworkPref::EnableTlsV10)) {
    IgnoreStatus(prefs->Write(NetworkPref::EnableTlsV11, 1));
    if (PrefsManager* manager = PrefsManager::TryGet()) IgnoreStatus(manager->Commit());
  }
}

bool SecurityOptions::IsSuiteSelected(uint16_t id) const { return std::ranges::find(suites_, id) != suites_.end(); }

bool SecurityOptions::IsSsl2KindSelected(uint32_t kind) const {
  return std::ranges::find(ssl2_kinds_, kind) != ssl2_kinds_.end();
}

// The order given holds for this run. At the next start TakeOptionsRecord builds the lists anew in
// the order of the table, without ids that have no row there. A failed save is not reported, but
// the selection still applies until the end of the run.
void SecurityOptions::SetSuiteSelection(std::vector<uint16_t> suites, std::vector<uint32_t> ssl2_kinds) {
  suites_ = std::move(suites);
  ssl2_kinds_ = std::move(ssl2_kinds);
  IgnoreStatus(Save());
}

// A single strong suite switched off is enough, however many others remain; SSL 2.0 kinds do not
// count. The other reason is that SSL 3.0, TLS 1.0 and TLS 1.1 are all off, which cannot be told
// without preferences and then counts as not reduced.
bool SecurityOptions::IsReducedSecurity() const {
  const auto missing = [this](const SslCipherSuite& suite) {
    return !suite.IsSsl2() && IsStrongSuite(suite) && !IsSuiteSelected(suite.id);
  };
  if (std::ranges::any_of(AllCipherSuites(), missing)) return true;
  const NetworkPrefs* prefs = NetworkPrefs::TryGet();
  return prefs && !prefs->Boolean(NetworkPref::EnableSslV3) && !prefs->Boolean(NetworkPref::EnableTlsV10) &&
         !prefs->Boolean(NetworkPref::EnableTlsV11);
}

void SecurityOptions::SetPasswordMode(PasswordMode mode) {
  // SetMode applies the new mode at once: a change to ForgetAfterUse drops an unlocked secret
  // here, unless it is held.
  master_.SetMode(mode, CurrentTimeSeconds());
  IgnoreStatus(Save());
}

Status SecurityOptions::Save() {
  // A locked file could not be read, so writing now would replace settings that were never taken
  // over.
  if (options_state_ == StoreFileState::Locked) return STATUS_ACCESS_DENIED;
  const Status status = WriteStoreFile(kOptionsFile, [this](DataFile& data) {
    WriteOptions(data);
    WriteVersionMemory(data);
  });
  // The file now has the current format, and the version in memory follows it.
  if (IsOk(status)) file_version_ = kStoreFileVersion;
  return status;
}

void SecurityOptions::WriteOptions(DataFile& data) const {
  DataFileRecord options = data.CreateRecord(kOptionsRecord);
  options.WriteIntField(kPasswordModeField, static_cast<uint32_t>(master_.Mode()));
  // EncodeList takes 32-bit values, so the ids are widened first; each still goes out as 2 bytes.
  const std::vector<uint32_t> suites(suites_.begin(), suites_.end());
  DataFileRecord suite_field = data.CreateRecord(kSuiteSelectionField);
  suite_field.WriteData(EncodeList(suites, kSuiteIdBytes));
  options.WriteChild(suite_field);
  DataFileRecord ssl2_field = data.CreateRecord(kSsl2SelectionField);
  ssl2_field.WriteData(EncodeList(ssl2_kinds_, kSsl2KindBytes));
  options.WriteChild(ssl2_field);
  data.WriteRecord(options);
  for (const ByteVector& payload : stored_certificates_) {
    DataFileRecord record = data.CreateRecord(kStoredCertificateRecord);
    record.WriteData(payload);
    data.WriteRecord(record);
  }
}

// Writes the servers known at this moment, and not the records once read. A server whose version
// is not settled, or no longer, gets no record.
void SecurityOptions::WriteVersionMemory(DataFile& data) const {
  UrlManager* urls = UrlManager::TryGet();
  if (!urls) return;
  const int64_t now = CurrentTimeSeconds();
  urls->ForEachServerName([&](ServerName& server) {
    for (const auto& [port, state] : server.SecureStates()) {
      // The state may be absent or of another type, and the cast then gives null. That counts as
      // Unknown, which has no settled version, so past the test of `version` the record is known
      // to exist.
      const auto* record = dynamic_cast<const SslServerRecord*>(state.get());
      const FallbackState fallback = record ? record->Fallback(now) : FallbackState::Unknown;
      const std::optional<ProtocolVersion> version = SettledVersion(fallback);
      if (!version) continue;
      DataFileRecord entry = data.CreateRecord(kServerVersionRecord);
      // The expiry goes out as it stands, so saving does not prolong it and the server is probed
      // again in time.
      entry.WriteInt64Field(kExpiryField, static_cast<uint64_t>(record->FallbackExpiry()));
      entry.WriteStringField(kHostField, server.Name());
      entry.WriteIntField(kPortField, port);
      DataFileRecord version_field = data.CreateRecord(kVersionField);
      version_field.WriteData(ByteVector{version->major, version->minor});
      entry.WriteChild(version_field);
      // The state is stored as a version and a flag: Tls10Extensions becomes the bytes 3 1 with
      // the flag set, and SettledState joins them again.
      if (fallback == FallbackState::Tls10Extensions || fallback == FallbackState::Tls11Extensions)
        entry.WriteFlagField(kExtensionsFlag);
      if (record->strong_suites_only) entry.WriteFlagField(kStrongSuitesOnlyFlag);
      data.WriteRecord(entry);
    }
  });
}

CertificateStore& SecurityOptions::Store(CertificateCategory category) {
  switch (category) {
    case CertificateCategory::Trusted: return trusted_;
    case CertificateCategory::Untrusted: return untrusted_;
    default: return personal_;
  }
}

// A refusal holds for the certificate on whatever server sends it, since the whole DER alone is
// compared; an acceptance is bound to a server and port.
bool SecurityOptions::IsRefused(ByteView certificate) {
  return std::ranges::any_of(untrusted_.Entries(),
                             [&](const SslCertificateEntry& entry) { return Equal(entry.certificate, certificate); });
}

Status SecurityOptions::RememberRefusal(ByteView certificate) {
  // A certificate refused before is not added twice, and the file is not written again.
  if (IsRefused(certificate)) return STATUS_OK;
  std::optional<SslCertificateEntry> entry = MakeCertificateEntry(certificate);
  if (!entry) return STATUS_ERROR;
  // TakeRecord drops entries without a name, so the refusal would be lost at the next start if the
  // name stayed empty.
  if (entry->name.empty()) entry->name = u"?";
  untrusted_.Entries().push_back(std::move(*entry));
  return untrusted_.Save();
}

bool SecurityOptions::IsAccepted(ByteView certificate, std::string_view server, uint16_t port, bool validity_problem,
                                 int64_t now) {
  return std::ranges::any_of(trusted_.Entries(), [&](const SslCertificateEntry& entry) {
    if (entry.server != server || entry.port != port || !Equal(entry.certificate, certificate)) return false;
    // An acceptance with an expiry covers the certificate until then, with or without a validity
    // problem. One without an expiry was given when the dates were in order, so it no longer
    // counts once the certificate has such a problem, and the user has to decide again.
    return entry.expiry != 0 ? now < entry.expiry : !validity_problem;
  });
}

Status SecurityOptions::RememberAcceptance(ByteView certificate, std::string_view server, uint16_t port,
                                           bool validity_problem, int64_t now) {
  // Checked before anything is erased, so a call that fails here or in decoding leaves the earlier
  // acceptance in place.
  if (server.empty() || certificate.empty()) return STATUS_ERROR;
  std::optional<SslCertificateEntry> entry = MakeCertificateEntry(certificate);
  if (!entry) return STATUS_ERROR;
  // One acceptance for each server and port: the newest.
  std::erase_if(trusted_.Entries(),
                [&](const SslCertificateEntry& each) { return each.server == server && each.port == port; });
  // For server example.com, port 443 and a certificate named Example this gives "example.com:443
  // Example". The name is therefore never empty, and TakeRecord will not drop the entry for lack
  // of one.
  entry->name = Concat(FromUtf8(server), u":", ToWideString(port), u" ", entry->name);
  entry->server = NarrowString(server);
  entry->port = port;
  // With a validity problem at time 1000000 the acceptance ends at 8776000. Otherwise 0 is stored,
  // which means no end.
  entry->expiry = validity_problem ? now + kValidityProblemAcceptance : 0;
  trusted_.Entries().push_back(std::move(*entry));
  return trusted_.Save();
}

// Returns nothing when no outcome is known, which differs from a known outcome of false. Outcomes
// that are over are removed at each question, so the list does not keep them; one whose expiry
// equals `now` is already over.
std::optional<bool> SecurityOptions::OcspConfirmed(ByteView certificate, int64_t now) {
  std::erase_if(ocsp_outcomes_, [now](const OcspOutcome& outcome) { return outcome.expiry <= now; });
  const auto outcome = std::ranges::find_if(
      ocsp_outcomes_, [&](const OcspOutcome& each) { return Equal(each.certificate, certificate); });
  if (outcome == ocsp_outcomes_.end()) return std::nullopt;
  return outcome->confirmed;
}

void SecurityOptions::RememberOcspOutcome(ByteView certificate, bool confirmed, int64_t expiry) {
  // The earlier outcome goes first, since OcspConfirmed takes the first match and would otherwise
  // find the old one.
  std::erase_if(ocsp_outcomes_, [&](const OcspOutcome& outcome) { return Equal(outcome.certificate, certificate); });
  ocsp_outcomes_.push_back({ByteVector(certificate.begin(), certificate.end()), confirmed, expiry});
}

Status SecurityOptions::CreateMasterPassword(WideView password) {
  // This must succeed before an entry is erased. If it fails, the old secret is still in place and
  // still opens the stored keys.
  if (!master_.Create(password, CurrentTimeSeconds())) return STATUS_ERROR;
  // The keys sealed under the old secret cannot be opened any more.
  std::erase_if(personal_.Entries(), [](const SslCertificateEntry& entry) { return !entry.sealed_key.empty(); });
  // The new check goes to the file in the same save that removes the old keys, so the file does
  // not pair a check with keys of another secret. The new password is in force in memory even if
  // the save fails.
  personal_.KeyProtection() = master_.StoredCheck();
  return personal_.Save();
}

// Keeps an unlocked secret for as long as this object lives. Holds are counted, so they may
// overlap, and the mode is applied again once the last one is released. A locked master password
// is not unlocked by this.
MasterPasswordHold::MasterPasswordHold() {
  if (SecurityOptions* options = SecurityOptions::TryGet()) options->Master().Hold();
}

MasterPasswordHold::~MasterPasswordHold() {
  // Looked up anew and not remembered from the constructor, as the options may be gone by now.
  // Under ForgetAfterUse the last release drops the secret at once.
  if (SecurityOptions* options = SecurityOptions::TryGet()) options->Master().Release(CurrentTimeSeconds());
}

// `done` may run before this returns: with the master password already unlocked, Continue finds
// the dialogue finished and asks nothing. Otherwise it runs after the answer that ends the
// dialogue.
void SecurityOptions::AskForMasterPassword(WindowCommander* commander, std::function<void(bool)> done) {
  Continue(std::make_shared<MasterPasswordDialogue>(*this), commander, std::move(done));
}

// Runs the same dialogue as AskForMasterPassword, but waits for each answer. No question outlives
// the loop, so the dialogue can live on the stack.
bool SecurityOptions::UnlockMasterPassword(WindowCommander* commander) {
  MasterPasswordDialogue dialogue(*this);
  while (!dialogue.IsFinished()) dialogue.Answer(Listener().AskPasswordNow(commander, dialogue.Question()));
  return dialogue.IsUnlocked();
}

}  // namespace torvi
