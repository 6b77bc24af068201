#pragma once

#include <memory>
#include <vector>

#include "foundation/bytes.h"
#include "foundation/singleton.h"
#include "foundation/status.h"
#include "foundation/strings/wide_string.h"

struct x509_store_st;

namespace torvi {

/// The certificate authorities that the browser trusts: the built-in roots, and those added while it runs. The
/// security module owns it.
class AuthorityStore final : public Singleton<AuthorityStore> {
 public:
  AuthorityStore() = default;

  /// Adds every certificate of a PEM or DER file. STATUS_NOT_FOUND when none could be read.
  Status AddFromFile(const NarrowString& path);
  /// One DER certificate; false when it does not decode.
  bool Add(ByteView der);
  /// The store for chain verification; the built-in roots are loaded the first time.
  x509_store_st* Store();
  size_t Count() const { return count_; }

  ~AuthorityStore();

 private:
  void LoadBuiltInRoots();

  x509_store_st* store_ = nullptr;
  size_t count_ = 0;
};

/// The DER of the built-in roots, in table order.
std::vector<ByteView> BuiltInRootCertificates();

}  // namespace torvi
