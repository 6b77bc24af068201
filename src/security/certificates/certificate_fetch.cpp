/*
 * Loads a resource that certificate checking waits for, and reads issuer addresses from
 * certificates and issuer certificates from answers. Start registers the fetch for the load's
 * messages and starts a timer. A failure message, a finished load or the timer leads to Finish,
 * which detaches the fetch and then reports. The holder of the pointer owns the fetch, and
 * deleting it early stops the load without a report. IssuerAddressOf and ReadFetchedIssuer keep no
 * state between calls.
 */
#include "security/certificates/certificate_fetch.h"

#include <openssl/pem.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>

#include "foundation/strings/ascii.h"
#include "network/http/http_response_reader.h"
#include "security/crypto/crypto_library.h"
#include "security/crypto/public_key.h"
#include "url/url_api.h"
#include "url/url_data_descriptor.h"
#include "url/url_messages.h"

namespace torvi {
namespace {

constexpr uint32_t kTimeoutMs = 15000;
/// Shorter data cannot be a certificate.
constexpr size_t kShortestCertificate = 10;

}  // namespace

std::unique_ptr<CertificateFetch> CertificateFetch::Start(Url url, Done done) {
  if (url.IsEmpty()) return nullptr;
  std::unique_ptr<CertificateFetch> fetch(new CertificateFetch(url, std::move(done)));
  MessageHandler* handler = MainMessageHandler();
  handler->SetCallBackList(fetch.get(), url.Id(), {MSG_URL_DATA_LOADED, MSG_URL_LOADING_FAILED});
  // On failure the fetch is destroyed on return, and its destructor takes back the callbacks set
  // above.
  if (!url.Load(handler, {}, {.policy = ReloadPolicy::LoadAnew})) return nullptr;
  fetch->timeout_.Start(kTimeoutMs);
  return fetch;
}

CertificateFetch::~CertificateFetch() {
  MainMessageHandler()->UnsetCallBacks(this);
  if (url_.IsLoading()) url_.StopLoading(MainMessageHandler());
}

void CertificateFetch::HandleCallback(MessageId message, MessageParam, MessageParam) {
  if (message == MSG_URL_LOADING_FAILED) return Finish(std::nullopt);
  // Data messages can come while the load still runs; waiting for its end keeps a partial body
  // from being reported.
  if (url_.IsLoading()) return;
  const Url answer = url_.Final();
  if (!answer.IsLoaded() || answer.HttpResponseCode() != kHttpOk) return Finish(std::nullopt);
  Finish(Answer{ReadUrlBytes(answer), NarrowString(answer.MimeType())});
}

void CertificateFetch::Finish(std::optional<Answer> answer) {
  // An empty `done_` means that the outcome has been told.
  if (!done_) return;
  timeout_.Stop();
  MainMessageHandler()->UnsetCallBacks(this);
  // `done` may delete this fetch, so it is moved to a local first, and no member is touched after
  // the call.
  Done done = std::move(done_);
  done_ = nullptr;
  done(std::move(answer));
}

Url IssuerAddressOf(ByteView der) {
  ClearCryptoErrors();
  const X509Certificate certificate = DecodeCertificate(der);
  AUTHORITY_INFO_ACCESS* access =
      certificate
          ? static_cast<AUTHORITY_INFO_ACCESS*>(X509_get_ext_d2i(certificate.get(), NID_info_access, nullptr, nullptr))
          : nullptr;
  Url found;
  // Ends at the first address that qualifies. A certificate that does not decode, or has no such
  // extension, leaves `access` null and the result empty.
  for (int i = 0; access && i < sk_ACCESS_DESCRIPTION_num(access) && found.IsEmpty(); ++i) {
    const ACCESS_DESCRIPTION* description = sk_ACCESS_DESCRIPTION_value(access, i);
    if (OBJ_obj2nid(description->method) != NID_ad_ca_issuers || description->location->type != GEN_URI) continue;
    const ASN1_IA5STRING* text = description->location->d.uniformResourceIdentifier;
    Url url = UrlApi::GetUrlNarrow(AsText(ByteView(ASN1_STRING_get0_data(text), ASN1_STRING_length(text))), true);
    // Only a server with a name of more than one label, reached by http or https.
    const bool web = !url.IsEmpty() && (url.SchemeName() == "http" || url.SchemeName() == "https");
    // A host such as "ca" has no dot and is passed over; "ca.example" is taken.
    if (web && url.HostName().find('.') != std::string_view::npos) found = url;
  }
  AUTHORITY_INFO_ACCESS_free(access);
  ClearCryptoErrors();
  return found;
}

std::optional<ByteVector> ReadFetchedIssuer(std::string_view data) {
  while (!data.empty() && IsAsciiSpace(static_cast<unsigned char>(data.front()))) data.remove_prefix(1);
  if (data.size() < kShortestCertificate) return std::nullopt;
  ClearCryptoErrors();
  ByteVector der;
  if (StartsWithIgnoreCase(data, std::string_view("-----BEGIN"))) {
    BIO* input = BIO_new_mem_buf(data.data(), static_cast<int>(data.size()));
    // Reads the first certificate block, whatever follows it.
    X509* certificate = input ? PEM_read_bio_X509(input, nullptr, nullptr, nullptr) : nullptr;
    BIO_free(input);
    if (certificate) der = EncodeCertificate(certificate);
    X509_free(certificate);
  } else {
    der.assign(data.begin(), data.end());
  }
  // Checks both forms alike: if the PEM block did not read, `der` is empty and does not decode.
  const X509Certificate certificate = DecodeCertificate(der);
  const bool self_signed = certificate && X509_check_issued(certificate.get(), certificate.get()) == X509_V_OK;
  ClearCryptoErrors();
  if (!certificate || self_signed) return std::nullopt;
  return der;
}

}  // namespace torvi
