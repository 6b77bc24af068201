// The secure link against openssl's own server: transfers, resumption, certificate checks and damaged records.
#include <gmock/gmock.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <random>

#include "browsing/tabs/window_commander_manager.h"
#include "foundation/time/clock.h"
#include "network/socket_comm.h"
#include "prefs/collections/network_prefs.h"
#include "security/certificates/authority_store.h"
#include "security/certificates/certificate_manager_context.h"
#include "security/connection/server_record.h"
#include "security/connection/ssl_options.h"
#include "support/engine/load_test.h"
#include "support/fake_clock.h"
#include "tls_test_support.h"

namespace torvi {
namespace {

using testing::ContainsRegex;
using testing::HasSubstr;
using testing::IsEmpty;
using testing::Not;
using testing::StartsWith;

size_t Count(const std::string& text, const std::string& wanted) {
  size_t count = 0;
  for (size_t at = text.find(wanted); at != text.npos; at = text.find(wanted, at + 1)) ++count;
  return count;
}

/// Answers certificate questions as told, and keeps them.
struct User : CertificateListener {
  void OnCertificateQuestion(WindowCommander*, const CertificateQuestion& question,
                             std::function<void(CertificateAnswer)> reply) override {
    questions.push_back(question);
    reply(answer);
  }
  void OnClientCertificateChoice(WindowCommander*, const ClientCertificateQuestion& question,
                                 std::function<void(std::optional<size_t>)> reply) override {
    client_questions.push_back(question);
    reply(client_choice);
  }
  std::optional<WideString> AskPasswordNow(WindowCommander*, const PasswordQuestion&) override { return u"secret"; }
  void OnPasswordRequired(WindowCommander*, const PasswordQuestion&,
                          std::function<void(std::optional<WideString>)> reply) override {
    reply(u"secret");
  }
  CertificateAnswer answer = CertificateAnswer::Reject;
  std::vector<CertificateQuestion> questions;
  std::optional<size_t> client_choice;
  std::vector<ClientCertificateQuestion> client_questions;
};

class SecureServerTest : public LoadTest {
 protected:
  SecureServerTest()
      : folder_(device_.Root() + "/tls"), authority_((std::filesystem::create_directories(folder_), folder_)) {
    SetCertificateListener(&user_);
  }
  ~SecureServerTest() override { SetCertificateListener(nullptr); }

  void Trust() { ASSERT_EQ(AuthorityStore::Get().AddFromFile(authority_.CertificatePath()), STATUS_OK); }
  void Publish(const std::string& name, const std::string& content) { std::ofstream(folder_ + "/" + name) << content; }
  /// Issues a personal certificate and keeps it, with its key, in the user's store.
  void AddPersonalCertificate(const std::string& name, const std::string& key_type = "RSA") {
    authority_.Issue(name, {.common_name = "Test User", .alternative_names = {}, .key_type = key_type});
    const std::string both = folder_ + "/" + name + ".both.pem";
    std::ofstream(both) << std::ifstream(folder_ + "/" + name + ".pem").rdbuf()
                        << std::ifstream(folder_ + "/" + name + ".key").rdbuf();
    auto personal = CertificateManagerContext::Open(CertificateManagerContext::Store::Personal);
    ASSERT_TRUE(personal);
    ASSERT_EQ(personal->Import(FromUtf8(both)), STATUS_OK);
    ASSERT_EQ(personal->Commit(), STATUS_OK);
  }
  static void EnableTls11() { ASSERT_EQ(NetworkPrefs::Get().Write(NetworkPref::EnableTlsV11, 1), STATUS_OK); }

  std::string folder_;
  TestAuthority authority_;
  User user_;
};

TEST_F(SecureServerTest, BigBodiesArriveWholeAndTheNextConnectionResumes) {
  std::string body(3 << 20, '\0');
  std::ranges::generate(body, std::minstd_rand());
  Publish("big.bin", body);
  Publish("copy.bin", body);
  Trust();
  authority_.Issue("server", {});
  EnableTls11();
  for (const char* version : {"TLSv1", "TLSv1.1"}) {
    UrlApi::ClearPrivateData({.sessions = true});
    const OpensslServer server(folder_, "server", version);
    // The server closes after each response, so every load is a connection of its own.
    EXPECT_TRUE(Fetch(server.Address("localhost", "/big.bin")) == body) << version;
    EXPECT_TRUE(Fetch(server.Address("localhost", "/copy.bin")) == body) << version;
    const std::string messages = server.Messages();
    const std::string shown = version == std::string("TLSv1") ? "TLS 1.0" : "TLS 1.1";
    // A new server is probed: TLS 1.0 without extensions, then with them, then TLS 1.1, each on a connection of
    // its own. A server of TLS 1.1 alone refuses the first hello, and the client goes on to TLS 1.1. The second
    // load resumes the last session, and the server sends no certificate.
    const size_t full = version == std::string("TLSv1") ? 3 : 1;
    EXPECT_EQ(Count(messages, ">>> " + shown + ", Handshake [length 004a], ServerHello\n"), full + 1) << version;
    EXPECT_EQ(Count(messages, "], Certificate\n"), full) << version;
    EXPECT_THAT(user_.questions, IsEmpty());
  }
}

TEST_F(SecureServerTest, AConnectionWaitsForTheSessionThatAnotherIsNegotiatingAndResumesIt) {
  FakeClock clock;
  clock.SetWallMs(
      std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::system_clock::now().time_since_epoch())
          .count());
  Publish("first.html", "first");
  Publish("second.html", "second");
  Trust();
  authority_.Issue("server", {});
  const OpensslServer server(folder_, "server", "TLSv1");
  // Settled, so that the first connection makes one handshake only.
  ServerName* name = UrlApi::GetServerNameNarrow("localhost", true);
  SslServerRecord::Of(*name, server.Port()).SetFallback(FallbackState::Tls10Extensions, CurrentTimeSeconds());
  MessageHandler handler;
  const Url first = UrlApi::GetUrlNarrow(server.Address("localhost", "/first.html"));
  const Url second = UrlApi::GetUrlNarrow(server.Address("localhost", "/second.html"));
  // The server takes one connection at a time, so the second starts once the first has sent its hello.
  first.Load(&handler, {}, {});
  ASSERT_TRUE(RunMessagesUntil([&] { return SslServerRecord::Of(*name, server.Port()).PickSession() != nullptr; }));
  second.Load(&handler, {}, {});
  ASSERT_TRUE(RunMessagesUntil([&] { return !first.IsLoading(); }));
  EXPECT_EQ(ReadUrlBytes(first), "first");
  // The second has not sent its hello yet; half a second later it offers the first one's session.
  EXPECT_TRUE(second.IsLoading());
  clock.Advance(500);
  ASSERT_TRUE(RunMessagesUntil([&] { return !second.IsLoading(); }));
  EXPECT_EQ(ReadUrlBytes(second), "second");
  const std::string messages = server.Messages();
  EXPECT_EQ(Count(messages, ">>> TLS 1.0, Handshake [length 004a], ServerHello\n"), 2);
  EXPECT_EQ(Count(messages, "], Certificate\n"), 1);
}

TEST_F(SecureServerTest, AServerAnswersTheSsl2FormOfTheHelloInTls) {
  Publish("page.html", "over TLS");
  Trust();
  authority_.Issue("server", {});
  const OpensslServer server(folder_, "server", "TLSv1");
  // As after a server that hung up on every SSL 3.0 and TLS hello.
  ServerName* name = UrlApi::GetServerNameNarrow("127.0.0.1", true);
  SslServerRecord::Of(*name, server.Port()).SetFallback(FallbackState::Ssl2Hello, CurrentTimeSeconds());
  EXPECT_EQ(Fetch(server.Address("127.0.0.1", "/page.html")), "over TLS");
  // The server logs the hello as a record of no version it knows: an SSL 2.0 CLIENT-HELLO offering TLS 1.0.
  // Its length depends on the SSL 2.0 kinds offered, which a new profile leaves off.
  EXPECT_THAT(server.Messages(),
              ContainsRegex("\\(version=2, content_type=0\\) \\[length 00[0-9a-f]{2}\\]\n    01 03 01 "));
  EXPECT_TRUE(SslServerRecord::Of(*name, server.Port()).speaks_tls);
}

TEST_F(SecureServerTest, SendsTheClientCertificateThatTheUserChoseAndSignsTheHandshake) {
  Publish("page.html", "for members");
  Trust();
  authority_.Issue("server", {});
  AddPersonalCertificate("client");
  // The server refuses a client without a certificate of this authority, and resumes no session.
  const std::vector<std::string> verify = {"-Verify", "1", "-CAfile", "ca.pem", "-no_cache"};
  const OpensslServer server(folder_, "server", "TLSv1", verify);
  user_.client_choice = 0;
  const Url url = Load(server.Address("127.0.0.1", "/page.html"));
  EXPECT_EQ(ReadUrlBytes(url), "for members");
  // The security information shows what the client sent for itself.
  const std::string page = PageText(url.SecurityInformation());
  EXPECT_THAT(page.substr(std::min(page.find("<clientcertchain>"), page.size())), HasSubstr("<cn>Test User</cn>"));
  ASSERT_EQ(user_.client_questions.size(), 1u);
  ASSERT_EQ(user_.client_questions[0].candidates.size(), 1u);
  EXPECT_EQ(user_.client_questions[0].candidates[0].short_name, u"Test User");
  EXPECT_THAT(ToUtf8(user_.client_questions[0].candidates[0].details),
              HasSubstr("\r\nProtection : TLS v1.0   TLS v1.0 "));
  EXPECT_THAT(server.Messages(), HasSubstr("], CertificateVerify\n"));
  // The choice stands for the next full handshake with the server, until certificate decisions are forgotten.
  EXPECT_EQ(Fetch(server.Address("127.0.0.1", "/page.html")), "for members");
  EXPECT_EQ(user_.client_questions.size(), 1u);
  UrlApi::ClearPrivateData({.certificate_decisions = true});
  EXPECT_EQ(Fetch(server.Address("127.0.0.1", "/page.html")), "for members");
  EXPECT_EQ(user_.client_questions.size(), 2u);

  // Declined, no certificate goes, and this server ends the handshake.
  user_.client_choice = std::nullopt;
  const OpensslServer strict(folder_, "server", "TLSv1", verify);
  EXPECT_NE(Fetch(strict.Address("127.0.0.1", "/page.html")), "for members");
  EXPECT_EQ(user_.client_questions.size(), 3u);
  EXPECT_THAT(strict.Messages(), Not(HasSubstr("CertificateVerify")));
}

/// The top of a chain of links: keeps the progress reports that come up.
struct ProgressRecorder : ProtocolComm {
  void SetProgressInformation(ProgressKind kind, uint64_t, WideView) override { kinds.push_back(kind); }
  void ConnectionEstablished() override { established = true; }
  std::vector<ProgressKind> kinds;
  bool established = false;
};

// A connection that no page asked for has no address to show: what the user reads of a certificate starts with
// the connection's protection.
TEST_F(SecureServerTest, ACertificateQuestionWithoutAPageStartsWithTheProtection) {
  authority_.Issue("server", {.unknown_issuer = true});
  const OpensslServer server(folder_, "server", "TLSv1");
  ServerName* name = UrlApi::GetServerNameNarrow("localhost", true);
  SslServerRecord::Of(*name, server.Port()).SetFallback(FallbackState::Tls10, CurrentTimeSeconds());
  ProgressRecorder top;
  CommPtr<> link = SslConnectionCreate(*name, server.Port());
  link->AttachLower(MakeComm<SocketComm>(*name, server.Port()));
  top.AttachLower(std::move(link));
  top.Load();
  ASSERT_TRUE(RunMessagesUntil([&] { return !user_.questions.empty(); }));
  top.Stop();
  ASSERT_THAT(user_.questions[0].certificates, Not(IsEmpty()));
  EXPECT_THAT(ToUtf8(user_.questions[0].certificates[0].details), StartsWith("Protection : TLS v1.0   TLS v1.0 "));
}

TEST_F(SecureServerTest, ALinkMadeWithoutAPortIsForTheSecurePort) {
  ServerName* name = UrlApi::GetServerNameNarrow("bank.example", true);
  ASSERT_TRUE(SslConnectionCreate(*name, 0));
  EXPECT_EQ(name->SecureStates().count(0), 0u);
  EXPECT_EQ(name->SecureStates().count(443), 1u);
}

TEST_F(SecureServerTest, AClientCertificateSentToNewerIisFinishesTheConnectionAfterItsRequest) {
  Trust();
  authority_.Issue("server", {});
  AddPersonalCertificate("client");
  const OpensslServer server(folder_, "server", "TLSv1", {"-Verify", "1", "-CAfile", "ca.pem"});
  ServerName* name = UrlApi::GetServerNameNarrow("127.0.0.1", true);
  SslServerRecord& record = SslServerRecord::Of(*name, server.Port());
  record.SetFallback(FallbackState::Tls10, CurrentTimeSeconds());
  user_.client_choice = 0;
  for (const bool iis_5 : {false, true}) {
    record.MarkServerSoftware(iis_5);
    UrlApi::ClearPrivateData({.sessions = true});
    ProgressRecorder top;
    CommPtr<> link = SslConnectionCreate(*name, server.Port());
    link->AttachLower(MakeComm<SocketComm>(*name, server.Port()));
    top.AttachLower(std::move(link));
    top.Load();
    ASSERT_TRUE(RunMessagesUntil([&] { return top.established; })) << iis_5;
    EXPECT_EQ(std::ranges::count(top.kinds, ProgressKind::FinishConnection), iis_5 ? 1 : 0) << iis_5;
    top.Stop();
  }
}

TEST_F(SecureServerTest, SpeaksRc4AndTripleDesWithAServerThatWantsAClientCertificate) {
  Trust();
  authority_.Issue("server", {});
  AddPersonalCertificate("client");
  user_.client_choice = 0;
  EnableTls11();
  struct Case {
    const char* cipher;
    const char* mac;
    const char* shown;
  };
  for (const char* version : {"VERS-TLS1.0", "VERS-TLS1.1"})
    for (const Case& c : {Case{"ARCFOUR-128", "MD5", "128 bit ARC4 (1024 bit RSA/MD5)"},
                          Case{"ARCFOUR-128", "SHA1", "128 bit ARC4 (1024 bit RSA/SHA)"},
                          Case{"3DES-CBC", "SHA1", "168 bit 3DES_EDE_CBC (1024 bit RSA/SHA)"}}) {
      const std::string priority =
          std::string("NONE:+") + version + ":+RSA:+" + c.cipher + ":+" + c.mac + ":+COMP-NULL:+SIGN-ALL";
      const GnutlsServer server(folder_, "server", priority,
                                {"--require-client-cert", "--verify-client-cert", "--x509cafile", "ca.pem"});
      const Url url = Load(server.Address("127.0.0.1"));
      EXPECT_TRUE(url.IsLoaded()) << priority << server.Output();
      EXPECT_THAT(ReadUrlBytes(url), HasSubstr("Test User")) << priority;
      EXPECT_THAT(ToUtf8(url.SecurityText()), HasSubstr(c.shown)) << priority;
    }
}

TEST_F(SecureServerTest, SignsTheHandshakeWithADsaClientKey) {
  Trust();
  authority_.Issue("server", {});
  AddPersonalCertificate("client", "DSA");
  user_.client_choice = 0;
  EnableTls11();
  for (const char* version : {"VERS-TLS1.0", "VERS-TLS1.1"}) {
    const std::string priority = std::string("NONE:+") + version + ":+RSA:+AES-128-CBC:+SHA1:+COMP-NULL:+SIGN-ALL";
    const GnutlsServer server(folder_, "server", priority,
                              {"--require-client-cert", "--verify-client-cert", "--x509cafile", "ca.pem"});
    const Url url = Load(server.Address("127.0.0.1"));
    EXPECT_TRUE(url.IsLoaded()) << priority << server.Output();
    EXPECT_THAT(ReadUrlBytes(url), HasSubstr("Test User")) << priority;
  }
}

TEST_F(SecureServerTest, AgreesOnEphemeralDiffieHellmanSignedByRsaOrDsa) {
  Trust();
  authority_.Issue("rsa", {});
  authority_.Issue("dsa", {.key_type = "DSA"});
  EnableTls11();
  struct Case {
    const char* certificate;
    const char* exchange;
    const char* cipher;
    const char* shown_cipher;
    const char* shown_exchange;
  };
  for (const char* version : {"VERS-TLS1.0", "VERS-TLS1.1"})
    for (const Case& c : {Case{"rsa", "DHE-RSA", "AES-128-CBC", "128 bit AES (", " bit DHE_RSA/SHA)"},
                          Case{"rsa", "DHE-RSA", "3DES-CBC", "168 bit 3DES_EDE_CBC (", " bit DHE_RSA/SHA)"},
                          Case{"dsa", "DHE-DSS", "AES-128-CBC", "128 bit AES (", " bit DHE_DSS/SHA)"},
                          Case{"dsa", "DHE-DSS", "3DES-CBC", "168 bit 3DES_EDE_CBC (", " bit DHE_DSS/SHA)"}}) {
      const std::string priority = std::string("NONE:+") + version + ":+" + c.exchange + ":+" + c.cipher +
                                   ":+SHA1:+COMP-NULL:+SIGN-ALL:+GROUP-FFDHE2048";
      const GnutlsServer server(folder_, c.certificate, priority);
      const Url url = Load(server.Address("127.0.0.1"));
      EXPECT_TRUE(url.IsLoaded()) << priority << server.Output();
      const std::string shown = ToUtf8(url.SecurityText());
      EXPECT_THAT(shown, HasSubstr(c.shown_cipher)) << priority;
      EXPECT_THAT(shown, HasSubstr(c.shown_exchange)) << priority;
    }
}

}  // namespace
}  // namespace torvi
