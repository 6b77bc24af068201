/*
 * Formats an X.509 certificate as labelled rows, either as markup written straight into a page or
 * as plain text collected in a string. All output goes through a DisplayWriter, which knows the
 * form and escapes certificate text in markup, while the framing tables hold what surrounds each
 * label and value. Some rows leave elements open that a later row or the end of a function closes,
 * so the order of the calls is part of the format. Once writing has begun, a public key that does
 * not decode is the one failure reported, and what was written before it stays.
 */
#include "security/pages/certificate_display.h"

#include <openssl/bio.h>
#include <openssl/bn.h>
#include <openssl/core_names.h>
#include <openssl/evp.h>
#include <openssl/objects.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>

#include <algorithm>
#include <bit>
#include <optional>
#include <span>

#include "foundation/strings/format.h"
#include "foundation/unicode/character_class.h"
#include "prefs/language/language_manager.h"
#include "security/certificates/certificate_handler.h"
#include "security/crypto/crypto_library.h"
#include "security/crypto/public_key.h"
#include "security/security_string_ids.h"

namespace torvi {
namespace {

constexpr size_t kKeyBytesPerLine = 16;
// Wide enough that a serial number of the usual 20 bytes at most stays on one line and so gets no
// offset.
constexpr size_t kSerialBytesPerLine = 35;
constexpr size_t kExtensionBytesPerLine = 12;

/// Where the display goes: a page, whose certificate texts are escaped, or plain text.
class DisplayWriter {
 public:
  // The page is borrowed and must outlive the writer. Without a page the writer collects text
  // instead, and this pointer alone decides the form.
  explicit DisplayWriter(InternalPageWriter& page) : page_(&page) {}
  DisplayWriter() = default;

  bool IsMarkup() const { return page_ != nullptr; }
  /// The form's own text or markup, never escaped.
  void Fixed(WideView text) {
    if (page_)
      page_->Write(text);
    else
      text_ += text;
  }
  // For pieces that differ between the forms; an empty view writes nothing in that form.
  void Fixed(WideView markup, WideView text) { Fixed(IsMarkup() ? markup : text); }
  /// Text taken from the certificate.
  void Value(WideView text) {
    // Names and extensions can hold characters such as < or &, so they must come through here and
    // not through Fixed. Plain text takes them unchanged.
    if (page_)
      page_->WriteText(text);
    else
      text_ += text;
  }
  // Language strings count as the form's own text and go out unescaped.
  void Label(StringId id) { Fixed(GetLanguageString(id)); }
  // Moves the text out, so call it once, at the end. With a page it is empty, since everything
  // went there directly.
  WideString TakeText() { return std::move(text_); }

 private:
  InternalPageWriter* page_ = nullptr;
  WideString text_;
};

/// How a labelled row is framed in one form: what comes before the label, between the label and the value, and
/// after the value.
struct Framing {
  // The views point to string literals, which live as long as the program, so the tables below can
  // be constants.
  WideView before;
  WideView after_label;
  WideView after_value;
};

struct RowFraming {
  Framing markup;
  Framing text;
};

constexpr RowFraming kSubjectRow{{u"<tr><th>", u"</th><td><address><subject>", u"</subject></address></td></tr>\r\n"},
                                 {u"", u"\r\n\r\n", u"\r\n\r\n"}};
constexpr RowFraming kIssuerRow{{u"<tr><th>", u"</th><td><address><issuer>", u"</issuer></address></td></tr>\r\n"},
                                {u"", u"\r\n\r\n", u"\r\n\r\n"}};
// The version's value carries its own closing; in text the serial number's row ends its line.
constexpr RowFraming kVersionRow{{u"<tr><th>", u"</th>", u""}, {u"", u": ", u""}};
// In text nothing follows the value, because WriteSerial ends its output with a line break itself.
constexpr RowFraming kSerialRow{{u"<tr><th>", u"</th><td><serialnumber><pre>", u"</pre></serialnumber></td></tr>"},
                                {u"\r\n", u": ", u""}};
constexpr RowFraming kValidFromRow{{u"<tr><th>", u"</th><td><issued>", u"</issued></td></tr>\r\n"},
                                   {u"", u": ", u"\r\n"}};
constexpr RowFraming kValidToRow{{u"<tr><th>", u"</th><td><expires>", u"</expires></td></tr>\r\n"},
                                 {u"", u": ", u"\r\n"}};
constexpr RowFraming kMd5Row{
    {u"<tr><th>", u" (MD5)</th><td><fingerprint class=\"md5\">", u"</fingerprint></td></tr>\r\n"},
    {u"", u" (MD5): ", u"\r\n"}};
constexpr RowFraming kSha1Row{
    {u"<tr><th>", u" (SHA-1)</th><td><fingerprint class=\"sha-1\">", u"</fingerprint></td></tr>\r\n"},
    {u"", u" (SHA-1): ", u"\r\n"}};
// Leaves the heading cell open, so that the key's size can follow the label in it. The algorithm
// row has to come next, as it starts by closing that cell.
constexpr RowFraming kKeyTypeRow{{u"<tr><th><keytype>", u"</keytype>", u""}, {u"", u": ", u""}};
// Opens an inner table for the key's numbers, which WritePublicKey closes after the last of them.
constexpr RowFraming kKeyAlgorithmRow{
    {u"</th><td><keyconfiguration><table>\r\n<tr><th>", u"</th><td><keyalg>", u"</keyalg></td></tr>"},
    {u"\r\n           ", u": ", u"\r\n"}};
constexpr RowFraming kKeyParameterRow{
    {u"<tr><th><keyname>", u"</keyname></th><td><keydata><pre>", u"</pre></keydata></td></tr>\r\n"},
    {u"           ", u"\r\n", u"\r\n"}};
// A heading for the two signature rows. The inner table it opens is closed by the data row.
constexpr RowFraming kSignatureRow{{u"<tr><th>", u"</th><td>\r\n<signatureconfiguration><table>\r\n", u""},
                                   {u"", u"\r\n", u""}};
// The algorithm's name runs straight into the data row, which closes both.
constexpr RowFraming kSignatureAlgorithmRow{{u"<tr><th>", u"</th><td><signaturealgorithm>", u""},
                                            {u"           ", u": ", u""}};
constexpr RowFraming kSignatureDataRow{
    {u"</signaturealgorithm></td></tr>\r\n<tr><th>", u"</th><td><signaturedata><pre>",
     u"</pre></signaturedata></td></tr>\r\n</table></signatureconfiguration></td></tr>"},
    {u"\r\n           ", u"\r\n", u"\r\n"}};
// The inner table stays open for one row per extension; WriteExtensions closes it.
constexpr RowFraming kExtensionsRow{{u"<tr><th>", u"</th><td>\r\n<extensions><table>\r\n", u""}, {u"", u"\r\n", u""}};

/// Hex dumps are indented by a comment in markup, which the style sheet can size, and by blanks in text.
constexpr WideView kMarkupHexIndent = u"<!--    -->";
constexpr WideView kKeyHexIndent = u"                 ";
constexpr WideView kHexIndent = u"                ";

// Writes everything up to the value. Rows whose value is built from several pieces use OpenRow and
// CloseRow around them, with the same framing in both calls.
void OpenRow(DisplayWriter& out, const RowFraming& row, StringId label) {
  const Framing& framing = out.IsMarkup() ? row.markup : row.text;
  out.Fixed(framing.before);
  out.Label(label);
  out.Fixed(framing.after_label);
}

void CloseRow(DisplayWriter& out, const RowFraming& row) {
  out.Fixed(out.IsMarkup() ? row.markup.after_value : row.text.after_value);
}

// For a value that is a single plain string: it is escaped in markup, so tags in it would show up
// as text.
void WriteRow(DisplayWriter& out, const RowFraming& row, StringId label, WideView value) {
  OpenRow(out, row, label);
  out.Value(value);
  CloseRow(out, row);
}

/// One line of a hex dump: the offset, unless the whole dump fits on the line, then `per_line` cells, blank where
/// the bytes have ended.
WideString HexLine(ByteView bytes, size_t offset, size_t per_line) {
  // The offset must not lie beyond the end, or this subtraction would wrap around to a huge count.
  const size_t remaining = bytes.size() - offset;
  // Only the first line can be the whole dump. 20 bytes at 35 per line get no offset, while at 16
  // per line both lines get one.
  const bool one_line = offset == 0 && per_line >= remaining;
  NarrowString line;
  if (!one_line) {
    // The width follows from the size of the whole dump, not from this offset, so that all lines
    // align: 255 bytes give "10:" for the second line of 16, 256 bytes give "0010:".
    const int digits = bytes.size() < 0x100 ? 2 : bytes.size() < 0x10000 ? 4 : 8;
    line += Format("%.*lX:", digits, offset);
  }
  for (size_t cell = 0; cell < per_line; ++cell) {
    // Three blanks are as wide as one cell with its leading blank, so whatever follows a short
    // last line stays in its column.
    if (cell >= remaining)
      line += "   ";
    else
      line += Format(one_line && cell == 0 ? "%.2X" : " %.2X", bytes[offset + cell]);
  }
  return FromLatin1(line);
}

// Writes nothing for empty bytes. `per_line` must not be 0, or the loop would never advance.
void WriteHexLines(DisplayWriter& out, WideView prefix, ByteView bytes, size_t per_line) {
  for (size_t offset = 0; offset < bytes.size(); offset += per_line) {
    // The prefix may be a markup comment, which escaping would make visible; the dump itself has
    // only digits, colons and blanks.
    out.Fixed(prefix);
    out.Fixed(HexLine(bytes, offset, per_line));
    out.Fixed(u"\r\n");
  }
}

/// A hex dump with the same bytes again as characters after each line, for extensions that the library cannot print.
void WriteHexAndTextLines(DisplayWriter& out, WideView prefix, ByteView bytes) {
  // A value shorter than a full line narrows the line to its own length, so it needs no blank
  // cells. An empty value gives 0 here, but then the loop does not run.
  const size_t per_line = std::min(bytes.size(), kExtensionBytesPerLine);
  for (size_t offset = 0; offset < bytes.size(); offset += per_line) {
    out.Fixed(prefix);
    out.Fixed(HexLine(bytes, offset, per_line));
    WideString characters;
    // Runs over the full line width, past the end of the bytes if need be. With 14 bytes the
    // second line starts at offset 0C, shows 2 characters and fills up with 10 blanks.
    for (size_t at = offset; at < offset + per_line; ++at) {
      const char16_t c = at < bytes.size() ? bytes[at] : u' ';
      // Control characters, line breaks among them, become dots, so that a value cannot break up
      // the dump.
      characters += c >= 32 && IsPrintableLatin1(c) ? c : u'.';
    }
    // These are bytes of the certificate and may form markup, so unlike the hex digits they are
    // escaped.
    out.Value(characters);
    out.Fixed(u" \r\n\r\n");
  }
}

ByteView BytesOf(const ASN1_STRING* string) {
  // A negative length would turn into a huge size, hence the lower bound of 0. The view borrows
  // the string's data and must not outlive the certificate.
  return {ASN1_STRING_get0_data(string), static_cast<size_t>(std::max(ASN1_STRING_length(string), 0))};
}

WideString ObjectName(const ASN1_OBJECT* object, StringId unknown_prefix) {
  char text[256];
  // The 0 asks for the library's name of the object; one that it has no name for comes out as its
  // dotted number, cut off if the buffer is too small.
  OBJ_obj2txt(text, sizeof text, object, 0);
  const WideString name = FromUtf8(text);
  // The prefix marks a bare number as unknown, in the user's language.
  return OBJ_obj2nid(object) == NID_undef ? GetLanguageString(unknown_prefix) + name : name;
}

WideString EntryText(const X509_NAME_ENTRY* entry) { return NameValueText(X509_NAME_ENTRY_get_data(entry)); }

/// The well-known attributes first, each on a line of its own with all its values, then every other one with its
/// name.
void WriteName(DisplayWriter& out, const X509_NAME* name) {
  struct Attribute {
    int nid;
    const char16_t* tag;
  };
  // The order here is the order of display, whatever the order in the certificate. The second loop
  // skips these same attributes, so one added here moves out of the general list by itself.
  constexpr Attribute kAttributes[] = {
      {NID_commonName, u"cn"},   {NID_organizationName, u"o"},     {NID_organizationalUnitName, u"ou"},
      {NID_localityName, u"lo"}, {NID_stateOrProvinceName, u"pr"}, {NID_countryName, u"co"}};
  for (const Attribute& attribute : kAttributes) {
    WideString values;
    // Each search resumes after the last hit, starting before the first entry, and ends with a
    // negative index. Two units "Sales" and "Support" become "Sales, Support" on one line.
    for (int at = -1; (at = X509_NAME_get_index_by_NID(name, attribute.nid, at)) >= 0;)
      values += (values.empty() ? u"" : u", ") + EntryText(X509_NAME_get_entry(name, at));
    // An attribute that is absent, or has only empty values, gets no line at all.
    if (values.empty()) continue;
    if (out.IsMarkup()) out.Fixed(Format(u"<%s>", attribute.tag));
    out.Value(values);
    out.Fixed(Format(u"</%s><br/>\r\n", attribute.tag), u"\r\n");
  }
  // The remaining entries keep the certificate's order, and a repeated attribute gets a line for
  // each value.
  for (int at = 0; at < X509_NAME_entry_count(name); ++at) {
    const X509_NAME_ENTRY* entry = X509_NAME_get_entry(name, at);
    const int nid = OBJ_obj2nid(X509_NAME_ENTRY_get_object(entry));
    if (std::ranges::any_of(kAttributes, [nid](const Attribute& a) { return a.nid == nid; })) continue;
    out.Fixed(u"<namex><namex_id>", u"");
    out.Value(ObjectName(X509_NAME_ENTRY_get_object(entry), kStringUnknownNameAttribute));
    out.Fixed(u":</namex_id> ", u": ");
    out.Value(EntryText(entry));
    out.Fixed(u"</namex><br/>\r\n", u"\r\n");
  }
}

void WriteSerial(DisplayWriter& out, X509* certificate) {
  const ASN1_INTEGER* serial = X509_get0_serialNumber(certificate);
  // Returns -1 both for a number that does not fit into a long and for a real -1, so that result
  // goes to the dump below.
  const long value = ASN1_INTEGER_get(serial);
  // A number that is too long leaves an error in the library's queue, where a later call could be
  // blamed for it.
  ClearCryptoErrors();
  // The line break is written here in text because the row adds none: a serial number of 31 gives
  // "0x1f" and CR LF.
  if (value != -1) return out.Fixed(Format(out.IsMarkup() ? u"0x%lx" : u"0x%lx\r\n", value));
  // Too long for a number, or -1 itself.
  out.Fixed(ASN1_STRING_type(serial) == V_ASN1_NEG_INTEGER ? u"-0x" : u"0x");
  // The library keeps the magnitude in the bytes and the sign in the type, hence the separate
  // minus sign above: -1 comes out as "-0x01".
  WriteHexLines(out, u"", BytesOf(serial), kSerialBytesPerLine);
}

void WriteFingerprint(DisplayWriter& out, const RowFraming& row, X509* certificate, const EVP_MD* digest) {
  unsigned char bytes[EVP_MAX_MD_SIZE];
  unsigned int length = 0;
  // The digest is taken before the row is opened, so one that the library does not offer leaves
  // out the row instead of leaving it half written.
  if (X509_digest(certificate, digest, bytes, &length) != 1 || length == 0) return ClearCryptoErrors();
  OpenRow(out, row, kStringFingerprint);
  // A line as long as the digest keeps it in one piece without an offset: 16 bytes for MD5 give 47
  // characters.
  out.Fixed(HexLine(ByteView(bytes, length), 0, length));
  CloseRow(out, row);
}

/// A number of a key, as the library names it, with its labels for a public and for a private key.
struct KeyParameter {
  const char* name;
  StringId label;
  StringId private_label;
};

// A public key has only the first two of these numbers; WritePublicKey skips the ones that a key
// lacks.
constexpr KeyParameter kRsaParameters[] = {{OSSL_PKEY_PARAM_RSA_N, kStringModulus, kStringPrivateModulus},
                                           {OSSL_PKEY_PARAM_RSA_E, kStringPublicExponent, kStringPrivatePublicExponent},
                                           {OSSL_PKEY_PARAM_RSA_D, kStringPrivateExponent, kStringPrivateExponent},
                                           {OSSL_PKEY_PARAM_RSA_FACTOR1, kStringPrime1, kStringPrime1},
                                           {OSSL_PKEY_PARAM_RSA_FACTOR2, kStringPrime2, kStringPrime2},
                                           {OSSL_PKEY_PARAM_RSA_EXPONENT1, kStringExponent1, kStringExponent1},
                                           {OSSL_PKEY_PARAM_RSA_EXPONENT2, kStringExponent2, kStringExponent2},
                                           {OSSL_PKEY_PARAM_RSA_COEFFICIENT1, kStringCoefficient, kStringCoefficient}};
constexpr KeyParameter kDsaParameters[] = {{OSSL_PKEY_PARAM_PRIV_KEY, kStringDsaPrivateKey, kStringDsaPrivateKey},
                                           {OSSL_PKEY_PARAM_PUB_KEY, kStringDsaPublicKey, kStringDsaPublicKey},
                                           {OSSL_PKEY_PARAM_FFC_P, kStringDsaPrime, kStringDsaPrime},
                                           {OSSL_PKEY_PARAM_FFC_Q, kStringDsaSubprime, kStringDsaSubprime},
                                           {OSSL_PKEY_PARAM_FFC_G, kStringDsaBase, kStringDsaBase}};
constexpr KeyParameter kDhParameters[] = {{OSSL_PKEY_PARAM_PRIV_KEY, kStringDhPrivateKey, kStringDhPrivateKey},
                                          {OSSL_PKEY_PARAM_PUB_KEY, kStringDhPublicKey, kStringDhPublicKey},
                                          {OSSL_PKEY_PARAM_FFC_P, kStringDhPrime, kStringDhPrime},
                                          {OSSL_PKEY_PARAM_FFC_Q, kStringDhSubprime, kStringDhSubprime}};

/// The kinds of key whose numbers are shown: the number whose length is the key's size, the one that only a private
/// key has, and all of them in the order shown.
struct KeyKind {
  int base_id;
  const char* size_parameter;
  const char* private_parameter;
  // Refers to one of the constant arrays above, so it stays valid without owning anything.
  std::span<const KeyParameter> parameters;
};

// A kind of key that is not listed here is left out of the display without an error.
constexpr KeyKind kKeyKinds[] = {
    {EVP_PKEY_RSA, OSSL_PKEY_PARAM_RSA_N, OSSL_PKEY_PARAM_RSA_D, kRsaParameters},
    {EVP_PKEY_DSA, OSSL_PKEY_PARAM_FFC_G, OSSL_PKEY_PARAM_PRIV_KEY, kDsaParameters},
    {EVP_PKEY_DH, OSSL_PKEY_PARAM_FFC_P, OSSL_PKEY_PARAM_PRIV_KEY, kDhParameters},
};

/// The number's big-endian bytes; none when the key lacks it.
std::optional<ByteVector> KeyNumber(const EVP_PKEY* key, const char* name) {
  // Must start as null, which makes the library allocate the number; it then belongs to this
  // function.
  BIGNUM* number = nullptr;
  if (EVP_PKEY_get_bn_param(key, name, &number) != 1) {
    // A missing number is an ordinary answer here, for instance the private exponent of a public
    // key, so its error is dropped.
    ClearCryptoErrors();
    return std::nullopt;
  }
  // The length leaves out leading zero bytes. The number 0 gives an empty vector, which is still
  // different from no number.
  ByteVector bytes(static_cast<size_t>(BN_num_bytes(number)));
  BN_bn2bin(number, bytes.data());
  BN_free(number);
  return bytes;
}

// Counts from the highest bit set: for 01 00 01 two bytes follow the first one that is not zero,
// so 2 * 8 + 1 = 17.
int BitLength(ByteView big_endian) {
  const auto first = std::ranges::find_if(big_endian, [](uint8_t byte) { return byte != 0; });
  // Empty or all zero; going on would read past the end.
  if (first == big_endian.end()) return 0;
  return static_cast<int>(big_endian.end() - first - 1) * 8 + std::bit_width(*first);
}

[[nodiscard]] Status WritePublicKey(DisplayWriter& out, X509* certificate) {
  // Borrowed from the certificate, so it must not be freed here.
  const EVP_PKEY* key = X509_get0_pubkey(certificate);
  // Checked before any output, so the failure leaves no half-open row for the key.
  if (!key) {
    ClearCryptoErrors();
    return STATUS_ERROR;
  }
  const int base_id = EVP_PKEY_get_base_id(key);
  const auto kind = std::ranges::find(kKeyKinds, base_id, &KeyKind::base_id);
  // Elliptic curve keys, for example, end here. The status is OK so that WriteDetails goes on with
  // the signature and the extensions.
  if (kind == std::end(kKeyKinds)) return STATUS_OK;
  // Having the private number decides the heading and the labels of all the parameters below.
  const bool is_private = KeyNumber(key, kind->private_parameter).has_value();

  OpenRow(out, kKeyTypeRow, is_private ? kStringPrivateKey : kStringPublicKey);
  // The size goes into the heading cell that the row has left open. A modulus of 256 bytes with
  // its top bit set gives "(2048 ", then the label and the closing bracket.
  if (const std::optional<ByteVector> size = KeyNumber(key, kind->size_parameter)) {
    out.Fixed(Format(out.IsMarkup() ? u"(<keysize>%d</keysize> " : u"(%d ", BitLength(*size)));
    out.Label(kStringKeyBits);
    out.Fixed(u")");
  }
  CloseRow(out, kKeyTypeRow);
  WriteRow(out, kKeyAlgorithmRow, kStringKeyAlgorithm, ObjectName(OBJ_nid2obj(base_id), kStringUnknownKeyAlgorithm));
  for (const KeyParameter& parameter : kind->parameters) {
    const std::optional<ByteVector> number = KeyNumber(key, parameter.name);
    if (!number) continue;
    OpenRow(out, kKeyParameterRow, is_private ? parameter.private_label : parameter.label);
    WriteHexLines(out, out.IsMarkup() ? kMarkupHexIndent : kKeyHexIndent, *number, kKeyBytesPerLine);
    CloseRow(out, kKeyParameterRow);
  }
  // Closes the table opened by the algorithm row; text has nothing to close.
  if (out.IsMarkup()) out.Fixed(u"</table></keyconfiguration></td></tr>\r\n");
  return STATUS_OK;
}

void WriteSignature(DisplayWriter& out, X509* certificate) {
  const ASN1_BIT_STRING* signature = nullptr;
  const X509_ALGOR* algorithm = nullptr;
  // Both pointers are borrowed from the certificate and are not freed.
  X509_get0_signature(&signature, &algorithm, certificate);
  const ASN1_OBJECT* object = nullptr;
  X509_ALGOR_get0(&object, nullptr, nullptr, algorithm);
  OpenRow(out, kSignatureRow, kStringSignature);
  // The heading has no value of its own, so the row is closed at once and its content follows as
  // further rows.
  CloseRow(out, kSignatureRow);
  WriteRow(out, kSignatureAlgorithmRow, kStringSignatureAlgorithm,
           ObjectName(object, kStringUnknownSignatureAlgorithm));
  OpenRow(out, kSignatureDataRow, kStringSignature);
  WriteHexLines(out, out.IsMarkup() ? kMarkupHexIndent : kHexIndent, BytesOf(signature), kKeyBytesPerLine);
  CloseRow(out, kSignatureDataRow);
}

/// What the library prints of an extension, without the white space around it; none when it cannot print it.
std::optional<WideString> PrintedExtension(BIO* buffer, X509_EXTENSION* extension) {
  (void)BIO_reset(buffer);
  // With flags of 0 the library reports an extension that it does not know as a failure instead of
  // printing a substitute, and this sends the caller to its hex dump. The 2 is an indent; on the
  // first line the trimming below removes it again.
  if (X509V3_EXT_print(buffer, extension, 0, 2) != 1) return std::nullopt;
  char* data = nullptr;
  // The data still belongs to the buffer and is gone at the next reset, so it is copied into the
  // result before returning.
  const long length = BIO_get_mem_data(buffer, &data);
  if (!data) return std::nullopt;
  std::string_view text(data, static_cast<size_t>(std::max(length, 0L)));
  while (!text.empty() && std::isspace(static_cast<unsigned char>(text.front()))) text.remove_prefix(1);
  while (!text.empty() && std::isspace(static_cast<unsigned char>(text.back()))) text.remove_suffix(1);
  // Text of nothing but white space gives an empty string, not nothing, so the caller writes no
  // hex dump for it.
  return FromLatin1(text);
}

void WriteExtensions(DisplayWriter& out, X509* certificate) {
  const int count = X509_get_ext_count(certificate);
  // Certificates without extensions get no heading either.
  if (count <= 0) return;
  OpenRow(out, kExtensionsRow, kStringExtensions);
  CloseRow(out, kExtensionsRow);
  // One buffer serves all extensions; PrintedExtension empties it before each use.
  BIO* buffer = BIO_new(BIO_s_mem());
  if (!buffer) return;
  for (int at = 0; at < count; ++at) {
    X509_EXTENSION* extension = X509_get_ext(certificate, at);
    out.Fixed(u"<tr><th><extensionname>", u"  ");
    out.Value(ObjectName(X509_EXTENSION_get_object(extension), kStringUnknownExtension));
    if (X509_EXTENSION_get_critical(extension)) {
      out.Fixed(u"<extensioncritical>", u"");
      out.Label(kStringCriticalExtension);
      out.Fixed(u"</extensioncritical>", u"");
    }
    out.Fixed(u"</extensionname></th><td><extensiondata>", u": ");
    if (const std::optional<WideString> printed = PrintedExtension(buffer, extension)) {
      // Only the library's text needs escaping; the tags around it are this form's own.
      out.Value(*printed);
    } else if (const ByteView value = BytesOf(X509_EXTENSION_get_data(extension)); !value.empty()) {
      out.Fixed(u"<pre>\r\n", u"");
      WriteHexAndTextLines(out, out.IsMarkup() ? kMarkupHexIndent : kHexIndent, value);
      out.Fixed(u"\r\n</pre>", u"");
    }
    out.Fixed(u"</extensiondata></td></tr>\r\n", u"\r\n");
  }
  BIO_free(buffer);
  // Every extension that could not be printed may have left errors, and they are dropped together
  // here.
  ClearCryptoErrors();
  if (out.IsMarkup()) out.Fixed(u"\r\n</table></extensions></td></tr>\r\n");
}

[[nodiscard]] Status WriteDetails(DisplayWriter& out, X509* certificate) {
  OpenRow(out, kVersionRow, kStringVersion);
  // The encoding counts from 0, so a stored 2 is shown as version 3.
  const long version = X509_get_version(certificate) + 1;
  out.Fixed(Format(out.IsMarkup() ? u"<td><version>%ld</version></td></tr>\r\n" : u"%ld", version));
  OpenRow(out, kSerialRow, kStringSerialNumber);
  WriteSerial(out, certificate);
  CloseRow(out, kSerialRow);
  WriteRow(out, kValidFromRow, kStringValidFrom, FormatValidityTime(X509_get0_notBefore(certificate)));
  WriteRow(out, kValidToRow, kStringValidUntil, FormatValidityTime(X509_get0_notAfter(certificate)));
  WriteFingerprint(out, kMd5Row, certificate, EVP_md5());
  WriteFingerprint(out, kSha1Row, certificate, EVP_sha1());
  // The signature and the extensions come after this step, so they are missing when it fails.
  RETURN_IF_ERROR(WritePublicKey(out, certificate));
  WriteSignature(out, certificate);
  WriteExtensions(out, certificate);
  return STATUS_OK;
}

[[nodiscard]] Status WriteSubjectIssuerAndDetails(DisplayWriter& out, X509* certificate) {
  OpenRow(out, kSubjectRow, kStringSubject);
  WriteName(out, X509_get_subject_name(certificate));
  CloseRow(out, kSubjectRow);
  OpenRow(out, kIssuerRow, kStringIssuer);
  WriteName(out, X509_get_issuer_name(certificate));
  CloseRow(out, kIssuerRow);
  return WriteDetails(out, certificate);
}

}  // namespace

Status WriteCertificateDisplay(InternalPageWriter& page, X509* certificate, StringId caption, int index) {
  if (!certificate) return STATUS_BAD_ARGUMENT;
  DisplayWriter out(page);
  out.Fixed(u"<certificate>\r\n<table class=\"certificate\">\r\n");
  // The id 0 stands for no caption.
  if (caption != StringId{0}) {
    out.Fixed(u"<caption>");
    out.Label(caption);
    // The index counts from 0 and the caption from 1, so index 0 is shown as 1.
    out.Fixed(Format(u" %u</caption>\r\n", index + 1));
  }
  out.Fixed(u"<col/><col/>\r\n");
  // Output goes to the page at once and cannot be taken back, so a failure here skips the closing
  // tags below.
  RETURN_IF_ERROR(WriteSubjectIssuerAndDetails(out, certificate));
  out.Fixed(u"</table>\r\n</certificate>\r\n");
  return STATUS_OK;
}

WideString CertificateDisplayText(X509* certificate, CertificateDisplayMode mode) {
  if (!certificate) return {};
  DisplayWriter out;
  switch (mode) {
    // Markup needs a page to write to; WriteCertificateDisplay does that.
    case CertificateDisplayMode::Markup: return {};
    // The status is dropped because the text written before a failure is still worth returning.
    case CertificateDisplayMode::Text: IgnoreStatus(WriteSubjectIssuerAndDetails(out, certificate)); break;
    case CertificateDisplayMode::SubjectText: WriteName(out, X509_get_subject_name(certificate)); break;
    case CertificateDisplayMode::IssuerText: WriteName(out, X509_get_issuer_name(certificate)); break;
    case CertificateDisplayMode::DetailsText: IgnoreStatus(WriteDetails(out, certificate)); break;
    case CertificateDisplayMode::ValidFromText: out.Value(FormatValidityTime(X509_get0_notBefore(certificate))); break;
    case CertificateDisplayMode::ValidToText: out.Value(FormatValidityTime(X509_get0_notAfter(certificate))); break;
    case CertificateDisplayMode::SerialText: WriteSerial(out, certificate); break;
  }
  return out.TakeText();
}

}  // namespace torvi
