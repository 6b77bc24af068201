#pragma once

#include <memory>
#include <optional>
#include <vector>

#include "foundation/status.h"
#include "security/certificates/certificate_listener.h"
#include "security/stores/certificate_store.h"

namespace torvi {

class WindowCommander;

/// An editable copy of one certificate store, for the certificate manager. Its changes take effect only with
/// Commit.
class CertificateManagerContext {
 public:
  enum class Store { Personal, Authorities };

  struct Item {
    CertificateSummary summary;
    /// Of an authority: the sites it certifies are not refused, or the user is warned about them. A personal
    /// certificate has neither.
    bool allow = false;
    bool warn = false;
  };

  /// Null when the store cannot be loaded.
  static std::unique_ptr<CertificateManagerContext> Open(Store store);

  int GetCount() const;
  std::optional<Item> GetItem(int index) const;
  /// Authorities only.
  void SetFlags(int index, bool warn, bool allow);
  bool Delete(int index);
  /// Authorities: the PEM or DER certificates of the file. Personal certificates: a PKCS #12 file, or PEM with
  /// certificates and their unencrypted keys; the keys are sealed under the master password, which is asked for
  /// (or chosen, when there is none) through `commander`'s listener. STATUS_NOT_FOUND when the file holds nothing
  /// to import, STATUS_ACCESS_DENIED when the master password was not given.
  Status Import(WideView path, WindowCommander* commander = nullptr);
  Status Commit();

 private:
  struct Entry {
    SslCertificateEntry certificate;
    bool deleted = false;
  };

  explicit CertificateManagerContext(Store store) : store_(store) {}
  const Entry* At(int index) const;
  Entry* At(int index) { return const_cast<Entry*>(std::as_const(*this).At(index)); }
  bool Holds(ByteView certificate) const;
  Status ImportAuthorities(const NarrowString& path);
  Status ImportPersonal(const NarrowString& path, WindowCommander* commander);
  /// A deleted personal certificate is not used again, nor are the sessions and connections that may have used it.
  static void ForgetClientCertificate(ByteView certificate);
  /// No session that a deleted certificate began is resumed: the next connection checks the server again.
  static void ForgetServerCertificate(ByteView certificate);

  Store store_;
  std::vector<Entry> entries_;
};

}  // namespace torvi
