/*
 * Test doubles for a TLS client: certificates and keys written to a folder, servers that read them
 * from there, and a proxy that changes records on the way. TestAuthority must run first, as the
 * servers are given a folder and a name and expect name.pem and name.key in it. Some servers are
 * child processes running openssl or gnutls-serv, whose output ends up in files; others are
 * threads in the test process that speak the protocol by hand. These threads share their findings
 * with the test under a mutex, or hand them over by ending. Each listening socket takes a free
 * loopback port, so tests can run side by side.
 */
#include "tls_test_support.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <openssl/core_names.h>
#include <openssl/evp.h>
#include <openssl/ocsp.h>
#include <openssl/param_build.h>
#include <openssl/pem.h>
#include <openssl/rsa.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include "foundation/strings/wide_string.h"
#include "url/url_data_descriptor.h"

namespace torvi {
namespace {

/// Listens on a free port of 127.0.0.1 and returns it.
uint16_t ListenOnLoopback(int& listener, int backlog) {
  listener = ::socket(AF_INET, SOCK_STREAM, 0);
  // Port 0 lets the kernel pick a free port. The choice is known only after bind, which is why
  // getsockname writes the address back below.
  sockaddr_in address{.sin_family = AF_INET, .sin_port = 0};
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t length = sizeof address;
  if (bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 || listen(listener, backlog) != 0 ||
      getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length) != 0)
    throw std::runtime_error("cannot listen");
  return ntohs(address.sin_port);
}

/// Reads `name`.pem of `folder` into `certificate` as DER, and returns the private key of `name`.key.
evp_pkey_st* ReadIdentity(const std::string& folder, const std::string& name, ByteVector& certificate) {
  FILE* file = std::fopen((folder + "/" + name + ".pem").c_str(), "r");
  X509* parsed = PEM_read_X509(file, nullptr, nullptr, nullptr);
  std::fclose(file);
  // With a null pointer i2d_X509 allocates the output itself, so the bytes are copied out and then
  // given back with OPENSSL_free. The key returned at the end belongs to the caller; the servers
  // free it in their destructors.
  unsigned char* der = nullptr;
  const int length = i2d_X509(parsed, &der);
  certificate.assign(der, der + length);
  OPENSSL_free(der);
  X509_free(parsed);
  file = std::fopen((folder + "/" + name + ".key").c_str(), "r");
  evp_pkey_st* key = PEM_read_PrivateKey(file, nullptr, nullptr, nullptr);
  std::fclose(file);
  return key;
}

// Size of the RSA and DSA keys made here. DHX keys take their size from a named group instead.
constexpr int kKeyBits = 1024;
constexpr long kSecondsPerDay = 86400;

// Returns a certificate that is not signed yet. Extensions are covered by the signature, so a
// caller adds its own first and calls X509_sign last. Without an issuer the certificate names
// itself as one. The days count from now: -1 and 365 give a certificate valid since yesterday and
// for a year to come. The caller frees the result.
X509* MakeCertificate(const std::string& common_name, EVP_PKEY* key, X509* issuer, EVP_PKEY* issuer_key,
                      int64_t from_days, int64_t until_days, bool authority) {
  X509* certificate = X509_new();
  // The version field counts from zero, so 2 means X.509 version 3, the one that may carry
  // extensions.
  X509_set_version(certificate, 2);
  // Shared by all certificates of the process and raised before use, so the first one gets serial
  // 2. OCSP answers and the index of the responder tell certificates of one issuer apart by this
  // number.
  static long serial = 1;
  ASN1_INTEGER_set(X509_get_serialNumber(certificate), ++serial);
  X509_NAME* name = X509_NAME_new();
  X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_UTF8, reinterpret_cast<const unsigned char*>(common_name.c_str()), -1,
                             -1, 0);
  X509_set_subject_name(certificate, name);
  // Both setters copy the name, so it can be freed right after. The issuer's subject is taken over
  // as it stands, since a client finds the issuer by matching the two names.
  X509_set_issuer_name(certificate, issuer ? X509_get_subject_name(issuer) : name);
  X509_NAME_free(name);
  X509_time_adj_ex(X509_getm_notBefore(certificate), static_cast<int>(from_days), 0, nullptr);
  X509_time_adj_ex(X509_getm_notAfter(certificate), static_cast<int>(until_days), 0, nullptr);
  X509_set_pubkey(certificate, key);
  // Only authorities get these extensions. Without CA:TRUE and keyCertSign a client would refuse
  // the certificate as an issuer of others.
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

// Returns a new key that the caller frees. Any type other than "RSA" and "DSA" gives a DHX key.
// DSA takes two stages: the group parameters are generated first, then a second context built from
// them makes the key.
EVP_PKEY* MakeKey(const std::string& type) {
  if (type == "RSA") return EVP_RSA_gen(kKeyBits);
  EVP_PKEY* parameters = nullptr;
  EVP_PKEY_CTX* context = EVP_PKEY_CTX_new_from_name(nullptr, type == "DSA" ? "DSA" : "DHX", nullptr);
  if (type == "DSA") {
    EVP_PKEY_paramgen_init(context);
    EVP_PKEY_CTX_set_dsa_paramgen_bits(context, kKeyBits);
    EVP_PKEY_CTX_set_dsa_paramgen_q_bits(context, 160);
    EVP_PKEY_paramgen(context, &parameters);
    EVP_PKEY_CTX_free(context);
    context = EVP_PKEY_CTX_new_from_pkey(nullptr, parameters, nullptr);
    EVP_PKEY_keygen_init(context);
  } else {
    EVP_PKEY_keygen_init(context);
    // No parameters are generated for DHX, as the group is a fixed one. It is set after
    // keygen_init, because a context takes settings for the operation it was initialised for.
    const OSSL_PARAM named[] = {
        OSSL_PARAM_construct_utf8_string(OSSL_PKEY_PARAM_GROUP_NAME, const_cast<char*>("ffdhe2048"), 0),
        OSSL_PARAM_construct_end()};
    EVP_PKEY_CTX_set_params(context, named);
  }
  EVP_PKEY* key = nullptr;
  EVP_PKEY_keygen(context, &key);
  EVP_PKEY_CTX_free(context);
  // Still null on the DHX path, which EVP_PKEY_free accepts.
  EVP_PKEY_free(parameters);
  return key;
}

void WritePem(const std::string& path, X509* certificate) {
  FILE* file = std::fopen(path.c_str(), "w");
  PEM_write_X509(file, certificate);
  std::fclose(file);
}

void WriteKey(const std::string& path, EVP_PKEY* key) {
  FILE* file = std::fopen(path.c_str(), "w");
  // The null cipher leaves the key unencrypted, so the server programs can load it without asking
  // for a passphrase.
  PEM_write_PrivateKey(file, key, nullptr, nullptr, 0, nullptr, nullptr);
  std::fclose(file);
}

// A file that doesn't exist gives an empty string and no error, so a log that a server has yet to
// create reads as empty.
std::string ReadWhole(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  std::stringstream content;
  content << file.rdbuf();
  return content.str();
}

// Returns a connected socket that the caller closes, or -1 when nobody listens on the port.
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

// `bytes` must not point into `to`, because resize may move the storage and leave the view
// dangling. The copy is skipped for an empty view, whose data pointer may be null.
void Append(ByteVector& to, ByteView bytes) {
  const size_t at = to.size();
  to.resize(at + bytes.size());
  if (!bytes.empty()) std::memcpy(to.data() + at, bytes.data(), bytes.size());
}

// send may take only part of the bytes, so the view shrinks until nothing is left. MSG_NOSIGNAL
// turns writing to a closed connection into an error; otherwise SIGPIPE would end the whole test
// process. False means that the peer left or that a send timeout set on the socket ran out.
bool WriteAll(int socket, ByteView bytes) {
  while (!bytes.empty()) {
    const ssize_t sent = send(socket, bytes.data(), bytes.size(), MSG_NOSIGNAL);
    if (sent <= 0) return false;
    bytes = bytes.subspan(static_cast<size_t>(sent));
  }
  return true;
}

}  // namespace

// certificate_ is built from key_, and intermediate_ takes its issuer name from certificate_.
// Members are initialised in the order the class declares them, so the declarations have to keep
// this order too. The signatures follow in the body: the authority and the stranger sign
// themselves, and the authority signs the intermediate.
TestAuthority::TestAuthority(std::string folder)
    : folder_(std::move(folder)),
      key_(EVP_RSA_gen(kKeyBits)),
      certificate_(MakeCertificate("Test Authority", key_, nullptr, nullptr, -1, 365, true)),
      stranger_key_(EVP_RSA_gen(kKeyBits)),
      stranger_(MakeCertificate("Stranger Authority", stranger_key_, nullptr, nullptr, -1, 365, true)),
      intermediate_key_(EVP_RSA_gen(kKeyBits)),
      intermediate_(MakeCertificate("Test Intermediate", intermediate_key_, certificate_, key_, -1, 365, true)) {
  X509_sign(certificate_, key_, EVP_sha256());
  X509_sign(stranger_, stranger_key_, EVP_sha256());
  X509_sign(intermediate_, key_, EVP_sha256());
  // Only the authority's own certificate and key are written here. The stranger stays in memory,
  // and so does the intermediate until a caller asks for it.
  WritePem(CertificatePath(), certificate_);
  WriteKey(KeyPath(), key_);
}

TestAuthority::~TestAuthority() {
  X509_free(certificate_);
  X509_free(stranger_);
  X509_free(intermediate_);
  EVP_PKEY_free(key_);
  EVP_PKEY_free(stranger_key_);
  EVP_PKEY_free(intermediate_key_);
}

// DER may contain zero bytes, so the string is built with its length and must not be treated as a
// C string.
std::string TestAuthority::IntermediateDer() const {
  unsigned char* der = nullptr;
  const int length = i2d_X509(intermediate_, &der);
  std::string bytes(reinterpret_cast<char*>(der), static_cast<size_t>(length));
  OPENSSL_free(der);
  return bytes;
}

// Name and key are those of the valid intermediate, so certificates it issued still verify against
// this one. What sets it apart is the serial and the dates: it began 400 days ago and ended 30
// days ago.
void TestAuthority::WriteExpiredIntermediate(const std::string& path) const {
  X509* expired = MakeCertificate("Test Intermediate", intermediate_key_, certificate_, key_, -400, -30, true);
  X509_sign(expired, key_, EVP_sha256());
  WritePem(path, expired);
  X509_free(expired);
}

// Writes name.pem and name.key to the folder and keeps nothing in memory, so issuing the same name
// again replaces the files. unknown_issuer wins over from_intermediate when both are set. The
// certificate and the key of the issuer are picked by the same conditions and have to stay paired,
// or the signature would not match the named issuer.
void TestAuthority::Issue(const std::string& name, const CertificateRequest& request) {
  EVP_PKEY* key = MakeKey(request.key_type);
  X509* issuer = request.unknown_issuer ? stranger_ : request.from_intermediate ? intermediate_ : certificate_;
  EVP_PKEY* issuer_key = request.unknown_issuer ? stranger_key_ : request.from_intermediate ? intermediate_key_ : key_;
  X509* certificate = MakeCertificate(request.common_name, key, issuer, issuer_key, request.valid_from_days,
                                      request.valid_until_days, false);
  GENERAL_NAMES* names = sk_GENERAL_NAME_new_null();
  for (const std::string& entry : request.alternative_names) {
    // Splits at the first colon only, so "IP:::1" gives the kind "IP" and the address "::1". Any
    // other kind is taken as a DNS name. An entry without a colon, such as "localhost", is a DNS
    // name as a whole, because npos + 1 wraps round to 0.
    const size_t colon = entry.find(':');
    const std::string kind = entry.substr(0, colon), value = entry.substr(colon + 1);
    GENERAL_NAME* general = kind == "IP" ? a2i_GENERAL_NAME(nullptr, nullptr, nullptr, GEN_IPADD, value.c_str(), 0)
                                         : a2i_GENERAL_NAME(nullptr, nullptr, nullptr, GEN_DNS, value.c_str(), 0);
    sk_GENERAL_NAME_push(names, general);
  }
  // These names are set with an explicit length, so a zero byte inside one survives; the path
  // above goes through a C string and would cut it there. set0_value hands the text to the general
  // name, and the push hands that to the list, so freeing the list frees everything.
  for (const std::string& raw : request.raw_dns_names) {
    ASN1_IA5STRING* text = ASN1_IA5STRING_new();
    ASN1_STRING_set(text, raw.data(), static_cast<int>(raw.size()));
    GENERAL_NAME* general = GENERAL_NAME_new();
    GENERAL_NAME_set0_value(general, GEN_DNS, text);
    sk_GENERAL_NAME_push(names, general);
  }
  // The list is encoded into the certificate, so it can be freed afterwards. An empty list adds no
  // extension, which leaves the common name as the only name.
  if (sk_GENERAL_NAME_num(names) > 0) X509_add1_ext_i2d(certificate, NID_subject_alt_name, names, 0, 0);
  GENERAL_NAMES_free(names);
  if (!request.ocsp_responder.empty()) {
    X509V3_CTX context;
    X509V3_set_ctx(&context, issuer, certificate, nullptr, nullptr, 0);
    // The value follows the syntax of an OpenSSL configuration file: the access method, a
    // semicolon, then the kind of name and the name itself.
    const std::string value = "OCSP;URI:" + request.ocsp_responder;
    X509_EXTENSION* extension = X509V3_EXT_conf_nid(nullptr, &context, NID_info_access, value.c_str());
    X509_add_ext(certificate, extension, -1);
    X509_EXTENSION_free(extension);
  }
  if (!request.issuer_address.empty()) {
    X509V3_CTX context;
    X509V3_set_ctx(&context, issuer, certificate, nullptr, nullptr, 0);
    const std::string value = "caIssuers;URI:" + request.issuer_address;
    X509_EXTENSION* extension = X509V3_EXT_conf_nid(nullptr, &context, NID_info_access, value.c_str());
    X509_add_ext(certificate, extension, -1);
    X509_EXTENSION_free(extension);
  }
  X509_sign(certificate, issuer_key, EVP_sha256());
  // Flips one bit in the finished signature, for example 0x12 to 0x52. The length and the encoding
  // stay intact, so a client parses the certificate and fails only when it verifies the signature.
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

// Prepares an OCSP answer as name.ocsp, good for a day from now. The certificate is read back from
// name.pem, so Issue has to come first. The authority is always named as the issuer. A forged
// answer has the same content but is signed with the stranger's certificate and key.
void TestAuthority::Answer(const std::string& name, bool revoked, bool forged) {
  FILE* file = std::fopen((folder_ + "/" + name + ".pem").c_str(), "r");
  X509* leaf = PEM_read_X509(file, nullptr, nullptr, nullptr);
  std::fclose(file);
  OCSP_CERTID* id = OCSP_cert_to_id(nullptr, leaf, certificate_);
  OCSP_BASICRESP* basic = OCSP_BASICRESP_new();
  ASN1_TIME* now = X509_gmtime_adj(nullptr, 0);
  ASN1_TIME* later = X509_gmtime_adj(nullptr, kSecondsPerDay);
  // add1 copies the id and the times, so they stay owned here and are freed at the end. The reason
  // and the time of revocation apply to a revoked certificate only.
  OCSP_basic_add1_status(basic, id, revoked ? V_OCSP_CERTSTATUS_REVOKED : V_OCSP_CERTSTATUS_GOOD,
                         revoked ? OCSP_REVOKED_STATUS_KEYCOMPROMISE : 0, revoked ? now : nullptr, now, later);
  OCSP_basic_sign(basic, forged ? stranger_ : certificate_, forged ? stranger_key_ : key_, EVP_sha256(), nullptr, 0);
  OCSP_RESPONSE* response = OCSP_response_create(OCSP_RESPONSE_STATUS_SUCCESSFUL, basic);
  unsigned char* der = nullptr;
  const int length = i2d_OCSP_RESPONSE(response, &der);
  std::ofstream(folder_ + "/" + name + ".ocsp", std::ios::binary).write(reinterpret_cast<char*>(der), length);
  OPENSSL_free(der);
  OCSP_RESPONSE_free(response);
  OCSP_BASICRESP_free(basic);
  ASN1_TIME_free(now);
  ASN1_TIME_free(later);
  OCSP_CERTID_free(id);
  X509_free(leaf);
}

namespace {

std::vector<std::string> ServerCommand(const std::string& folder, const std::string& name, const std::string& version,
                                       uint16_t port, const std::vector<std::string>& extra) {
  // The subshell in the background stops the server after 120 seconds if a test never does. `$$`
  // is the process id of the outer shell even inside a subshell, and exec keeps that id for
  // openssl. The name in /proc is checked before the kill, because the id may belong to another
  // process by then. The cd matters twice: for the file names below, and because -WWW serves files
  // from the current directory.
  std::string command = "cd '" + folder +
                        "' || exit 1; (sleep 120; [ \"$(cat /proc/$$/comm 2>/dev/null)\" = openssl ] && kill $$) "
                        "</dev/null >/dev/null 2>&1 & " +
                        "exec openssl s_server -quiet -accept 127.0.0.1:" + std::to_string(port) + " -cert " + name +
                        ".pem -key " + name + ".key -WWW -http_server_binmode -min_protocol " + version +
                        " -max_protocol " + version + " -cipher 'ALL:@SECLEVEL=0' -msg -msgfile " + name + ".msg";
  // Extra words are joined without quoting, so the shell interprets them: a word with a space or a
  // `$` must bring its own quotes.
  for (const std::string& word : extra) command += " " + word;
  return {"/bin/sh", "-c", command + " > " + name + ".out 2>&1"};
}

}  // namespace

// The lambda holds the constructor's parameters by reference, so process_ may call it only while
// the constructor runs.
OpensslServer::OpensslServer(const std::string& folder, const std::string& name, const std::string& version,
                             const std::vector<std::string>& extra)
    : folder_(folder),
      name_(name),
      process_([&](uint16_t port) { return ServerCommand(folder, name, version, port, extra); }, port_) {}

std::string OpensslServer::Address(const std::string& host, const std::string& path) const {
  return "https://" + host + ":" + std::to_string(port_) + path;
}

namespace {

/// A time as the index of openssl ca keeps it.
std::string IndexTime(const ASN1_TIME* time) {
  tm parts{};
  ASN1_TIME_to_tm(time, &parts);
  // Six fields of two digits and the Z make 13 characters, which fit with the closing zero.
  char text[16];
  std::strftime(text, sizeof text, "%y%m%d%H%M%SZ", &parts);
  return text;
}

}  // namespace

// The authority is not used itself; the responder works with the files ca.pem and ca.key in the
// folder.
OcspResponder::OcspResponder(const std::string& folder, const TestAuthority&)
    : folder_(folder), server_([this](const LoopbackServer::Exchange& exchange) { Answer(exchange); }) {
  // Opening for appending creates an empty index if there is none and keeps the entries of an
  // existing one. openssl ocsp fails without the file.
  std::ofstream(folder_ + "/index.txt", std::ios::app);
}

void OcspResponder::Answer(const LoopbackServer::Exchange& exchange) const {
  // Each request has files of its own, as requests may come at once.
  static std::atomic<int> serial = 0;
  // The name includes the folder, and the command below changes into that folder first. The folder
  // therefore has to be an absolute path, as a relative one would be resolved a second time from
  // inside it.
  const std::string name = folder_ + "/ocsp" + std::to_string(++serial);
  std::ofstream(name + ".req", std::ios::binary) << exchange.body;
  const std::string command = "cd '" + folder_ + "' && openssl ocsp -index index.txt -CA ca.pem -rsigner ca.pem " +
                              "-rkey ca.key -ndays 1 -reqin '" + name + ".req' -respout '" + name +
                              ".resp' >/dev/null 2>&1";
  // Any failure of the command, such as a request it cannot parse, reaches the client as status
  // 500 with an empty body.
  if (std::system(command.c_str()) != 0) return exchange.Respond("", "", "500 Internal Server Error");
  exchange.Respond(ReadWhole(name + ".resp"), "Content-Type: application/ocsp-response\r\n");
}

// Adds one line to the index that Answer gives to openssl. The certificate is read from name.pem,
// so it must have been issued before. The responder starts a new openssl for each request, so a
// new entry counts from the next request on.
void OcspResponder::List(const std::string& name, bool revoked) {
  FILE* file = std::fopen((folder_ + "/" + name + ".pem").c_str(), "r");
  X509* certificate = PEM_read_X509(file, nullptr, nullptr, nullptr);
  std::fclose(file);
  BIGNUM* serial = ASN1_INTEGER_to_BN(X509_get0_serialNumber(certificate), nullptr);
  char* hex = BN_bn2hex(serial);
  std::string serial_text = hex;
  if (serial_text.size() % 2) serial_text = "0" + serial_text;
  char* subject = X509_NAME_oneline(X509_get_subject_name(certificate), nullptr, 0);
  // A minute in the past, so that the revocation already holds when the answer is made.
  ASN1_TIME* now = X509_gmtime_adj(nullptr, -60);
  std::ofstream(folder_ + "/index.txt", std::ios::app)
      << (revoked ? "R" : "V") << '\t' << IndexTime(X509_get0_notAfter(certificate)) << '\t'
      << (revoked ? IndexTime(now) : "") << '\t' << serial_text << "\tunknown\t" << subject << '\n';
  ASN1_TIME_free(now);
  OPENSSL_free(subject);
  OPENSSL_free(hex);
  BN_free(serial);
  X509_free(certificate);
}

// Reads the trace that the server writes through -msgfile. While the server runs, the result is
// whatever has reached the file so far.
std::string OpensslServer::Messages() const { return ReadWhole(folder_ + "/" + name_ + ".msg"); }
std::string OpensslServer::Output() const { return ReadWhole(folder_ + "/" + name_ + ".out"); }

namespace {

// The system's configuration leaves finite-field Diffie-Hellman out; the tests want what their priority names.
std::vector<std::string> GnutlsCommand(const std::string& folder, const std::string& name, const std::string& priority,
                                       uint16_t port, const std::vector<std::string>& extra) {
  // Uses the same guard against a forgotten server as ServerCommand, this time looking for the
  // name gnutls-serv. The priority stands in single quotes, so it may contain spaces and signs
  // like `!` but no single quote.
  std::string command =
      "cd '" + folder +
      "' || exit 1; (sleep 120; [ \"$(cat /proc/$$/comm 2>/dev/null)\" = gnutls-serv ] && kill $$) "
      "</dev/null >/dev/null 2>&1 & GNUTLS_SYSTEM_PRIORITY_FILE=/dev/null exec gnutls-serv --http --port " +
      std::to_string(port) + " --x509certfile " + name + ".pem --x509keyfile " + name + ".key --priority '" + priority +
      "'";
  for (const std::string& word : extra) command += " " + word;
  return {"/bin/sh", "-c", command + " > " + name + ".gnutls 2>&1"};
}

}  // namespace

GnutlsServer::GnutlsServer(const std::string& folder, const std::string& name, const std::string& priority,
                           const std::vector<std::string>& extra)
    : folder_(folder),
      name_(name),
      process_([&](uint16_t port) { return GnutlsCommand(folder, name, priority, port, extra); }, port_) {}

std::string GnutlsServer::Address(const std::string& host) const {
  return "https://" + host + ":" + std::to_string(port_) + "/";
}

// The suffix differs from that of OpensslServer, so both servers can use one identity in one
// folder without overwriting each other's output.
std::string GnutlsServer::Output() const { return ReadWhole(folder_ + "/" + name_ + ".gnutls"); }

RecordProxy::RecordProxy(uint16_t server_port, Tamper tamper, HangUp hang_up)
    : server_port_(server_port), tamper_(std::move(tamper)), hang_up_(std::move(hang_up)) {
  // The socket listens before the thread starts, so port_ is final once the constructor returns. A
  // client that connects before the first poll waits in the backlog.
  port_ = ListenOnLoopback(listener_, 8);
  acceptor_ = std::thread([this] { Accept(); });
}

RecordProxy::~RecordProxy() {
  // The order matters. The flag stops the loops, and shutdown wakes the acceptor out of its poll.
  // The acceptor is joined before relays_ is walked, because it is the thread that adds to that
  // list. The listener is closed once no thread uses it any more.
  stopping_ = true;
  shutdown(listener_, SHUT_RDWR);
  acceptor_.join();
  for (std::thread& relay : relays_) relay.join();
  close(listener_);
}

void RecordProxy::Accept() {
  while (!stopping_) {
    pollfd waiting{.fd = listener_, .events = POLLIN};
    // The 50 ms limit lets the loop look at stopping_ regularly even when nobody connects.
    if (poll(&waiting, 1, 50) <= 0) continue;
    const int client = accept(listener_, nullptr, nullptr);
    if (client < 0) continue;
    {
      // Counted before the relay thread exists. If the relay did it itself, FromClient could find
      // a count of zero between the accept and the start of the thread and return too early.
      const std::lock_guard lock(mutex_);
      ++relaying_;
    }
    relays_.emplace_back([this, client] {
      Relay(client);
      const std::lock_guard lock(mutex_);
      --relaying_;
      relay_ended_.notify_all();
    });
  }
}

// Carries bytes both ways for one client. What the client says is recorded and passed on
// unchanged; what the server says is cut into records that go through hang_up_ and tamper_.
// `server` is -1 once that side is gone or if it never answered, and the loop then goes on for the
// client alone.
void RecordProxy::Relay(int client) {
  int server = ConnectTo(server_port_);
  ByteVector from_server;
  uint8_t buffer[16384];
  // After the server has gone, what the client still says (an alert, say) is kept for a while.
  for (int idle_rounds = 0; !stopping_ && (server >= 0 || idle_rounds < 40);) {
    pollfd ends[2] = {{.fd = client, .events = POLLIN}, {.fd = server, .events = POLLIN}};
    if (poll(ends, server >= 0 ? 2 : 1, 50) <= 0) {
      // Counts only rounds without a server. 40 rounds of 50 ms give the client about two seconds
      // of silence before the relay ends.
      idle_rounds += server < 0;
      continue;
    }
    if (ends[0].revents) {
      const ssize_t size = recv(client, buffer, sizeof buffer, 0);
      if (size <= 0) break;
      {
        const std::lock_guard lock(mutex_);
        Append(from_client_, ByteView(buffer, static_cast<size_t>(size)));
      }
      if (server >= 0) WriteAll(server, ByteView(buffer, static_cast<size_t>(size)));
    }
    if (server >= 0 && ends[1].revents) {
      const ssize_t size = recv(server, buffer, sizeof buffer, 0);
      if (size <= 0) {
        close(server);
        server = -1;
        // What the client answers to the last records comes before the end is passed on.
        for (pollfd last{.fd = client, .events = POLLIN}; poll(&last, 1, 200) > 0;) {
          const ssize_t tail = recv(client, buffer, sizeof buffer, 0);
          if (tail <= 0) break;
          const std::lock_guard lock(mutex_);
          Append(from_client_, ByteView(buffer, static_cast<size_t>(tail)));
        }
        // Closes the sending half only. The client sees the end of the stream but can still send
        // an alert, which the loop goes on recording.
        shutdown(client, SHUT_WR);
        continue;
      }
      // A read may end in the middle of a record, so the rest waits here until more bytes complete
      // it.
      Append(from_server, ByteView(buffer, static_cast<size_t>(size)));
      ByteVector out;
      bool hung_up = false;
      while (from_server.size() >= 5) {
        // The last two bytes of the five-byte header hold the length, high byte first: 0x01 and
        // 0x02 mean 258 bytes, so the record takes up 263.
        const size_t length = 5 + (from_server[3] << 8 | from_server[4]);
        if (from_server.size() < length) break;
        // Asked before tamper_, so the record that triggers the hang-up is not passed on. Records
        // ahead of it are already in `out` and are still sent below.
        if (hang_up_ && hang_up_(ByteView(from_server).first(length))) {
          hung_up = true;
          break;
        }
        // The callback appends to `out` what the client is to get, so it can pass a record on,
        // change it, repeat it or leave it out.
        tamper_(ByteView(from_server).first(length), out);
        from_server.erase(from_server.begin(), from_server.begin() + static_cast<ptrdiff_t>(length));
      }
      WriteAll(client, out);
      if (hung_up) {
        close(server);
        server = -1;
        shutdown(client, SHUT_WR);
      }
    }
  }
  close(client);
  if (server >= 0) close(server);
}

ByteVector RecordProxy::FromClient() const {
  std::unique_lock lock(mutex_);
  // A relay that never ends is the test's failure, not a reason to hang.
  relay_ended_.wait_for(lock, std::chrono::seconds(5), [this] { return relaying_ == 0; });
  return from_client_;
}

// Accepts clients and records what they send but never answers, which leaves them waiting for a
// reply.
SilentServer::SilentServer() {
  port_ = ListenOnLoopback(listener_, 8);
  thread_ = std::thread([this] { Serve(); });
}

SilentServer::~SilentServer() {
  stopping_ = true;
  // No shutdown is needed to wake the thread, as its poll returns after 20 ms at the latest.
  thread_.join();
  close(listener_);
}

std::vector<ByteVector> SilentServer::Received() {
  const std::lock_guard lock(mutex_);
  return received_;
}

void SilentServer::Serve() {
  // ends[0] is the listener, and the client at ends[n] has its bytes in received_[n - 1]. Entries
  // are never removed from either list, because that would break the pairing.
  std::vector<pollfd> ends = {{.fd = listener_, .events = POLLIN}};
  while (!stopping_) {
    if (poll(ends.data(), ends.size(), 20) <= 0) continue;
    for (size_t at = 1; at < ends.size(); ++at) {
      if (!ends[at].revents) continue;
      uint8_t buffer[4096];
      const ssize_t size = recv(ends[at].fd, buffer, sizeof buffer, 0);
      // A client that hung up is not listened to any more.
      if (size <= 0) {
        close(ends[at].fd);
        // poll skips negative descriptors and reports no events for them, so the entry keeps its
        // place without being read again.
        ends[at].fd = -1;
        continue;
      }
      const std::lock_guard lock(mutex_);
      Append(received_[at - 1], ByteView(buffer, static_cast<size_t>(size)));
    }
    // New clients are taken after the loop over the old ones, so the list doesn't grow while it is
    // walked.
    if (ends[0].revents) {
      const int client = accept(listener_, nullptr, nullptr);
      if (client < 0) continue;
      ends.push_back({.fd = client, .events = POLLIN});
      const std::lock_guard lock(mutex_);
      received_.emplace_back();
    }
  }
  for (size_t at = 1; at < ends.size(); ++at)
    if (ends[at].fd >= 0) close(ends[at].fd);
}

// Gives the type and the content of each record, without the header. The bytes 21 3 1 0 2 1 0 make
// one record of type 21 with the content 1 0. An incomplete record at the end is dropped.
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

// The length has two bytes, high byte first: 300 bytes give 0x01 and 0x2C. The fragment must stay
// below 65536 bytes, as higher bits of its size are lost. An empty fragment is allowed and gives
// the bare header.
ByteVector MakeRecord(uint8_t type, uint8_t minor, ByteView fragment) {
  ByteVector record = {type, 3, minor, static_cast<uint8_t>(fragment.size() >> 8),
                       static_cast<uint8_t>(fragment.size())};
  Append(record, fragment);
  return record;
}

}  // namespace torvi

#include "security/protocol/record.h"
#include "security/protocol/version_handler.h"
#include "security/protocol/wire.h"

namespace torvi {
namespace {

/// Blocking reads of whole records from one socket, opened with `state` once it is set.
class RecordSocket {
 public:
  explicit RecordSocket(int socket) : socket_(socket) {}

  // Returns nothing when the bytes are no valid record, when five seconds pass in silence or when
  // the client hangs up; callers treat these alike. Parsing starts over from the front of the
  // buffer each time more bytes arrive.
  std::optional<SslRecord> Read() {
    for (;;) {
      SslRecordReader reader;
      ByteView unread(buffer_);
      if (std::optional<SslRecord> record = reader.Next(unread, state_ != nullptr)) {
        // Next moves `unread` past the record it took. What remains of it is the start of the
        // following record and has to stay in the buffer.
        buffer_.erase(buffer_.begin(), buffer_.end() - static_cast<ptrdiff_t>(unread.size()));
        if (!state_) return record;
        return record->Unprotect(*state_);
      }
      if (reader.HasError()) return std::nullopt;
      pollfd waiting{.fd = socket_, .events = POLLIN};
      if (poll(&waiting, 1, 5000) <= 0) return std::nullopt;
      uint8_t bytes[4096];
      const ssize_t size = recv(socket_, bytes, sizeof bytes, 0);
      if (size <= 0) return std::nullopt;
      Append(buffer_, ByteView(bytes, static_cast<size_t>(size)));
    }
  }
  void Write(RecordType type, ProtocolVersion version, ByteView payload) {
    SslRecord record(type, version, ByteVector(payload.begin(), payload.end()));
    // Without a write state the record goes out in the clear, as the handshake needs before
    // change_cipher_spec.
    if (write_state_) record = *record.Protect(*write_state_);
    WriteAll(socket_, record.Serialize());
  }

  // Reading and writing have a state each, because the two directions switch to encryption at
  // different moments. Whoever drives the handshake sets them.
  std::unique_ptr<SslCipherState> state_;
  std::unique_ptr<SslCipherState> write_state_;

 private:
  int socket_;
  ByteVector buffer_;
};

// Big-endian in as few bytes as the number needs, without leading zeros: 65537 becomes 01 00 01.
ByteVector NumberBytes(const EVP_PKEY* key, const char* name) {
  BIGNUM* number = nullptr;
  EVP_PKEY_get_bn_param(key, name, &number);
  ByteVector bytes(static_cast<size_t>(BN_num_bytes(number)));
  BN_bn2bin(number, bytes.data());
  BN_free(number);
  return bytes;
}

/// A DH key pair of a named group, or of a new group of `bits`.
EVP_PKEY* MakeDhKeyPair(const std::string& group, int bits) {
  EVP_PKEY* parameters = nullptr;
  // A positive `bits` wins over the group name. Then a new group is generated and the key is made
  // in it; otherwise `parameters` stays null and the group is set by name below.
  if (bits > 0) {
    EVP_PKEY_CTX* generate = EVP_PKEY_CTX_new_from_name(nullptr, "DH", nullptr);
    EVP_PKEY_paramgen_init(generate);
    EVP_PKEY_CTX_set_dh_paramgen_prime_len(generate, bits);
    EVP_PKEY_CTX_set_dh_paramgen_generator(generate, 2);
    EVP_PKEY_paramgen(generate, &parameters);
    EVP_PKEY_CTX_free(generate);
  }
  EVP_PKEY_CTX* context = parameters ? EVP_PKEY_CTX_new_from_pkey(nullptr, parameters, nullptr)
                                     : EVP_PKEY_CTX_new_from_name(nullptr, "DH", nullptr);
  EVP_PKEY_keygen_init(context);
  if (!parameters) {
    const OSSL_PARAM named[] = {
        OSSL_PARAM_construct_utf8_string(OSSL_PKEY_PARAM_GROUP_NAME, const_cast<char*>(group.c_str()), 0),
        OSSL_PARAM_construct_end()};
    EVP_PKEY_CTX_set_params(context, named);
  }
  EVP_PKEY* key = nullptr;
  EVP_PKEY_keygen(context, &key);
  EVP_PKEY_CTX_free(context);
  EVP_PKEY_free(parameters);
  return key;
}

// One byte of type, three bytes of length, then the body. An empty body gives four bytes, which is
// also the header that readers elsewhere skip with subspan(4).
ByteVector HandshakeMessage(HandshakeType type, ByteView body) {
  WireWriter writer;
  writer.Integer(static_cast<uint8_t>(type), 1);
  writer.Vector(body, 3);
  return std::move(writer.Result());
}

/// A ServerKeyExchange body: the export RSA key's or the Diffie-Hellman group's numbers, signed by `signer` over
/// the randoms and the numbers with MD5 and SHA-1.
ByteVector SignedKeyExchange(EVP_PKEY* signer, EVP_PKEY* offered, bool export_rsa, ByteView client_random,
                             ByteView server_random) {
  // Each number is preceded by its length in two bytes. The same bytes are hashed and sent, so the
  // client can check the signature against what it received.
  WireWriter parameters;
  if (export_rsa)
    for (const char* name : {OSSL_PKEY_PARAM_RSA_N, OSSL_PKEY_PARAM_RSA_E})
      parameters.Vector(NumberBytes(offered, name), 2);
  else
    for (const char* name : {OSSL_PKEY_PARAM_FFC_P, OSSL_PKEY_PARAM_FFC_G, OSSL_PKEY_PARAM_PUB_KEY})
      parameters.Vector(NumberBytes(offered, name), 2);
  ByteVector hashes;
  // The order counts: 16 bytes of MD5 followed by 20 of SHA-1 make the 36 bytes that are signed.
  for (const EVP_MD* md : {EVP_md5(), EVP_sha1()}) {
    ByteVector input(client_random.begin(), client_random.end());
    input.insert(input.end(), server_random.begin(), server_random.end());
    input.insert(input.end(), parameters.Result().begin(), parameters.Result().end());
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    EVP_Digest(input.data(), input.size(), digest, &length, md, nullptr);
    hashes.insert(hashes.end(), digest, digest + length);
  }
  ByteVector signature(512);
  size_t signature_length = signature.size();
  // No digest is set on the context, so the 36 bytes are padded as they are. Naming one would wrap
  // them in a DigestInfo, which signatures of this form don't have before TLS 1.2.
  EVP_PKEY_CTX* sign = EVP_PKEY_CTX_new(signer, nullptr);
  EVP_PKEY_sign_init(sign);
  EVP_PKEY_CTX_set_rsa_padding(sign, RSA_PKCS1_PADDING);
  EVP_PKEY_sign(sign, signature.data(), &signature_length, hashes.data(), hashes.size());
  EVP_PKEY_CTX_free(sign);
  signature.resize(signature_length);
  WireWriter body;
  body.Bytes(parameters.Result());
  body.Vector(signature, 2);
  return std::move(body.Result());
}

/// Whether `signature` signs the MD5 hash of `data` with the key of the DER `certificate`, as an SSL 2.0 client
/// answers a certificate request.
bool SignsMd5Of(ByteView certificate, ByteView signature, ByteView data) {
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int digest_length = 0;
  EVP_Digest(data.data(), data.size(), digest, &digest_length, EVP_md5(), nullptr);
  const X509Certificate signer = DecodeLeadingCertificate(certificate);
  // A certificate that cannot be decoded leaves key and context null. The checks below then stop
  // at the first condition, and the free functions accept null. The digest is named here, so the
  // signature must hold a DigestInfo for MD5, unlike in SignedKeyExchange.
  EVP_PKEY* key = signer ? X509_get_pubkey(signer.get()) : nullptr;
  EVP_PKEY_CTX* verify = key ? EVP_PKEY_CTX_new(key, nullptr) : nullptr;
  const bool verified = verify && EVP_PKEY_verify_init(verify) == 1 &&
                        EVP_PKEY_CTX_set_signature_md(verify, EVP_md5()) == 1 &&
                        EVP_PKEY_verify(verify, signature.data(), signature.size(), digest, digest_length) == 1;
  EVP_PKEY_CTX_free(verify);
  EVP_PKEY_free(key);
  return verified;
}

/// The client's public value in the server's group makes the shared secret y^x mod p.
ByteVector DhSharedSecret(EVP_PKEY* dh, ByteView client_public) {
  ByteVector secret(512);
  BIGNUM* y = BN_bin2bn(client_public.data(), static_cast<int>(client_public.size()), nullptr);
  BIGNUM *p = nullptr, *x = nullptr;
  EVP_PKEY_get_bn_param(dh, OSSL_PKEY_PARAM_FFC_P, &p);
  EVP_PKEY_get_bn_param(dh, OSSL_PKEY_PARAM_PRIV_KEY, &x);
  BIGNUM* shared = BN_new();
  BN_CTX* context = BN_CTX_new();
  BN_mod_exp(shared, y, x, p, context);
  // BN_bn2bin writes no leading zeros. TLS before 1.3 also strips them from the secret, so both
  // ends derive the same keys when the result happens to be shorter than p.
  secret.resize(static_cast<size_t>(BN_bn2bin(shared, secret.data())));
  BN_CTX_free(context);
  BN_free(shared);
  BN_free(p);
  BN_clear_free(x);
  BN_free(y);
  return secret;
}

/// What the client encrypted to `key`.
ByteVector RsaDecrypt(EVP_PKEY* key, ByteView encrypted, int padding = RSA_PKCS1_PADDING) {
  ByteVector secret(std::max<size_t>(512, encrypted.size()));
  // Passed in as the room available and set to the number of bytes written. Without padding
  // removal the result is as long as the key's modulus.
  size_t length = secret.size();
  EVP_PKEY_CTX* context = EVP_PKEY_CTX_new(key, nullptr);
  EVP_PKEY_decrypt_init(context);
  EVP_PKEY_CTX_set_rsa_padding(context, padding);
  EVP_PKEY_decrypt(context, secret.data(), &length, encrypted.data(), encrypted.size());
  EVP_PKEY_CTX_free(context);
  secret.resize(length);
  return secret;
}

}  // namespace

ScriptedServer::ScriptedServer(const std::string& folder, const std::string& name, Script script)
    : script_(std::move(script)) {
  // The identity and the port must be ready before the thread starts, since the thread uses both
  // without a lock.
  key_ = ReadIdentity(folder, name, certificate_);
  port_ = ListenOnLoopback(listener_, 1);
  thread_ = std::thread([this] { Serve(); });
}

ScriptedServer::~ScriptedServer() {
  // Wakes a thread that waits for the next client. The key is freed only after the join, because a
  // connection still being served may need it.
  shutdown(listener_, SHUT_RDWR);
  if (thread_.joinable()) thread_.join();
  close(listener_);
  EVP_PKEY_free(key_);
}

// Like the other getters, waits for the connection in progress and then copies under the lock, as
// Serve may already be taking the next client.
std::pair<uint8_t, uint8_t> ScriptedServer::ClientAlert() {
  WaitUntilIdle();
  const std::lock_guard lock(mutex_);
  return alert_;
}

std::string ScriptedServer::Request() {
  WaitUntilIdle();
  const std::lock_guard lock(mutex_);
  return request_;
}

uint8_t ScriptedServer::OfferedMinor() {
  WaitUntilIdle();
  const std::lock_guard lock(mutex_);
  return offered_minor_;
}

std::vector<uint16_t> ScriptedServer::OfferedSuites() {
  WaitUntilIdle();
  const std::lock_guard lock(mutex_);
  return offered_suites_;
}

int ScriptedServer::Connections() {
  WaitUntilIdle();
  const std::lock_guard lock(mutex_);
  return connections_;
}

void ScriptedServer::WaitUntilIdle() {
  std::unique_lock lock(mutex_);
  // No connection at all also counts as not idle, so a getter called right after the client starts
  // doesn't return early. After ten seconds the getters go on with whatever is there.
  idle_.wait_for(lock, std::chrono::seconds(10), [this] { return !serving_ && connections_ > 0; });
}

void ScriptedServer::Serve() {
  // A client that probes versions may connect several times; each connection is served in turn.
  for (;;) {
    pollfd waiting{.fd = listener_, .events = POLLIN};
    // The thread ends by itself when no client comes for 20 seconds.
    if (poll(&waiting, 1, 20000) <= 0) return;
    const int client = accept(listener_, nullptr, nullptr);
    if (client < 0) return;
    {
      const std::lock_guard lock(mutex_);
      serving_ = true;
      ++connections_;
      // Cleared for each connection, so ClientAlert tells about the last one only.
      alert_ = {0, 0};
    }
    ServeConnection(client);
    close(client);
    const std::lock_guard lock(mutex_);
    serving_ = false;
    idle_.notify_all();
  }
}

/// The version and the suites that a ClientHello offers, for the test to read.
void ScriptedServer::NoteOffer(ByteView hello) {
  // Skips the four-byte message header, then the version, the random and the session id to get to
  // the suites. hello[5] is the minor version, so the caller must have checked for at least six
  // bytes.
  WireReader fields(hello.subspan(4));
  fields.Integer(2);
  fields.Bytes(32);
  fields.Vector(1);
  WireReader suites(fields.Vector(2));
  const std::lock_guard lock(mutex_);
  offered_minor_ = hello[5];
  offered_suites_.clear();
  while (!suites.Failed() && !suites.AtEnd()) offered_suites_.push_back(static_cast<uint16_t>(suites.Integer(2)));
}

// Plays the server's side of one handshake as the script says, takes one request and answers it.
// Each early return leaves the closing to Serve.
void ScriptedServer::ServeConnection(int client) {
  // ClientHello, whole in one record.
  std::optional<SslRecord> hello = RecordSocket(client).Read();
  if (!hello || hello->Type() != RecordType::Handshake || hello->Fragment().size() < 6) return;
  NoteOffer(hello->Fragment());
  // Hangs up without a word on a client that offers too high a version. If it tries again with a
  // lower one, Serve takes that as the next connection.
  if (hello->Fragment()[5] > script_.highest_minor) return;
  RecordSocket socket(client);
  const ProtocolVersion version{3, script_.minor};
  WireReader reader(ByteView(hello->Fragment()).subspan(4));
  reader.Integer(2);
  // A view into the fragment of `hello`, which therefore has to live until the keys are derived.
  const ByteView client_random = reader.Bytes(32);

  SslVersionHandler handler(version);
  // The hash has to cover every handshake message of both sides in the order sent, starting with
  // the ClientHello. One left out or swapped would make the Finished values differ.
  handler.UpdateHandshakeHash(hello->Fragment());
  ByteVector server_random(32, 0x5A);
  WireWriter server_hello;
  server_hello.Integer(version.major, 1);
  server_hello.Integer(version.minor, 1);
  server_hello.Bytes(server_random);
  server_hello.Vector(ByteVector(32, 0x11), 1);
  const bool ephemeral = !script_.dh_group.empty() || script_.dh_bits > 0;
  // A certificate with a Diffie-Hellman key makes the exchange a fixed one.
  const bool fixed_dh = EVP_PKEY_get_base_id(key_) == EVP_PKEY_DHX || EVP_PKEY_get_base_id(key_) == EVP_PKEY_DH;
  // A suite set in the script wins. Otherwise the choice depends on whether the script asks for a
  // Diffie-Hellman group.
  const uint16_t suite_id = script_.suite ? script_.suite : ephemeral ? 0x0033 : 0x002F;
  server_hello.Integer(suite_id, 2);
  server_hello.Integer(0, 1);
  WireWriter chain;
  // The list has a length of its own around that of each certificate. One certificate of 600 bytes
  // makes a list of 603 and a body of 606.
  const size_t list = chain.BeginVector(3);
  chain.Vector(certificate_, 3);
  chain.EndVector(list, 3);
  ByteVector flight;
  // Hashes and queues a message in one step, so the hash can't differ from what is sent. The
  // messages travel together in one record.
  const auto add = [&](HandshakeType type, ByteView body) {
    const ByteVector message = HandshakeMessage(type, body);
    handler.UpdateHandshakeHash(message);
    flight.insert(flight.end(), message.begin(), message.end());
  };
  add(HandshakeType::ServerHello, server_hello.Result());
  if (script_.flood == Script::Flood::AfterHello || script_.flood == Script::Flood::LongCertificate) {
    socket.Write(RecordType::Handshake, version, flight);
    return Flood(client, version.minor);
  }
  add(HandshakeType::Certificate, chain.Result());
  // Two numbers of one byte each, 1 and 3, without a signature, sent whatever the suite is.
  if (script_.server_key_exchange) add(HandshakeType::ServerKeyExchange, std::array<uint8_t, 6>{0, 1, 1, 0, 1, 3});
  const std::unique_ptr<EVP_PKEY, decltype(&EVP_PKEY_free)> dh_key(
      ephemeral ? MakeDhKeyPair(script_.dh_group, script_.dh_bits) : nullptr, EVP_PKEY_free);
  // The key whose private half opens the client's exchange; null means that the exchange is RSA. A
  // fixed key comes with the certificate, so only a key made for this connection is announced in a
  // ServerKeyExchange.
  EVP_PKEY* dh = fixed_dh ? key_ : dh_key.get();
  // An export suite's short key, which the certificate's long one signs.
  const std::unique_ptr<EVP_PKEY, decltype(&EVP_PKEY_free)> export_key(script_.export_key ? EVP_RSA_gen(512) : nullptr,
                                                                       EVP_PKEY_free);
  if (dh_key || export_key)
    add(HandshakeType::ServerKeyExchange, SignedKeyExchange(key_, export_key ? export_key.get() : dh,
                                                            export_key != nullptr, client_random, server_random));
  add(HandshakeType::ServerHelloDone, {});
  socket.Write(RecordType::Handshake, version, flight);
  if (script_.flood == Script::Flood::AfterFlight) return Flood(client, version.minor);

  // The client's key exchange, change_cipher_spec and Finished; or its alert.
  std::optional<SslRecord> record = socket.Read();
  // Notes an alert for ClientAlert and tells the caller to stop. Other records are left alone and
  // give false.
  const auto take_alert = [&](const SslRecord& alert) {
    if (alert.Type() != RecordType::Alert || alert.Fragment().size() != 2) return false;
    const std::lock_guard lock(mutex_);
    alert_ = {alert.Fragment()[0], alert.Fragment()[1]};
    return true;
  };
  if (!record || take_alert(*record)) return;
  ByteVector exchange = record->Fragment();
  // The whole record is hashed as one message, so the client must send its key exchange in a
  // record of its own.
  handler.UpdateHandshakeHash(exchange);
  WireReader exchange_reader(ByteView(exchange).subspan(4));
  // TLS puts a two-byte length before the RSA-encrypted secret, while SSL 3.0 sends it bare. A
  // Diffie-Hellman value has the length in both.
  const ByteView wrapped = version.IsTls() || dh ? exchange_reader.Vector(2) : exchange_reader.Rest();
  const ByteVector pre_master =
      dh ? DhSharedSecret(dh, wrapped) : RsaDecrypt(export_key ? export_key.get() : key_, wrapped);
  // The master secret is derived from the randoms as well, so they must be set first.
  handler.SetRandoms(client_random, server_random);
  handler.ComputeMasterSecret(pre_master);
  const SslCipherSuite& suite = *FindSuiteById(suite_id);
  socket.state_ = std::make_unique<SslCipherState>(suite, version, false);
  socket.write_state_ = std::make_unique<SslCipherState>(suite, version, true);
  const ConnectionKeys keys =
      handler.DeriveKeys(suite, socket.state_->Cipher().KeyLength(), socket.state_->Cipher().IvLength());
  // The states are taken out of the socket again, because change_cipher_spec still travels in the
  // clear in both directions. Each is put back right after the change_cipher_spec of its own
  // direction.
  std::unique_ptr<SslCipherState> read_state = std::move(socket.state_);
  read_state->SetKeys(keys.client);
  socket.write_state_->SetKeys(keys.server);
  std::unique_ptr<SslCipherState> write_state = std::move(socket.write_state_);

  record = socket.Read();  // change_cipher_spec
  if (!record || record->Type() != RecordType::ChangeCipherSpec) return;
  socket.state_ = std::move(read_state);
  record = socket.Read();  // Finished
  if (!record || take_alert(*record)) return;
  handler.UpdateHandshakeHash(record->Fragment());
  // Computed after the client's Finished has been hashed, since the server's Finished covers it
  // too.
  ByteVector verify = handler.FinishedHash(false);
  // One flipped bit is enough for the client to reject the handshake.
  if (script_.wrong_finished) verify[0] ^= 1;
  // Must go out before the write state is installed on the next line, or it would be encrypted.
  socket.Write(RecordType::ChangeCipherSpec, version, std::array<uint8_t, 1>{1});
  socket.write_state_ = std::move(write_state);
  socket.Write(RecordType::Handshake, version, HandshakeMessage(HandshakeType::Finished, verify));

  record = socket.Read();
  if (!record || take_alert(*record)) return;
  {
    const std::lock_guard lock(mutex_);
    request_.assign(record->Fragment().begin(), record->Fragment().end());
  }
  socket.Write(RecordType::ApplicationData, version, AsBytes(script_.response));
  // A warning alert with description 0 is close_notify, which tells the client that the response
  // is complete and was not cut off.
  socket.Write(RecordType::Alert, version, std::array<uint8_t, 2>{1, 0});
}

// Sends handshake records until the client gives up or a minute has passed, and remembers the
// largest amount that got through on any connection.
void ScriptedServer::Flood(int client, uint8_t minor) {
  constexpr uint8_t kHandshakeRecord = 22;
  ByteVector records;
  if (script_.flood == Script::Flood::LongCertificate) {
    // Announces a certificate message of 0xFFFFFF, that is 16777215 bytes. The full records sent
    // after it look like its content, so the client has to decide how much it is ready to collect.
    const uint8_t header[] = {static_cast<uint8_t>(HandshakeType::Certificate), 0xFF, 0xFF, 0xFF};
    WriteAll(client, MakeRecord(kHandshakeRecord, minor, header));
    records = MakeRecord(kHandshakeRecord, minor, ByteVector(kMaxPlainFragment));
  } else {
    // 4096 empty records of five bytes each, 20480 bytes a round. They never complete a message,
    // so they bring the handshake no further.
    for (int i = 0; i < 4096; ++i) Append(records, MakeRecord(kHandshakeRecord, minor, {}));
  }
  // A client that stops reading ends the flood as one that leaves does.
  const timeval patience{.tv_sec = 2};
  setsockopt(client, SOL_SOCKET, SO_SNDTIMEO, &patience, sizeof patience);
  uint64_t flooded = 0;
  for (const auto end = std::chrono::steady_clock::now() + std::chrono::minutes(1);
       std::chrono::steady_clock::now() < end && WriteAll(client, records);) {
    flooded += records.size();
    if (flooded > most_flooded_) most_flooded_ = flooded;
  }
}

}  // namespace torvi

#include "security/protocol/ssl2_record.h"

namespace torvi {
namespace {

/// Blocking reads of whole SSL 2.0 records from one socket.
class Ssl2Socket {
 public:
  explicit Ssl2Socket(int socket) : socket_(socket) {}

  // Like RecordSocket::Read, gives nothing on five seconds of silence or a closed connection.
  // read_ is null until the keys are agreed. One record layer serves both directions for the whole
  // connection, so a new one must not be made per record.
  std::optional<ByteVector> Read() {
    for (;;) {
      ByteView unread(buffer_);
      if (std::optional<Ssl2Record> record = records_.Read(unread)) {
        buffer_.erase(buffer_.begin(), buffer_.end() - static_cast<ptrdiff_t>(unread.size()));
        return records_.Open(read_.get(), *record);
      }
      pollfd waiting{.fd = socket_, .events = POLLIN};
      if (poll(&waiting, 1, 5000) <= 0) return std::nullopt;
      uint8_t bytes[4096];
      const ssize_t size = recv(socket_, bytes, sizeof bytes, 0);
      if (size <= 0) return std::nullopt;
      Append(buffer_, ByteView(bytes, static_cast<size_t>(size)));
    }
  }
  void Write(ByteView message) { WriteAll(socket_, records_.Seal(write_.get(), message)); }

  std::unique_ptr<Ssl2CipherState> read_;
  std::unique_ptr<Ssl2CipherState> write_;

 private:
  int socket_;
  ByteVector buffer_;
  Ssl2RecordLayer records_;
};

}  // namespace

Ssl2Server::Ssl2Server(const std::string& folder, const std::string& name, Script script) : script_(std::move(script)) {
  key_ = ReadIdentity(folder, name, certificate_);
  port_ = ListenOnLoopback(listener_, 1);
  thread_ = std::thread([this] { Serve(); });
}

Ssl2Server::~Ssl2Server() {
  shutdown(listener_, SHUT_RDWR);
  // The getters may have joined the thread already, and joining twice would throw.
  if (thread_.joinable()) thread_.join();
  close(listener_);
  EVP_PKEY_free(key_);
}

std::string Ssl2Server::Request() {
  // Each getter waits for the thread to end and then reads without a lock, which the join makes
  // possible. The thread ends after the scripted number of connections or after 20 seconds without
  // a client, so a getter belongs after the test's last connection.
  if (thread_.joinable()) thread_.join();
  return request_;
}

uint16_t Ssl2Server::ClientError() {
  if (thread_.joinable()) thread_.join();
  return client_error_;
}

uint16_t Ssl2Server::OfferedVersion() {
  if (thread_.joinable()) thread_.join();
  return offered_version_;
}

int Ssl2Server::Resumed() {
  if (thread_.joinable()) thread_.join();
  return resumed_;
}

bool Ssl2Server::ClientCertificateVerified() {
  if (thread_.joinable()) thread_.join();
  return client_certificate_verified_;
}

ByteVector Ssl2Server::MasterKeyPadding() {
  if (thread_.joinable()) thread_.join();
  return master_key_padding_;
}

void Ssl2Server::Serve() {
  for (int connection = 0; connection < script_.connections; ++connection) {
    pollfd waiting{.fd = listener_, .events = POLLIN};
    if (poll(&waiting, 1, 20000) <= 0) return;
    const int client = accept(listener_, nullptr, nullptr);
    if (client < 0) return;
    ServeConnection(client, connection);
  }
}

void Ssl2Server::ServeConnection(int client, int connection) {
  Ssl2Socket socket(client);
  // Returns nothing, so `return finish()` closes the socket and leaves in one statement. Every way
  // out has to go through it, as Serve doesn't close the client.
  const auto finish = [&] { close(client); };
  const auto is_error = [&](ByteView message) {
    // An SSL 2.0 error message is a zero byte and a two-byte code: 0 0 1 is code 1.
    if (message.size() != 3 || message[0] != 0) return false;
    client_error_ = static_cast<uint16_t>(message[1] << 8 | message[2]);
    return true;
  };

  // CLIENT-HELLO: type, version, the three lengths, the kinds, the session id and the challenge.
  std::optional<ByteVector> hello = socket.Read();
  if (!hello || hello->empty() || (*hello)[0] != 1) return finish();
  WireReader reader(*hello);
  reader.Integer(1);
  offered_version_ = static_cast<uint16_t>(reader.Integer(2));
  // The declarators are evaluated from left to right, so the three reads follow the order on the
  // wire.
  const size_t specs_length = reader.Integer(2), id_length = reader.Integer(2), challenge_length = reader.Integer(2);
  const ByteView specs = reader.Bytes(specs_length);
  const ByteView offered_session = reader.Bytes(id_length);
  const ByteVector challenge = [&] {
    const ByteView bytes = reader.Bytes(challenge_length);
    return ByteVector(bytes.begin(), bytes.end());
  }();
  bool offered = false;
  // Cipher kinds take three bytes each. The script's kind must be among them, or the server hangs
  // up.
  for (size_t at = 0; at + 3 <= specs.size(); at += 3) offered |= DecodeInteger(specs.subspan(at, 3)) == script_.kind;
  if (reader.Failed() || !offered) return finish();

  // Differs between connections, starting with sixteen bytes of 0xC1, then 0xC2. It goes into the
  // key material, so a resumed session gets new keys from the old master key.
  const ByteVector connection_id(16, static_cast<uint8_t>(0xC1 + connection));
  // The session of an earlier connection is taken up again: no certificate and no master key.
  const bool hit = !session_master_.empty() && std::ranges::equal(offered_session, kSessionId);
  ByteVector master, argument;
  WireWriter server_hello;
  server_hello.Integer(4, 1);
  // On a hit the certificate type, the certificate length and the length of the cipher list are
  // all 0, and the two fields themselves are left out below. Lengths and fields must agree, or the
  // client would misread the connection id.
  server_hello.Integer(hit ? 1 : 0, 1);
  server_hello.Integer(hit ? 0 : 1, 1);  // X.509 certificate
  server_hello.Integer(kSsl2WireVersion, 2);
  server_hello.Integer(hit ? 0 : static_cast<uint32_t>(certificate_.size()), 2);
  server_hello.Integer(hit ? 0 : 3, 2);
  server_hello.Integer(static_cast<uint32_t>(connection_id.size()), 2);
  if (!hit) {
    server_hello.Bytes(certificate_);
    server_hello.Integer(script_.kind, 3);
  }
  server_hello.Bytes(connection_id);
  socket.Write(server_hello.Result());
  if (hit) {
    ++resumed_;
    master = session_master_;
    argument = session_argument_;
  } else {
    // CLIENT-MASTER-KEY: the kind, the clear part, the encrypted part and the IV.
    std::optional<ByteVector> master_key = socket.Read();
    if (!master_key || is_error(*master_key) || master_key->empty() || (*master_key)[0] != 2) return finish();
    WireReader key_reader(*master_key);
    key_reader.Integer(1);
    const uint32_t kind = key_reader.Integer(3);
    const size_t clear_length = key_reader.Integer(2), encrypted_length = key_reader.Integer(2),
                 argument_length = key_reader.Integer(2);
    const ByteView clear = key_reader.Bytes(clear_length);
    const ByteView encrypted = key_reader.Bytes(encrypted_length);
    const ByteView argument_bytes = key_reader.Bytes(argument_length);
    if (key_reader.Failed() || kind != script_.kind) return finish();
    // Opened without padding, so that the test sees the padding the client made.
    const ByteVector block = RsaDecrypt(key_, encrypted, RSA_NO_PADDING);
    const auto separator = std::find(block.begin() + 2, block.end(), 0);
    if (block.size() < 11 || block[0] != 0 || block[1] != 2 || separator == block.end()) return finish();
    // The block is 00 02, padding without zeros, a 00, then the secret. The padding ends at the
    // first zero found after the second byte.
    master_key_padding_.assign(block.begin() + 2, separator);
    // The clear part comes first: 11 clear and 5 encrypted bytes make a master key of 16. Kinds
    // that encrypt the whole key have an empty clear part.
    master.assign(clear.begin(), clear.end());
    master.insert(master.end(), separator + 1, block.end());
    argument.assign(argument_bytes.begin(), argument_bytes.end());
    // Kept for the next connection, which can then resume and skip this branch.
    session_master_ = master;
    session_argument_ = argument;
  }

  const SslCipherSuite& suite = *FindSuiteByKind(script_.kind);
  const size_t key_length = CreateSslCipher(suite.cipher)->KeyLength();
  // Enough for one key per direction. With keys of 16 bytes the material has 32: the server writes
  // with the first 16 and reads with the last 16.
  const ByteVector material = Ssl2KeyMaterial(master, challenge, connection_id, 2 * key_length);
  // The server writes with the client's read key, the first half.
  socket.write_ = std::make_unique<Ssl2CipherState>(suite, true, ByteView(material).first(key_length), argument);
  socket.read_ = std::make_unique<Ssl2CipherState>(suite, false, ByteView(material).last(key_length), argument);

  // The client's finished message is a 3 and the connection id, already encrypted. Getting it
  // right shows that both sides hold the same keys.
  std::optional<ByteVector> finished = socket.Read();
  if (!finished || is_error(*finished) || finished->empty() || (*finished)[0] != 3 ||
      !std::equal(finished->begin() + 1, finished->end(), connection_id.begin(), connection_id.end()))
    return finish();
  // Returns the client's challenge under the new keys, which proves that the server could open the
  // master key. wrong_verify spoils the last byte.
  ByteVector verify = {5};
  verify.insert(verify.end(), challenge.begin(), challenge.end());
  if (script_.wrong_verify) verify.back() ^= 1;
  socket.Write(verify);
  if (script_.request_certificate) {
    ByteVector request = {7, 1};
    // The request has two bytes already, so this adds a challenge of 16 bytes.
    request.resize(18, 0x77);
    socket.Write(request);
    // Without a certificate this server goes on all the same.
    std::optional<ByteVector> answer = socket.Read();
    if (answer && !is_error(*answer) && !answer->empty() && (*answer)[0] == 8) {
      WireReader certificate_reader(*answer);
      certificate_reader.Integer(2);
      const size_t certificate_length = certificate_reader.Integer(2), response_length = certificate_reader.Integer(2);
      const ByteView client_certificate = certificate_reader.Bytes(certificate_length);
      const ByteView response = certificate_reader.Bytes(response_length);
      // The client signs the key material of both directions, the challenge and the server's
      // certificate, in this order. Starting with the request's third byte leaves out its two
      // header bytes.
      ByteVector signed_bytes(material);
      signed_bytes.insert(signed_bytes.end(), request.begin() + 2, request.end());
      signed_bytes.insert(signed_bytes.end(), certificate_.begin(), certificate_.end());
      client_certificate_verified_ = SignsMd5Of(client_certificate, response, signed_bytes);
    }
  }
  ByteVector server_finished = {6};
  // The id that a later client has to offer for the session to be taken up again.
  server_finished.insert(server_finished.end(), kSessionId.begin(), kSessionId.end());
  socket.Write(server_finished);

  std::optional<ByteVector> request = socket.Read();
  if (!request || is_error(*request)) return finish();
  request_.assign(request->begin(), request->end());
  socket.Write(AsBytes(script_.response));
  finish();
}

// Reads the page as UTF-16 with the low byte first, so 41 00 becomes "A". The casts to uint8_t
// keep bytes from 0x80 up from being sign-extended. An odd byte at the end is ignored, and `i + 1
// < size` also holds for an empty page, where `size - 1` would wrap round.
std::string PageText(const Url& url) {
  const std::string bytes = ReadUrlBytes(url);
  WideString text;
  for (size_t i = 0; i + 1 < bytes.size(); i += 2)
    text.push_back(static_cast<char16_t>(static_cast<uint8_t>(bytes[i]) | static_cast<uint8_t>(bytes[i + 1]) << 8));
  return ToUtf8(text);
}

}  // namespace torvi
