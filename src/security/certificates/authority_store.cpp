#include "security/certificates/authority_store.h"

#include <openssl/pem.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>

#include <fstream>
#include <iterator>

#include "security/crypto/crypto_library.h"
#include "security/crypto/public_key.h"

namespace torvi {
namespace {

/// One row of the built-in root table.
struct BuiltInRoot {
  const uint8_t* certificate;
  uint32_t length;
  uint32_t warn;
  uint32_t deny;
  /// The row replaces a stored authority of the same subject and key.
  uint32_t may_replace;
  /// On replacing, the row's warn and deny words win over the stored ones.
  uint32_t keep_row_words;
  const char* name;
  uint32_t added_in_version;
};

#include "security/builtin_roots.inc"

/// Stored files of these versions predate the table's versions and take every row.
constexpr uint32_t kEarlyStoreVersion = 0x05000000;

using Certificate = X509Certificate;

bool SamePublicKey(X509* first, X509* second) {
  return EVP_PKEY_eq(X509_get0_pubkey(first), X509_get0_pubkey(second)) == 1;
}

}  // namespace

AuthorityStore::~AuthorityStore() {
  if (store_) X509_STORE_free(store_);
}

void AuthorityStore::Load() {
  if (loaded_) return;
  loaded_ = true;
  EnsureCryptoLibrary();
  const StoreFileState state = authorities_.Load();
  intermediates_.Load();
  if (state == StoreFileState::Locked) {
    // A file that cannot be read stays as it is, never written over: the built-in roots serve this run.
    MergeBuiltInRoots(0);
    return;
  }
  const uint32_t version = state == StoreFileState::Read ? authorities_.FileVersion() : 0;
  if (version >= kStoreFileVersion) return;
  MergeBuiltInRoots(version);
  IgnoreStatus(authorities_.Save());
  IgnoreStatus(intermediates_.Save());
}

void AuthorityStore::MergeBuiltInRoots(uint32_t stored_version) {
  ClearCryptoErrors();
  for (const BuiltInRoot& row : kBuiltInRoots) {
    if (!row.certificate) break;
    const bool takes_every_row = stored_version == 0 || stored_version == kEarlyStoreVersion;
    if (!takes_every_row && stored_version >= row.added_in_version) continue;
    const ByteView der(row.certificate, row.length);
    const Certificate certificate = DecodeLeadingCertificate(der);
    std::optional<SslCertificateEntry> entry = MakeCertificateEntry(der);
    if (!certificate || !entry) continue;
    entry->warn = row.warn != 0;
    entry->deny = row.deny != 0;
    entry->built_in = true;
    if (row.name) entry->name = FromUtf8(row.name);
    const bool authority = X509_check_ca(certificate.get()) != 0;
    std::vector<SslCertificateEntry>& list = (authority ? authorities_ : intermediates_).Entries();
    const auto same = std::ranges::find(list, entry->certificate, &SslCertificateEntry::certificate);
    if (same != list.end()) {
      same->built_in = true;
      continue;
    }
    // A renewed root takes the place of the stored one of the same subject and key where the table says so;
    // otherwise both are kept, as two authorities may share a subject.
    const auto stored = std::ranges::find_if(list, [&](const SslCertificateEntry& each) {
      if (each.subject != entry->subject) return false;
      const Certificate old = DecodeLeadingCertificate(each.certificate);
      return old && SamePublicKey(old.get(), certificate.get());
    });
    if (stored == list.end() || !row.may_replace) {
      list.push_back(std::move(*entry));
      continue;
    }
    if (!row.keep_row_words) {
      entry->warn = stored->warn;
      entry->deny = stored->deny;
    }
    *stored = std::move(*entry);
  }
  ClearCryptoErrors();
}

void AuthorityStore::Rebuild() {
  EnsureCryptoLibrary();
  if (store_) X509_STORE_free(store_);
  store_ = X509_STORE_new();
  if (!store_) RaiseOutOfMemory();
  ClearCryptoErrors();
  const auto add = [this](ByteView der) {
    if (const Certificate certificate = DecodeLeadingCertificate(der)) X509_STORE_add_cert(store_, certificate.get());
  };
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
  Load();
  authorities_.Entries() = std::move(entries);
  const Status status = authorities_.Save();
  if (store_) Rebuild();
  return status;
}

bool AuthorityStore::Add(ByteView der) {
  if (!DecodeLeadingCertificate(der)) return false;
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
  if (DecodeLeadingCertificate(AsBytes(content))) return {ByteVector(content.begin(), content.end())};
  std::vector<ByteVector> certificates;
  BIO* input = BIO_new_mem_buf(content.data(), static_cast<int>(content.size()));
  if (!input) return {};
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
    roots.emplace_back(row.certificate, row.length);
  }
  return roots;
}

const SslCertificateEntry* AuthorityStore::EntryOf(X509* certificate) {
  Load();
  const SslCertificateEntry* found = nullptr;
  for (const SslCertificateEntry& entry : authorities_.Entries()) {
    const Certificate authority = DecodeLeadingCertificate(entry.certificate);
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
