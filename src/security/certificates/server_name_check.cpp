#include "security/certificates/server_name_check.h"

#include <openssl/x509.h>
#include <openssl/x509v3.h>

#include <algorithm>
#include <cstring>

#include "foundation/strings/ascii.h"
#include "security/crypto/crypto_library.h"

namespace torvi {
namespace {

/// Far longer than any IPv4 or IPv6 address written out.
constexpr size_t kLongestAddressText = 64;

/// The text of an ASN.1 string, or none when it holds a NUL byte.
std::optional<std::string> NameText(const ASN1_STRING* value) {
  if (!value) return std::nullopt;
  unsigned char* utf8 = nullptr;
  const int length = ASN1_STRING_to_UTF8(&utf8, value);
  if (length < 0) return std::nullopt;
  std::string text(reinterpret_cast<const char*>(utf8), static_cast<size_t>(length));
  OPENSSL_free(utf8);
  if (text.find('\0') != std::string::npos) return std::nullopt;
  return text;
}

}  // namespace

WideString CertificateNames::Text() const {
  std::string joined;
  const auto add = [&joined](std::string_view name) {
    if (!joined.empty()) joined += ", ";
    joined += name;
  };
  for (const std::string& name : dns_names) add(name);
  for (const ByteVector& address : ip_addresses) {
    std::string text;
    for (size_t i = 0; i < address.size(); ++i) {
      if (address.size() == 4) {
        text += (i ? "." : "") + std::to_string(address[i]);
      } else if (i % 2 == 0) {
        char group[8];
        std::snprintf(group, sizeof group, "%s%x", i ? ":" : "", address[i] << 8 | address[i + 1]);
        text += group;
      }
    }
    add(text);
  }
  if (!netscape_server_name.empty()) add(netscape_server_name);
  for (const std::string& name : common_names) add(name);
  return FromUtf8(joined);
}

CertificateNames ReadCertificateNames(X509* certificate) {
  CertificateNames names;
  if (!certificate) return names;
  ClearCryptoErrors();
  if (auto* alternatives =
          static_cast<GENERAL_NAMES*>(X509_get_ext_d2i(certificate, NID_subject_alt_name, nullptr, nullptr))) {
    for (int i = 0; i < sk_GENERAL_NAME_num(alternatives); ++i) {
      const GENERAL_NAME* name = sk_GENERAL_NAME_value(alternatives, i);
      if (name->type == GEN_DNS) {
        if (auto text = NameText(name->d.dNSName)) names.dns_names.push_back(*text);
      } else if (name->type == GEN_IPADD) {
        const ASN1_OCTET_STRING* octets = name->d.iPAddress;
        names.ip_addresses.emplace_back(ASN1_STRING_get0_data(octets),
                                        ASN1_STRING_get0_data(octets) + ASN1_STRING_length(octets));
      }
    }
    GENERAL_NAMES_free(alternatives);
  }
  if (auto* netscape =
          static_cast<ASN1_IA5STRING*>(X509_get_ext_d2i(certificate, NID_netscape_ssl_server_name, nullptr, nullptr))) {
    if (auto text = NameText(netscape)) names.netscape_server_name = *text;
    ASN1_IA5STRING_free(netscape);
  }
  const X509_NAME* subject = X509_get_subject_name(certificate);
  // The first common name alone stands for the host; any further one is only a label.
  if (const int at = X509_NAME_get_index_by_NID(subject, NID_commonName, -1); at >= 0) {
    if (auto text = NameText(X509_NAME_ENTRY_get_data(X509_NAME_get_entry(subject, at))))
      names.common_names.push_back(*text);
  }
  ClearCryptoErrors();
  return names;
}

bool SslCheckServerName(std::string_view pattern, std::string_view host) {
  if (pattern.empty() || host.empty() || pattern.find('\0') != pattern.npos) return false;
  if (pattern.back() == '.') pattern.remove_suffix(1);
  if (host.back() == '.') host.remove_suffix(1);
  if (!pattern.starts_with("*.")) return pattern.find('*') == pattern.npos && EqualsIgnoreCase(pattern, host);
  const std::string_view pattern_rest = pattern.substr(1);  // ".example.com"
  // A wildcard needs two labels below it, and stands for exactly one label of the host.
  if (pattern_rest.find('*') != pattern_rest.npos || std::count(pattern_rest.begin(), pattern_rest.end(), '.') < 2)
    return false;
  const size_t dot = host.find('.');
  if (dot == 0 || dot == host.npos) return false;
  return EqualsIgnoreCase(host.substr(dot), pattern_rest) && ParseIpAddress(host).empty();
}

bool SslCheckServerNames(CertificateNames& names, std::string_view host) {
  names.matched.clear();
  const ByteVector address = ParseIpAddress(host);
  if (!address.empty()) {
    for (const ByteVector& candidate : names.ip_addresses) {
      if (candidate == address) {
        names.matched = host;
        return true;
      }
    }
    // Older certificates name an address in the common name; it must then be the very same text. A certificate
    // that lists names of its own has said which it is valid for (RFC 2818 §3.1).
    if (!names.ip_addresses.empty() || !names.dns_names.empty()) return false;
    for (const std::string& name : names.common_names) {
      if (ParseIpAddress(name) == address) {
        names.matched = name;
        return true;
      }
    }
    return false;
  }
  std::vector<const std::string*> candidates;
  for (const std::string& name : names.dns_names) candidates.push_back(&name);
  if (!names.netscape_server_name.empty()) candidates.push_back(&names.netscape_server_name);
  // Once a certificate lists DNS names, its common name no longer names a host (RFC 2818 §3.1).
  if (names.dns_names.empty()) {
    for (const std::string& name : names.common_names) candidates.push_back(&name);
  }
  for (const std::string* name : candidates) {
    if (SslCheckServerName(*name, host)) {
      names.matched = *name;
      return true;
    }
  }
  return false;
}

ByteVector ParseIpAddress(std::string_view host) {
  if (host.size() > 2 && host.front() == '[' && host.back() == ']') host = host.substr(1, host.size() - 2);
  if (host.empty() || host.size() > kLongestAddressText) return {};
  const std::string text(host);
  ASN1_OCTET_STRING* octets = a2i_IPADDRESS(text.c_str());
  ClearCryptoErrors();
  if (!octets) return {};
  ByteVector bytes(ASN1_STRING_get0_data(octets), ASN1_STRING_get0_data(octets) + ASN1_STRING_length(octets));
  ASN1_OCTET_STRING_free(octets);
  return bytes;
}

}  // namespace torvi
