#pragma once

#include <memory>
#include <span>
#include <vector>

#include "foundation/bytes.h"
#include "foundation/singleton.h"
#include "foundation/status.h"
#include "foundation/strings/wide_string.h"
#include "security/stores/certificate_store.h"

struct x509_store_st;
struct x509_st;

namespace torvi {

/// The certificate authorities that the browser trusts: the built-in roots merged into the user's authority file,
/// the intermediate authorities beside them, and those added while it runs. The security module owns it.
class AuthorityStore final : public Singleton<AuthorityStore> {
 public:
  AuthorityStore() = default;
  ~AuthorityStore();

  /// Adds every certificate of a PEM or DER file for this run. STATUS_NOT_FOUND when none could be read.
  Status AddFromFile(const NarrowString& path);
  /// One DER certificate; false when it does not decode.
  bool Add(ByteView der);

  /// The authorities whose sites are not refused, for chain verification; loaded the first time.
  x509_store_st* Store();
  /// The entry of `certificate`, or of the authority that issued it, when it is in the store.
  const SslCertificateEntry* EntryFor(x509_st* certificate);
  /// The stored authority that is `certificate` itself or a copy of it: the same subject and the same key.
  const SslCertificateEntry* EntryOf(x509_st* certificate);

  /// The stored authorities, built-in ones included.
  const std::vector<SslCertificateEntry>& Entries();
  const std::vector<SslCertificateEntry>& Intermediates();
  /// Replaces the authorities and writes the file aside, then over the old one.
  Status Replace(std::vector<SslCertificateEntry> entries);

 private:
  void Load();
  void Rebuild();

  bool loaded_ = false;
  CertificateStore authorities_{CertificateCategory::Authority};
  CertificateStore intermediates_{CertificateCategory::Intermediate};
  /// Added for this run only.
  std::vector<ByteVector> session_roots_;
  x509_store_st* store_ = nullptr;
};

/// One row of the built-in root table.
struct BuiltInRoot {
  const uint8_t* certificate;
  uint32_t length;
  uint32_t warn;
  uint32_t deny;
  /// The row may take the place of a stored authority of the same subject and key.
  uint32_t may_replace;
  /// On replacing, the row's warn and deny words win over the stored ones.
  uint32_t keep_row_words;
  const char* name;
  uint32_t added_in_version;
};

/// Merges the rows of a built-in root table, up to one without a certificate, into the stored authorities and
/// intermediates, for a stored file of `stored_version` (0 for none): a file takes the rows added after its version.
/// A stored certificate of a row's subject stays unless the row may replace it and both are the same authority; a
/// row that is not stored is added when its certificate checks out.
void MergeBuiltInRoots(std::span<const BuiltInRoot> rows, uint32_t stored_version,
                       std::vector<SslCertificateEntry>& authorities, std::vector<SslCertificateEntry>& intermediates);

/// The DER of the built-in roots, in table order.
std::vector<ByteView> BuiltInRootCertificates();
/// Every certificate of a PEM or DER file; empty when none reads.
std::vector<ByteVector> ReadCertificatesFromFile(const NarrowString& path);

}  // namespace torvi
