/*
 * Edits a private copy of the personal or the authority certificate store. Open copies the entries
 * in, the index-based calls and Import change only that copy, and Commit writes the surviving
 * entries back. Deleted entries stay in the list, marked, because Commit still needs their bytes
 * to make the server records forget them. Personal imports gather certificate and key pairs from
 * PKCS #12 or PEM, then seal each key under the master password before it enters the copy.
 */
#include "security/certificates/certificate_manager_context.h"

#include <openssl/pem.h>
#include <openssl/pkcs12.h>
#include <openssl/x509.h>

#include <fstream>
#include <iterator>

#include "foundation/files/folder_manager.h"
#include "foundation/time/clock.h"
#include "network/http/http_server_record.h"
#include "prefs/language/language_manager.h"
#include "security/certificates/authority_store.h"
#include "security/certificates/certificate_handler.h"
#include "security/certificates/certificate_listener.h"
#include "security/certificates/client_certificates.h"
#include "security/connection/server_record.h"
#include "security/crypto/crypto_library.h"
#include "security/stores/security_options.h"
#include "security/stores/store_strings.h"
#include "url/url_manager.h"

namespace torvi {
namespace {

/// A certificate and its private key, as DER.
struct KeyPair {
  ByteVector certificate;
  ByteVector key;
  // Declaring the destructor suppresses the implicit move, so std::move on a KeyPair copies it,
  // and each copy wipes its own key.
  ~KeyPair() { Wipe(key); }
};

// Given a null output pointer, OpenSSL allocates the buffer itself. It holds the plain key, hence
// the clearing free once the bytes are copied. A failed encoding gives an empty vector.
ByteVector KeyDer(EVP_PKEY* key) {
  unsigned char* der = nullptr;
  const int length = i2d_PrivateKey(key, &der);
  ByteVector bytes = length > 0 ? ByteVector(der, der + length) : ByteVector();
  if (length > 0) OPENSSL_clear_free(der, static_cast<size_t>(length));
  return bytes;
}

std::string ReadFile(const NarrowString& path) {
  std::ifstream file(path, std::ios::binary);
  return file ? std::string((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>()) : std::string();
}

/// The certificate of a PKCS #12 file with its key, opened with `password`; none when it does not open.
std::optional<KeyPair> OpenPkcs12(const std::string& content, const NarrowString& password) {
  const uint8_t* position = reinterpret_cast<const uint8_t*>(content.data());
  PKCS12* file = d2i_PKCS12(nullptr, &position, static_cast<long>(content.size()));
  if (!file) return std::nullopt;
  EVP_PKEY* key = nullptr;
  X509* certificate = nullptr;
  STACK_OF(X509)* others = nullptr;
  std::optional<KeyPair> pair;
  // The outputs stay null unless the parse fills them, and the OpenSSL free functions accept null,
  // so the cleanup below needs no conditions.
  if (PKCS12_parse(file, password.c_str(), &key, &certificate, &others) == 1 && key && certificate)
    pair = KeyPair{EncodeCertificate(certificate), KeyDer(key)};
  EVP_PKEY_free(key);
  X509_free(certificate);
  sk_X509_pop_free(others, X509_free);
  PKCS12_free(file);
  ClearCryptoErrors();
  return pair;
}

// Decodes only the outer structure, which takes no password, so a protected file is recognised
// before the user is asked for one.
bool IsPkcs12(const std::string& content) {
  const uint8_t* position = reinterpret_cast<const uint8_t*>(content.data());
  PKCS12* file = d2i_PKCS12(nullptr, &position, static_cast<long>(content.size()));
  PKCS12_free(file);
  ClearCryptoErrors();
  return file != nullptr;
}

/// The certificates of a PEM file that come with their key in the same file.
std::vector<KeyPair> ReadPemPairs(const std::string& content) {
  std::vector<ByteVector> certificates;
  std::vector<EVP_PKEY*> keys;
  BIO* input = BIO_new_mem_buf(content.data(), static_cast<int>(content.size()));
  if (!input) return {};
  STACK_OF(X509_INFO)* items = PEM_X509_INFO_read_bio(input, nullptr, nullptr, nullptr);
  BIO_free(input);
  std::vector<KeyPair> pairs;
  for (int i = 0; items && i < sk_X509_INFO_num(items); ++i) {
    const X509_INFO* item = sk_X509_INFO_value(items, i);
    if (item->x509) certificates.push_back(EncodeCertificate(item->x509));
    // The key is borrowed from its item, so the items may be freed only after the matching below.
    // A key that is still encrypted has a null dec_pkey and is passed over.
    if (item->x_pkey && item->x_pkey->dec_pkey) keys.push_back(item->x_pkey->dec_pkey);
  }
  for (const ByteVector& der : certificates) {
    const X509Certificate certificate = DecodeLeadingCertificate(der);
    for (EVP_PKEY* key : keys) {
      // Matching goes by key, not by position in the file: a leaf, its issuer and the leaf's key
      // give one pair. The break keeps a repeated key from pairing one certificate twice.
      if (certificate && X509_check_private_key(certificate.get(), key) == 1) {
        pairs.push_back({der, KeyDer(key)});
        break;
      }
    }
  }
  sk_X509_INFO_pop_free(items, X509_INFO_free);
  ClearCryptoErrors();
  return pairs;
}

}  // namespace

std::unique_ptr<CertificateManagerContext> CertificateManagerContext::Open(Store store) {
  AuthorityStore* authorities = AuthorityStore::TryGet();
  SecurityOptions* options = SecurityOptions::TryGet();
  if (!authorities || !options) return nullptr;
  std::unique_ptr<CertificateManagerContext> context(new CertificateManagerContext(store));
  const std::vector<SslCertificateEntry>& entries =
      store == Store::Authorities ? authorities->Entries() : options->Store(CertificateCategory::Personal).Entries();
  for (const SslCertificateEntry& entry : entries) context->entries_.push_back({entry});
  return context;
}

// Indexes count only undeleted entries, so a deletion shifts those after it. With A, B (deleted)
// and C, index 1 drops to 0 at A, B is skipped without counting, and C is returned; index 2 gives
// null.
const CertificateManagerContext::Entry* CertificateManagerContext::At(int index) const {
  if (index < 0) return nullptr;
  for (const Entry& entry : entries_) {
    if (entry.deleted) continue;
    if (index-- == 0) return &entry;
  }
  return nullptr;
}

int CertificateManagerContext::GetCount() const {
  return static_cast<int>(std::ranges::count(entries_, false, &Entry::deleted));
}

std::optional<CertificateManagerContext::Item> CertificateManagerContext::GetItem(int index) const {
  const Entry* entry = At(index);
  if (!entry) return std::nullopt;
  CertificateHandler handler;
  if (!handler.SetChain(std::span(&entry->certificate.certificate, 1))) return std::nullopt;
  Item item{.summary = handler.Summaries().front()};
  if (store_ == Store::Authorities) {
    item.allow = !entry->certificate.deny;
    item.warn = entry->certificate.warn;
  }
  if (!entry->certificate.name.empty()) item.summary.short_name = entry->certificate.name;
  return item;
}

void CertificateManagerContext::SetFlags(int index, bool warn, bool allow) {
  Entry* entry = store_ == Store::Authorities ? At(index) : nullptr;
  if (!entry) return;
  entry->certificate.warn = warn;
  // The store keeps the refusal, so allow is inverted here and back again in GetItem.
  entry->certificate.deny = !allow;
}

bool CertificateManagerContext::Delete(int index) {
  Entry* entry = At(index);
  if (!entry) return false;
  entry->deleted = true;
  return true;
}

// Compares the encoded bytes and ignores deleted entries, so a certificate deleted here can be
// imported again before Commit.
bool CertificateManagerContext::Holds(ByteView certificate) const {
  return std::ranges::any_of(entries_, [&](const Entry& entry) {
    return !entry.deleted && std::ranges::equal(entry.certificate.certificate, certificate);
  });
}

Status CertificateManagerContext::Import(WideView path, WindowCommander* commander) {
  const NarrowString file = ToUtf8(ResolvePath(path, Folder::Absolute));
  return store_ == Store::Authorities ? ImportAuthorities(file) : ImportPersonal(file, commander);
}

Status CertificateManagerContext::ImportAuthorities(const NarrowString& path) {
  const std::vector<ByteVector> certificates = ReadCertificatesFromFile(path);
  if (certificates.empty()) return STATUS_NOT_FOUND;
  for (const ByteVector& der : certificates) {
    // Entries added earlier in this loop count too, so a certificate listed twice in the file is
    // added once. A file whose certificates are all held already still gives STATUS_OK.
    if (Holds(der)) continue;
    if (std::optional<SslCertificateEntry> entry = MakeCertificateEntry(der)) entries_.push_back({std::move(*entry)});
  }
  return STATUS_OK;
}

Status CertificateManagerContext::ImportPersonal(const NarrowString& path, WindowCommander* commander) {
  const std::string content = ReadFile(path);
  std::vector<KeyPair> pairs;
  if (IsPkcs12(content)) {
    // The empty password is tried first, so a file that opens with it raises no question.
    std::optional<KeyPair> pair = OpenPkcs12(content, "");
    CertificateListener& listener = GetCertificateListener();
    const PasswordQuestion question{.title = GetLanguageString(kStringImportCertificateTitle),
                                    .message = GetLanguageString(kStringPkcs12Password)};
    // Asks again after each failed try; only opening the file or getting no answer leaves the
    // loop. Both forms of the typed password are wiped once used.
    while (!pair) {
      std::optional<WideString> password = listener.AskPasswordNow(commander, question);
      if (!password) return STATUS_ACCESS_DENIED;
      NarrowString text = ToUtf8(*password);
      Wipe(*password);
      pair = OpenPkcs12(content, text);
      Wipe(text);
    }
    pairs.push_back(std::move(*pair));
  } else {
    pairs = ReadPemPairs(content);
  }
  std::erase_if(pairs, [this](const KeyPair& pair) { return Holds(pair.certificate); });
  if (pairs.empty()) return ReadCertificatesFromFile(path).empty() ? STATUS_NOT_FOUND : STATUS_OK;
  SecurityOptions& options = SecurityOptions::Get();
  // The keys are sealed while the user is here; the entries join the store when the changes are kept.
  options.Master().Hold();
  Status status = options.UnlockMasterPassword(commander) ? STATUS_OK : STATUS_ACCESS_DENIED;
  // The first failure stops the loop, but entries already sealed stay in the copy: if the second
  // of three fails, the first remains and the third is not tried. A refused unlock stops it before
  // any key is sealed.
  for (const KeyPair& pair : pairs) {
    if (IsError(status)) break;
    std::optional<SslCertificateEntry> entry = SealPersonalCertificate(pair.certificate, pair.key, status);
    if (entry) entries_.push_back({std::move(*entry)});
  }
  // Reached on success and failure alike, because the loop breaks rather than returns; a return
  // between Hold and here would skip the matching Release.
  options.Master().Release(CurrentTimeSeconds());
  return status;
}

Status CertificateManagerContext::Commit() {
  std::vector<SslCertificateEntry> kept;
  for (const Entry& entry : entries_)
    if (!entry.deleted) kept.push_back(entry.certificate);
  if (store_ == Store::Authorities) {
    AuthorityStore* authorities = AuthorityStore::TryGet();
    if (!authorities) return STATUS_ERROR;
    const Status status = authorities->Replace(std::move(kept));
    // The records are told after the store is replaced, whatever status that gave, and the caller
    // still gets that status.
    for (const Entry& entry : entries_)
      if (entry.deleted) ForgetServerCertificate(entry.certificate.certificate);
    return status;
  }
  SecurityOptions* options = SecurityOptions::TryGet();
  if (!options) return STATUS_ERROR;
  CertificateStore& personal = options->Store(CertificateCategory::Personal);
  personal.Entries() = std::move(kept);
  for (const Entry& entry : entries_) {
    if (!entry.deleted) continue;
    ForgetClientCertificate(entry.certificate.certificate);
    ForgetServerCertificate(entry.certificate.certificate);
  }
  return personal.Save();
}

void CertificateManagerContext::ForgetClientCertificate(ByteView certificate) {
  UrlManager* urls = UrlManager::TryGet();
  bool used = false;
  if (urls) {
    // The cast leaves states that are not an SslServerRecord alone. Because |= does not
    // short-circuit, each record is told to forget the certificate even after an earlier one
    // returned true.
    urls->ForEachServerName([&](ServerName& server) {
      for (const auto& [port, state] : server.SecureStates())
        if (auto* record = dynamic_cast<SslServerRecord*>(state.get()))
          used |= record->ForgetClientCertificate(certificate);
    });
  }
  // The connections that may have shown it take no further requests.
  if (used) HttpServerRecordList::Get().ResetConnections();
}

void CertificateManagerContext::ForgetServerCertificate(ByteView certificate) {
  if (UrlManager* urls = UrlManager::TryGet())
    urls->ForEachServerName([&](ServerName& server) { SslServerRecord::CertificateChanged(server, certificate); });
}

}  // namespace torvi
