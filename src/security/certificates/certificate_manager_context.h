#pragma once

#include <memory>
#include <optional>
#include <vector>

#include "browsing/tabs/window_listeners.h"
#include "foundation/status.h"
#include "security/certificates/authority_store.h"

namespace torvi {

/// An editable copy of one certificate store. Its changes take effect only with Commit.
class CertificateManagerContext {
 public:
  enum class Store { Personal, Authorities };

  struct Item {
    CertificateSummary summary;
    bool allow = true;
    bool warn = false;
  };

  /// Null when the store cannot be loaded.
  static std::unique_ptr<CertificateManagerContext> Open(Store store);

  int GetCount() const;
  std::optional<Item> GetItem(int index) const;
  void SetFlags(int index, bool warn, bool allow);
  bool Delete(int index);
  /// Reads PEM or DER certificates into the authorities; personal certificates need their keys, which are not
  /// taken, so that store refuses.
  Status Import(WideView path);
  Status Commit();

 private:
  struct Entry {
    AuthorityEntry authority;
    bool deleted = false;
  };

  explicit CertificateManagerContext(Store store) : store_(store) {}
  const Entry* At(int index) const;
  Entry* At(int index) { return const_cast<Entry*>(std::as_const(*this).At(index)); }

  Store store_;
  std::vector<Entry> entries_;
};

}  // namespace torvi
