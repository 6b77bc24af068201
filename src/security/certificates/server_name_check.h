#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "foundation/bytes.h"
#include "foundation/strings/wide_string.h"

struct x509_st;

namespace torvi {

/// The host names a certificate is valid for.
struct CertificateNames {
  std::vector<std::string> dns_names;
  /// The octets of each iPAddress name: 4 for IPv4, 16 for IPv6.
  std::vector<ByteVector> ip_addresses;
  std::string netscape_server_name;
  std::vector<std::string> common_names;
  /// What matched the host, once a check succeeded.
  std::string matched;

  /// Every name, joined for the user.
  WideString Text() const;
};

/// Reads the subjectAltName, Netscape server name and the subject's first common name. A name that holds a NUL byte is
/// read as unusable and left out, so that "bank.example\0.evil" never stands for bank.example.
CertificateNames ReadCertificateNames(x509_st* certificate);

/// True when `pattern` names `host`: case is ignored and a "*" may stand for the whole of the leftmost label only,
/// never for a dot, and never for a label of a public suffix such as "*.com".
bool SslCheckServerName(std::string_view pattern, std::string_view host);
/// Tries every name; an IP-address host is compared with the iPAddress names by their octets. The common names
/// count only when the certificate lists no DNS name (nor, for an address, any alternative name). Records the match.
bool SslCheckServerNames(CertificateNames& names, std::string_view host);

/// The octets of an IPv4 or IPv6 literal ("[...]" allowed), or empty.
ByteVector ParseIpAddress(std::string_view host);

}  // namespace torvi
