/*
 * Writes the page that tells the user about a secure connection: server, protocol, names in the
 * certificate, warnings that the user accepted, and three certificate chains.
 * GenerateSecurityInfoPage makes an address for the page, runs the generator on it and stores the
 * address in the session only if that succeeded. Generate writes front to back into one page, and
 * WriteChain hands each certificate to WriteCertificateDisplay. Text from the session or the
 * server is escaped with WriteText, while tags and labels go through Write.
 */
#include "security/pages/security_info_page.h"

#include <openssl/x509.h>

#include "foundation/strings/ascii.h"
#include "foundation/strings/format.h"
#include "prefs/language/language_manager.h"
#include "security/certificates/certificate_handler.h"
#include "security/connection/server_record.h"
#include "security/pages/certificate_display.h"
#include "security/security_string_ids.h"
#include "url/url_api.h"

namespace torvi {
namespace {

void WriteChain(InternalPageWriter& page, const std::vector<ByteVector>& chain, StringId caption) {
  CertificateHandler handler;
  // An empty chain, or one that the handler does not accept, writes nothing, so the element around
  // it stays empty.
  if (chain.empty() || !handler.SetChain(chain)) return;
  // The handler gives only the count; the bytes come from `chain`, so the count must not exceed
  // the size of `chain`.
  for (size_t index = 0; index < handler.Count(); ++index) {
    // If nothing could be decoded, the pointer is null and the display returns an error before it
    // writes.
    const X509Certificate certificate = DecodeLeadingCertificate(chain[index]);
    // A certificate whose key does not decode stays unfinished; the next ones are still shown.
    IgnoreStatus(WriteCertificateDisplay(page, certificate.get(), caption, static_cast<int>(index)));
  }
}

WideString Label(StringId id) { return GetLanguageString(id); }

}  // namespace

Status SecurityInfoPageGenerator::Generate() {
  page_.WriteHeadWithTitle(kStringSecurityInformation, PageStyle::CertificateInfo, PageKind::Xhtml);
  page_.OpenBody();
  page_.Write(u"<securityinformation>\n<h1>" + Label(kStringSecurityInformation) + u": <secureserver><url>");
  // The host as the user reads it: international labels decoded where that is trusted.
  const WideString host = server_.DisplayName();
  page_.WriteText(host);
  page_.Write(Format(u"</url>:<port>%d</port></secureserver></h1>\r\n", port_));
  page_.Write(u"<table>\r\n<tr><th>" + Label(kStringProtocol) + u"</th><td><protocol>");
  page_.WriteText(session_.description);
  page_.Write(u"</protocol></td></tr>\r\n");
  if (!session_.certificate_name.empty()) {
    page_.Write(u"<tr><th>" + Label(kStringCertificateName) + u"</th><td><certificate_servername>");
    page_.WriteText(session_.certificate_name);
    page_.Write(u"</certificate_servername></td></tr>");
    // Host names ignore case, so "Example.org" and "example.org" count as the same and no second
    // name is shown.
    if (!EqualsIgnoreCase(session_.certificate_name, host)) {
      page_.Write(u"(<servername>");
      page_.WriteText(host);
      page_.Write(u"</servername>)");
      // The name in the form that the network and the certificate use, when the user reads another.
      if (!EqualsIgnoreCase(host, server_.UniName())) {
        page_.Write(u", <uniservername>");
        page_.WriteText(server_.UniName());
        page_.Write(u"</uniservername>");
      }
    }
  }
  // The order of the names matters: the first is the holder, each later one an issuer. Three names
  // give one issued_to row and two issued_by rows.
  if (!session_.certificate_names.empty()) {
    page_.Write(u"<tr><th>" + Label(kStringIssuedTo) + u"</th><td><issued_to>");
    page_.WriteText(session_.certificate_names.front());
    page_.Write(u"</issued_to></td></tr>\r\n");
    for (size_t i = 1; i < session_.certificate_names.size(); ++i) {
      page_.Write(u"<tr><th>" + Label(kStringIssuedBy) + u"</th><td><issued_by>");
      page_.WriteText(session_.certificate_names[i]);
      page_.Write(u"</issued_by></td></tr>\r\n");
    }
  }
  page_.Write(u"</table>\r\n");
  // These empty elements are markers without text of their own, one for each warning that the user
  // accepted.
  if (session_.user_confirmed) {
    const AcceptedWarnings& accepted = session_.accepted_warnings;
    page_.Write(u"<userconfirmedcertificate>");
    if (accepted.anonymous) page_.Write(u"<Anonymous_Connection/>");
    if (accepted.unknown_issuer) page_.Write(u"<unknownca/>");
    if (accepted.invalid_ca) page_.Write(u"<Bad_CA_Flags/>");
    // A certificate gets at most one of the two validity markers, and not yet valid wins if both
    // are set.
    if (accepted.not_yet_valid)
      page_.Write(u"<CertNotYetValid/>");
    else if (accepted.expired)
      page_.Write(u"<Certexpired/>");
    if (accepted.configured_warning) page_.Write(u"<ConfiguredWarning/>");
    if (accepted.no_encryption) page_.Write(u"<AuthenticationOnly_NoEncryption/>");
    // A weak key of the session counts as weak protection, even if that warning was not among the
    // accepted ones.
    if (accepted.weak_protection || session_.weak_key) page_.Write(u"<LowEncryptionlevel/>\r\n");
    if (accepted.name_mismatch) page_.Write(u"<ServernameMismatch/>\r\n");
    page_.Write(u"</userconfirmedcertificate>\r\n");
  }
  // A responder that gave no answer confirmed nothing; a forged or revoking answer ends the connection before
  // this page.
  if (session_.ocsp_unconfirmed) page_.Write(u"<OcspRequestFailed/>\r\n");
  if (session_.ocsp_refused) {
    page_.Write(u"<OcspResponseFailed reason=\"");
    page_.WriteText(session_.ocsp_failure);
    page_.Write(u"\"/>\r\n");
  }
  // All three chain elements are written even when a chain is missing, so the page keeps the same
  // structure.
  page_.Write(u"<servercertchain>\r\n");
  WriteChain(page_, session_.server_chain, kStringServerCertificate);
  page_.Write(u"</servercertchain>\r\n<validatedcertchain>\r\n");
  WriteChain(page_, session_.validated_chain, kStringValidatedCertificate);
  page_.Write(u"</validatedcertchain>\r\n<clientcertchain>\r\n");
  WriteChain(page_, session_.client_chain, kStringClientCertificate);
  page_.Write(u"</clientcertchain>\n</securityinformation>\n");
  page_.EndDocument();
  return STATUS_OK;
}

void GenerateSecurityInfoPage(SslSession& session, const ServerName& server, uint16_t port) {
  const Url target = UrlApi::GetNewUniqueUrl();
  // Without an address no page is made, and the session keeps the security_page it had.
  if (target.IsEmpty()) return;
  SecurityInfoPageGenerator generator(target, session, server, port);
  if (IsError(generator.Generate())) return;
  // Set last, so that the session does not point to a page whose generation failed.
  session.security_page.Set(target);
}

}  // namespace torvi
