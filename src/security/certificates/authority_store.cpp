/*
 * Keeps the list of certificate authorities and hands it to OpenSSL as an X509_STORE for chain
 * verification. On first use Load reads the two stored lists, and MergeBuiltInRoots brings in rows
 * of the built-in table when the file is older than the current store version. Rebuild then makes
 * the X509_STORE from the entries that are not denied, plus the roots added during this run.
 * Changes made after that store exists rebuild it at once; before that, they wait for the first
 * call of Store. During a merge, MergeCheck holds a separate store of its own, which includes
 * denied entries.
 */
#include "security/certificates/authority_store.h"

#include <openssl/pem.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <optional>
#include <tuple>

#include "foundation/time/clock.h"
#include "security/certificates/certificate_handler.h"
#include "security/crypto/crypto_library.h"
#include "security/crypto/public_key.h"

namespace torvi {
namespace {

#include "security/builtin_roots.inc"

/// Stored files of these versions predate the table's versions and take every row.
constexpr uint32_t kEarlyStoreVersion = 0x05000000;

using Certificate = X509Certificate;

bool SamePublicKey(X509* first, X509* second) {
  return EVP_PKEY_eq(X509_get0_pubkey(first), X509_get0_pubkey(second)) == 1;
}

/// `subject` names `issuer` as its issuer and carries its signature.
bool SignedBy(X509* subject, X509* issuer) {
  return X509_check_issued(issuer, subject) == X509_V_OK && X509_verify(subject, X509_get0_pubkey(issuer)) > 0;
}

/// Checks certificates against the authorities and intermediates as the merge leaves them, refused ones included:
/// a refused authority is still the issuer of what it signed.
class MergeCheck {
 public:
  // Both lists are held by reference and must outlive the check. After changing them, the merge
  // calls Added or Forget, or the store made here no longer agrees with them.
  MergeCheck(const std::vector<SslCertificateEntry>& authorities, const std::vector<SslCertificateEntry>& intermediates)
      : authorities_(authorities), intermediates_(intermediates) {}
  // `store_` is an owned raw pointer, so a copy would free it twice.
  MergeCheck(const MergeCheck&) = delete;
  ~MergeCheck() { Forget(); }

  /// The certificate verifies and can be used: an authority may stand alone, anything else must reach a stored
  /// authority.
  bool Passes(ByteView der, bool authority) {
    // A new authority is usually not in the store yet, so a self-signed one gets the
    // untrusted_root flag, which Verify records without failing. That is why the flags are looked
    // at only for certificates that are not authorities. A bad signature makes Verify itself
    // return false, for either kind.
    CertificateHandler handler;
    const ByteVector chain[] = {ByteVector(der.begin(), der.end())};
    if (!handler.SetChain(chain)) return false;
    if (!handler.Verify(Store(), CurrentTimeSeconds(), CertificateHandler::Purpose::Authority)) return false;
    return authority || std::ranges::none_of(handler.Entries(), [](const CertificateEntry& entry) {
             return entry.flags.unknown_issuer || entry.flags.untrusted_root;
           });
  }
  // Does nothing while there is no store: the next call of Store reads the lists, which hold the
  // new certificate by then.
  void Added(X509* certificate) {
    if (store_) X509_STORE_add_cert(store_, certificate);
  }
  /// A certificate left the lists: the store is made again when it is next needed.
  void Forget() {
    if (store_) X509_STORE_free(store_);
    store_ = nullptr;
  }

 private:
  X509_STORE* Store() {
    if (store_) return store_;
    store_ = X509_STORE_new();
    if (!store_) RaiseOutOfMemory();
    for (const auto* list : {&authorities_, &intermediates_}) {
      // Entries that do not decode are left out. X509_STORE_add_cert takes a reference of its own,
      // so the local certificate may go at the end of each round.
      for (const SslCertificateEntry& entry : *list)
        if (const Certificate certificate = DecodeLeadingCertificate(entry.certificate))
          X509_STORE_add_cert(store_, certificate.get());
    }
    ClearCryptoErrors();
    return store_;
  }

  const std::vector<SslCertificateEntry>& authorities_;
  const std::vector<SslCertificateEntry>& intermediates_;
  X509_STORE* store_ = nullptr;
};

/// A row's certificate and a stored one are the same authority, so that the row may take its place: the same
/// subject and key, both check out and, when both are authorities, each signs the other.
bool SameAuthority(X509* row, ByteView row_der, const SslCertificateEntry& stored, MergeCheck& check) {
  const Certificate old = DecodeLeadingCertificate(stored.certificate);
  if (!old || !SamePublicKey(old.get(), row) ||
      X509_NAME_cmp(X509_get_subject_name(old.get()), X509_get_subject_name(row)) != 0)
    return false;
  // Any nonzero result counts as an authority, which takes in self-signed version 1 roots that
  // have no basic constraints.
  const bool row_is_authority = X509_check_ca(row) != 0, old_is_authority = X509_check_ca(old.get()) != 0;
  if (!check.Passes(row_der, row_is_authority) || !check.Passes(stored.certificate, old_is_authority)) return false;
  // Equal names and keys are not enough for two authorities. A cross-signed certificate has the
  // subject and key of the root, but names another issuer, so SignedBy fails for it and the stored
  // one stays.
  return !row_is_authority || !old_is_authority || (SignedBy(row, old.get()) && SignedBy(old.get(), row));
}

}  // namespace

// Takes the rows one by one. A row that is already stored is not added again, a row whose subject
// is stored may replace that entry, and a row with a new subject is appended if it passes the
// check. Earlier rows are in the lists when later ones are checked, so an intermediate can rely on
// a root that stands before it in the table.
void MergeBuiltInRoots(std::span<const BuiltInRoot> rows, uint32_t stored_version,
                       std::vector<SslCertificateEntry>& authorities, std::vector<SslCertificateEntry>& intermediates) {
  ClearCryptoErrors();
  MergeCheck check(authorities, intermediates);
  const bool takes_every_row = stored_version == 0 || stored_version == kEarlyStoreVersion;
  // The first stored entry that matches, among the authorities and then the intermediates.
  const auto find = [&](const auto& matches) -> std::pair<std::vector<SslCertificateEntry>*, size_t> {
    for (std::vector<SslCertificateEntry>* list : {&authorities, &intermediates}) {
      for (size_t at = 0; at < list->size(); ++at)
        if (matches((*list)[at])) return {list, at};
    }
    return {nullptr, 0};
  };
  for (const BuiltInRoot& row : rows) {
    if (!row.certificate) break;
    // A file of version 5 already had the rows added in 5, so `5 >= 5` skips them, while a row
    // added in 6 is taken.
    if (!takes_every_row && stored_version >= row.added_in_version) continue;
    const ByteView der(row.certificate, row.length);
    const Certificate certificate = DecodeLeadingCertificate(der);
    std::optional<SslCertificateEntry> entry = MakeCertificateEntry(der);
    if (!certificate || !entry) continue;
    const bool authority = X509_check_ca(certificate.get()) != 0;
    std::vector<SslCertificateEntry>& destination = authority ? authorities : intermediates;
    // The row itself is looked for first among the entries of its subject, so that it is never stored twice.
    auto [list, at] = find([&](const SslCertificateEntry& each) {
      return each.subject == entry->subject && each.certificate == entry->certificate;
    });
    if (list) {
      // The entry's warn and deny words are left as they are.
      if (!row.may_replace || !row.keep_row_words) (*list)[at].built_in = true;
      continue;
    }
    entry->warn = row.warn != 0;
    entry->deny = row.deny != 0;
    entry->built_in = true;
    // Without a name in the row, the entry keeps the one it got from MakeCertificateEntry.
    if (row.name) entry->name = FromUtf8(row.name);
    // Looks by subject alone, and the first match decides: an authority is found before an
    // intermediate of the same subject.
    std::tie(list, at) = find([&](const SslCertificateEntry& each) { return each.subject == entry->subject; });
    if (list) {
      // A stored authority of the subject stays, with what the user decided about it, unless the row renews that
      // very authority.
      SslCertificateEntry& stored = (*list)[at];
      if (!row.may_replace || !SameAuthority(certificate.get(), der, stored, check)) continue;
      if (!row.keep_row_words) {
        entry->warn = stored.warn;
        entry->deny = stored.deny;
      }
      // The old certificate is about to leave the lists, and the check's store still holds it.
      check.Forget();
      // Within one list the entry is overwritten in place and keeps its position. If the row
      // belongs in the other list, the old entry is erased here and the new one appended below.
      if (list == &destination) {
        stored = std::move(*entry);
        continue;
      }
      list->erase(list->begin() + static_cast<std::ptrdiff_t>(at));
    } else if (!check.Passes(der, authority)) {
      continue;
    }
    destination.push_back(std::move(*entry));
    check.Added(certificate.get());
  }
  ClearCryptoErrors();
}

AuthorityStore::~AuthorityStore() {
  if (store_) X509_STORE_free(store_);
}

void AuthorityStore::Load() {
  if (loaded_) return;
  // Set before the work, so loading is tried once per run, whatever its outcome.
  loaded_ = true;
  EnsureCryptoLibrary();
  const StoreFileState state = authorities_.Load();
  intermediates_.Load();
  if (state == StoreFileState::Locked) {
    // A file that cannot be read stays as it is, never written over: the built-in roots serve this run.
    MergeBuiltInRoots(kBuiltInRoots, 0, authorities_.Entries(), intermediates_.Entries());
    return;
  }
  // Any state other than Read counts as version 0, which takes every row. The state of the
  // intermediates file plays no part in this.
  const uint32_t version = state == StoreFileState::Read ? authorities_.FileVersion() : 0;
  if (version >= kStoreFileVersion) return;
  MergeBuiltInRoots(kBuiltInRoots, version, authorities_.Entries(), intermediates_.Entries());
  // When a save fails, the merged lists in memory still serve this run.
  IgnoreStatus(authorities_.Save());
  IgnoreStatus(intermediates_.Save());
}

// Frees the previous store, so a pointer obtained from Store must not be used after Add or Replace
// unless the caller took a reference of its own.
void AuthorityStore::Rebuild() {
  EnsureCryptoLibrary();
  if (store_) X509_STORE_free(store_);
  store_ = X509_STORE_new();
  if (!store_) RaiseOutOfMemory();
  ClearCryptoErrors();
  const auto add = [this](ByteView der) {
    if (const Certificate certificate = DecodeLeadingCertificate(der)) X509_STORE_add_cert(store_, certificate.get());
  };
  // A denied authority stays out of verification, but remains in the list, where EntryFor and
  // EntryOf still find it.
  for (const SslCertificateEntry& entry : authorities_.Entries())
    if (!entry.deny) add(entry.certificate);
  for (const SslCertificateEntry& entry : intermediates_.Entries())
    if (!entry.deny) add(entry.certificate);
  for (const ByteVector& der : session_roots_) add(der);
  ClearCryptoErrors();
}

x509_store_st* AuthorityStore::Store() {
  Load();
  if (!store_) Rebuild();
  return store_;
}

const std::vector<SslCertificateEntry>& AuthorityStore::Entries() {
  Load();
  return authorities_.Entries();
}

const std::vector<SslCertificateEntry>& AuthorityStore::Intermediates() {
  Load();
  return intermediates_.Entries();
}

// Searches the authorities in list order, without the intermediates and the roots of this run. The
// pointer leads into the list and is good until Replace.
const SslCertificateEntry* AuthorityStore::EntryFor(X509* certificate) {
  Load();
  for (const SslCertificateEntry& entry : authorities_.Entries()) {
    const Certificate authority = DecodeLeadingCertificate(entry.certificate);
    if (!authority) continue;
    if (X509_cmp(authority.get(), certificate) == 0 || X509_check_issued(authority.get(), certificate) == X509_V_OK)
      return &entry;
  }
  ClearCryptoErrors();
  return nullptr;
}

Status AuthorityStore::Replace(std::vector<SslCertificateEntry> entries) {
  // Loading first keeps a later first use from loading and merging after the new list is in place.
  Load();
  authorities_.Entries() = std::move(entries);
  const Status status = authorities_.Save();
  // The list in memory has changed even if the save failed, so the store follows it in both cases.
  if (store_) Rebuild();
  return status;
}

bool AuthorityStore::Add(ByteView der) {
  if (!DecodeLeadingCertificate(der)) return false;
  // Kept apart from the stored lists, so that no save writes it.
  session_roots_.emplace_back(der.begin(), der.end());
  if (store_) Rebuild();
  return true;
}

Status AuthorityStore::AddFromFile(const NarrowString& path) {
  const std::vector<ByteVector> certificates = ReadCertificatesFromFile(path);
  for (const ByteVector& der : certificates) Add(der);
  return certificates.empty() ? STATUS_NOT_FOUND : STATUS_OK;
}

std::vector<ByteVector> ReadCertificatesFromFile(const NarrowString& path) {
  std::ifstream file(path, std::ios::binary);
  if (!file) return {};
  const std::string content((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  ClearCryptoErrors();
  // DER is tried first, on the whole content; what does not decode is read as PEM.
  if (DecodeLeadingCertificate(AsBytes(content))) return {ByteVector(content.begin(), content.end())};
  std::vector<ByteVector> certificates;
  BIO* input = BIO_new_mem_buf(content.data(), static_cast<int>(content.size()));
  if (!input) return {};
  // Each call reads on from where the last one stopped. The loop ends at the first null, which
  // comes at the end of the input or at a block that cannot be read; certificates before it are
  // kept. That last call leaves an error in OpenSSL's queue, hence the clearing below.
  while (X509* certificate = PEM_read_bio_X509(input, nullptr, nullptr, nullptr)) {
    if (ByteVector der = EncodeCertificate(certificate); !der.empty()) certificates.push_back(std::move(der));
    X509_free(certificate);
  }
  BIO_free(input);
  ClearCryptoErrors();
  return certificates;
}

std::vector<ByteView> BuiltInRootCertificates() {
  std::vector<ByteView> roots;
  for (const BuiltInRoot& row : kBuiltInRoots) {
    if (!row.certificate) break;
    // The views point at the table's own bytes; nothing is copied.
    roots.emplace_back(row.certificate, row.length);
  }
  return roots;
}

const SslCertificateEntry* AuthorityStore::EntryOf(X509* certificate) {
  Load();
  const SslCertificateEntry* found = nullptr;
  for (const SslCertificateEntry& entry : authorities_.Entries()) {
    const Certificate authority = DecodeLeadingCertificate(entry.certificate);
    // A certificate reissued with new dates but the same key matches here, where X509_cmp would
    // tell the two apart.
    if (authority && X509_NAME_cmp(X509_get_subject_name(authority.get()), X509_get_subject_name(certificate)) == 0 &&
        SamePublicKey(authority.get(), certificate)) {
      found = &entry;
      break;
    }
  }
  ClearCryptoErrors();
  return found;
}

}  // namespace torvi
