// Merging the built-in root table into the stored authorities: which rows are taken, and when a row takes the
// place of a stored certificate of its subject.
#include <gmock/gmock.h>
#include <openssl/evp.h>
#include <openssl/rsa.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>

#include <tuple>

#include "security/certificates/authority_store.h"
#include "security/crypto/crypto_library.h"

namespace torvi {
namespace {

using testing::ElementsAre;
using testing::Field;
using testing::IsEmpty;

using Key = std::unique_ptr<EVP_PKEY, decltype(&EVP_PKEY_free)>;

// The deleter travels in the type, so the key is freed with the fixture that holds it; the raw
// pointers given to Issue are only borrowed.
Key MakeKey() { return Key(EVP_RSA_gen(1024), EVP_PKEY_free); }

/// A certificate of `subject` for `key`, signed by `issuer` (itself when none), valid from `from_days` for a year.
ByteVector Issue(const char* subject, EVP_PKEY* key, bool authority, const char* issuer = nullptr,
                 EVP_PKEY* issuer_key = nullptr, long from_days = -1) {
  X509* certificate = X509_new();
  // The version field counts from zero, so 2 stands for an X.509 v3 certificate, the kind that may
  // carry the extension added below.
  X509_set_version(certificate, 2);
  // The counter outlives the call, so two certificates of one subject and key still differ in
  // their serial number and therefore in their bytes.
  static long serial = 0;
  ASN1_INTEGER_set(X509_get_serialNumber(certificate), ++serial);
  const auto set_name = [](X509_NAME* name, const char* text) {
    X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_UTF8, reinterpret_cast<const unsigned char*>(text), -1, -1, 0);
  };
  set_name(X509_get_subject_name(certificate), subject);
  // An issuer's name and key must be passed together: with the name alone, the certificate would
  // name that issuer but be signed with its own key.
  set_name(X509_get_issuer_name(certificate), issuer ? issuer : subject);
  // The default of -1 gives a certificate that began yesterday and ends in 364 days; a renewal
  // made with -2 runs from two days ago to 363 days ahead.
  X509_time_adj_ex(X509_getm_notBefore(certificate), static_cast<int>(from_days), 0, nullptr);
  X509_time_adj_ex(X509_getm_notAfter(certificate), static_cast<int>(from_days + 365), 0, nullptr);
  X509_set_pubkey(certificate, key);
  X509V3_CTX context;
  X509V3_set_ctx(&context, certificate, certificate, nullptr, nullptr, 0);
  const char* constraints = authority ? "critical,CA:TRUE" : "critical,CA:FALSE";
  X509_EXTENSION* extension = X509V3_EXT_conf_nid(nullptr, &context, NID_basic_constraints, constraints);
  // The certificate takes a copy of the extension, appended at the end because of the -1, so the
  // original is freed here.
  X509_add_ext(certificate, extension, -1);
  X509_EXTENSION_free(extension);
  // Signing comes after all the setters because the signature covers the names, dates, key and
  // extension; a later change would make it invalid.
  X509_sign(certificate, issuer_key ? issuer_key : key, EVP_sha256());
  unsigned char* der = nullptr;
  // Given a null pointer, i2d_X509 allocates the buffer itself, so the bytes are copied out and
  // the buffer released with OPENSSL_free.
  const int length = i2d_X509(certificate, &der);
  ByteVector bytes(der, der + length);
  OPENSSL_free(der);
  X509_free(certificate);
  return bytes;
}

/// The same certificate with the last byte of its signature changed.
ByteVector Damaged(ByteVector der) {
  // The signature value stands last in the DER, so names, dates, key and lengths are untouched and
  // the certificate can still be parsed.
  der.back() ^= 1;
  return der;
}

SslCertificateEntry Stored(const ByteVector& der, bool warn, bool deny) {
  SslCertificateEntry entry = MakeCertificateEntry(der).value();
  entry.warn = warn;
  entry.deny = deny;
  return entry;
}

// The row points into the caller's bytes and copies nothing, so `der` has to live until the merge
// is done. The last value is the row's version, which the test of stored versions counts from.
BuiltInRoot Row(const ByteVector& der, uint32_t may_replace = 0, uint32_t keep_row_words = 0,
                const char* name = "Row") {
  return {der.data(), static_cast<uint32_t>(der.size()), 0, 0, may_replace, keep_row_words, name, 0x05050025};
}

class BuiltInRootsTest : public testing::Test {
 protected:
  BuiltInRootsTest() { EnsureCryptoLibrary(); }

  // The table ends with a row of nulls, appended here so that tests list just the real rows. With
  // a stored version of 0, every row made by Row counts as new.
  void Merge(std::vector<BuiltInRoot> rows, uint32_t stored_version = 0) {
    rows.push_back({nullptr, 0, 0, 0, 0, 0, nullptr, 0});
    MergeBuiltInRoots(rows, stored_version, authorities_, intermediates_);
  }

  // Members are initialised in the order they are declared, so the keys must stay above the
  // certificates that are signed with them.
  Key root_key_ = MakeKey(), other_key_ = MakeKey(), stranger_key_ = MakeKey(), intermediate_key_ = MakeKey();
  ByteVector root_ = Issue("Root", root_key_.get(), true);
  // Same subject and key as root_, but another serial number and other dates: a renewal of the
  // same authority.
  ByteVector renewed_root_ = Issue("Root", root_key_.get(), true, nullptr, nullptr, -2);
  ByteVector intermediate_ = Issue("Intermediate", intermediate_key_.get(), false, "Root", root_key_.get());
  std::vector<SslCertificateEntry> authorities_, intermediates_;
};

TEST_F(BuiltInRootsTest, ARowReplacesAStoredCertificateOnlyWhenItIsTheSameAuthorityChecked) {
  const ByteVector intermediate_renewed =
      Issue("Intermediate", intermediate_key_.get(), false, "Root", root_key_.get(), -2);
  const struct {
    const char* what;
    bool stored_is_root;
    ByteVector row;
    uint32_t may_replace, keep_row_words;
    bool replaced;
  } cases[] = {
      {"renewed root", true, renewed_root_, 1, 0, true},
      {"renewed root with its own words", true, renewed_root_, 1, 1, true},
      {"renewed root that may not replace", true, renewed_root_, 0, 0, false},
      {"root of the subject with another key", true, Issue("Root", other_key_.get(), true), 1, 0, false},
      {"renewed root with a damaged signature", true, Damaged(renewed_root_), 1, 0, false},
      {"renewed intermediate", false, intermediate_renewed, 1, 0, true},
      {"intermediate renewed by an unknown issuer", false,
       Issue("Intermediate", intermediate_key_.get(), false, "Stranger", stranger_key_.get(), -2), 1, 0, false},
      {"renewed intermediate with a damaged signature", false, Damaged(intermediate_renewed), 1, 0, false},
  };
  for (const auto& each : cases) {
    SCOPED_TRACE(each.what);
    // The root is stored in the intermediate cases too, as its key is what an intermediate's
    // signature is checked with. That is why those cases expect two entries in all.
    authorities_ = {Stored(root_, true, true)};
    intermediates_.clear();
    if (!each.stored_is_root) intermediates_ = {Stored(intermediate_, true, false)};
    Merge({Row(each.row, each.may_replace, each.keep_row_words)});

    std::vector<SslCertificateEntry>& list = each.stored_is_root ? authorities_ : intermediates_;
    // The total over both lists also catches a row that was added beside the stored certificate,
    // or put in the wrong list, when it should have replaced it or been dropped.
    ASSERT_EQ(authorities_.size() + intermediates_.size(), each.stored_is_root ? 1u : 2u);
    ASSERT_EQ(list.size(), 1u);
    const SslCertificateEntry& entry = list[0];
    EXPECT_EQ(entry.certificate, each.replaced ? each.row : (each.stored_is_root ? root_ : intermediate_));
    EXPECT_EQ(entry.built_in, each.replaced);
    EXPECT_EQ(ToUtf8(entry.name), each.replaced ? "Row" : (each.stored_is_root ? "Root" : "Intermediate"));
    // The user's words go with the authority unless the row brings its own.
    const bool own_words = each.replaced && each.keep_row_words;
    // The renewed root with its own words loses both flags that were stored as true. In every
    // other case they stay: true and true for the root, true and false for the intermediate.
    EXPECT_EQ(entry.warn, !own_words);
    EXPECT_EQ(entry.deny, !own_words && each.stored_is_root);
  }
}

TEST_F(BuiltInRootsTest, ARowNotStoredIsAddedWhenItsCertificateChecksOut) {
  // Nobody called Stranger is in the table or in the lists, so this signature can't be checked and
  // the row is left out.
  const ByteVector unknown_issuer = Issue("Orphan", intermediate_key_.get(), false, "Stranger", stranger_key_.get());
  const ByteVector forged = Damaged(Issue("Forged", intermediate_key_.get(), false, "Root", root_key_.get()));
  // The intermediate's issuer comes earlier in the same table.
  Merge({Row(root_), Row(unknown_issuer), Row(intermediate_, 0, 0, nullptr), Row(forged)});
  // ElementsAre matches the whole list, so this also shows that neither the orphan nor the forged
  // row got in.
  EXPECT_THAT(authorities_, ElementsAre(Field(&SslCertificateEntry::certificate, root_)));
  ASSERT_THAT(intermediates_, ElementsAre(Field(&SslCertificateEntry::certificate, intermediate_)));
  EXPECT_TRUE(authorities_[0].built_in);
  EXPECT_EQ(ToUtf8(authorities_[0].name), "Row");
  // This row was given no name, so the entry is called by the certificate's own common name.
  EXPECT_EQ(ToUtf8(intermediates_[0].name), "Intermediate");
}

TEST_F(BuiltInRootsTest, AStoredCopyOfARowIsMarkedBuiltInUnlessTheRowWouldReplaceItWithItsOwnWords) {
  // The row holds the very bytes that are stored. Just the pair 1 and 1 leaves the entry unmarked,
  // and the user's warning stays in all three cases.
  for (const auto& [may_replace, keep_row_words, marked] :
       {std::tuple{0u, 0u, true}, {1u, 0u, true}, {1u, 1u, false}}) {
    authorities_ = {Stored(root_, true, false)};
    Merge({Row(root_, may_replace, keep_row_words)});
    ASSERT_EQ(authorities_.size(), 1u);
    EXPECT_EQ(authorities_[0].built_in, marked) << may_replace << keep_row_words;
    EXPECT_TRUE(authorities_[0].warn);
  }
}

TEST_F(BuiltInRootsTest, AStoredFileTakesOnlyTheRowsAddedAfterItsVersion) {
  // The row's version is 0x05050025. A file stored at 0x05050024 takes it; one stored at exactly
  // 0x05050025 or later has already had its chance and does not.
  for (const auto& [version, taken] :
       {std::pair{0u, true}, {0x05000000u, true}, {0x05050024u, true}, {0x05050025u, false}, {0x06000000u, false}}) {
    authorities_.clear();
    Merge({Row(root_)}, version);
    EXPECT_EQ(authorities_.size(), taken ? 1u : 0u) << std::hex << version;
  }
  EXPECT_THAT(intermediates_, IsEmpty());
}

}  // namespace
}  // namespace torvi
