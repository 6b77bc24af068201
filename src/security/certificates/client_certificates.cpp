/*
 * Picks the personal certificates that fit a server's request, opens their private keys on demand,
 * and seals new ones into the personal store. Sealing takes a key for kClientKeyPurpose from the
 * master password and binds the result to the entry's random key_reference; opening repeats both
 * steps, so the two paths must change together. A candidate holds copies rather than pointers into
 * the store, and unlocking finds its entry again by certificate and key id. The security options
 * and the authority store are shared state that may be absent.
 */
#include "security/certificates/client_certificates.h"

#include <openssl/evp.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>

#include <algorithm>

#include "foundation/services/random.h"
#include "foundation/time/clock.h"
#include "security/certificates/authority_store.h"
#include "security/crypto/crypto_library.h"
#include "security/crypto/digest.h"
#include "security/crypto/sealed_secret.h"
#include "security/stores/security_options.h"

namespace torvi {
namespace {

/// Authorities followed from a certificate towards a named one, at most.
constexpr int kMaxChainLength = 10;
// Random bytes in the key_reference of each new entry.
constexpr size_t kKeyReferenceLength = 16;

using Certificate = X509Certificate;
using Key = std::unique_ptr<EVP_PKEY, decltype(&EVP_PKEY_free)>;

// Given a null output pointer, i2d_X509_NAME allocates the buffer itself, so it is freed here. A
// name that cannot be encoded gives empty bytes. Names are compared byte for byte in this form.
ByteVector NameDer(const X509_NAME* name) {
  unsigned char* der = nullptr;
  const int length = i2d_X509_NAME(name, &der);
  ByteVector bytes = length > 0 ? ByteVector(der, der + length) : ByteVector();
  OPENSSL_free(der);
  return bytes;
}

/// SHA-256 of the DER of a public key.
ByteVector KeyIdOf(EVP_PKEY* key) {
  unsigned char* der = nullptr;
  const int length = key ? i2d_PUBKEY(key, &der) : 0;
  // Room for the largest digest; the resize below cuts it to the 32 bytes written, or to none when
  // the key is null or cannot be encoded.
  ByteVector id(EVP_MAX_MD_SIZE);
  unsigned int size = 0;
  const bool ok = length > 0 && EVP_Digest(der, static_cast<size_t>(length), id.data(), &size, EVP_sha256(), nullptr);
  OPENSSL_free(der);
  id.resize(ok ? size : 0);
  return id;
}

/// The purpose that a sealed key is bound to: no other entry's key opens in its place.
NarrowString SealPurpose(ByteView reference) {
  NarrowString purpose(kClientKeyPurpose);
  purpose.append(reinterpret_cast<const char*>(reference.data()), reference.size());
  return purpose;
}

/// The stored authority that issued `certificate`, or null.
const SslCertificateEntry* IssuerOf(X509* certificate) {
  AuthorityStore* store = AuthorityStore::TryGet();
  if (!store) return nullptr;
  const ByteVector issuer = NameDer(X509_get_issuer_name(certificate));
  for (const auto* list : {&store->Entries(), &store->Intermediates()}) {
    for (const SslCertificateEntry& entry : *list) {
      // The cheap name comparison spares decoding authorities that cannot match. Several may share
      // a subject, for instance after a key renewal, so a failed X509_check_issued moves on to the
      // next entry.
      if (entry.subject != issuer) continue;
      const Certificate authority = DecodeLeadingCertificate(entry.certificate);
      if (authority && X509_check_issued(authority.get(), certificate) == X509_V_OK) return &entry;
    }
  }
  return nullptr;
}

bool IsNamed(const ByteVector& name, std::span<const ByteVector> authorities) {
  return std::ranges::find(authorities, name) != authorities.end();
}

/// The chain of a personal certificate when it reaches one of the authorities; none otherwise.
std::optional<std::vector<ByteVector>> ChainTowards(const SslCertificateEntry& entry,
                                                    std::span<const ByteVector> authorities) {
  std::vector<ByteVector> chain{entry.certificate};
  Certificate current = DecodeLeadingCertificate(entry.certificate);
  bool reached = authorities.empty();
  // Each pass adds at most one authority, so the chain holds at most 11 certificates, the personal
  // one included. The limit also ends the walk when authorities issued each other in a circle.
  for (int depth = 0; current && depth < kMaxChainLength; ++depth) {
    reached = reached || IsNamed(NameDer(X509_get_issuer_name(current.get())), authorities) ||
              IsNamed(NameDer(X509_get_subject_name(current.get())), authorities);
    if (X509_check_issued(current.get(), current.get()) == X509_V_OK) break;
    const SslCertificateEntry* issuer = IssuerOf(current.get());
    if (!issuer) break;
    current = DecodeLeadingCertificate(issuer->certificate);
    // A root stays out of the chain but still becomes the current certificate, so that the next
    // pass can test its names before it stops. A personal certificate, one intermediate and a root
    // thus give a chain of two.
    const bool root = current && X509_check_issued(current.get(), current.get()) == X509_V_OK;
    if (!root) chain.push_back(issuer->certificate);
  }
  ClearCryptoErrors();
  if (!reached) return std::nullopt;
  return chain;
}

std::unique_ptr<SslPublicKey> OpenKey(const SslCertificateEntry& entry) {
  MasterPassword& master = SecurityOptions::Get().Master();
  std::optional<ByteVector> key = master.KeyFor(kClientKeyPurpose, CurrentTimeSeconds());
  if (!key) return nullptr;
  // The purpose is rebuilt from the stored key_reference and must equal the one used for sealing,
  // or the secret does not open.
  std::optional<ByteVector> der = OpenSecret(*key, entry.sealed_key, SealPurpose(entry.key_reference));
  Wipe(*key);
  if (!der) return nullptr;
  std::unique_ptr<SslPublicKey> private_key = SslPublicKey::ReadKey(*der);
  Wipe(*der);
  return private_key;
}

}  // namespace

std::vector<ClientCertificateCandidate> FindClientCertificates(ByteView types,
                                                               std::span<const ByteVector> authorities) {
  std::vector<ClientCertificateCandidate> candidates;
  SecurityOptions* options = SecurityOptions::TryGet();
  if (!options) return candidates;
  for (const SslCertificateEntry& entry : options->Store(CertificateCategory::Personal).Entries()) {
    // The request's bytes are matched against the numeric values of CertificateType, so those must
    // stay the protocol's own. An empty `types` matches nothing.
    const bool type_wanted = std::ranges::find(types, static_cast<uint8_t>(entry.type)) != types.end();
    if (!type_wanted || !entry.IsPersonalComplete()) continue;
    std::optional<std::vector<ByteVector>> chain = ChainTowards(entry, authorities);
    if (!chain) continue;
    candidates.push_back({.name = entry.name, .chain = std::move(*chain), .type = entry.type, .key_id = entry.key_id});
  }
  return candidates;
}

void UnlockClientKey(WindowCommander* commander, const ClientCertificateCandidate& candidate,
                     std::function<void(std::unique_ptr<SslPublicKey>)> done) {
  SecurityOptions* options = SecurityOptions::TryGet();
  if (!options || candidate.chain.empty()) return done(nullptr);
  // Captures copies, because the callback below may run after the candidate is gone, and searches
  // the store afresh on each call instead of keeping a pointer that a change to the list would
  // invalidate.
  const auto find_entry = [certificate = candidate.chain.front(), key_id = candidate.key_id]() {
    const SslCertificateEntry* found = nullptr;
    if (SecurityOptions* current = SecurityOptions::TryGet()) {
      for (const SslCertificateEntry& entry : current->Store(CertificateCategory::Personal).Entries())
        if (entry.certificate == certificate && entry.key_id == key_id) found = &entry;
    }
    return found;
  };
  // Looks before asking, so that the user is not prompted for a key that is no longer stored.
  if (!find_entry() || !options->Master().IsSet()) return done(nullptr);
  options->AskForMasterPassword(commander, [find_entry, done](bool unlocked) {
    // The entry may have been removed while the user was being asked, hence the second search.
    const SslCertificateEntry* entry = unlocked ? find_entry() : nullptr;
    done(entry ? OpenKey(*entry) : nullptr);
  });
}

std::optional<SslCertificateEntry> SealPersonalCertificate(ByteView certificate_der, ByteView private_key,
                                                           Status& status) {
  // Early returns report this value; only a missing sealing key and success replace it.
  status = STATUS_ERROR;
  SecurityOptions* options = SecurityOptions::TryGet();
  std::optional<SslCertificateEntry> entry = options ? MakeCertificateEntry(certificate_der) : std::nullopt;
  if (!entry) return std::nullopt;
  ClearCryptoErrors();
  const uint8_t* position = private_key.data();
  Key key(d2i_AutoPrivateKey(nullptr, &position, static_cast<long>(private_key.size())), EVP_PKEY_free);
  const Certificate certificate = DecodeLeadingCertificate(certificate_der);
  const bool matches = key && certificate && X509_check_private_key(certificate.get(), key.get()) == 1;
  unsigned char* der = nullptr;
  const int length = matches ? i2d_PrivateKey(key.get(), &der) : 0;
  ClearCryptoErrors();
  if (length <= 0) return std::nullopt;
  ByteVector plain(der, der + length);
  // Clears OpenSSL's copy of the key as it is freed. From here on `plain` holds the key, and each
  // way out must wipe it.
  OPENSSL_clear_free(der, static_cast<size_t>(length));
  // Asked for only after the pair has matched, so a key that does not belong to the certificate
  // gives STATUS_ERROR even while the master password is locked.
  std::optional<ByteVector> seal_key = options->Master().KeyFor(kClientKeyPurpose, CurrentTimeSeconds());
  if (!seal_key) {
    Wipe(plain);
    status = STATUS_ACCESS_DENIED;
    return std::nullopt;
  }
  entry->key_id = KeyIdOf(X509_get0_pubkey(certificate.get()));
  // The reference must be filled before SealPurpose reads it, and stored with the entry, since
  // OpenKey needs the same bytes.
  entry->key_reference.resize(kKeyReferenceLength);
  RandomBytes(entry->key_reference);
  entry->sealed_key = SealSecret(*seal_key, plain, SealPurpose(entry->key_reference));
  Wipe(*seal_key);
  Wipe(plain);
  // FindClientCertificates applies the same test, so an entry that it would skip is refused here.
  if (!entry->IsPersonalComplete()) return std::nullopt;
  if (entry->name.empty()) entry->name = u"?";
  status = STATUS_OK;
  return entry;
}

Status AddPersonalCertificate(ByteView certificate, ByteView private_key) {
  Status status = STATUS_ERROR;
  std::optional<SslCertificateEntry> entry = SealPersonalCertificate(certificate, private_key, status);
  if (!entry) return status;
  CertificateStore& personal = SecurityOptions::Get().Store(CertificateCategory::Personal);
  // Adding a certificate again replaces its entry. This comes after sealing, so a failure there
  // leaves the old entry in place.
  std::erase_if(personal.Entries(),
                [&](const SslCertificateEntry& each) { return each.certificate == entry->certificate; });
  personal.Entries().push_back(std::move(*entry));
  return personal.Save();
}

}  // namespace torvi
