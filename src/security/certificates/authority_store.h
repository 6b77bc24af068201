#pragma once

#include <memory>
#include <vector>

#include "foundation/bytes.h"
#include "foundation/singleton.h"
#include "foundation/status.h"
#include "foundation/strings/wide_string.h"

struct x509_store_st;
struct x509_st;

namespace torvi {

/// One certificate authority of the store, with the user's choices about it.
struct AuthorityEntry {
  ByteVector certificate;
  NarrowString name;
  /// The user is warned about the sites it certifies.
  bool warn = false;
  /// The sites it certifies are refused.
  bool deny = false;
  bool built_in = false;
};

/// The certificate authorities that the browser trusts: the built-in roots merged into the user's CA file
/// "vycacrt6.dat", and those added while it runs. The security module owns it.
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
  const AuthorityEntry* EntryFor(x509_st* certificate);

  /// The stored entries, built-in ones included.
  const std::vector<AuthorityEntry>& Entries();
  /// Replaces the entries and writes the CA file aside, then over the old one.
  Status Replace(std::vector<AuthorityEntry> entries);

 private:
  void Load();
  Status Save() const;
  void Rebuild();

  bool loaded_ = false;
  std::vector<AuthorityEntry> entries_;
  /// Added for this run only.
  std::vector<ByteVector> session_roots_;
  x509_store_st* store_ = nullptr;
};

/// The DER of the built-in roots, in table order.
std::vector<ByteView> BuiltInRootCertificates();
/// Every certificate of a PEM or DER file; empty when none reads.
std::vector<ByteVector> ReadCertificateFile(const NarrowString& path);

}  // namespace torvi
