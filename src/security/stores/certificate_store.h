#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "foundation/bytes.h"
#include "foundation/status.h"
#include "foundation/strings/wide_string.h"
#include "security/stores/master_password.h"
#include "security/stores/store_file.h"

namespace torvi {

/// The certificate stores of the security options, by the bit that names each.
enum class CertificateCategory : uint8_t {
  Personal = 1,
  Authority = 2,
  Trusted = 4,
  Untrusted = 8,
  Intermediate = 16,
};

/// The certificate type of an entry, as a CertificateRequest names the types it takes.
enum class CertificateType : uint32_t {
  Rsa = 1,
  Dss = 2,
  DiffieHellmanRsa = 3,
  DiffieHellmanDss = 4,
  Other = 511,
};

/// One certificate of a store, with what the user decided about it.
struct SslCertificateEntry {
  /// The name shown; for an acceptance, "server:port name".
  WideString name;
  /// DER of the certificate's subject name.
  ByteVector subject;
  ByteVector certificate;
  CertificateType type = CertificateType::Rsa;

  // Authorities: the user is warned about, or refuses, the sites they certify.
  bool warn = false;
  bool deny = false;
  bool built_in = false;

  // Personal certificates: the private key, sealed under the master secret for this entry alone.
  ByteVector sealed_key;
  ByteVector key_reference;
  /// SHA-256 of the public key, which finds the entry's key.
  ByteVector key_id;

  // Acceptances of a site's certificate.
  NarrowString server;
  uint16_t port = 0;
  /// Seconds since 1970; 0 for none.
  int64_t expiry = 0;

  bool IsPersonalComplete() const { return !sealed_key.empty() && !key_reference.empty() && !key_id.empty(); }
};

/// One store of certificates, in a file of its own. It is read the first time it is needed; a file that cannot be
/// read is never written over.
class CertificateStore {
 public:
  explicit CertificateStore(CertificateCategory category) : category_(category) {}

  /// Reads the file once. Tells whether it existed (or lies aside now).
  StoreFileState Load();
  bool IsLoaded() const { return loaded_; }
  /// The version of the file that was read; 0 when none was.
  uint32_t FileVersion() const { return file_version_; }

  std::vector<SslCertificateEntry>& Entries();
  /// The personal store keeps the master password's check beside the keys it guards.
  MasterPassword::Check& KeyProtection() { return key_protection_; }

  /// Writes the file beside the old one and then in its place. STATUS_ACCESS_DENIED when a file that could not be
  /// read is still in the way.
  Status Save();

 private:
  void TakeRecord(DataFileRecord& record);
  void Write(DataFile& data) const;

  CertificateCategory category_;
  bool loaded_ = false;
  bool writable_ = true;
  uint32_t file_version_ = 0;
  std::vector<SslCertificateEntry> entries_;
  MasterPassword::Check key_protection_;
};

/// An entry for `der`, with its names, type and subject taken from the certificate; none when it does not decode.
std::optional<SslCertificateEntry> MakeCertificateEntry(ByteView der);

}  // namespace torvi
