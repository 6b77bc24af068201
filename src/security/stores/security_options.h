#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

#include "foundation/bytes.h"
#include "foundation/singleton.h"
#include "foundation/status.h"
#include "security/stores/certificate_store.h"
#include "security/stores/master_password.h"

namespace torvi {

class WindowCommander;

/// The user's security options: the suites offered, how long the master password is kept, the personal
/// certificates, the sites whose certificates were accepted or refused, what OCSP said, and what servers were found
/// to speak. The protocol switches are preferences; the rest lives in the options file "vyssl6.dat" and the
/// certificate files. The security module owns it.
class SecurityOptions final : public Singleton<SecurityOptions> {
 public:
  /// Reads the options file; a new profile gets the defaults, written at once.
  SecurityOptions();
  ~SecurityOptions();

  /// What was read of the options file.
  StoreFileState OptionsFileState() const { return options_state_; }
  /// The SSL 3.0/TLS suites the user allows, by id; SSL 2.0 kinds likewise.
  bool IsSuiteSelected(uint16_t id) const;
  bool IsSsl2KindSelected(uint32_t kind) const;
  const std::vector<uint16_t>& SuiteSelection() const { return suites_; }
  void SetSuiteSelection(std::vector<uint16_t> suites, std::vector<uint32_t> ssl2_kinds);
  /// A strong suite is left out, or no protocol beyond SSL 2.0 is on: weak suites warn more plainly.
  bool IsReducedSecurity() const;

  PasswordMode GetPasswordMode() const { return master_.Mode(); }
  void SetPasswordMode(PasswordMode mode);

  /// Writes the protocol switches and the options file. STATUS_ACCESS_DENIED while a file that could not be read
  /// is in the way.
  Status Save();

  /// The personal, trusted-sites and untrusted stores. The authorities are the authority store's.
  CertificateStore& Store(CertificateCategory category);
  MasterPassword& Master() { return master_; }

  // What the user decided about sites' certificates.

  /// A certificate the user refused for good.
  bool IsRefused(ByteView certificate);
  Status RememberRefusal(ByteView certificate);
  /// The user accepted `certificate` for the server's port for good. An acceptance of a certificate that had a
  /// validity problem lasts 90 days; one of a valid certificate lasts until the certificate shows a validity problem.
  bool IsAccepted(ByteView certificate, std::string_view server, uint16_t port, bool validity_problem, int64_t now);
  Status RememberAcceptance(ByteView certificate, std::string_view server, uint16_t port, bool validity_problem,
                            int64_t now);

  // What OCSP said, so that a certificate is not asked about again too soon.

  /// Whether the responder confirmed the certificate the last time it was asked; none when that has expired.
  std::optional<bool> OcspConfirmed(ByteView certificate, int64_t now);
  void RememberOcspOutcome(ByteView certificate, bool confirmed, int64_t expiry);

  // The master password.

  /// Makes a new master password; the personal file keeps its check. Keys sealed under the old one are lost.
  Status CreateMasterPassword(WideView password);
  /// Asks the user for the master password, or for a new one when there is none, unless it is unlocked; `done`
  /// hears whether it is unlocked then. The secret is held while the question is open.
  void AskForMasterPassword(WindowCommander* commander, std::function<void(bool unlocked)> done);
  /// The same, waiting for the answers. False when the user cancels or cannot be asked now.
  bool UnlockMasterPassword(WindowCommander* commander);

 private:
  struct OcspOutcome {
    ByteVector certificate;
    bool confirmed;
    int64_t expiry;
  };

  void ReadOptionsFile();
  void TakeRecord(DataFileRecord& record, int64_t now);
  void TakeOptionsRecord(const DataFileRecord& record, int64_t now);
  void TakeServerVersionRecord(const DataFileRecord& record, int64_t now);
  void UseDefaults();
  void ReadProtocolSwitches();
  void WriteOptions(DataFile& data) const;
  void WriteVersionMemory(DataFile& data) const;

  StoreFileState options_state_ = StoreFileState::Absent;
  uint32_t file_version_ = 0;
  std::vector<uint16_t> suites_;
  std::vector<uint32_t> ssl2_kinds_;
  /// Records of the options file that this version does not interpret, written back as they were read.
  std::vector<ByteVector> stored_certificates_;
  MasterPassword master_;
  CertificateStore personal_{CertificateCategory::Personal};
  CertificateStore trusted_{CertificateCategory::Trusted};
  CertificateStore untrusted_{CertificateCategory::Untrusted};
  std::vector<OcspOutcome> ocsp_outcomes_;
};

/// Keeps the master secret from being forgotten while it lives, so that the steps of one task ask for the master
/// password at most once.
class MasterPasswordHold {
 public:
  MasterPasswordHold();
  MasterPasswordHold(const MasterPasswordHold&) = delete;
  MasterPasswordHold& operator=(const MasterPasswordHold&) = delete;
  ~MasterPasswordHold();
};

}  // namespace torvi
