// The secure link against openssl's own server: transfers, resumption, certificate checks and damaged records.
#include <gmock/gmock.h>

#include <filesystem>
#include <fstream>
#include <random>

#include "browsing/tabs/window_commander_manager.h"
#include "prefs/collections/network_prefs.h"
#include "security/certificates/authority_store.h"
#include "support/engine/load_test.h"
#include "tls_test_support.h"

namespace torvi {
namespace {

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
    EXPECT_EQ(Count(messages, ">>> " + shown + ", Handshake [length 004a], ServerHello\n"), 2u) << version;
    // Only the first handshake is a full one: the second resumes, and the server sends no certificate.
    EXPECT_EQ(Count(messages, "], Certificate\n"), 1u) << version;
    EXPECT_THAT(user_.questions, IsEmpty());
  }
}

}  // namespace
}  // namespace torvi
