// Damaged and out-of-place records, against openssl's server behind a tampering proxy and against a scripted one.
#include <gmock/gmock.h>

#include <filesystem>
#include <fstream>
#include <random>

#include "browsing/tabs/window_commander_manager.h"
#include "foundation/time/clock.h"
#include "prefs/collections/network_prefs.h"
#include "security/certificates/authority_store.h"
#include "security/certificates/certificate_manager_context.h"
#include "security/connection/server_record.h"
#include "security/stores/security_options.h"
#include "support/engine/load_test.h"
#include "support/engine/page_test.h"
#include "support/fake_clock.h"
#include "tls_test_support.h"

namespace torvi {
namespace {

using testing::ElementsAre;
using testing::HasSubstr;
using testing::IsEmpty;
using testing::Not;
using testing::Pair;

constexpr uint8_t kHandshake = 22, kApplicationData = 23, kAlert = 21, kChangeCipherSpec = 20;

void Pass(ByteView record, ByteVector& out) { out.insert(out.end(), record.begin(), record.end()); }

/// Answers a certificate question only when the test says so.
struct LateUser : CertificateListener {
  void OnCertificateQuestion(WindowCommander*, const CertificateQuestion&,
                             std::function<void(CertificateAnswer)> answer) override {
    ++questions;
    reply = std::move(answer);
  }
  std::function<void(CertificateAnswer)> reply;
  int questions = 0;
};

/// Accepts every warning: weak suites and SSL 2.0 warn about their protection before they speak.
struct AcceptingUser : CertificateListener {
  void OnCertificateQuestion(WindowCommander*, const CertificateQuestion& question,
                             std::function<void(CertificateAnswer)> reply) override {
    for (const WideString& comment : question.comments) comments.push_back(ToUtf8(comment));
    messages.push_back(ToUtf8(question.message));
    reply(CertificateAnswer::AcceptOnce);
  }
  std::vector<std::string> comments;
  std::vector<std::string> messages;
};

class RecordFaultsTest : public LoadTest {
 protected:
  RecordFaultsTest()
      : folder_(device_.Root() + "/tls"), authority_((std::filesystem::create_directories(folder_), folder_)) {
    EXPECT_EQ(AuthorityStore::Get().AddFromFile(authority_.CertificatePath()), STATUS_OK);
    authority_.Issue("server", {});
    SetCertificateListener(&user_);
  }
  ~RecordFaultsTest() override { SetCertificateListener(nullptr); }

  std::string Through(const RecordProxy& proxy, const std::string& path) const {
    return "https://localhost:" + std::to_string(proxy.Port()) + path;
  }
  static void SetVersions(bool ssl3, bool tls10, bool tls11) {
    NetworkPrefs& prefs = NetworkPrefs::Get();
    ASSERT_EQ(prefs.Write(NetworkPref::EnableSslV3, ssl3), STATUS_OK);
    ASSERT_EQ(prefs.Write(NetworkPref::EnableTlsV10, tls10), STATUS_OK);
    ASSERT_EQ(prefs.Write(NetworkPref::EnableTlsV11, tls11), STATUS_OK);
  }

  std::string folder_;
  TestAuthority authority_;
  AcceptingUser user_;
};

TEST_F(RecordFaultsTest, OneByteHandshakeFragmentsAreJoined) {
  std::string body(100'000, '\0');
  std::ranges::generate(body, std::minstd_rand());
  std::ofstream(folder_ + "/data.bin") << body;
  const OpensslServer server(folder_, "server", "TLSv1");
  // Until the server's change_cipher_spec its records are plain, so they can be cut into single bytes.
  bool encrypted = false;
  const RecordProxy proxy(server.Port(), [&encrypted](ByteView record, ByteVector& out) {
    encrypted |= record[0] == kChangeCipherSpec;
    if (encrypted || record[0] != kHandshake) return Pass(record, out);
    for (uint8_t byte : record.subspan(5)) Pass(MakeRecord(kHandshake, record[2], std::array{byte}), out);
  });
  EXPECT_TRUE(Fetch(Through(proxy, "/data.bin")) == body);
}

// The records that the client writes are no larger than its buffer, which the "Network Buffer Size" setting sizes,
// nor than the protocol allows: a request is cut into records of the whole limit, each sealed with its MAC and
// padding.
TEST_F(RecordFaultsTest, TheClientsRecordsFitItsBuffer) {
  std::ofstream(folder_ + "/page.html") << "page";
  const OpensslServer server(folder_, "server", "TLSv1");
  const struct {
    int setting;
    size_t limit;
  } cases[] = {{8, 8192}, {1, 1024}, {64, 4096}, {40, 16384}};
  for (const auto& each : cases) {
    SCOPED_TRACE(each.setting);
    ASSERT_EQ(NetworkPrefs::Get().Write(NetworkPref::NetworkBufferSize, each.setting), STATUS_OK);
    const RecordProxy proxy(server.Port(), Pass);
    // A request longer than the largest record.
    Load(Through(proxy, "/page.html?" + std::string(20'000, 'x')));
    size_t largest = 0;
    for (const auto& [type, fragment] : SplitRecords(proxy.FromClient()))
      if (type == kApplicationData) largest = std::max(largest, fragment.size());
    EXPECT_GT(largest, each.limit);
    EXPECT_LE(largest, each.limit + 64);
  }
}

TEST_F(RecordFaultsTest, AFlippedBitEndsTheConnectionWithBadRecordMac) {
  std::ofstream(folder_ + "/page.html") << "page";
  const OpensslServer server(folder_, "server", "TLSv1");
  // Nothing follows the damaged record, so the client's answer is not lost to a reset.
  const RecordProxy proxy(server.Port(), [flipped = false](ByteView record, ByteVector& out) mutable {
    if (flipped) return;
    Pass(record, out);
    if (record[0] == kApplicationData) out[out.size() - 3] ^= 0x10, flipped = true;
  });
  const Url url = Load(Through(proxy, "/page.html"));
  EXPECT_FALSE(url.IsLoaded());
  EXPECT_THAT(ToUtf8(url.ErrorMessage()), HasSubstr("(error 20)"));
  // The alert itself is encrypted; it is the last thing the client sent.
  const auto records = SplitRecords(proxy.FromClient());
  ASSERT_FALSE(records.empty());
  EXPECT_EQ(records.back().first, kAlert);
}

TEST_F(RecordFaultsTest, AnEarlyChangeCipherSpecIsUnexpected) {
  const OpensslServer server(folder_, "server", "TLSv1");
  const RecordProxy proxy(server.Port(), [](ByteView record, ByteVector& out) {
    Pass(record, out);
    // Right after the ServerHello, before the certificate.
    if (record[0] == kHandshake && record[5] == 2)
      Pass(MakeRecord(kChangeCipherSpec, record[2], std::array<uint8_t, 1>{1}), out);
  });
  EXPECT_FALSE(Load(Through(proxy, "/page.html")).IsLoaded());
  const auto records = SplitRecords(proxy.FromClient());
  ASSERT_FALSE(records.empty());
  EXPECT_EQ(records.back().first, kAlert);
  EXPECT_EQ(records.back().second, (ByteVector{2, 10}));
}

TEST_F(RecordFaultsTest, AServersFatalAlertIsExplainedToTheUser) {
  const OpensslServer server(folder_, "server", "TLSv1");
  struct Case {
    uint8_t description;
    const char* explanation;
  };
  // A fatal close_notify has nothing to explain; the alerts of the hello's extensions are the protocol's rules.
  for (const Case& c : {Case{40, "could not agree"}, Case{60, "export restrictions"}, Case{70, "protocol version"},
                        Case{112, "broke the rules"}, Case{0, ""}}) {
    // The server's hello is answered by the alert in its place.
    const RecordProxy proxy(server.Port(), [&c](ByteView record, ByteVector& out) {
      if (record[0] == kHandshake)
        return Pass(MakeRecord(kAlert, record[2], std::array<uint8_t, 2>{2, c.description}), out);
      Pass(record, out);
    });
    const Url url = Load(Through(proxy, "/page.html"));
    EXPECT_FALSE(url.IsLoaded()) << int{c.description};
    const std::string message = ToUtf8(url.ErrorMessage());
    if (*c.explanation == '\0') {
      EXPECT_THAT(message, Not(HasSubstr("alert 0"))) << message;
      continue;
    }
    EXPECT_THAT(message, HasSubstr(c.explanation)) << int{c.description};
    EXPECT_THAT(message, HasSubstr("(alert " + std::to_string(c.description) + ").\r\n\r\n" + Through(proxy, "/")))
        << message;
  }
  // With no older protocol on, a refused version is not followed by another hello.
  SetVersions(false, true, true);
  const RecordProxy refusing(server.Port(), [](ByteView record, ByteVector& out) {
    if (record[0] == kHandshake) return Pass(MakeRecord(kAlert, record[2], std::array<uint8_t, 2>{2, 70}), out);
    Pass(record, out);
  });
  EXPECT_FALSE(Load(Through(refusing, "/page.html")).IsLoaded());
  const ByteVector sent = refusing.FromClient();
  int hellos = 0;
  for (size_t at = 0; at + 5 < sent.size(); at += 5 + (size_t{sent[at + 3]} << 8 | sent[at + 4]))
    hellos += sent[at] == kHandshake && sent[at + 5] == 1;
  EXPECT_EQ(hellos, 1);
}

TEST_F(RecordFaultsTest, ASessionEndedWithoutCloseNotifyIsResumedOnlyFromAServerThatAlwaysEndsSo) {
  std::ofstream(folder_ + "/page.html") << "page";
  SetVersions(true, true, false);
  const OpensslServer server(folder_, "server", "TLSv1");
  // Encrypted alerts are known by their record type alone: the client never sees the server's close_notify.
  const RecordProxy proxy(server.Port(), Pass, [](ByteView record) { return record[0] == kAlert; });
  const auto full_handshakes = [&] {
    const std::string messages = server.Messages();
    const std::string certificate = "], Certificate\n";
    size_t count = 0;
    for (size_t at = messages.find(certificate); at != messages.npos; at = messages.find(certificate, at + 1)) ++count;
    return count;
  };
  ASSERT_EQ(Fetch(Through(proxy, "/page.html")), "page");
  const size_t first = full_handshakes();
  ASSERT_EQ(Fetch(Through(proxy, "/page.html")), "page");
  EXPECT_EQ(full_handshakes(), first + 1);
  SslServerRecord::Of(*UrlApi::GetServerNameNarrow("localhost", true), proxy.Port()).known_iis = true;
  ASSERT_EQ(Fetch(Through(proxy, "/page.html")), "page");
  const size_t third = full_handshakes();
  ASSERT_EQ(Fetch(Through(proxy, "/page.html")), "page");
  EXPECT_EQ(full_handshakes(), third);
}

TEST_F(RecordFaultsTest, AWrongFinishedIsAHandshakeFailure) {
  ScriptedServer server(folder_, "server", {.wrong_finished = true});
  const Url url = Load("https://localhost:" + std::to_string(server.Port()) + "/");
  EXPECT_FALSE(url.IsLoaded());
  EXPECT_THAT(server.ClientAlert(), Pair(2, 40));
  EXPECT_EQ(server.Request(), "");
}

TEST_F(RecordFaultsTest, APlainRsaExchangeTakesNoServerKeyExchange) {
  ScriptedServer server(folder_, "server", {.server_key_exchange = true});
  EXPECT_FALSE(Load("https://localhost:" + std::to_string(server.Port()) + "/").IsLoaded());
  EXPECT_THAT(server.ClientAlert(), Pair(2, 10));
}

TEST_F(RecordFaultsTest, NoVersionAboveTheOfferedOneOrSwitchedOffIsAccepted) {
  struct Case {
    bool ssl3, tls10, tls11;
    uint8_t answered;
  };
  for (const Case& c : {Case{true, true, false, 2}, Case{false, true, true, 0}}) {
    SetVersions(c.ssl3, c.tls10, c.tls11);
    ScriptedServer server(folder_, "server", {.minor = c.answered});
    EXPECT_FALSE(Load("https://localhost:" + std::to_string(server.Port()) + "/").IsLoaded());
    EXPECT_THAT(server.ClientAlert(), Pair(2, 40)) << int{c.answered};
  }
}

TEST_F(RecordFaultsTest, AgreesOnEphemeralDiffieHellman) {
  ScriptedServer strong(folder_, "server", {.dh_group = "ffdhe2048"});
  const Url url = Load("https://localhost:" + std::to_string(strong.Port()) + "/");
  EXPECT_EQ(ReadUrlBytes(url), "hello");
  EXPECT_EQ(ToUtf8(url.SecurityText()), "TLS v1.0 128 bit AES (2048 bit DHE_RSA/SHA)");
  EXPECT_EQ(url.GetSecurityLevel(), SecurityLevel::High);
}

TEST_F(RecordFaultsTest, AWeakGroupIsRetriedWithStrongSuitesOnlyAndThenShownAsLowSecurity) {
  // Two weak suites (DES and export RC4) among the selection, which the retry leaves out.
  SecurityOptions::Get().SetSuiteSelection({0x0033, 0x0009, 0x002F, 0x0016, 0x0003}, {});
  ScriptedServer weak(folder_, "server", {.dh_bits = 768});
  const Url url = Load("https://localhost:" + std::to_string(weak.Port()) + "/");
  EXPECT_EQ(ReadUrlBytes(url), "hello");
  // The second hello: the strong suites, those with ephemeral Diffie-Hellman first.
  EXPECT_EQ(weak.OfferedSuites(), (std::vector<uint16_t>{0x0033, 0x0016, 0x002F}));
  EXPECT_EQ(url.GetSecurityLevel(), SecurityLevel::Low);
  EXPECT_EQ(ToUtf8(url.SecurityText()), "TLS v1.0 128 bit AES (768 bit DHE_RSA/SHA)");
  // The user was asked, and told why the protection is weak: the weakness is the message, the reason a comment.
  EXPECT_THAT(user_.messages, testing::ElementsAre("The connection is only weakly protected."));
  EXPECT_THAT(user_.comments, testing::Contains(HasSubstr("key is too short")));
  EXPECT_THAT(user_.comments, testing::Not(testing::Contains(HasSubstr("weakly protected"))));
  EXPECT_TRUE(SslServerRecord::Of(*UrlApi::GetServerNameNarrow("localhost", true), weak.Port()).strong_suites_only);
}

TEST_F(RecordFaultsTest, AServerThatHangsUpOnTlsIsTriedAgainWithSsl30) {
  ScriptedServer server(folder_, "server", {.minor = 0, .highest_minor = 0});
  EXPECT_EQ(Fetch("https://localhost:" + std::to_string(server.Port()) + "/"), "hello");
  EXPECT_EQ(server.OfferedMinor(), 0);
  // Switched off, SSL 3.0 is never offered.
  SetVersions(false, true, true);
  ScriptedServer refusing(folder_, "server", {.minor = 0, .highest_minor = 0});
  EXPECT_FALSE(Load("https://127.0.0.1:" + std::to_string(refusing.Port()) + "/").IsLoaded());
  EXPECT_EQ(refusing.OfferedMinor(), 1);
  // Nor, with no older protocol on, is a lower hello tried: the first hang-up ends the load.
  EXPECT_EQ(refusing.Connections(), 1);
}

TEST_F(RecordFaultsTest, AServerThatSaysNothingIsTriedWithEachOlderHelloAfterSevenSeconds) {
  FakeClock clock;
  SilentServer server;
  MessageHandler handler;
  const Url url = UrlApi::GetUrlNarrow("https://127.0.0.1:" + std::to_string(server.Port()) + "/");
  url.Load(&handler, {}, {});
  // The record's version and the hello's, at bytes 1-2 and 9-10; the SSL 2.0 form has its version at 3-4.
  const std::vector<std::array<uint8_t, 4>> expected = {{3, 1, 3, 1}, {3, 0, 3, 1}, {3, 0, 3, 0}};
  for (size_t hello = 0; hello <= expected.size(); ++hello) {
    ASSERT_TRUE(RunMessagesUntil([&] {
      const std::vector<ByteVector> received = server.Received();
      return received.size() > hello && received[hello].size() > 10;
    })) << hello;
    const ByteVector first = server.Received()[hello];
    if (hello < expected.size()) {
      EXPECT_EQ((std::array{first[1], first[2], first[9], first[10]}), expected[hello]) << hello;
    } else {
      EXPECT_EQ(first[0] & 0x80, 0x80);
      EXPECT_EQ((std::array{first[2], first[3], first[4]}), (std::array<uint8_t, 3>{1, 3, 1}));
    }
    clock.Advance(7000);
  }
  url.StopLoading(&handler);
}

// Each record is handled as it comes, in time that grows with their number, while the engine's messages go on: a
// server that never ends its handshake, with empty records or with anything else, runs out of the time it has.
TEST_F(RecordFaultsTest, AServerThatNeverEndsItsHandshakeRunsOutOfTime) {
  FakeClock clock;
  ScriptedServer server(folder_, "server", {.flood = ScriptedServer::Script::Flood::AfterHello});
  MessageHandler handler;
  const Url url = UrlApi::GetUrlNarrow("https://localhost:" + std::to_string(server.Port()) + "/");
  url.Load(&handler, {}, {});
  ASSERT_TRUE(RunMessagesUntil([&] { return server.MostFlooded() > (8 << 20); }, 60'000));
  clock.Advance(29'000);
  EXPECT_FALSE(RunMessagesUntil([&] { return !url.IsLoading(); }, 200));
  clock.Advance(1'000);
  ASSERT_TRUE(RunMessagesUntil([&] { return !url.IsLoading(); }, 10'000));
  EXPECT_FALSE(url.IsLoaded());
  EXPECT_THAT(ToUtf8(url.ErrorMessage()), HasSubstr("The connection timed out."));
}

// The time that the user takes over a question about the certificate is not the server's.
TEST_F(RecordFaultsTest, TheHandshakesTimeStopsWhileTheUserIsAsked) {
  FakeClock clock;
  authority_.Issue("stranger", {.unknown_issuer = true});
  LateUser user;
  SetCertificateListener(&user);
  ScriptedServer server(folder_, "stranger", {});
  MessageHandler handler;
  const Url url = UrlApi::GetUrlNarrow("https://localhost:" + std::to_string(server.Port()) + "/");
  url.Load(&handler, {}, {});
  ASSERT_TRUE(RunMessagesUntil([&] { return user.reply != nullptr; }));
  clock.Advance(60'000);
  RunMessagesUntil([] { return false; }, 100);
  user.reply(CertificateAnswer::AcceptOnce);
  ASSERT_TRUE(RunMessagesUntil([&] { return !url.IsLoading(); }));
  EXPECT_EQ(ReadUrlBytes(url), "hello");
}

// A message longer than any a server sends is refused at its header, whatever follows, and while the user is asked
// about the certificate only the rest of the server's flight is kept.
TEST_F(RecordFaultsTest, WhatAServerSendsBeyondItsHandshakeIsRefusedAsItComes) {
  ScriptedServer claiming(folder_, "server", {.flood = ScriptedServer::Script::Flood::LongCertificate});
  Url url = Load("https://localhost:" + std::to_string(claiming.Port()) + "/");
  EXPECT_FALSE(url.IsLoaded());
  EXPECT_THAT(ToUtf8(url.ErrorMessage()), HasSubstr("(error 47)"));
  // No more than the sockets between them hold reached the server's side before the client left.
  EXPECT_LT(claiming.MostFlooded(), uint64_t{16 << 20});

  authority_.Issue("stranger", {.unknown_issuer = true});
  LateUser user;
  SetCertificateListener(&user);
  ScriptedServer flooding(folder_, "stranger", {.flood = ScriptedServer::Script::Flood::AfterFlight});
  url = Load("https://localhost:" + std::to_string(flooding.Port()) + "/");
  EXPECT_FALSE(url.IsLoaded());
  EXPECT_THAT(ToUtf8(url.ErrorMessage()), HasSubstr("(error 10)"));
  EXPECT_LT(flooding.MostFlooded(), uint64_t{16 << 20});
  // Another hello would only ask again.
  EXPECT_EQ(user.questions, 1);
}

TEST_F(RecordFaultsTest, AConnectionStopsWaitingForASessionThatIsNeverNegotiated) {
  FakeClock clock;
  SilentServer server;
  ServerName* name = UrlApi::GetServerNameNarrow("127.0.0.1", true);
  SslServerRecord::Of(*name, server.Port()).SetFallback(FallbackState::Tls10, CurrentTimeSeconds());
  MessageHandler handler;
  const std::string address = "https://127.0.0.1:" + std::to_string(server.Port());
  const Url first = UrlApi::GetUrlNarrow(address + "/first");
  const Url second = UrlApi::GetUrlNarrow(address + "/second");
  first.Load(&handler, {}, {});
  second.Load(&handler, {}, {});
  const auto hellos = [&server] {
    return std::ranges::count_if(server.Received(), [](const ByteVector& bytes) { return bytes.size() > 43; });
  };
  ASSERT_TRUE(RunMessagesUntil([&] { return hellos() == 1 && server.Received().size() == 2; }));
  // Twenty-one waits of half a second, then a hello of its own.
  for (int wait = 0; wait < 20; ++wait) clock.Advance(500);
  EXPECT_FALSE(RunMessagesUntil([&] { return hellos() == 2; }, 200));
  clock.Advance(500);
  ASSERT_TRUE(RunMessagesUntil([&] { return hellos() == 2; }));
  // Offered without a session: the session id after the version and random is empty.
  EXPECT_EQ(server.Received()[1][43], 0);
  first.StopLoading(&handler);
  second.StopLoading(&handler);
}

TEST_F(RecordFaultsTest, SpeaksSsl30WhenTlsIsOff) {
  SetVersions(true, false, false);
  ScriptedServer server(folder_, "server", {.minor = 0});
  EXPECT_EQ(Fetch("https://localhost:" + std::to_string(server.Port()) + "/ssl3"), "hello");
  EXPECT_EQ(server.OfferedMinor(), 0);
  EXPECT_THAT(server.Request(), HasSubstr("GET /ssl3 HTTP/1.1"));
  // SSL 3.0 sends an RSA secret without its length, but a Diffie-Hellman value with it.
  ScriptedServer ephemeral(folder_, "server", {.minor = 0, .dh_group = "ffdhe2048"});
  const Url url = Load("https://127.0.0.1:" + std::to_string(ephemeral.Port()) + "/");
  EXPECT_EQ(ReadUrlBytes(url), "hello");
  EXPECT_EQ(ToUtf8(url.SecurityText()), "SSL v3.0 128 bit AES (2048 bit DHE_RSA/SHA)");
}

TEST_F(RecordFaultsTest, SpeaksExportRsaWithItsShortKeyAndDiffieHellmanFromTheCertificate) {
  // Weak suites go out only when the user's selection holds them.
  SecurityOptions::Get().SetSuiteSelection({0x0003, 0x0008, 0x0031}, {});
  authority_.Issue("dh", {.key_type = "DH"});
  struct Case {
    const char* certificate;
    ScriptedServer::Script script;
    const char* shown;
  };
  const Case cases[] = {
      {"server", {.suite = 0x0003, .export_key = true}, "TLS v1.0 40 bit ARC4_40 (512 bit RSA_EXPORT/MD5)Exportable"},
      {"server", {.suite = 0x0008, .export_key = true}, "TLS v1.0 40 bit DES40_CBC (512 bit RSA_EXPORT/SHA)Exportable"},
      {"dh", {.suite = 0x0031}, "TLS v1.0 128 bit AES (2048 bit DH_RSA/SHA)"},
  };
  for (const Case& c : cases) {
    ScriptedServer server(folder_, c.certificate, c.script);
    const Url url = Load("https://127.0.0.1:" + std::to_string(server.Port()) + "/");
    EXPECT_EQ(ReadUrlBytes(url), "hello") << c.shown;
    EXPECT_EQ(ToUtf8(url.SecurityText()), c.shown);
  }
  // A Diffie-Hellman certificate leaves no room for a ServerKeyExchange.
  ScriptedServer replacing(folder_, "dh", {.suite = 0x0031, .export_key = true});
  EXPECT_FALSE(Load("https://127.0.0.1:" + std::to_string(replacing.Port()) + "/").IsLoaded());
  EXPECT_THAT(replacing.ClientAlert(), Pair(2, 10));
  // TLS 1.1 has no export suites.
  SetVersions(true, true, true);
  ScriptedServer exporting(folder_, "server", {.minor = 2, .suite = 0x0003, .export_key = true});
  SslServerRecord::Of(*UrlApi::GetServerNameNarrow("127.0.0.1", true), exporting.Port())
      .SetFallback(FallbackState::Tls11, CurrentTimeSeconds());
  EXPECT_FALSE(Load("https://127.0.0.1:" + std::to_string(exporting.Port()) + "/").IsLoaded());
  EXPECT_THAT(exporting.ClientAlert(), Pair(2, 71));
}

TEST_F(RecordFaultsTest, SpeaksSsl20WithEachCipherKind) {
  ASSERT_EQ(NetworkPrefs::Get().Write(NetworkPref::EnableSslV2, 1), STATUS_OK);
  SetVersions(false, false, false);
  SecurityOptions::Get().SetSuiteSelection({0x002F}, {0x010080, 0x020080, 0x030080, 0x060040, 0x0700C0});
  struct Case {
    uint32_t kind;
    const char* shown;
  };
  for (const Case& c :
       {Case{0x010080, "128 bit ARC4 (1024 bit RSA/MD5)"},
        Case{0x020080, "40 bit ARC4 (1024 bit RSA_EXPORT/MD5)Exportable"},
        Case{0x030080, "128 bit ARC2_CBC (1024 bit RSA/MD5)"}, Case{0x060040, "56 bit DES_CBC (1024 bit RSA/MD5)"},
        Case{0x0700C0, "168 bit DES_EDE3_CBC (1024 bit RSA/MD5)"}}) {
    Ssl2Server server(folder_, "server", {.kind = c.kind});
    const Url url = Load("https://127.0.0.1:" + std::to_string(server.Port()) + "/two");
    EXPECT_EQ(ReadUrlBytes(url), "hello2") << c.shown;
    EXPECT_EQ(ToUtf8(url.SecurityText()), std::string("!!Not Recommended!! SSL v2.0 ") + c.shown);
    EXPECT_THAT(server.Request(), HasSubstr("GET /two HTTP/1.1"));
    EXPECT_EQ(server.OfferedVersion(), 0x0002);
    // Nothing newer is on, so the master key's padding does not say that anything newer is spoken.
    const ByteVector padding = server.MasterKeyPadding();
    ASSERT_GE(padding.size(), 8u);
    EXPECT_NE(ByteVector(padding.end() - 8, padding.end()), ByteVector(8, 3));
  }
}

TEST_F(RecordFaultsTest, AnSsl20ServerAnswersTheSsl20FormOfANewerHello) {
  ASSERT_EQ(NetworkPrefs::Get().Write(NetworkPref::EnableSslV2, 1), STATUS_OK);
  SecurityOptions::Get().SetSuiteSelection({0x002F, 0x0004}, {0x010080});
  Ssl2Server server(folder_, "server", {.request_certificate = true});
  // As after a server that hung up on every SSL 3.0 and TLS hello.
  SslServerRecord::Of(*UrlApi::GetServerNameNarrow("127.0.0.1", true), server.Port())
      .SetFallback(FallbackState::Ssl2Hello, CurrentTimeSeconds());
  EXPECT_EQ(Fetch("https://127.0.0.1:" + std::to_string(server.Port()) + "/"), "hello2");
  EXPECT_EQ(server.OfferedVersion(), 0x0301);
  // TLS is on: the padding of the master key says so, and a server of TLS would refuse this rollback.
  const ByteVector padding = server.MasterKeyPadding();
  ASSERT_GE(padding.size(), 8u);
  EXPECT_EQ(ByteVector(padding.end() - 8, padding.end()), ByteVector(8, 3));
  // Asked for a certificate, the client has none to give over SSL 2.0.
  EXPECT_EQ(server.ClientError(), 2);
}

TEST_F(RecordFaultsTest, AnSsl20AnswerIsRefusedAndExplainedWhileSsl20IsOff) {
  // It answers in SSL 2.0 with a suite of the newer protocols, which the hello offers in its SSL 2.0 form.
  Ssl2Server server(folder_, "server", {.kind = 0x00002F});
  SslServerRecord::Of(*UrlApi::GetServerNameNarrow("127.0.0.1", true), server.Port())
      .SetFallback(FallbackState::Ssl2Hello, CurrentTimeSeconds());
  const Url url = Load("https://127.0.0.1:" + std::to_string(server.Port()) + "/");
  EXPECT_FALSE(url.IsLoaded());
  EXPECT_THAT(ToUtf8(url.ErrorMessage()), HasSubstr("SSL 2.0, which is switched off"));
}

TEST_F(RecordFaultsTest, AnswersAnSsl20RequestForACertificateWithTheOneTheUserChose) {
  ASSERT_EQ(NetworkPrefs::Get().Write(NetworkPref::EnableSslV2, 1), STATUS_OK);
  SetVersions(false, false, false);
  // The user accepts the weak protection, picks the first certificate and knows the master password.
  struct User : AcceptingUser {
    std::optional<WideString> AskPasswordNow(WindowCommander*, const PasswordQuestion&) override { return u"pass"; }
    void OnPasswordRequired(WindowCommander*, const PasswordQuestion&,
                            std::function<void(std::optional<WideString>)> reply) override {
      reply(u"pass");
    }
    void OnClientCertificateChoice(WindowCommander*, const ClientCertificateQuestion&,
                                   std::function<void(std::optional<size_t>)> reply) override {
      reply(0);
    }
  } user;
  SetCertificateListener(&user);
  authority_.Issue("client", {.common_name = "Test User", .alternative_names = {}});
  const std::string both = folder_ + "/client.both.pem";
  std::ofstream(both) << std::ifstream(folder_ + "/client.pem").rdbuf()
                      << std::ifstream(folder_ + "/client.key").rdbuf();
  auto personal = CertificateManagerContext::Open(CertificateManagerContext::Store::Personal);
  ASSERT_TRUE(personal);
  ASSERT_EQ(personal->Import(FromUtf8(both)), STATUS_OK);
  ASSERT_EQ(personal->Commit(), STATUS_OK);

  Ssl2Server server(folder_, "server", {.request_certificate = true});
  EXPECT_EQ(Fetch("https://127.0.0.1:" + std::to_string(server.Port()) + "/"), "hello2");
  EXPECT_TRUE(server.ClientCertificateVerified());
  EXPECT_EQ(server.ClientError(), 0);
  SetCertificateListener(nullptr);
}

TEST_F(RecordFaultsTest, TheNextSsl20ConnectionResumesTheSession) {
  ASSERT_EQ(NetworkPrefs::Get().Write(NetworkPref::EnableSslV2, 1), STATUS_OK);
  SetVersions(false, false, false);
  // A block cipher, whose IV the resumed session takes again.
  SecurityOptions::Get().SetSuiteSelection({0x002F}, {0x0700C0});
  Ssl2Server server(folder_, "server", {.kind = 0x0700C0, .connections = 2});
  const std::string address = "https://127.0.0.1:" + std::to_string(server.Port()) + "/";
  // The server closes after each response, so each load is a connection of its own.
  EXPECT_EQ(Fetch(address), "hello2");
  EXPECT_EQ(Fetch(address), "hello2");
  EXPECT_EQ(server.Resumed(), 1);
}

TEST_F(RecordFaultsTest, AnSsl20ServerThatCannotRepeatTheChallengeIsRefused) {
  ASSERT_EQ(NetworkPrefs::Get().Write(NetworkPref::EnableSslV2, 1), STATUS_OK);
  SetVersions(false, false, false);
  Ssl2Server server(folder_, "server", {.wrong_verify = true});
  EXPECT_FALSE(Load("https://127.0.0.1:" + std::to_string(server.Port()) + "/").IsLoaded());
  EXPECT_EQ(server.Request(), "");
}

class SecureFailurePageTest : public PageTest {
 protected:
  SecureFailurePageTest()
      : folder_(device_.Root() + "/tls"), authority_((std::filesystem::create_directories(folder_), folder_)) {
    EXPECT_EQ(AuthorityStore::Get().AddFromFile(authority_.CertificatePath()), STATUS_OK);
    authority_.Issue("server", {});
    std::ofstream(folder_ + "/page.html") << "secret page";
  }

  std::string folder_;
  TestAuthority authority_;
};

// A handshake that fails with words to explain it shows them in the tab, in place of the page; a closing alert has
// nothing to explain and leaves the tab as it was.
TEST_F(SecureFailurePageTest, AFailedHandshakeShowsWhyInThePagesPlace) {
  const OpensslServer server(folder_, "server", "TLSv1");
  for (const uint8_t description : {0, 40}) {
    const RecordProxy proxy(server.Port(), [description](ByteView record, ByteVector& out) {
      if (record[0] == kHandshake)
        return Pass(MakeRecord(kAlert, record[2], std::array<uint8_t, 2>{2, description}), out);
      Pass(record, out);
    });
    Tab().failures_told.clear();
    const std::string address = "https://localhost:" + std::to_string(proxy.Port()) + "/page.html";
    LoadUrl(address);
    WaitUntilLoaded();
    if (description == 0) {
      EXPECT_THAT(Tab().failures_told, IsEmpty());
      EXPECT_EQ(GetTab().GetCurrentDocument(), nullptr);
      continue;
    }
    EXPECT_THAT(Tab().failures_told, ElementsAre(address));
    EXPECT_THAT(Text(), HasSubstr("The secure connection failed.")) << Text();
    EXPECT_THAT(Text(), HasSubstr("could not agree")) << Text();
    EXPECT_THAT(Text(), Not(HasSubstr("secret page")));
  }
}

}  // namespace
}  // namespace torvi
