#include "security/pages/certificate_display.h"

#include <openssl/bio.h>
#include <openssl/bn.h>
#include <openssl/core_names.h>
#include <openssl/evp.h>
#include <openssl/objects.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>

#include "foundation/strings/format.h"
#include "prefs/language/language_manager.h"
#include "security/crypto/crypto_library.h"
#include "security/crypto/public_key.h"
#include "security/security_string_ids.h"

namespace torvi {
namespace {

constexpr size_t kKeyBytesPerLine = 16;
constexpr std::string_view kHexIndent = "<!--    -->";

WideString Label(StringId id) { return GetLanguageString(id); }

/// Hex bytes, `per_line` to a line, each line after `prefix`.
WideString HexLines(ByteView bytes, size_t per_line, std::string_view prefix) {
  std::string text;
  for (size_t at = 0; at < bytes.size(); at += per_line) {
    text += prefix;
    for (size_t i = at; i < std::min(bytes.size(), at + per_line); ++i)
      text += Format(i == at ? "%.2X" : " %.2X", bytes[i]);
    text += "\r\n";
  }
  return FromUtf8(text);
}

/// "AB:CD:..." of a digest.
WideString Fingerprint(X509* certificate, const EVP_MD* digest) {
  unsigned char bytes[EVP_MAX_MD_SIZE];
  unsigned int length = 0;
  if (X509_digest(certificate, digest, bytes, &length) != 1) return {};
  std::string text;
  for (unsigned int i = 0; i < length; ++i) text += Format(i ? ":%.2X" : "%.2X", bytes[i]);
  return FromUtf8(text);
}

WideString ObjectName(const ASN1_OBJECT* object, StringId unknown_prefix) {
  char text[256];
  const int nid = OBJ_obj2nid(object);
  OBJ_obj2txt(text, sizeof text, object, 0);
  return nid == NID_undef ? Label(unknown_prefix) + FromUtf8(text) : FromUtf8(text);
}

WideString EntryText(const X509_NAME_ENTRY* entry) {
  unsigned char* utf8 = nullptr;
  const int length = ASN1_STRING_to_UTF8(&utf8, X509_NAME_ENTRY_get_data(entry));
  if (length < 0) return {};
  WideString text = FromUtf8(std::string_view(reinterpret_cast<const char*>(utf8), static_cast<size_t>(length)));
  OPENSSL_free(utf8);
  return text;
}

/// The well-known attributes first, in their own elements, then every other one with its name.
void WriteName(InternalPageWriter& page, const X509_NAME* name) {
  struct Attribute {
    int nid;
    const char16_t* tag;
  };
  constexpr Attribute kAttributes[] = {
      {NID_commonName, u"cn"},   {NID_organizationName, u"o"},     {NID_organizationalUnitName, u"ou"},
      {NID_localityName, u"lo"}, {NID_stateOrProvinceName, u"pr"}, {NID_countryName, u"co"}};
  for (const Attribute& attribute : kAttributes) {
    WideString values;
    for (int at = -1; (at = X509_NAME_get_index_by_NID(name, attribute.nid, at)) >= 0;)
      values += (values.empty() ? u"" : u", ") + EntryText(X509_NAME_get_entry(name, at));
    if (values.empty()) continue;
    page.Write(Format(u"<%s>", attribute.tag));
    page.WriteText(values);
    page.Write(Format(u"</%s><br/>\r\n", attribute.tag));
  }
  for (int at = 0; at < X509_NAME_entry_count(name); ++at) {
    const X509_NAME_ENTRY* entry = X509_NAME_get_entry(name, at);
    const int nid = OBJ_obj2nid(X509_NAME_ENTRY_get_object(entry));
    if (std::ranges::any_of(kAttributes, [nid](const Attribute& a) { return a.nid == nid; })) continue;
    page.Write(u"<namex><namex_id>");
    page.WriteText(ObjectName(X509_NAME_ENTRY_get_object(entry), kStringUnknownNameAttribute));
    page.Write(u":</namex_id> ");
    page.WriteText(EntryText(entry));
    page.Write(u"</namex><br/>\r\n");
  }
}

/// `value` is text, escaped, unless it is markup of this writer's own (hex dumps).
void WriteRow(InternalPageWriter& page, StringId label, WideView open, WideView value, WideView close,
              bool markup = false) {
  page.Write(u"<tr><th>" + Label(label) + u"</th><td>" + WideString(open));
  if (markup)
    page.Write(value);
  else
    page.WriteText(value);
  page.Write(WideString(close) + u"</td></tr>\r\n");
}

WideString BigNumberOf(const EVP_PKEY* key, const char* name, size_t& bits) {
  BIGNUM* number = nullptr;
  if (EVP_PKEY_get_bn_param(key, name, &number) != 1) return {};
  ByteVector bytes(static_cast<size_t>(BN_num_bytes(number)));
  BN_bn2bin(number, bytes.data());
  bits = static_cast<size_t>(BN_num_bits(number));
  BN_free(number);
  return HexLines(bytes, kKeyBytesPerLine, kHexIndent);
}

void WritePublicKey(InternalPageWriter& page, X509* certificate) {
  EVP_PKEY* key = X509_get0_pubkey(certificate);
  if (!key || EVP_PKEY_get_base_id(key) != EVP_PKEY_RSA) return;
  size_t bits = 0, unused = 0;
  const WideString modulus = BigNumberOf(key, OSSL_PKEY_PARAM_RSA_N, bits);
  const WideString exponent = BigNumberOf(key, OSSL_PKEY_PARAM_RSA_E, unused);
  page.Write(Format(u"<tr><th><keytype>%s</keytype>(<keysize>%d</keysize> %s)", Label(kStringPublicKey),
                    static_cast<int>(bits), Label(kStringKeyBits)));
  page.Write(u"</th><td><keyconfiguration><table>\r\n");
  WriteRow(page, kStringKeyAlgorithm, u"<keyalg>",
           ObjectName(OBJ_nid2obj(EVP_PKEY_get_base_id(key)), kStringUnknownKeyAlgorithm), u"</keyalg>");
  for (auto [label, value] : {std::pair{kStringModulus, modulus}, std::pair{kStringPublicExponent, exponent}}) {
    page.Write(u"<tr><th><keyname>" + Label(label) + u"</keyname></th><td><keydata><pre>");
    page.Write(value);
    page.Write(u"</pre></keydata></td></tr>\r\n");
  }
  page.Write(u"</table></keyconfiguration></td></tr>\r\n");
}

void WriteSignature(InternalPageWriter& page, X509* certificate) {
  const ASN1_BIT_STRING* signature = nullptr;
  const X509_ALGOR* algorithm = nullptr;
  X509_get0_signature(&signature, &algorithm, certificate);
  const ASN1_OBJECT* object = nullptr;
  X509_ALGOR_get0(&object, nullptr, nullptr, algorithm);
  page.Write(u"<tr><th>" + Label(kStringSignature) + u"</th><td>\r\n<signatureconfiguration><table>\r\n");
  WriteRow(page, kStringSignatureAlgorithm, u"<signaturealgorithm>",
           ObjectName(object, kStringUnknownSignatureAlgorithm), u"</signaturealgorithm>");
  const ByteView bytes(ASN1_STRING_get0_data(signature), static_cast<size_t>(ASN1_STRING_length(signature)));
  WriteRow(page, kStringSignature, u"<signaturedata><pre>", HexLines(bytes, kKeyBytesPerLine, kHexIndent),
           u"</pre></signaturedata>", true);
  page.Write(u"</table></signatureconfiguration></td></tr>");
}

void WriteExtensions(InternalPageWriter& page, X509* certificate) {
  const int count = X509_get_ext_count(certificate);
  if (count <= 0) return;
  BIO* buffer = BIO_new(BIO_s_mem());
  if (!buffer) return;
  page.Write(u"<tr><th>" + Label(kStringExtensions) + u"</th><td>\r\n<extensions><table>\r\n");
  for (int at = 0; at < count; ++at) {
    X509_EXTENSION* extension = X509_get_ext(certificate, at);
    page.Write(u"<tr><th><extensionname>");
    page.WriteText(ObjectName(X509_EXTENSION_get_object(extension), kStringUnknownExtension));
    if (X509_EXTENSION_get_critical(extension))
      page.Write(u"<extensioncritical>" + Label(kStringCriticalExtension) + u"</extensioncritical>");
    page.Write(u"</extensionname></th><td><extensiondata>");
    (void)BIO_reset(buffer);
    if (X509V3_EXT_print(buffer, extension, 0, 2) == 1) {
      char* data = nullptr;
      const long length = BIO_get_mem_data(buffer, &data);
      std::string_view text(data, static_cast<size_t>(std::max(length, 0L)));
      while (!text.empty() && std::isspace(static_cast<unsigned char>(text.front()))) text.remove_prefix(1);
      while (!text.empty() && std::isspace(static_cast<unsigned char>(text.back()))) text.remove_suffix(1);
      page.WriteText(FromUtf8(text));
    } else {
      const ASN1_OCTET_STRING* value = X509_EXTENSION_get_data(extension);
      page.Write(u"<pre>\r\n");
      page.Write(HexLines(ByteView(ASN1_STRING_get0_data(value), static_cast<size_t>(ASN1_STRING_length(value))),
                          kKeyBytesPerLine, kHexIndent));
      page.Write(u"\r\n</pre>");
    }
    page.Write(u"</extensiondata></td></tr>\r\n");
  }
  BIO_free(buffer);
  ClearCryptoErrors();
  page.Write(u"\r\n</table></extensions></td></tr>\r\n");
}

}  // namespace

void WriteCertificateDisplay(InternalPageWriter& page, X509* certificate, StringId caption, int index) {
  if (!certificate) return;
  page.Write(u"<certificate>\r\n<table class=\"certificate\">\r\n");
  if (caption != StringId{0}) page.Write(Format(u"<caption>%s %u</caption>\r\n", Label(caption), index + 1));
  page.Write(u"<col/><col/>\r\n");
  page.Write(u"<tr><th>" + Label(kStringSubject) + u"</th><td><address><subject>");
  WriteName(page, X509_get_subject_name(certificate));
  page.Write(u"</subject></address></td></tr>\r\n<tr><th>" + Label(kStringIssuer) + u"</th><td><address><issuer>");
  WriteName(page, X509_get_issuer_name(certificate));
  page.Write(u"</issuer></address></td></tr>\r\n");
  page.Write(Format(u"<tr><th>%s</th><td><version>%ld</version></td></tr>\r\n", Label(kStringVersion),
                    X509_get_version(certificate) + 1));
  char* serial = nullptr;
  if (BIGNUM* number = ASN1_INTEGER_to_BN(X509_get0_serialNumber(certificate), nullptr)) {
    serial = BN_bn2hex(number);
    BN_free(number);
  }
  WriteRow(page, kStringSerialNumber, u"<serialnumber><pre>", FromUtf8(Format("0x%s", serial ? serial : "")),
           u"</pre></serialnumber>");
  OPENSSL_free(serial);
  WriteRow(page, kStringValidFrom, u"<issued>", FormatValidityTime(X509_get0_notBefore(certificate)), u"</issued>");
  WriteRow(page, kStringValidUntil, u"<expires>", FormatValidityTime(X509_get0_notAfter(certificate)), u"</expires>");
  for (auto [name, digest] : {std::pair{u"md5", EVP_md5()}, std::pair{u"sha-1", EVP_sha1()}}) {
    const WideString print = Fingerprint(certificate, digest);
    if (print.empty()) continue;
    page.Write(Format(u"<tr><th>%s (%s)</th><td><fingerprint class=\"%s\">", Label(kStringFingerprint),
                      name == WideView(u"md5") ? u"MD5" : u"SHA-1", name));
    page.WriteText(print);
    page.Write(u"</fingerprint></td></tr>\r\n");
  }
  WritePublicKey(page, certificate);
  WriteSignature(page, certificate);
  WriteExtensions(page, certificate);
  page.Write(u"</table>\r\n</certificate>\r\n");
}

}  // namespace torvi
