#pragma once

#include <memory>
#include <optional>

#include "browsing/tabs/window_listeners.h"
#include "foundation/status.h"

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
  Status Import(WideView path);
  Status Commit();
};

}  // namespace torvi
