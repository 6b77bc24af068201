#include "tls_test_support.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace torvi {
namespace {

constexpr int kKeyBits = 1024;
constexpr long kSecondsPerDay = 86400;

X509* MakeCertificate(const std::string& common_name, EVP_PKEY* key, X509* issuer, EVP_PKEY* issuer_key,
                      int64_t from_days, int64_t until_days, bool authority) {
  X509* certificate = X509_new();
  X509_set_version(certificate, 2);
  static long serial = 1;
  ASN1_INTEGER_set(X509_get_serialNumber(certificate), ++serial);
  X509_NAME* name = X509_NAME_new();
  X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_UTF8, reinterpret_cast<const unsigned char*>(common_name.c_str()), -1,
                             -1, 0);
  X509_set_subject_name(certificate, name);
  X509_set_issuer_name(certificate, issuer ? X509_get_subject_name(issuer) : name);
  X509_NAME_free(name);
  X509_time_adj_ex(X509_getm_notBefore(certificate), static_cast<int>(from_days), 0, nullptr);
  X509_time_adj_ex(X509_getm_notAfter(certificate), static_cast<int>(until_days), 0, nullptr);
  X509_set_pubkey(certificate, key);
  if (authority) {
    X509V3_CTX context;
    X509V3_set_ctx(&context, certificate, certificate, nullptr, nullptr, 0);
    for (auto [nid, value] : {std::pair{NID_basic_constraints, "critical,CA:TRUE"},
                              std::pair{NID_key_usage, "critical,keyCertSign,cRLSign"}}) {
      X509_EXTENSION* extension = X509V3_EXT_conf_nid(nullptr, &context, nid, value);
      X509_add_ext(certificate, extension, -1);
      X509_EXTENSION_free(extension);
    }
  }
  (void)issuer_key;
  return certificate;
}

void WritePem(const std::string& path, X509* certificate) {
  FILE* file = std::fopen(path.c_str(), "w");
  PEM_write_X509(file, certificate);
  std::fclose(file);
}

void WriteKey(const std::string& path, EVP_PKEY* key) {
  FILE* file = std::fopen(path.c_str(), "w");
  PEM_write_PrivateKey(file, key, nullptr, nullptr, 0, nullptr, nullptr);
  std::fclose(file);
}

std::string ReadWhole(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  std::stringstream content;
  content << file.rdbuf();
  return content.str();
}

int ConnectTo(uint16_t port) {
  const int socket = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address{.sin_family = AF_INET, .sin_port = htons(port)};
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (connect(socket, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
    close(socket);
    return -1;
  }
  return socket;
}

void Append(ByteVector& to, ByteView bytes) {
  const size_t at = to.size();
  to.resize(at + bytes.size());
  if (!bytes.empty()) std::memcpy(to.data() + at, bytes.data(), bytes.size());
}

bool WriteAll(int socket, ByteView bytes) {
  while (!bytes.empty()) {
    const ssize_t sent = send(socket, bytes.data(), bytes.size(), MSG_NOSIGNAL);
    if (sent <= 0) return false;
    bytes = bytes.subspan(static_cast<size_t>(sent));
  }
  return true;
}

}  // namespace

TestAuthority::TestAuthority(std::string folder)
    : folder_(std::move(folder)),
      key_(EVP_RSA_gen(kKeyBits)),
      certificate_(MakeCertificate("Test Authority", key_, nullptr, nullptr, -1, 365, true)),
      stranger_key_(EVP_RSA_gen(kKeyBits)),
      stranger_(MakeCertificate("Stranger Authority", stranger_key_, nullptr, nullptr, -1, 365, true)) {
  X509_sign(certificate_, key_, EVP_sha256());
  X509_sign(stranger_, stranger_key_, EVP_sha256());
  WritePem(CertificatePath(), certificate_);
}

TestAuthority::~TestAuthority() {
  X509_free(certificate_);
  X509_free(stranger_);
  EVP_PKEY_free(key_);
  EVP_PKEY_free(stranger_key_);
}

void TestAuthority::Issue(const std::string& name, const CertificateRequest& request) {
  EVP_PKEY* key = EVP_RSA_gen(kKeyBits);
  X509* issuer = request.unknown_issuer ? stranger_ : certificate_;
  EVP_PKEY* issuer_key = request.unknown_issuer ? stranger_key_ : key_;
  X509* certificate = MakeCertificate(request.common_name, key, issuer, issuer_key, request.valid_from_days,
                                      request.valid_until_days, false);
  GENERAL_NAMES* names = sk_GENERAL_NAME_new_null();
  for (const std::string& entry : request.alternative_names) {
    const size_t colon = entry.find(':');
    const std::string kind = entry.substr(0, colon), value = entry.substr(colon + 1);
    GENERAL_NAME* general = kind == "IP" ? a2i_GENERAL_NAME(nullptr, nullptr, nullptr, GEN_IPADD, value.c_str(), 0)
                                         : a2i_GENERAL_NAME(nullptr, nullptr, nullptr, GEN_DNS, value.c_str(), 0);
    sk_GENERAL_NAME_push(names, general);
  }
  for (const std::string& raw : request.raw_dns_names) {
    ASN1_IA5STRING* text = ASN1_IA5STRING_new();
    ASN1_STRING_set(text, raw.data(), static_cast<int>(raw.size()));
    GENERAL_NAME* general = GENERAL_NAME_new();
    GENERAL_NAME_set0_value(general, GEN_DNS, text);
    sk_GENERAL_NAME_push(names, general);
  }
  if (sk_GENERAL_NAME_num(names) > 0) X509_add1_ext_i2d(certificate, NID_subject_alt_name, names, 0, 0);
  GENERAL_NAMES_free(names);
  X509_sign(certificate, issuer_key, EVP_sha256());
  if (request.forged) {
    const ASN1_BIT_STRING* signature = nullptr;
    X509_get0_signature(&signature, nullptr, certificate);
    const_cast<unsigned char*>(ASN1_STRING_get0_data(signature))[10] ^= 0x40;
  }
  WritePem(folder_ + "/" + name + ".pem", certificate);
  WriteKey(folder_ + "/" + name + ".key", key);
  X509_free(certificate);
  EVP_PKEY_free(key);
}

namespace {

std::vector<std::string> ServerCommand(const std::string& folder, const std::string& name, const std::string& version,
                                       uint16_t port, const std::vector<std::string>& extra) {
  std::string command = "cd '" + folder +
                        "' || exit 1; (sleep 120; [ \"$(cat /proc/$$/comm 2>/dev/null)\" = openssl ] && kill $$) "
                        "</dev/null >/dev/null 2>&1 & " +
                        "exec openssl s_server -quiet -accept 127.0.0.1:" + std::to_string(port) + " -cert " + name +
                        ".pem -key " + name + ".key -WWW -http_server_binmode -min_protocol " + version +
                        " -max_protocol " + version + " -cipher 'ALL:@SECLEVEL=0' -msg -msgfile " + name + ".msg";
  for (const std::string& word : extra) command += " " + word;
  return {"/bin/sh", "-c", command + " > " + name + ".out 2>&1"};
}

}  // namespace

OpensslServer::OpensslServer(const std::string& folder, const std::string& name, const std::string& version,
                             const std::vector<std::string>& extra)
    : folder_(folder), name_(name), process_(ServerCommand(folder, name, version, port_, extra), port_) {}

std::string OpensslServer::Address(const std::string& host, const std::string& path) const {
  return "https://" + host + ":" + std::to_string(port_) + path;
}

std::string OpensslServer::Messages() const { return ReadWhole(folder_ + "/" + name_ + ".msg"); }
std::string OpensslServer::Output() const { return ReadWhole(folder_ + "/" + name_ + ".out"); }

RecordProxy::RecordProxy(uint16_t server_port, Tamper tamper) : server_port_(server_port), tamper_(std::move(tamper)) {
  listener_ = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address{.sin_family = AF_INET, .sin_port = 0};
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t length = sizeof address;
  if (bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 || listen(listener_, 8) != 0 ||
      getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length) != 0)
    throw std::runtime_error("cannot listen");
  port_ = ntohs(address.sin_port);
  acceptor_ = std::thread([this] { Accept(); });
}

RecordProxy::~RecordProxy() {
  stopping_ = true;
  shutdown(listener_, SHUT_RDWR);
  acceptor_.join();
  for (std::thread& relay : relays_) relay.join();
  close(listener_);
}

void RecordProxy::Accept() {
  while (!stopping_) {
    pollfd waiting{.fd = listener_, .events = POLLIN};
    if (poll(&waiting, 1, 50) <= 0) continue;
    const int client = accept(listener_, nullptr, nullptr);
    if (client < 0) continue;
    relays_.emplace_back([this, client] { Relay(client); });
  }
}

void RecordProxy::Relay(int client) {
  const int server = ConnectTo(server_port_);
  ByteVector from_server;
  uint8_t buffer[16384];
  pollfd ends[2] = {{.fd = client, .events = POLLIN}, {.fd = server, .events = POLLIN}};
  while (server >= 0 && !stopping_) {
    if (poll(ends, 2, 50) <= 0) continue;
    if (ends[0].revents) {
      const ssize_t size = recv(client, buffer, sizeof buffer, 0);
      if (size <= 0) break;
      {
        const std::lock_guard lock(mutex_);
        Append(from_client_, ByteView(buffer, static_cast<size_t>(size)));
      }
      if (!WriteAll(server, ByteView(buffer, static_cast<size_t>(size)))) break;
    }
    if (ends[1].revents) {
      const ssize_t size = recv(server, buffer, sizeof buffer, 0);
      if (size <= 0) break;
      Append(from_server, ByteView(buffer, static_cast<size_t>(size)));
      ByteVector out;
      while (from_server.size() >= 5) {
        const size_t length = 5 + (from_server[3] << 8 | from_server[4]);
        if (from_server.size() < length) break;
        tamper_(ByteView(from_server).first(length), out);
        from_server.erase(from_server.begin(), from_server.begin() + static_cast<ptrdiff_t>(length));
      }
      if (!WriteAll(client, out)) break;
    }
  }
  close(client);
  if (server >= 0) close(server);
}

ByteVector RecordProxy::FromClient() const {
  const std::lock_guard lock(mutex_);
  return from_client_;
}

std::vector<std::pair<uint8_t, ByteVector>> SplitRecords(ByteView bytes) {
  std::vector<std::pair<uint8_t, ByteVector>> records;
  while (bytes.size() >= 5) {
    const size_t length = static_cast<size_t>(bytes[3] << 8 | bytes[4]);
    if (bytes.size() < 5 + length) break;
    records.emplace_back(bytes[0], ByteVector(bytes.begin() + 5, bytes.begin() + 5 + static_cast<ptrdiff_t>(length)));
    bytes = bytes.subspan(5 + length);
  }
  return records;
}

ByteVector MakeRecord(uint8_t type, uint8_t minor, ByteView fragment) {
  ByteVector record = {type, 3, minor, static_cast<uint8_t>(fragment.size() >> 8),
                       static_cast<uint8_t>(fragment.size())};
  Append(record, fragment);
  return record;
}

}  // namespace torvi
