#include "security/certificates/authority_store.h"

#include <openssl/pem.h>
#include <openssl/x509.h>

#include <fstream>
#include <iterator>

#include "security/crypto/crypto_library.h"

namespace torvi {
namespace {

/// One row of the built-in root table.
struct BuiltInRoot {
  const uint8_t* certificate;
  uint32_t length;
  uint32_t warn;
  uint32_t deny;
  uint32_t may_replace;
  uint32_t keep_stored_words;
  const char* name;
  uint32_t added_in_version;
};

#include "security/builtin_roots.inc"

}  // namespace

AuthorityStore::~AuthorityStore() {
  if (store_) X509_STORE_free(store_);
}

x509_store_st* AuthorityStore::Store() {
  if (!store_) {
    EnsureCryptoLibrary();
    store_ = X509_STORE_new();
    if (!store_) RaiseOutOfMemory();
    LoadBuiltInRoots();
  }
  return store_;
}

void AuthorityStore::LoadBuiltInRoots() {
  for (ByteView der : BuiltInRootCertificates()) Add(der);
}

bool AuthorityStore::Add(ByteView der) {
  Store();
  ClearCryptoErrors();
  const uint8_t* position = der.data();
  X509* certificate = d2i_X509(nullptr, &position, static_cast<long>(der.size()));
  const bool added = certificate && X509_STORE_add_cert(store_, certificate) == 1;
  X509_free(certificate);
  ClearCryptoErrors();
  count_ += added;
  return added;
}

Status AuthorityStore::AddFromFile(const NarrowString& path) {
  std::ifstream file(path, std::ios::binary);
  if (!file) return STATUS_NOT_FOUND;
  const std::string content((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  if (Add(AsBytes(content))) return STATUS_OK;
  // PEM: every certificate in the file.
  BIO* input = BIO_new_mem_buf(content.data(), static_cast<int>(content.size()));
  if (!input) return STATUS_NO_MEMORY;
  size_t added = 0;
  while (X509* certificate = PEM_read_bio_X509(input, nullptr, nullptr, nullptr)) {
    unsigned char* der = nullptr;
    const int length = i2d_X509(certificate, &der);
    if (length > 0) added += Add(ByteView(der, static_cast<size_t>(length)));
    OPENSSL_free(der);
    X509_free(certificate);
  }
  BIO_free(input);
  ClearCryptoErrors();
  return added > 0 ? STATUS_OK : STATUS_NOT_FOUND;
}

std::vector<ByteView> BuiltInRootCertificates() {
  std::vector<ByteView> roots;
  for (const BuiltInRoot& row : kBuiltInRoots) {
    if (!row.certificate) break;
    roots.emplace_back(row.certificate, row.length);
  }
  return roots;
}

}  // namespace torvi
