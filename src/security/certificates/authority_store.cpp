#include "security/certificates/authority_store.h"

#include <openssl/pem.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>

#include <fstream>
#include <iterator>

#include "foundation/files/file_object.h"
#include "foundation/files/safe_write_file.h"
#include "foundation/streams/data_file.h"
#include "security/certificates/certificate_handler.h"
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

constexpr WideView kAuthorityFile = u"vycacrt6.dat";
constexpr uint32_t kApplicationVersion = 0x05050030;
constexpr uint32_t kOldestReadableVersion = 0x05050000;
constexpr uint8_t kTagWidth = 1;
constexpr uint8_t kLengthWidth = 4;
constexpr uint32_t kAuthorityRecord = 2;
constexpr uint32_t kFormatField = 32;
constexpr uint32_t kNameField = 33;
constexpr uint32_t kSubjectField = 34;
constexpr uint32_t kCertificateField = 35;
constexpr uint32_t kWarnFlag = 0x80000030;
constexpr uint32_t kDenyFlag = 0x80000031;
constexpr uint32_t kBuiltInFlag = 0x80000032;
constexpr uint32_t kRsaFormat = 1;

using Certificate = std::unique_ptr<X509, decltype(&X509_free)>;

Certificate Decode(ByteView der) {
  const uint8_t* position = der.data();
  return Certificate(d2i_X509(nullptr, &position, static_cast<long>(der.size())), X509_free);
}

ByteVector SubjectDer(X509* certificate) {
  unsigned char* der = nullptr;
  const int length = i2d_X509_NAME(X509_get_subject_name(certificate), &der);
  ByteVector bytes = length > 0 ? ByteVector(der, der + length) : ByteVector();
  OPENSSL_free(der);
  return bytes;
}

std::vector<AuthorityEntry> BuiltInEntries() {
  std::vector<AuthorityEntry> entries;
  for (const BuiltInRoot& row : kBuiltInRoots) {
    if (!row.certificate) break;
    entries.push_back({.certificate = ByteVector(row.certificate, row.certificate + row.length),
                       .name = row.name ? row.name : "",
                       .warn = row.warn != 0,
                       .deny = row.deny != 0,
                       .built_in = true});
  }
  return entries;
}

}  // namespace

AuthorityStore::~AuthorityStore() {
  if (store_) X509_STORE_free(store_);
}

void AuthorityStore::Load() {
  if (loaded_) return;
  loaded_ = true;
  FileObject file(kAuthorityFile, Folder::Home);
  if (!file.Exists()) {
    // A new profile starts from the built-in roots.
    entries_ = BuiltInEntries();
    IgnoreStatus(Save());
    return;
  }
  std::vector<AuthorityEntry> entries;
  const Status status = TrapFrame::Run([&] {
    RaiseIfError(file.Open(FILE_READ));
    DataFile data(file);
    data.ReadHeader();
    const uint32_t version = data.ApplicationVersion() & ~0xFFu;
    const bool ours = data.Layout().tag_width == kTagWidth && data.Layout().length_width == kLengthWidth;
    if (!ours || version < kOldestReadableVersion || version > kApplicationVersion)
      RaiseError(STATUS_DATA_FILE_BAD_HEADER);
    while (auto record = data.ReadRecord()) {
      if (record->Tag() != kAuthorityRecord) continue;
      record->ReadChildren();
      const ByteView der = record->GetBytesField(kCertificateField);
      if (!Decode(der)) continue;
      entries.push_back({.certificate = ByteVector(der.begin(), der.end()),
                         .name = record->GetStringField(kNameField),
                         .warn = record->HasField(kWarnFlag),
                         .deny = record->HasField(kDenyFlag),
                         .built_in = record->HasField(kBuiltInFlag)});
    }
  });
  // A file that exists but cannot be read is left as it is, never rewritten empty: the built-in roots serve
  // this run.
  entries_ = IsOk(status) ? std::move(entries) : BuiltInEntries();
}

Status AuthorityStore::Save() const {
  return TrapFrame::Run([&] {
    SafeWriteFile file(kAuthorityFile, Folder::Home);
    RaiseIfError(file.Open(FILE_WRITE | FILE_DENY_WRITE | FILE_BUFFERED));
    DataFile data(file);
    data.WriteHeader(kApplicationVersion, kTagWidth, kLengthWidth);
    for (const AuthorityEntry& entry : entries_) {
      const Certificate certificate = Decode(entry.certificate);
      if (!certificate) continue;
      DataFileRecord record = data.CreateRecord(kAuthorityRecord);
      record.WriteIntField(kFormatField, kRsaFormat);
      record.WriteStringField(kNameField, entry.name);
      record.WriteBytesField(kSubjectField, SubjectDer(certificate.get()));
      record.WriteBytesField(kCertificateField, entry.certificate);
      if (entry.warn) record.WriteFlagField(kWarnFlag);
      if (entry.deny) record.WriteFlagField(kDenyFlag);
      if (entry.built_in) record.WriteFlagField(kBuiltInFlag);
      data.WriteRecord(record);
    }
    return data.Close();
  });
}

void AuthorityStore::Rebuild() {
  EnsureCryptoLibrary();
  if (store_) X509_STORE_free(store_);
  store_ = X509_STORE_new();
  if (!store_) RaiseOutOfMemory();
  ClearCryptoErrors();
  const auto add = [this](ByteView der) {
    if (const Certificate certificate = Decode(der)) X509_STORE_add_cert(store_, certificate.get());
  };
  for (const AuthorityEntry& entry : entries_)
    if (!entry.deny) add(entry.certificate);
  for (const ByteVector& der : session_roots_) add(der);
  ClearCryptoErrors();
}

x509_store_st* AuthorityStore::Store() {
  Load();
  if (!store_) Rebuild();
  return store_;
}

const std::vector<AuthorityEntry>& AuthorityStore::Entries() {
  Load();
  return entries_;
}

const AuthorityEntry* AuthorityStore::EntryFor(X509* certificate) {
  Load();
  for (const AuthorityEntry& entry : entries_) {
    const Certificate authority = Decode(entry.certificate);
    if (!authority) continue;
    if (X509_cmp(authority.get(), certificate) == 0 || X509_check_issued(authority.get(), certificate) == X509_V_OK)
      return &entry;
  }
  ClearCryptoErrors();
  return nullptr;
}

Status AuthorityStore::Replace(std::vector<AuthorityEntry> entries) {
  Load();
  entries_ = std::move(entries);
  const Status status = Save();
  if (store_) Rebuild();
  return status;
}

bool AuthorityStore::Add(ByteView der) {
  if (!Decode(der)) return false;
  session_roots_.emplace_back(der.begin(), der.end());
  if (store_) Rebuild();
  return true;
}

Status AuthorityStore::AddFromFile(const NarrowString& path) {
  const std::vector<ByteVector> certificates = ReadCertificateFile(path);
  for (const ByteVector& der : certificates) Add(der);
  return certificates.empty() ? STATUS_NOT_FOUND : STATUS_OK;
}

std::vector<ByteVector> ReadCertificateFile(const NarrowString& path) {
  std::ifstream file(path, std::ios::binary);
  if (!file) return {};
  const std::string content((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  ClearCryptoErrors();
  if (Decode(AsBytes(content))) return {ByteVector(content.begin(), content.end())};
  std::vector<ByteVector> certificates;
  BIO* input = BIO_new_mem_buf(content.data(), static_cast<int>(content.size()));
  if (!input) return {};
  while (X509* certificate = PEM_read_bio_X509(input, nullptr, nullptr, nullptr)) {
    unsigned char* der = nullptr;
    const int length = i2d_X509(certificate, &der);
    if (length > 0) certificates.emplace_back(der, der + length);
    OPENSSL_free(der);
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

}  // namespace torvi
