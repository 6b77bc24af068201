// A certificate as the user reads it in the certificate manager and the warning dialogs: its names, validity,
// fingerprints, key, signature and extensions as text.
#include "security/pages/certificate_display.h"

#include <gmock/gmock.h>
#include <openssl/bn.h>
#include <openssl/evp.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>

#include <memory>
#include <vector>

#include "foundation/strings/format.h"
#include "security/certificates/certificate_handler.h"
#include "security/crypto/crypto_library.h"
#include "security/stores/certificate_store.h"
#include "support/engine/engine_test.h"

namespace torvi {
namespace {

using testing::EndsWith;
using testing::HasSubstr;
using testing::Not;
using testing::StartsWith;

using Name = std::vector<std::pair<const char*, const char*>>;

// Builds X.509 certificates in memory and compares the texts made from them with what a user
// should read. A test passes a name and key to Make, may add extensions, and may call Sign for a
// copy parsed from DER; extensions go in before signing, because the signature covers them. The
// fixture owns what Make, Sign and Keep hand out, so tests use raw pointers.
class CertificateDisplayTest : public EngineTest {
 protected:
  // A failed parse in Sign leaves a null pointer in the list, which X509_free accepts.
  // Certificates hold their own reference to a key, so the order of the loops does not matter.
  ~CertificateDisplayTest() override {
    for (X509* certificate : certificates_) X509_free(certificate);
    for (EVP_PKEY* key : keys_) EVP_PKEY_free(key);
  }

  // Takes over the caller's reference and returns the same pointer, so a key can be generated
  // inside the argument list of Make.
  EVP_PKEY* Keep(EVP_PKEY* key) {
    keys_.push_back(key);
    return key;
  }

  /// Self-issued, valid through 2026, with the serial number's bytes as given.
  X509* Make(const Name& subject, EVP_PKEY* key, ByteView serial = std::vector<uint8_t>{0x12, 0x34}) {
    X509* certificate = X509_new();
    certificates_.push_back(certificate);
    X509_set_version(certificate, 2);
    // Reads the bytes as one big-endian number, so {0x12, 0x34} becomes 0x1234. The default serial
    // is a temporary that lives until the calling expression ends, so the view must not be kept.
    BIGNUM* number = BN_bin2bn(serial.data(), static_cast<int>(serial.size()), nullptr);
    BN_to_ASN1_INTEGER(number, X509_get_serialNumber(certificate));
    BN_free(number);
    X509_NAME* name = X509_get_subject_name(certificate);
    for (const auto& [field, value] : subject) {
      ASN1_OBJECT* object = OBJ_txt2obj(field, 0);
      X509_NAME_ENTRY* entry = X509_NAME_ENTRY_create_by_OBJ(nullptr, object, MBSTRING_UTF8,
                                                             reinterpret_cast<const unsigned char*>(value), -1);
      // Position -1 appends and set 0 starts a new component, so two OU entries stay separate and
      // in the given order. The name takes a copy, which is why the entry is freed below.
      X509_NAME_add_entry(name, entry, -1, 0);
      X509_NAME_ENTRY_free(entry);
      ASN1_OBJECT_free(object);
    }
    // Copies the name as it stands now. Entries that a test adds to the subject afterwards do not
    // reach the issuer.
    X509_set_issuer_name(certificate, name);
    ASN1_TIME_set_string(X509_getm_notBefore(certificate), "20260101000000Z");
    ASN1_TIME_set_string(X509_getm_notAfter(certificate), "20261231235959Z");
    X509_set_pubkey(certificate, key);
    return certificate;
  }

  /// Signs it and reads it back, as certificates from servers and stores come, without the key's private part.
  X509* Sign(X509* certificate, EVP_PKEY* key) {
    EXPECT_GT(X509_sign(certificate, key, EVP_sha256()), 0);
    const ByteVector der = EncodeCertificate(certificate);
    // d2i_X509 moves the pointer it is given past the bytes it has read, so it gets a copy of the
    // start.
    const uint8_t* position = der.data();
    X509* read = d2i_X509(nullptr, &position, static_cast<long>(der.size()));
    certificates_.push_back(read);
    return read;
  }

  static void AddExtensions(X509* certificate) {
    X509V3_CTX context;
    X509V3_set_ctx(&context, certificate, certificate, nullptr, nullptr, 0);
    // The "critical," prefix sets the extension's flag and is not part of the value, which is
    // displayed as "CA:TRUE".
    X509_EXTENSION* constraints = X509V3_EXT_conf_nid(nullptr, &context, NID_basic_constraints, "critical,CA:TRUE");
    // Adding copies the extension and -1 puts it last, so the unknown one below comes at the end
    // of the details.
    X509_add_ext(certificate, constraints, -1);
    X509_EXTENSION_free(constraints);
    // One that the library cannot print, with bytes that are markup and a control character.
    ASN1_OCTET_STRING* data = ASN1_OCTET_STRING_new();
    ASN1_OCTET_STRING_set(data, reinterpret_cast<const unsigned char*>("a<b>\x01"), 5);
    ASN1_OBJECT* object = OBJ_txt2obj("1.2.3.4.5", 1);
    X509_EXTENSION* unknown = X509_EXTENSION_create_by_OBJ(nullptr, object, 0, data);
    X509_add_ext(certificate, unknown, -1);
    X509_EXTENSION_free(unknown);
    ASN1_OBJECT_free(object);
    ASN1_OCTET_STRING_free(data);
  }

  static std::string Text(X509* certificate, CertificateDisplayMode mode) {
    return ToUtf8(CertificateDisplayText(certificate, mode));
  }

  /// The digest as the display writes it: upper-case pairs between blanks.
  static std::string Digest(X509* certificate, const EVP_MD* kind) {
    unsigned char bytes[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    X509_digest(certificate, kind, bytes, &length);
    std::string text;
    for (unsigned int i = 0; i < length; ++i) text += Format(i ? " %.2X" : "%.2X", bytes[i]);
    return text;
  }

  // Splits at CRLF and returns the matching lines in text order without their line ends. A last
  // line without CRLF counts as well; a text that ends in CRLF yields no empty line after it.
  static std::vector<std::string> LinesStartingWith(const std::string& text, const std::string& start) {
    std::vector<std::string> lines;
    for (size_t at = 0; at < text.size();) {
      const size_t end = text.find("\r\n", at);
      const std::string line = text.substr(at, end == std::string::npos ? std::string::npos : end - at);
      if (line.starts_with(start)) lines.push_back(line);
      if (end == std::string::npos) break;
      at = end + 2;
    }
    return lines;
  }

  std::vector<X509*> certificates_;
  std::vector<EVP_PKEY*> keys_;
};

TEST_F(CertificateDisplayTest, NamesListTheKnownAttributesFirstThenTheOthersByName) {
  EVP_PKEY* key = Keep(EVP_EC_gen("P-256"));
  struct Case {
    Name name;
    const char* text;
  };
  // In the first case the fields go in as C, OU, CN, emailAddress, O, OU. They come out as common
  // name, organization, both units on one line, and country; emailAddress follows with its name in
  // front. The second case shows that absent fields leave no empty line.
  const Case cases[] = {
      {{{"C", "FI"}, {"OU", "One"}, {"CN", "Example"}, {"emailAddress", "a@b.example"}, {"O", "Org"}, {"OU", "Two"}},
       "Example\r\nOrg\r\nOne, Two\r\nFI\r\nemailAddress: a@b.example\r\n"},
      {{{"O", "Only Org"}, {"ST", "Region"}, {"L", "Town"}}, "Only Org\r\nTown\r\nRegion\r\n"},
      {{{"1.2.3.4", "odd"}, {"CN", "Example"}}, "Example\r\nUnknown attribute 1.2.3.4: odd\r\n"},
  };
  for (const Case& test : cases) {
    X509* certificate = Make(test.name, key);
    EXPECT_EQ(Text(certificate, CertificateDisplayMode::SubjectText), test.text);
    EXPECT_EQ(Text(certificate, CertificateDisplayMode::IssuerText), test.text);
  }
}

TEST_F(CertificateDisplayTest, NameValuesAreDecodedByTheirTypeAndControlBytesShowAsCodes) {
  X509* certificate = Make({}, Keep(EVP_EC_gen("P-256")));
  // Points into the certificate, so the entries added below change its subject directly. The
  // issuer was copied while the name was empty and stays empty.
  X509_NAME* name = X509_get_subject_name(certificate);
  // A V_ASN1_ type stores the bytes unconverted, unlike the MBSTRING_UTF8 that Make uses. The
  // length is passed along because a value may contain zero bytes.
  const auto add = [name](const char* field, int type, std::string_view bytes) {
    X509_NAME_add_entry_by_txt(name, field, type, reinterpret_cast<const unsigned char*>(bytes.data()),
                               static_cast<int>(bytes.size()), -1, 0);
  };
  // A T61String is read byte by byte: Latin-1 letters stay, a C1 control byte is shown, not passed on.
  add("CN", V_ASN1_T61STRING, "caf\xE9\x85");
  add("CN", V_ASN1_UTF8STRING, "x");
  // Two bytes per character, high byte first: 00 41 is "A" and 20 AC is the euro sign. The length
  // 4 is needed, as the text would otherwise end at its leading zero.
  add("OU", V_ASN1_BMPSTRING, std::string_view("\0A\x20\xAC", 4));
  EXPECT_EQ(Text(certificate, CertificateDisplayMode::SubjectText), "caf\u00e9\\x85, x\r\nA\u20ac\r\n");
  // The display name holds every common name.
  EXPECT_EQ(NameDisplayText(certificate, false), u"caf\u00e9\\x85, x");
}

TEST_F(CertificateDisplayTest, AStoredCertificateIsListedUnderItsNameUnitsAndLocalityOrOrganization) {
  EVP_PKEY* key = Keep(EVP_EC_gen("P-256"));
  // Without a common name the units are listed with the locality after them: One, Two, Town.
  // Without units the organization stands alone and the locality is left out, as the last case
  // shows.
  const struct {
    Name name;
    const char16_t* listed;
  } cases[] = {
      {{{"O", "Org"}, {"OU", "Unit"}, {"CN", "Common"}, {"L", "Town"}}, u"Common"},
      {{{"O", "Org"}, {"OU", "One"}, {"OU", "Two"}, {"L", "Town"}}, u"One, Two, Town"},
      {{{"O", "Org"}, {"OU", "Unit"}}, u"Unit"},
      {{{"O", "Org"}, {"L", "Town"}}, u"Org"},
  };
  for (const auto& [name, listed] : cases) {
    X509* certificate = Sign(Make(name, key), key);
    const std::optional<SslCertificateEntry> entry = MakeCertificateEntry(EncodeCertificate(certificate));
    ASSERT_TRUE(entry);
    EXPECT_EQ(entry->name, listed);
  }
  // Warnings and chains still name a certificate by its organization before its units.
  EXPECT_EQ(NameDisplayText(Make({{"O", "Org"}, {"OU", "Unit"}}, key), false), u"Org");
}

TEST_F(CertificateDisplayTest, DetailsShowEveryPartOfAnRsaCertificate) {
  EVP_PKEY* key = Keep(EVP_RSA_gen(1024));
  // Sixteen bytes are written as separate cells, where a two-byte serial is written as one number.
  // 35 - 16 leaves 19 blank cells of three characters each.
  const std::vector<uint8_t> serial = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};
  X509* made = Make({{"CN", "Example"}}, key, serial);
  AddExtensions(made);
  X509* certificate = Sign(made, key);
  ASSERT_TRUE(certificate);
  const std::string details = Text(certificate, CertificateDisplayMode::DetailsText);

  // Too long for a number: one line of 35 cells, the missing ones blank.
  EXPECT_THAT(details, StartsWith("Version: 3\r\nSerial number: 0x01 02 03 04 05 06 07 08 09 0A 0B 0C 0D 0E 0F 10" +
                                  std::string(19 * 3, ' ') + "\r\nValid from: "));
  EXPECT_THAT(details, HasSubstr("\r\nFingerprint (MD5): " + Digest(certificate, EVP_md5()) + "\r\n"));
  EXPECT_THAT(details, HasSubstr("\r\nFingerprint (SHA-1): " + Digest(certificate, EVP_sha1()) + "\r\n"));
  EXPECT_THAT(details, HasSubstr("\r\nPublic key: (1024 bits)\r\n           Key algorithm: rsaEncryption\r\n"
                                 "           Modulus\r\n                 00: "));
  // The 128 bytes of the modulus in eight lines, each after its offset.
  const std::vector<std::string> modulus = LinesStartingWith(details, std::string(17, ' '));
  // Eight lines of modulus and the exponent's single line, which has the same indent of 17. The
  // exponent is 65537, or 01 00 01, and fills 3 of 16 cells. A leading zero byte on the modulus
  // would make 129 bytes and a tenth line.
  ASSERT_EQ(modulus.size(), 9u);
  for (size_t line = 0; line < 8; ++line) {
    EXPECT_THAT(modulus[line], StartsWith(std::string(17, ' ') + Format("%.2X: ", line * 16)));
    // Offset and colon take 3 characters, each of the 16 bytes a blank and two digits: 17 + 3 + 48
    // = 68.
    EXPECT_EQ(modulus[line].size(), 17 + 3 + 16 * 3u);
  }
  // A dump that fits on one line has no offset, and blank cells to the end of the line.
  EXPECT_THAT(details, HasSubstr("           Public exponent\r\n" + std::string(17, ' ') + "01 00 01" +
                                 std::string(13 * 3, ' ') + "\r\n\r\n"));
  EXPECT_THAT(details, HasSubstr("\r\nSignature\r\n           Signature algorithm: sha256WithRSAEncryption\r\n"
                                 "           Signature\r\n                00: "));
  // A 1024-bit key gives a 128-byte signature, whose last line starts at offset 70. Signature
  // lines are indented by 16, so modulus lines, with a 17th blank, cannot match.
  EXPECT_EQ(LinesStartingWith(details, std::string(16, ' ') + "7").size(), 1u) << "eight lines of signature";
  EXPECT_THAT(details, HasSubstr("\r\nExtensions\r\n  X509v3 Basic Constraints (critical): CA:TRUE\r\n"));
  // The five bytes appear twice, first as hex cells and then as characters, where the control byte
  // 01 becomes a dot. The markup stays as plain text here.
  EXPECT_THAT(details, EndsWith("  Unknown extension 1.2.3.4.5: " + std::string(16, ' ') + "61 3C 62 3E 01a<b>. \r\n" +
                                "\r\n\r\n"));

  // The manager and the dialogs show the same texts.
  CertificateHandler handler;
  const std::vector<ByteVector> chain = {EncodeCertificate(certificate)};
  ASSERT_TRUE(handler.SetChain(chain));
  const CertificateSummary summary = handler.Summaries().front();
  EXPECT_EQ(ToUtf8(summary.details), details);
  EXPECT_EQ(ToUtf8(summary.full_name), "Example");
  EXPECT_EQ(summary.valid_to, CertificateDisplayText(certificate, CertificateDisplayMode::ValidToText));
}

TEST_F(CertificateDisplayTest, AKeyOfAnotherKindHasNoKeyRowsAndAShortSerialIsANumber) {
  EVP_PKEY* key = Keep(EVP_EC_gen("P-256"));
  X509* certificate = Sign(Make({{"CN", "Example"}}, key), key);
  ASSERT_TRUE(certificate);
  const std::string details = Text(certificate, CertificateDisplayMode::DetailsText);
  EXPECT_THAT(details, StartsWith("Version: 3\r\nSerial number: 0x1234\r\nValid from: "));
  // The signature block follows the SHA-1 fingerprint directly, so no key block, not even an empty
  // one, stands between them.
  EXPECT_THAT(details, HasSubstr(Digest(certificate, EVP_sha1()) +
                                 "\r\nSignature\r\n           Signature algorithm: ecdsa-with-SHA256\r\n"));
  EXPECT_THAT(details, Not(HasSubstr("Public key")));
  EXPECT_EQ(Text(certificate, CertificateDisplayMode::SerialText), "0x1234\r\n");
  EXPECT_THAT(Text(certificate, CertificateDisplayMode::Text),
              StartsWith("Issued to\r\n\r\nExample\r\n\r\n\r\nIssued by\r\n\r\nExample\r\n\r\n\r\nVersion: 3\r\n"));
}

TEST_F(CertificateDisplayTest, OnlyTheFirstCommonNameNamesTheHost) {
  X509* certificate = Make({{"CN", "first.example"}, {"CN", "second.example"}}, Keep(EVP_EC_gen("P-256")));
  CertificateNames names = ReadCertificateNames(certificate);
  // NameDisplayText joins both common names of such a subject, but host matching reads just the
  // first, so the second one vouches for no host.
  EXPECT_EQ(names.common_names, std::vector<std::string>{"first.example"});
  EXPECT_TRUE(SslCheckServerNames(names, "first.example"));
  EXPECT_FALSE(SslCheckServerNames(names, "second.example"));
}

TEST_F(CertificateDisplayTest, AVerificationErrorWithoutAMeaningHereStopsAsAnInternalFailure) {
  // A critical extension that nobody understands is such an error; the same certificate without it passes.
  for (const bool critical : {false, true}) {
    EVP_PKEY* key = Keep(EVP_EC_gen("P-256"));
    X509* made = Make({{"CN", "host.example"}}, key);
    if (critical) {
      ASN1_OCTET_STRING* data = ASN1_OCTET_STRING_new();
      ASN1_OCTET_STRING_set(data, reinterpret_cast<const unsigned char*>("\x05\x00"), 2);
      ASN1_OBJECT* object = OBJ_txt2obj("1.2.3.4.6", 1);
      // The 1 marks the extension critical, which makes verification fail on an unknown extension
      // instead of passing over it.
      X509_EXTENSION* unknown = X509_EXTENSION_create_by_OBJ(nullptr, object, 1, data);
      X509_add_ext(made, unknown, -1);
      X509_EXTENSION_free(unknown);
      ASN1_OBJECT_free(object);
      ASN1_OCTET_STRING_free(data);
    }
    X509* certificate = Sign(made, key);
    const std::unique_ptr<X509_STORE, decltype(&X509_STORE_free)> authorities(X509_STORE_new(), X509_STORE_free);
    // The certificate is its own issuer, so putting it in the store completes its chain, and the
    // two passes differ just in the extension. The store keeps its own reference.
    ASSERT_EQ(X509_STORE_add_cert(authorities.get(), certificate), 1);
    CertificateHandler handler;
    const std::vector<ByteVector> chain{EncodeCertificate(certificate)};
    ASSERT_TRUE(handler.SetChain(chain));
    // 21 June 2026, 00:00 UTC, inside the validity set by Make. A fixed time keeps the result
    // independent of the clock.
    constexpr int64_t kMidYear = 1782000000;
    EXPECT_EQ(handler.Verify(authorities.get(), kMidYear), !critical) << critical;
    EXPECT_EQ(handler.Alert().level, critical ? AlertLevel::Internal : AlertLevel::None) << critical;
    EXPECT_EQ(handler.Alert().description, critical ? AlertDescription::IllegalParameter : AlertDescription::None)
        << critical;
  }
}

TEST_F(CertificateDisplayTest, AValidityProblemIsRecordedAndVerificationGoesOn) {
  // The certificate is valid through 2026.
  EVP_PKEY* key = Keep(EVP_EC_gen("P-256"));
  X509* certificate = Sign(Make({{"CN", "host.example"}}, key), key);
  const std::unique_ptr<X509_STORE, decltype(&X509_STORE_free)> authorities(X509_STORE_new(), X509_STORE_free);
  ASSERT_EQ(X509_STORE_add_cert(authorities.get(), certificate), 1);
  struct Case {
    const char* name;
    int64_t now;
    AlertLevel level;
    AlertDescription description;
  };
  // In UTC the three times fall on 21 June 2026, 15 January 2027 and 9 October 2025. Expiry is
  // fatal, while a certificate that is not valid yet raises a warning.
  for (const Case& c :
       {Case{"valid", 1782000000, AlertLevel::None, AlertDescription::None},
        Case{"expired", 1800000000, AlertLevel::Fatal, AlertDescription::CertificateExpired},
        Case{"not yet valid", 1760000000, AlertLevel::Warning, AlertDescription::CertificateNotYetValid}}) {
    CertificateHandler handler;
    const std::vector<ByteVector> chain{EncodeCertificate(certificate)};
    ASSERT_TRUE(handler.SetChain(chain));
    // Verify returns true in all three cases, unlike for the critical extension above; the problem
    // shows in the alert and in the entry's flags.
    EXPECT_TRUE(handler.Verify(authorities.get(), c.now)) << c.name;
    EXPECT_EQ(handler.Alert().level, c.level) << c.name;
    EXPECT_EQ(handler.Alert().description, c.description) << c.name;
    ASSERT_FALSE(handler.Entries().empty()) << c.name;
    EXPECT_EQ(handler.Entries().front().flags.expired, c.description == AlertDescription::CertificateExpired);
    EXPECT_EQ(handler.Entries().front().flags.not_yet_valid, c.description == AlertDescription::CertificateNotYetValid);
    EXPECT_EQ(handler.VerifiedChain().size(), 1u) << c.name;
  }
}

}  // namespace
}  // namespace torvi
