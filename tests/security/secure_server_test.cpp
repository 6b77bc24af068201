// The secure link against openssl's own server: transfers, resumption, certificate checks and damaged records.
#include <gmock/gmock.h>

#include <filesystem>
#include <fstream>
#include <random>

#include "browsing/tabs/window_commander_manager.h"
#include "foundation/time/clock.h"
#include "prefs/collections/network_prefs.h"
#include "security/certificates/authority_store.h"
#include "security/connection/server_record.h"
#include "support/engine/load_test.h"
#include "tls_test_support.h"

namespace torvi {
namespace {

using testing::ContainsRegex;
using testing::HasSubstr;
using testing::IsEmpty;
using testing::Not;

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
  CertificateAnswer answer = CertificateAnswer::Reject;
  std::vector<CertificateQuestion> questions;
};

class SecureServerTest : public LoadTest {
 protected:
  SecureServerTest()
      : folder_(device_.Root() + "/tls"), authority_((std::filesystem::create_directories(folder_), folder_)) {
    WindowCommanderManager::Get().SetCertificateListener(&user_);
  }
  ~SecureServerTest() override { WindowCommanderManager::Get().SetCertificateListener(nullptr); }

  void Trust() { ASSERT_EQ(AuthorityStore::Get().AddFromFile(authority_.CertificatePath()), STATUS_OK); }
  void Publish(const std::string& name, const std::string& content) { std::ofstream(folder_ + "/" + name) << content; }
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

}  // namespace
}  // namespace torvi
