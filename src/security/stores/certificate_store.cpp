/*
 * Reads one certificate store from its data file, keeps the entries in memory and writes them back
 * as a whole. Load reads the file once and hands its records to TakeRecord, which keeps just the
 * entries that are complete and whose certificate decodes; Entries and Save call Load themselves.
 * Write is the counterpart of TakeRecord, so a field has to be handled in both to survive a save.
 * The category decides the file name, the record tag and the extra fields. MakeCertificateEntry
 * builds an entry from bare DER instead, without touching a file.
 */
#include "security/stores/certificate_store.h"

#include <openssl/evp.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>

#include <memory>

#include "security/certificates/certificate_handler.h"
#include "security/crypto/crypto_library.h"
#include "security/crypto/public_key.h"

namespace torvi {
namespace {

/// The file of each store, and the tag of its certificate records.
struct CategoryFile {
  CertificateCategory category;
  WideView name;
  uint32_t record;
};

// Authority and Intermediate share tag 2, so the tag alone does not tell which store a file
// belongs to; the name does. A category added to the enum needs a row here, since FileOf falls
// back to the first row and would read and replace the Authority file for it.
constexpr CategoryFile kCategoryFiles[] = {
    {CertificateCategory::Authority, u"vycacrt6.dat", 2},     {CertificateCategory::Personal, u"vycert6.dat", 3},
    {CertificateCategory::Intermediate, u"vyicacrt6.dat", 2}, {CertificateCategory::Trusted, u"vytrust.dat", 6},
    {CertificateCategory::Untrusted, u"vyuntrust.dat", 7},
};

// Found in the personal store's file alone. Its two fields are the salt and the sealed secret of
// the master password's check.
constexpr uint32_t kKeyProtectionRecord = 4;
constexpr uint32_t kSaltField = 80;
constexpr uint32_t kCheckField = 81;

// These numbers are the file format: changing one makes that field unreadable in files already
// written.
constexpr uint32_t kTypeField = 32;
constexpr uint32_t kNameField = 33;
constexpr uint32_t kSubjectField = 34;
constexpr uint32_t kCertificateField = 35;
// The presence of a flag means true and its absence false, so flags are tested with HasField and
// not read as numbers.
constexpr uint32_t kWarnFlag = 0x80000030;
constexpr uint32_t kDenyFlag = 0x80000031;
constexpr uint32_t kBuiltInFlag = 0x80000032;
constexpr uint32_t kSealedKeyField = 64;
constexpr uint32_t kKeyReferenceField = 65;
constexpr uint32_t kKeyIdField = 66;
constexpr uint32_t kServerField = 96;
constexpr uint32_t kPortField = 97;
constexpr uint32_t kExpiryField = 98;

const CategoryFile& FileOf(CertificateCategory category) {
  for (const CategoryFile& file : kCategoryFiles)
    if (file.category == category) return file;
  return kCategoryFiles[0];
}

bool IsAuthorityCategory(CertificateCategory category) {
  return category == CertificateCategory::Authority || category == CertificateCategory::Intermediate;
}

ByteVector ToBytes(ByteView view) { return ByteVector(view.begin(), view.end()); }

// For a Diffie-Hellman key the type also depends on the signature: a DH key in a certificate
// signed with sha256WithRSAEncryption gives DiffieHellmanRsa, in one signed with DSA
// DiffieHellmanDss.
CertificateType TypeOf(X509* certificate) {
  const int key = EVP_PKEY_base_id(X509_get0_pubkey(certificate));
  if (key == EVP_PKEY_RSA) return CertificateType::Rsa;
  if (key == EVP_PKEY_DSA) return CertificateType::Dss;
  if (key != EVP_PKEY_DH && key != EVP_PKEY_DHX) return CertificateType::Other;
  int digest = 0;
  int signer = 0;
  // This gives 0 when OpenSSL cannot split the signature algorithm into a digest and a key
  // algorithm; the type is then Other.
  if (!OBJ_find_sigid_algs(X509_get_signature_nid(certificate), &digest, &signer)) return CertificateType::Other;
  if (signer == NID_rsaEncryption) return CertificateType::DiffieHellmanRsa;
  if (signer == NID_dsa) return CertificateType::DiffieHellmanDss;
  return CertificateType::Other;
}

}  // namespace

// The entry keeps the bytes it was given and not a new encoding of them, so that a later byte
// comparison with the same certificate matches.
std::optional<SslCertificateEntry> MakeCertificateEntry(ByteView der) {
  // OpenSSL's error queue outlives the call. It is emptied on entry and on both ways out, so that
  // an error left here is not taken for the failure of a later operation.
  ClearCryptoErrors();
  const X509Certificate certificate = DecodeCertificate(der);
  if (!certificate) {
    ClearCryptoErrors();
    return std::nullopt;
  }
  SslCertificateEntry entry{.name = CertificateDisplayName(certificate.get()),
                            .certificate = ToBytes(der),
                            .type = TypeOf(certificate.get())};
  unsigned char* subject = nullptr;
  // With a null pointer passed in, i2d_X509_NAME allocates the buffer itself and the caller frees
  // it. On failure the length is negative and the subject stays empty.
  const int length = i2d_X509_NAME(X509_get_subject_name(certificate.get()), &subject);
  if (length > 0) entry.subject.assign(subject, subject + length);
  OPENSSL_free(subject);
  ClearCryptoErrors();
  return entry;
}

StoreFileState CertificateStore::Load() {
  // Later calls give just Read or Absent, told from file_version_; that the file was locked is
  // remembered in writable_ alone.
  if (loaded_) return file_version_ ? StoreFileState::Read : StoreFileState::Absent;
  // A file from before the certificate records took their present form is opened but gives no entries; it is
  // neither damaged nor set aside.
  const StoreFileState state = ReadStoreFile(FileOf(category_).name, 0, file_version_, [this](DataFileRecord& record) {
    // The low byte is masked out, so versions that differ only there are treated alike.
    if ((file_version_ & ~kStoreFileVersionLowByte) >= kOldestStoreFileVersion) TakeRecord(record);
  });
  // Set whatever the outcome, so a file that could not be read is not tried again by each call of
  // Entries.
  loaded_ = true;
  if (state != StoreFileState::Read) {
    // What was taken from a damaged file is not trusted: the store starts empty.
    entries_.clear();
    key_protection_ = {};
    file_version_ = 0;
  }
  writable_ = state != StoreFileState::Locked;
  return state;
}

// Turns a record into an entry or drops it without telling the caller. Dropped records are not
// kept anywhere, so the next Save leaves them out of the file.
void CertificateStore::TakeRecord(DataFileRecord& record) {
  const bool personal = category_ == CertificateCategory::Personal;
  // The first complete check wins. An incomplete one is passed over and leaves room for a later
  // one.
  if (personal && record.Tag() == kKeyProtectionRecord && !key_protection_.IsComplete()) {
    record.ReadChildren();
    MasterPassword::Check check{.salt = ToBytes(record.GetBytesField(kSaltField)),
                                .sealed_secret = ToBytes(record.GetBytesField(kCheckField))};
    if (check.IsComplete()) key_protection_ = std::move(check);
    return;
  }
  if (record.Tag() != FileOf(category_).record) return;
  record.ReadChildren();
  SslCertificateEntry entry{.subject = ToBytes(record.GetBytesField(kSubjectField)),
                            .certificate = ToBytes(record.GetBytesField(kCertificateField))};
  // A record without this field keeps the default, Rsa, while a stored 0 leaves the name empty and
  // gets the entry dropped below.
  if (record.HasField(kTypeField)) entry.type = static_cast<CertificateType>(record.GetIntField(kTypeField));
  // A record of no certificate type carries no name, and so no entry.
  if (static_cast<uint32_t>(entry.type) != 0) entry.name = FromUtf8(record.GetStringField(kNameField));
  if (IsAuthorityCategory(category_)) {
    entry.warn = record.HasField(kWarnFlag);
    entry.deny = record.HasField(kDenyFlag);
    entry.built_in = record.HasField(kBuiltInFlag);
  }
  if (personal) {
    entry.sealed_key = ToBytes(record.GetBytesField(kSealedKeyField));
    entry.key_reference = ToBytes(record.GetBytesField(kKeyReferenceField));
    entry.key_id = ToBytes(record.GetBytesField(kKeyIdField));
    // The certificate is dropped whole when its sealed key, key reference or key id is missing.
    if (!entry.IsPersonalComplete()) return;
  }
  if (category_ == CertificateCategory::Trusted) {
    entry.server = record.GetStringField(kServerField);
    const uint32_t port = record.GetIntField(kPortField);
    entry.expiry = static_cast<int64_t>(record.GetInt64Field(kExpiryField));
    // The range is tested before the cast, which would cut a larger number to 16 bits: 65979 would
    // become port 443.
    if (entry.server.empty() || port == 0 || port > UINT16_MAX) return;
    entry.port = static_cast<uint16_t>(port);
  }
  // An entry without a name, or whose certificate does not decode, is dropped.
  if (entry.name.empty() || !DecodeCertificate(entry.certificate)) {
    ClearCryptoErrors();
    return;
  }
  entries_.push_back(std::move(entry));
}

// Gives the store's own list. Changes made through it reach the file only with Save.
std::vector<SslCertificateEntry>& CertificateStore::Entries() {
  Load();
  return entries_;
}

Status CertificateStore::Save() {
  // Without this, saving a store that was not read yet would replace its file with an empty list,
  // and writable_ would still have its initial value, true.
  Load();
  if (!writable_) return STATUS_ACCESS_DENIED;
  const Status status = WriteStoreFile(FileOf(category_).name, [this](DataFile& data) { Write(data); });
  // From here on Load reports Read, even if there was no file before.
  if (IsOk(status)) file_version_ = kStoreFileVersion;
  return status;
}

void CertificateStore::Write(DataFile& data) const {
  // The record is written even when no master password is set. Its fields are then too short for
  // IsComplete, and TakeRecord ignores them on the next read.
  if (category_ == CertificateCategory::Personal) {
    DataFileRecord record = data.CreateRecord(kKeyProtectionRecord);
    record.WriteBytesField(kSaltField, key_protection_.salt);
    record.WriteBytesField(kCheckField, key_protection_.sealed_secret);
    data.WriteRecord(record);
  }
  for (const SslCertificateEntry& entry : entries_) {
    DataFileRecord record = data.CreateRecord(FileOf(category_).record);
    record.WriteIntField(kTypeField, static_cast<uint32_t>(entry.type));
    record.WriteStringField(kNameField, ToUtf8(entry.name));
    record.WriteBytesField(kSubjectField, entry.subject);
    record.WriteBytesField(kCertificateField, entry.certificate);
    if (category_ == CertificateCategory::Authority) {
      if (entry.warn) record.WriteFlagField(kWarnFlag);
      if (entry.deny) record.WriteFlagField(kDenyFlag);
      if (entry.built_in) record.WriteFlagField(kBuiltInFlag);
    }
    if (category_ == CertificateCategory::Personal) {
      record.WriteBytesField(kSealedKeyField, entry.sealed_key);
      record.WriteBytesField(kKeyReferenceField, entry.key_reference);
      record.WriteBytesField(kKeyIdField, entry.key_id);
    }
    if (category_ == CertificateCategory::Trusted) {
      record.WriteStringField(kServerField, entry.server);
      record.WriteIntField(kPortField, entry.port);
      record.WriteInt64Field(kExpiryField, static_cast<uint64_t>(entry.expiry));
    }
    data.WriteRecord(record);
  }
}

}  // namespace torvi
