// What the user is told about a server's certificate, against openssl's own server.
#include <gmock/gmock.h>
#include <openssl/pem.h>
#include <openssl/x509.h>

#include <filesystem>
#include <fstream>

#include "browsing/tabs/window_commander_manager.h"
#include "prefs/collections/network_prefs.h"
#include "security/certificates/authority_store.h"
#include "security/certificates/certificate_manager_context.h"
#include "security/connection/server_record.h"
#include "security/crypto/cipher_suites.h"
#include "security/pages/security_info_page.h"
#include "security/stores/security_options.h"
#include "support/engine/load_test.h"
#include "support/engine/page_test.h"
#include "tls_test_support.h"
#include "url/url_manager.h"

namespace torvi {
namespace {

using testing::HasSubstr;
using testing::IsEmpty;
using testing::Not;
using testing::SizeIs;
using testing::StartsWith;

// Answers each question on the spot with whatever `answer` holds at that moment, so a test sets
// the answer before it loads and looks at the questions afterwards.
struct User : CertificateListener {
  void OnCertificateQuestion(WindowCommander*, const CertificateQuestion& question,
                             std::function<void(CertificateAnswer)> reply) override {
    // Recorded before the reply, since the reply may carry the connection further at once.
    questions.push_back(question);
    reply(answer);
  }
  // Rejecting is the default, so a question that a test did not expect also stops its page from
  // loading.
  CertificateAnswer answer = CertificateAnswer::Reject;
  std::vector<CertificateQuestion> questions;
};

// Joins the comments one to a line, for tests that look for a warning without caring which comment
// holds it.
std::string Comments(const CertificateQuestion& question) {
  std::string text;
  for (const WideString& comment : question.comments) text += ToUtf8(comment) + "\n";
  return text;
}

std::string ToPem(const std::string& der) {
  // d2i_X509 moves the pointer it is given past what it has read, so it gets this one of its own.
  const auto* position = reinterpret_cast<const unsigned char*>(der.data());
  X509* certificate = d2i_X509(nullptr, &position, static_cast<long>(der.size()));
  BIO* out = BIO_new(BIO_s_mem());
  PEM_write_bio_X509(out, certificate);
  char* data = nullptr;
  const long length = BIO_get_mem_data(out, &data);
  // The data belongs to the memory BIO and goes with it, so it is copied before BIO_free.
  std::string pem(data, static_cast<size_t>(length));
  BIO_free(out);
  X509_free(certificate);
  return pem;
}

// Records of type 23 carry application data, which is where the request would travel. Handshake
// and alert records from the client do not count.
bool SentApplicationData(const RecordProxy& proxy) {
  const auto records = SplitRecords(proxy.FromClient());
  return std::ranges::any_of(records, [](const auto& record) { return record.first == 23; });
}

/// The body of the client's last record when it is an alert, else nothing.
ByteVector LastAlertFromClient(const RecordProxy& proxy) {
  const auto records = SplitRecords(proxy.FromClient());
  if (records.empty() || records.back().first != 21) return {};
  // While the connection is not yet encrypted, an alert's body is two bytes, its level and its
  // description, so that a test can compare it with a pair such as 2 and 49.
  return records.back().second;
}

// Relays a record unchanged, for tests that use the proxy merely to see what the client sends.
void PassOn(ByteView record, ByteVector& out) { out.insert(out.end(), record.begin(), record.end()); }

class CertificateCheckTest : public LoadTest {
 protected:
  // The comma expression creates the folder before authority_ is built inside it. It relies on
  // folder_ being declared, and so initialised, ahead of authority_.
  CertificateCheckTest()
      : folder_(device_.Root() + "/tls"), authority_((std::filesystem::create_directories(folder_), folder_)) {
    for (const char* name : {"/page.html", "/accepted.html", "/again.html"})
      std::ofstream(folder_ + name) << "secret page";
    // This trust lasts for the run: after Restart the store no longer holds the authority, and a
    // test that still needs it has to import it.
    EXPECT_EQ(AuthorityStore::Get().AddFromFile(authority_.CertificatePath()), STATUS_OK);
    SetCertificateListener(&user_);
  }
  // The listener is a member of this fixture, so it is withdrawn before the members are destroyed.
  ~CertificateCheckTest() override { SetCertificateListener(nullptr); }

  // Sets the listener again once the engine is back. user_ itself lives on through the restart
  // with its old questions and answer, so tests clear or change them by hand.
  void Restart(const std::function<void()>& while_stopped = {}) {
    RestartEngine(while_stopped);
    SetCertificateListener(&user_);
  }

  std::string folder_;
  TestAuthority authority_;
  User user_;
};

TEST_F(CertificateCheckTest, AGoodChainIsSilent) {
  authority_.Issue("good", {});
  // The key exchange is named in what the user is shown, so the server is held to one: which suite it would pick
  // of those the browser offers differs between its versions.
  const OpensslServer server(folder_, "good", "TLSv1", {"-cipher", "'AES256-SHA:@SECLEVEL=0'"});
  // The one certificate serves both the name and the address, and the page says it was issued to
  // localhost whichever was used.
  for (const char* host : {"localhost", "127.0.0.1"}) {
    const Url url = Load(server.Address(host, "/page.html"));
    EXPECT_EQ(ReadUrlBytes(url), "secret page") << host;
    EXPECT_EQ(url.GetSecurityLevel(), SecurityLevel::High);
    EXPECT_EQ(ToUtf8(url.SecurityText()), "TLS v1.0 256 bit AES (1024 bit RSA/SHA)");
    const std::string page = PageText(url.SecurityInformation());
    for (const char* part :
         {"<protocol>TLS v1.0 256 bit AES (1024 bit RSA/SHA)</protocol>", "<issued_to>localhost</issued_to>",
          "<issued_by>Test Authority</issued_by>", "<subject><cn>localhost</cn>", "<pre><!--    -->",
          "<fingerprint class=\"sha-1\">", "<validatedcertchain>\r\n<certificate>"})
      EXPECT_THAT(page, HasSubstr(part)) << host;
    EXPECT_THAT(page, Not(HasSubstr("<userconfirmedcertificate>")));
    // An XHTML document for small screens, whose elements of its own are read as XML.
    EXPECT_EQ(url.SecurityInformation().MimeType(), "application/xhtml+xml");
    EXPECT_THAT(page, StartsWith("<?xml version=\"1.0\"?>\n<!DOCTYPE html PUBLIC \"-//W3C//DTD XHTML Basic 1.0//EN\""));
    const std::string file = folder_ + "/information.xhtml";
    // The temporary stream closes at the end of this statement, so the file is complete before
    // Python opens it.
    std::ofstream(file, std::ios::binary) << page;
    const std::string well_formed = "python3 -c 'import sys, xml.etree.ElementTree as x; x.parse(sys.argv[1])' ";
    // The parser raises an error on anything that is not well-formed, which ends Python with a
    // status other than 0.
    EXPECT_EQ(std::system((well_formed + "'" + file + "'").c_str()), 0) << host;
  }
  EXPECT_THAT(user_.questions, IsEmpty());
}

TEST_F(CertificateCheckTest, TheInformationPageNamesAnInternationalHostInBothForms) {
  // The cases below expect hosts under de in their decoded form, so the preference is written
  // before any page is generated.
  ASSERT_EQ(NetworkPrefs::Get().Write(NetworkStringPref::IdnaWhiteList, u"de"), STATUS_OK);
  struct Case {
    const char* host;
    const char* certificate_name;
    const char* names;
  };
  // An exact name gives the decoded host alone, a wildcard adds the encoded form, and a plain host
  // under a wildcard has no second form to add. The literals are split after \xBC because a hex
  // escape takes in all hex digits that follow, and the c of "cher" is one.
  for (const Case& c : {
           Case{"xn--bcher-kva.de", "xn--bcher-kva.de",
                "<url>b\xC3\xBC"
                "cher.de</url>:<port>443</port></secureserver></h1>\r\n"},
           Case{"xn--bcher-kva.de", "*.xn--bcher-kva.de",
                "(<servername>b\xC3\xBC"
                "cher.de</servername>), <uniservername>xn--bcher-kva.de</uniservername>"},
           Case{"plain.de", "*.de", "(<servername>plain.de</servername>)</table>"},
       }) {
    // No connection is made: the generator gets a session with nothing but the certificate's name
    // filled in, so the result depends on that name and the host.
    SslSession session;
    session.certificate_name = FromUtf8(c.certificate_name);
    GenerateSecurityInfoPage(session, *UrlManager::Get().GetServerName(c.host, true), 443);
    EXPECT_THAT(PageText(session.security_page.Get()), HasSubstr(c.names)) << c.host << " " << c.certificate_name;
  }
}

TEST_F(CertificateCheckTest, EachProblemWarnsAndARefusalSendsNoRequest) {
  struct Case {
    const char* name;
    CertificateRequest request;
    const char* host;
    // Expected in three places: the question's comments, the refused page's error message and the
    // head of the certificate's details.
    const char* warning;
  };
  const Case cases[] = {
      {"expired", {.valid_from_days = -20, .valid_until_days = -10}, "localhost", "expired on"},
      {"future", {.valid_from_days = 10, .valid_until_days = 20}, "localhost", "is not valid before"},
      {"stranger", {.unknown_issuer = true}, "localhost", "is not known"},
      {"other",
       {.common_name = "other.example", .alternative_names = {"DNS:other.example"}},
       "localhost",
       "is not among the names"},
      {"wildcard",
       {.common_name = "x", .alternative_names = {"DNS:*.localhost"}},
       "localhost",
       "is not among the names"},
      {"address", {.alternative_names = {"IP:127.0.0.2"}}, "127.0.0.1", "is not among the names"},
      // Once the certificate lists DNS names, a common name that matches no longer counts.
      {"common",
       {.common_name = "localhost", .alternative_names = {"DNS:other.example"}},
       "localhost",
       "is not among the names"},
      {"common-address",
       {.common_name = "127.0.0.1", .alternative_names = {"DNS:other.example"}},
       "127.0.0.1",
       "is not among the names"},
      // The name's NUL byte would end a C string: it must not make the name match.
      {"nul",
       {.common_name = "x", .alternative_names = {}, .raw_dns_names = {std::string("localhost\0.evil", 15)}},
       "localhost",
       "is not among the names"},
  };
  for (const Case& c : cases) {
    authority_.Issue(c.name, c.request);
    const OpensslServer server(folder_, c.name, "TLSv1");
    // The browser connects to the proxy's port, not the server's, so what it sends can be
    // inspected later.
    const RecordProxy proxy(
        server.Port(), [](ByteView record, ByteVector& out) { out.insert(out.end(), record.begin(), record.end()); });
    user_.questions.clear();
    user_.answer = CertificateAnswer::Reject;
    const std::string address = "https://" + std::string(c.host) + ":" + std::to_string(proxy.Port());
    // The refused page and the two accepted ones are different files, so none of them can be
    // served from what an earlier load fetched.
    const Url refused = Load(address + "/page.html");
    EXPECT_FALSE(refused.IsLoaded()) << c.name << ToUtf8(refused.ErrorMessage());
    // An assertion, not an expectation, because the lines below read the first question.
    ASSERT_THAT(user_.questions, SizeIs(1))
        << c.name << ToUtf8(refused.ErrorMessage()) << static_cast<int>(refused.GetLoadError());
    EXPECT_THAT(Comments(user_.questions[0]), HasSubstr(c.warning)) << c.name;
    EXPECT_THAT(ToUtf8(refused.ErrorMessage()), HasSubstr(c.warning)) << c.name;
    // Each certificate is shown with the connection's protection and what is wrong, before its details.
    const std::string details = ToUtf8(user_.questions[0].certificates[0].details);
    EXPECT_THAT(details, StartsWith(address + "/page.html\r\nProtection : TLS v1.0   TLS v1.0 ")) << c.name;
    // Cuts the details off at "Version", so that the warning has to stand in the head and not
    // somewhere among the certificate's own fields.
    EXPECT_THAT(details.substr(0, details.find("Version")), HasSubstr(c.warning)) << c.name;
    // Checked before the accepted loads, which go through the same proxy and do send their
    // requests.
    EXPECT_FALSE(SentApplicationData(proxy)) << c.name;

    // Accepted once, the certificate is not asked about again during the run.
    user_.answer = CertificateAnswer::AcceptOnce;
    const Url accepted = Load(address + "/accepted.html");
    EXPECT_EQ(ReadUrlBytes(accepted), "secret page") << c.name;
    // Going on despite a warning marks the page low, although the protection of the connection is
    // the same as ever.
    EXPECT_EQ(accepted.GetSecurityLevel(), SecurityLevel::Low) << c.name;
    EXPECT_THAT(PageText(accepted.SecurityInformation()), HasSubstr("<userconfirmedcertificate>")) << c.name;
    EXPECT_EQ(Fetch(address + "/again.html"), "secret page") << c.name;
    // One question for the refusal and one for the acceptance. The second shows that a plain
    // rejection is not remembered, and /again.html adds none.
    EXPECT_THAT(user_.questions, SizeIs(2)) << c.name;
  }
}

TEST_F(CertificateCheckTest, AWeakSuiteWarnsAboutItsProtection) {
  // Every suite of the table is on, so the user has not lowered security, unless a case leaves out the strong ones.
  std::vector<uint16_t> every_suite;
  // The older SSL 2 suites are left out of the selection.
  for (const SslCipherSuite& suite : AllCipherSuites())
    if (!suite.IsSsl2()) every_suite.push_back(suite.id);
  authority_.Issue("weak", {});
  authority_.Issue("stranger", {.unknown_issuer = true});
  authority_.Issue("expired", {.valid_from_days = -40, .valid_until_days = -10});
  authority_.Issue("elsewhere", {.common_name = "elsewhere.example", .alternative_names = {"DNS:elsewhere.example"}});
  struct Case {
    const char* name;
    const char* certificate;
    // Tells the server which suite to pick and whether to use an export key; an empty script
    // leaves it at its defaults.
    ScriptedServer::Script script;
    std::vector<uint16_t> selection;
    const char* title;
    const char* message;
    std::vector<std::string> lines;       // the first ones, in order; a protection warning's message is not one
    std::pair<uint8_t, uint8_t> refusal;  // the alert sent, as (level, description)
    std::vector<std::string> accepted;    // what the security information lists once the user goes on
  };
  // The first two texts answer the same server: the message blames the settings when the selection
  // holds nothing but the weak suite, and the connection when the strong suites are on as well.
  const char* const weak = "The connection is only weakly protected.";
  const char* const by_choice = "because the security settings allow weak encryption";
  const char* const plain = "The connection is not encrypted.";
  const char* const short_key = "The server's key is too short";
  // The problem that names the dialog also decides the alert. The first case and the unknown
  // issuer use the same export suite, yet the first sends 71 and the other 48, with the weak
  // protection moved down to the first comment line.
  const Case cases[] = {
      {"export",
       "weak",
       {.suite = 0x0003, .export_key = true},
       every_suite,
       "Weak protection",
       weak,
       {short_key},
       {2, 71},
       {"<LowEncryptionlevel/>"}},
      {"export, strong suites left out",
       "weak",
       {.suite = 0x0003, .export_key = true},
       {0x0003},
       "Weak protection",
       by_choice,
       {},
       {2, 71},
       {}},
      // Refusing a plain suite has no TLS alert of its own: the server is told the user cancelled.
      {"no encryption",
       "weak",
       {.suite = 0x0001},
       every_suite,
       "Weak protection",
       plain,
       {weak},
       {2, 90},
       {"<AuthenticationOnly_NoEncryption/><LowEncryptionlevel/>"}},
      // The certificate's own problem names the dialog and says what is in doubt; the weak suite is one more line.
      {"unknown issuer",
       "stranger",
       {.suite = 0x0003, .export_key = true},
       every_suite,
       "Unknown issuer",
       "not issued by an authority that you trust",
       {weak, short_key, "is not known"},
       {2, 48},
       {"<unknownca/>", "<LowEncryptionlevel/>"}},
      {"expired",
       "expired",
       {},
       every_suite,
       "Certificate not valid now",
       "not valid at this time",
       {"expired"},
       {2, 45},
       {"<Certexpired/>"}},
      {"another name",
       "elsewhere",
       {},
       every_suite,
       "Wrong server name",
       "issued for another server",
       {"elsewhere.example"},
       {2, 49},
       {"<ServernameMismatch/>"}},
  };
  for (const Case& c : cases) {
    SecurityOptions::Get().SetSuiteSelection(c.selection, {});
    // A server of an earlier case may have had the same port, and its certificate was accepted for the run.
    UrlApi::ClearPrivateData({.certificate_decisions = true});
    // What the last case left behind would upset the count of one and the reading of the first
    // question.
    user_.questions.clear();
    user_.answer = CertificateAnswer::Reject;
    // The refusal and the acceptance each get a server of their own, so the alert and the request
    // read below belong to the refused connection alone.
    ScriptedServer refusing(folder_, c.certificate, c.script);
    const Url refused = Load("https://127.0.0.1:" + std::to_string(refusing.Port()) + "/");
    EXPECT_FALSE(refused.IsLoaded()) << c.name;
    ASSERT_THAT(user_.questions, SizeIs(1)) << c.name;
    const CertificateQuestion& question = user_.questions[0];
    EXPECT_EQ(ToUtf8(question.title), c.title) << c.name;
    EXPECT_THAT(ToUtf8(question.message), HasSubstr(c.message)) << c.name;
    // More comments than the case lists are allowed, but fewer would let the loop read past the
    // end.
    ASSERT_GE(question.comments.size(), c.lines.size()) << c.name;
    for (size_t i = 0; i < c.lines.size(); ++i)
      EXPECT_THAT(ToUtf8(question.comments[i]), HasSubstr(c.lines[i])) << c.name << " line " << i;
    // The error message repeats the first comment line. The case with the strong suites left out
    // lists no lines, so there the question's own message is looked for.
    EXPECT_THAT(ToUtf8(refused.ErrorMessage()), HasSubstr(c.lines.empty() ? c.message : c.lines[0])) << c.name;
    EXPECT_EQ(refusing.ClientAlert(), c.refusal) << c.name;
    // The refusal comes before any HTTP request has left the browser.
    EXPECT_EQ(refusing.Request(), "") << c.name;

    user_.answer = CertificateAnswer::AcceptOnce;
    ScriptedServer accepting(folder_, c.certificate, c.script);
    const Url accepted = Load("https://127.0.0.1:" + std::to_string(accepting.Port()) + "/");
    EXPECT_EQ(ReadUrlBytes(accepted), "hello") << c.name;
    EXPECT_EQ(accepted.GetSecurityLevel(), SecurityLevel::Low) << c.name;
    const std::string page = PageText(accepted.SecurityInformation());
    // A case with an empty list checks no element here; its page must still load and be marked
    // low.
    for (const std::string& element : c.accepted) EXPECT_THAT(page, HasSubstr(element)) << c.name;
  }
  // A strong suite over a good chain asks nothing.
  SecurityOptions::Get().SetSuiteSelection(every_suite, {});
  user_.questions.clear();
  // The certificate is the one from the export cases. With the default suite it raises no
  // question, so those warnings came from the suite and its key and not from the chain.
  ScriptedServer strong(folder_, "weak", {});
  EXPECT_EQ(Fetch("https://127.0.0.1:" + std::to_string(strong.Port()) + "/"), "hello");
  EXPECT_THAT(user_.questions, IsEmpty());
}

TEST_F(CertificateCheckTest, AForgedSignatureIsFatal) {
  authority_.Issue("forged", {.forged = true});
  const OpensslServer server(folder_, "forged", "TLSv1");
  // If the user were asked, this answer would let the page load. The failure therefore shows that
  // the browser decides by itself.
  user_.answer = CertificateAnswer::AcceptOnce;
  const Url url = Load(server.Address("localhost", "/page.html"));
  EXPECT_FALSE(url.IsLoaded());
  EXPECT_THAT(user_.questions, IsEmpty());
  EXPECT_THAT(ToUtf8(url.ErrorMessage()), HasSubstr("forged"));
}

TEST_F(CertificateCheckTest, AStapledRevocationIsFatalAndAForgedGoodIsNotTaken) {
  authority_.Issue("stapled", {});
  struct Case {
    bool revoked, forged, loads;
  };
  // In turn: a genuine good status, a genuine revocation and a good status with a forged
  // signature. Only the first may load the page.
  for (const Case& c : {Case{false, false, true}, Case{true, false, false}, Case{false, true, false}}) {
    authority_.Answer("stapled", c.revoked, c.forged);
    // A resumed session skips the part of the handshake that carries the certificate and its
    // status, so the next case would never see its new answer.
    UrlApi::ClearPrivateData({.sessions = true});
    const OpensslServer server(folder_, "stapled", "TLSv1", {"-status_file", "stapled.ocsp"});
    const Url url = Load(server.Address("localhost", "/page.html"));
    EXPECT_EQ(url.IsLoaded(), c.loads) << c.revoked << c.forged;
    if (!c.loads) {
      // A revocation is reported as such, while a forged status is reported as a problem with the
      // status itself, since it proves nothing about the certificate.
      EXPECT_THAT(ToUtf8(url.ErrorMessage()), HasSubstr(c.revoked ? "revoked" : "revocation status"));
      // The responder's reason for the revocation is told as well.
      if (c.revoked) {
        EXPECT_THAT(ToUtf8(url.ErrorMessage()), HasSubstr("The certificate's key has been compromised."));
      }
    }
    // Confirms from the server's side that a status was really sent, so the outcome is not due to
    // a handshake without one.
    EXPECT_THAT(server.Messages(), HasSubstr("CertificateStatus"));
  }
  EXPECT_THAT(user_.questions, IsEmpty());
}

// A stapled answer in which the responder declines to say ends the connection; asked of the responder by the browser,
// the same answer only lowers the page's security.
TEST_F(CertificateCheckTest, AStapledAnswerThatTheResponderRefusedIsFatal) {
  authority_.Issue("stapled", {});
  constexpr char kTryLater[] = {0x30, 0x03, 0x0A, 0x01, 0x03};
  // The array has no closing NUL, so sizeof is exactly its five bytes. The stream closes at the
  // end of the statement, before the server reads the file.
  std::ofstream(folder_ + "/stapled.ocsp", std::ios::binary).write(kTryLater, sizeof kTryLater);
  const OpensslServer server(folder_, "stapled", "TLSv1", {"-status_file", "stapled.ocsp"});
  const Url url = Load(server.Address("localhost", "/page.html"));
  EXPECT_THAT(server.Messages(), HasSubstr("CertificateStatus"));
  EXPECT_FALSE(url.IsLoaded());
  EXPECT_THAT(user_.questions, IsEmpty());
}

// The hello asks for the server's stapled status even when the browser asks no responder itself.
TEST_F(CertificateCheckTest, TheHelloAsksForAStapledStatusWhateverTheRevocationSetting) {
  authority_.Issue("stapled", {});
  authority_.Answer("stapled", false, false);
  // Switches off the browser's own questions to responders, before the load whose hello is
  // examined.
  ASSERT_EQ(NetworkPrefs::Get().Write(NetworkPref::OcspValidateCertificates, 0), STATUS_OK);
  const OpensslServer server(folder_, "stapled", "TLSv1", {"-status_file", "stapled.ocsp"});
  EXPECT_TRUE(Load(server.Address("localhost", "/page.html")).IsLoaded());
  // A server may send this message only to a client whose hello asked for a status, so seeing it
  // here shows what the hello contained.
  EXPECT_THAT(server.Messages(), HasSubstr("CertificateStatus"));
}

TEST_F(CertificateCheckTest, AStatusOfAnotherTypeThanOcspIsAnInternalError) {
  authority_.Issue("stapled", {});
  authority_.Answer("stapled", false, false);
  const OpensslServer server(folder_, "stapled", "TLSv1", {"-status_file", "stapled.ocsp"});
  // The server's CertificateStatus becomes one of type 2 with its fixed field of 16 bytes.
  const RecordProxy proxy(server.Port(), [](ByteView record, ByteVector& out) {
    // The two constants are equal but belong to different layers: one is the type of a record, the
    // other the type of a handshake message inside it.
    constexpr uint8_t kHandshakeRecord = 22, kCertificateStatus = 22;
    // Other records pass unchanged. The trailing void() makes the expression void, as insert gives
    // back an iterator and the lambda returns nothing.
    if (record[0] != kHandshakeRecord) return out.insert(out.end(), record.begin(), record.end()), void();
    ByteVector messages;
    // The messages start after the record's header of five bytes, and one record may hold several.
    // The loop goes on while the four bytes of a message header, a type and a length, still fit.
    for (size_t at = 5; at + 4 <= record.size();) {
      // The length has three bytes, highest first: 0, 1 and 2 give 258.
      const size_t length = size_t{record[at + 1]} << 16 | size_t{record[at + 2]} << 8 | record[at + 3];
      if (record[at] == kCertificateStatus) {
        // The new length of 17 counts the status type, 2, and the 16 zero bytes that follow; the
        // four header bytes are not part of it.
        messages.insert(messages.end(), {kCertificateStatus, 0, 0, 17, 2});
        messages.insert(messages.end(), 16, 0);
      } else {
        // A message may run on into the next record. The copy then stops at the end of this one,
        // and the step below takes `at` past the end, which closes the loop.
        messages.insert(messages.end(), record.begin() + at, record.begin() + std::min(record.size(), at + 4 + length));
      }
      at += 4 + length;
    }
    // The replaced message has another length, so the record needs a new header; the minor version
    // byte is taken over from the old one.
    const ByteVector changed = MakeRecord(kHandshakeRecord, record[2], messages);
    out.insert(out.end(), changed.begin(), changed.end());
  });
  EXPECT_FALSE(Load("https://localhost:" + std::to_string(proxy.Port()) + "/page.html").IsLoaded());
  // The server did send a status of its own, so what the browser turned down is the one put in by
  // the proxy.
  EXPECT_THAT(server.Messages(), HasSubstr("CertificateStatus"));
  const auto records = SplitRecords(proxy.FromClient());
  ASSERT_FALSE(records.empty());
  EXPECT_EQ(records.back().first, 21);
  // Level 2 is fatal and 80 is internal_error. The body can be read because the handshake had not
  // reached encryption.
  EXPECT_EQ(records.back().second, (ByteVector{2, 80}));
}

TEST_F(CertificateCheckTest, TheAuthorityFileKeepsTheUsersChoices) {
  Restart();  // forgets the authority trusted for the run
  // Serves as the base for counts and as an index: an imported authority is appended, so it is
  // found at exactly this position.
  const size_t built_in = BuiltInRootCertificates().size();
  EXPECT_EQ(AuthorityStore::Get().Entries().size(), built_in);
  auto context = CertificateManagerContext::Open(CertificateManagerContext::Store::Authorities);
  ASSERT_TRUE(context);
  EXPECT_EQ(context->GetCount(), static_cast<int>(built_in));
  ASSERT_EQ(context->Import(FromUtf8(authority_.CertificatePath())), STATUS_OK);
  ASSERT_EQ(context->GetCount(), static_cast<int>(built_in) + 1);
  EXPECT_EQ(ToUtf8(context->GetItem(static_cast<int>(built_in))->summary.short_name), "Test Authority");
  // The flags are to warn and to allow, in that order: the authority stays usable, but the user is
  // to be asked.
  context->SetFlags(static_cast<int>(built_in), true, true);
  ASSERT_EQ(context->Commit(), STATUS_OK);

  // Warned about: the user is asked even though the chain is good.
  Restart();
  authority_.Issue("good", {});
  // Started once and used up to the refusal further down, as the restarts concern the browser's
  // engine and not this server.
  const OpensslServer server(folder_, "good", "TLSv1");
  user_.answer = CertificateAnswer::Reject;
  EXPECT_FALSE(Load(server.Address("localhost", "/page.html")).IsLoaded());
  ASSERT_THAT(user_.questions, SizeIs(1));
  EXPECT_THAT(Comments(user_.questions[0]), HasSubstr("asked to be warned"));
  // Going on is remembered for the run with what the certificate said, which later connections still show.
  user_.answer = CertificateAnswer::AcceptOnce;
  // The same address as the refused load; the rejection was not kept, so the user is asked again
  // and now goes on.
  const Url accepted = Load(server.Address("localhost", "/page.html"));
  const std::string page = PageText(accepted.SecurityInformation());
  EXPECT_THAT(page, HasSubstr("<userconfirmedcertificate><ConfiguredWarning/></userconfirmedcertificate>"));
  EXPECT_THAT(page, HasSubstr("<issued_to>localhost</issued_to>"));

  // Refused: no question, no page.
  context = CertificateManagerContext::Open(CertificateManagerContext::Store::Authorities);
  // Neither warned about nor allowed, which makes the authority refuse whatever it has signed.
  context->SetFlags(static_cast<int>(built_in), false, false);
  ASSERT_EQ(context->Commit(), STATUS_OK);
  // Ends the run and with it the acceptance just given, so the refusal below rests on the stored
  // flags.
  Restart();
  user_.questions.clear();
  {
    // The block ends the proxy before the next restart.
    const RecordProxy proxy(server.Port(), PassOn);
    EXPECT_FALSE(Load("https://127.0.0.1:" + std::to_string(proxy.Port()) + "/page.html").IsLoaded());
    EXPECT_EQ(LastAlertFromClient(proxy), (ByteVector{2, 49}));  // access_denied
  }
  EXPECT_THAT(user_.questions, IsEmpty());

  // A file that cannot be read is kept aside, never rewritten; the built-in roots serve in its place.
  Restart([&] { device_.WriteFile(u"vycacrt6.dat", "not a data file", Folder::Home); });
  // The imported authority was known from that file alone, so the count falls back to the built-in
  // roots.
  EXPECT_EQ(AuthorityStore::Get().Entries().size(), built_in);
  EXPECT_EQ(device_.ReadFile(u"vycacrt6.dat.unread", Folder::Home), "not a data file");
}

TEST_F(CertificateCheckTest, AnIntermediateKeptAmongTheAuthoritiesWarnsOrRefusesAsTheUserChose) {
  // Written as PEM because the file has two uses: it is imported into the store here and sent by a
  // server further down.
  std::ofstream(folder_ + "/intermediate.pem") << ToPem(authority_.IntermediateDer());
  // May be called repeatedly. The intermediate is imported while the list still holds just the
  // built-in roots; later calls find it as the last entry and change its flags.
  const auto choose = [&](bool warn, bool allow) {
    auto context = CertificateManagerContext::Open(CertificateManagerContext::Store::Authorities);
    ASSERT_TRUE(context);
    if (context->GetCount() == static_cast<int>(BuiltInRootCertificates().size())) {
      ASSERT_EQ(context->Import(FromUtf8(folder_ + "/intermediate.pem")), STATUS_OK);
    }
    context->SetFlags(context->GetCount() - 1, warn, allow);
    ASSERT_EQ(context->Commit(), STATUS_OK);
  };
  authority_.Issue("through", {.from_intermediate = true});
  user_.answer = CertificateAnswer::Reject;

  // Warned about: the chain is good, and the user is asked all the same.
  choose(true, true);
  // This server sends its own certificate alone, so the browser has to take the intermediate from
  // the store, and the warning kept there comes with it.
  const OpensslServer server(folder_, "through", "TLSv1");
  EXPECT_FALSE(Load(server.Address("localhost", "/page.html")).IsLoaded());
  ASSERT_THAT(user_.questions, SizeIs(1));
  EXPECT_THAT(Comments(user_.questions[0]), HasSubstr("asked to be warned"));

  // Refused: a server that sends the intermediate itself is refused without a question.
  choose(false, false);
  // Now the server supplies the intermediate as well. A copy that arrives over the connection must
  // not get round the refusal stored for it.
  const OpensslServer sending(folder_, "through", "TLSv1", {"-cert_chain", "intermediate.pem"});
  user_.questions.clear();
  const RecordProxy proxy(sending.Port(), PassOn);
  EXPECT_FALSE(Load("https://localhost:" + std::to_string(proxy.Port()) + "/page.html").IsLoaded());
  EXPECT_EQ(LastAlertFromClient(proxy), (ByteVector{2, 49}));  // access_denied
  EXPECT_THAT(user_.questions, IsEmpty());
}

TEST_F(CertificateCheckTest, AnExpiredIntermediateIsNamedAndGivesWayToAStoredRenewalOfIt) {
  authority_.Issue("through", {.from_intermediate = true});
  // Signed for the same intermediate as the valid one imported later, but past its dates; the
  // server is made to send this one.
  authority_.WriteExpiredIntermediate(folder_ + "/expired.pem");
  user_.answer = CertificateAnswer::Reject;
  {
    const OpensslServer server(folder_, "through", "TLSv1", {"-cert_chain", "expired.pem"});
    EXPECT_FALSE(Load(server.Address("localhost", "/page.html")).IsLoaded());
    ASSERT_THAT(user_.questions, SizeIs(1));
    // The intermediate is the one that expired; the server's own certificate is good.
    EXPECT_THAT(Comments(user_.questions[0]), HasSubstr("certificate of Test Intermediate expired"));
    // The server's certificate is issued to localhost, so this makes sure that the blame does not
    // fall on it.
    EXPECT_THAT(Comments(user_.questions[0]), Not(HasSubstr("localhost")));
  }
  std::ofstream(folder_ + "/intermediate.pem") << ToPem(authority_.IntermediateDer());
  auto context = CertificateManagerContext::Open(CertificateManagerContext::Store::Authorities);
  ASSERT_TRUE(context);
  ASSERT_EQ(context->Import(FromUtf8(folder_ + "/intermediate.pem")), STATUS_OK);
  ASSERT_EQ(context->Commit(), STATUS_OK);
  user_.questions.clear();
  // The server still sends the expired intermediate, so the page can load without a question only
  // if the browser prefers the valid one from its store.
  const OpensslServer server(folder_, "through", "TLSv1", {"-cert_chain", "expired.pem"});
  const Url url = Load(server.Address("localhost", "/page.html"));
  EXPECT_TRUE(url.IsLoaded()) << ToUtf8(url.ErrorMessage());
  EXPECT_THAT(user_.questions, IsEmpty());
}

TEST_F(CertificateCheckTest, DecisionsTakenForGoodSurviveARestart) {
  authority_.Issue("other", {.common_name = "other.example", .alternative_names = {"DNS:other.example"}});
  authority_.Issue("stranger", {.unknown_issuer = true});
  const OpensslServer other(folder_, "other", "TLSv1");
  const OpensslServer stranger(folder_, "stranger", "TLSv1");
  // Both answers of the remembering kind are used, one for each server, so that the restart has an
  // acceptance and a refusal to carry over.
  user_.answer = CertificateAnswer::AcceptAndRemember;
  EXPECT_EQ(Fetch(other.Address("localhost", "/page.html")), "secret page");
  user_.answer = CertificateAnswer::RejectAndRemember;
  EXPECT_FALSE(Load(stranger.Address("localhost", "/page.html")).IsLoaded());
  // The questions come in the order of the loads, so the first is about the server with the other
  // name.
  ASSERT_THAT(user_.questions, SizeIs(2));
  EXPECT_TRUE(user_.questions[0].may_remember);

  // Neither is asked about again, although the run's own acceptances are gone.
  Restart();
  user_.questions.clear();
  // If the first server were asked about again, this would refuse its page and the fetch below
  // would fail.
  user_.answer = CertificateAnswer::Reject;
  const Url accepted = Load(other.Address("localhost", "/accepted.html"));
  EXPECT_EQ(ReadUrlBytes(accepted), "secret page");
  // A remembered acceptance keeps its mark: the page is still low after the restart.
  EXPECT_EQ(accepted.GetSecurityLevel(), SecurityLevel::Low);
  EXPECT_FALSE(Load(stranger.Address("localhost", "/page.html")).IsLoaded());
  // The refusal applies under the server's other name too, unlike the acceptance, which is tried
  // under another name further down.
  EXPECT_FALSE(Load(stranger.Address("127.0.0.1", "/page.html")).IsLoaded());
  // A refused page looks the same whether the user was asked or not, so the empty list is what
  // shows that the refusal was remembered.
  EXPECT_THAT(user_.questions, IsEmpty());
  // The acceptance holds for the server's name and port it was given for.
  EXPECT_FALSE(Load(other.Address("127.0.0.1", "/page.html")).IsLoaded());
  EXPECT_THAT(user_.questions, SizeIs(1));
}

TEST_F(CertificateCheckTest, TheResponderIsAskedWhenTheServerStaplesNothing) {
  OcspResponder responder(folder_, authority_);
  // A port on which nothing listens stands for a responder that can't be reached.
  const std::string nobody = "http://127.0.0.1:" + std::to_string(FreePort()) + "/";
  struct Case {
    const char* name;
    bool revoked;
    std::string responder;
    bool loads;
    SecurityLevel level;
  };
  // The level of the revoked case is never compared, as its page does not load.
  const Case cases[] = {
      {"good", false, responder.Address(), true, SecurityLevel::High},
      {"revoked", true, responder.Address(), false, SecurityLevel::None},
      // A responder that cannot be reached keeps nobody out, but confirms nothing.
      {"unreachable", false, nobody, true, SecurityLevel::Low},
  };
  for (const Case& c : cases) {
    authority_.Issue(c.name, {.ocsp_responder = c.responder});
    responder.List(c.name, c.revoked);
    const OpensslServer server(folder_, c.name, "TLSv1");
    const Url url = Load(server.Address("localhost", "/page.html"));
    ASSERT_EQ(url.IsLoaded(), c.loads) << c.name << ToUtf8(url.ErrorMessage());
    if (c.loads) {
      EXPECT_EQ(url.GetSecurityLevel(), c.level) << c.name;
      // Compares two truths: the element must be on the page when the level is low and must be
      // absent when it is high.
      EXPECT_EQ(PageText(url.SecurityInformation()).find("<OcspRequestFailed/>") != std::string::npos,
                c.level == SecurityLevel::Low)
          << c.name;
    } else {
      EXPECT_THAT(ToUtf8(url.ErrorMessage()), HasSubstr("revoked"));
    }
    // Nothing was stapled, so the outcome comes from the responder that the certificate names.
    EXPECT_THAT(server.Messages(), Not(HasSubstr("CertificateStatus")));
  }
  // The good and the revoked certificate account for one request each; the unreachable one names
  // an address where this responder does not listen.
  EXPECT_EQ(responder.Requests(), 2);
  EXPECT_THAT(user_.questions, IsEmpty());

  // A good answer holds for a while, also on other connections.
  const OpensslServer server(folder_, "good", "TLSv1");
  EXPECT_EQ(Fetch(server.Address("127.0.0.1", "/page.html")), "secret page");
  EXPECT_EQ(responder.Requests(), 2);

  // A responder that answers with an error status is not taken at its word: the page says why, and as nothing
  // was learnt, the next connection asks again.
  LoopbackServer busy([](const LoopbackServer::Exchange& exchange) {
    exchange.Respond(std::string("\x30\x03\x0A\x01\x03", 5), "Content-Type: application/ocsp-response\r\n");
  });
  authority_.Issue("busy", {.ocsp_responder = busy.Address()});
  size_t asked = 0;
  // The second attempt is what shows that the error status was not kept as an answer.
  for (int attempt = 1; attempt <= 2; ++attempt) {
    const OpensslServer busy_server(folder_, "busy", "TLSv1");
    const Url url = Load(busy_server.Address("localhost", "/page.html"));
    ASSERT_TRUE(url.IsLoaded()) << ToUtf8(url.ErrorMessage());
    EXPECT_EQ(url.GetSecurityLevel(), SecurityLevel::Low);
    const std::string page = PageText(url.SecurityInformation());
    EXPECT_THAT(page, HasSubstr("<OcspResponseFailed reason=\"The revocation server asked to be asked again later."
                                "\"/>\r\n<servercertchain>"));
    // The two elements are kept apart: this one is for a responder that could not be reached, the
    // other for one that answered with an error.
    EXPECT_THAT(page, Not(HasSubstr("<OcspRequestFailed/>")));
    // Any increase will do, as the number of requests per connection is not the point; the count
    // reached becomes the base for the next attempt.
    EXPECT_GT(busy.Requests().size(), asked) << attempt;
    asked = busy.Requests().size();
  }
}

TEST_F(CertificateCheckTest, AnIssuerThatTheServerLeavesOutIsFetchedFromTheAddressItsCertificateNames) {
  // The issuer's certificate, as DER, or as PEM after blank lines.
  const std::string der = authority_.IntermediateDer();
  // Any path other than /missing and /pem gets the DER form. The handler refers to `der`, which is
  // declared first and so outlives this server.
  LoopbackServer issuers([&](const LoopbackServer::Exchange& exchange) {
    if (exchange.Path() == "/missing") return exchange.Respond("", "", "404 Not Found");
    exchange.Respond(exchange.Path() == "/pem" ? "\r\n\n" + ToPem(der) : der,
                     "Content-Type: application/pkix-cert\r\n");
  });
  struct Case {
    const char* name;
    const char* path;
    bool asked;
  };
  // The last field tells whether the user is asked. That happens just when the fetch fails, since
  // the chain then has a gap that nothing fills.
  for (const Case& c : {Case{"der", "/der", false}, Case{"pem", "/pem", false}, Case{"missing", "/missing", true}}) {
    authority_.Issue(c.name, {.from_intermediate = true, .issuer_address = issuers.Address(c.path)});
    // Started without a chain file, so it sends its own certificate and leaves out the
    // intermediate that signed it.
    const OpensslServer server(folder_, c.name, "TLSv1");
    user_.questions.clear();
    user_.answer = CertificateAnswer::Reject;
    const Url url = Load(server.Address("localhost", "/page.html"));
    EXPECT_EQ(url.IsLoaded(), !c.asked) << c.name << ToUtf8(url.ErrorMessage());
    EXPECT_EQ(user_.questions.size(), c.asked ? 1u : 0u) << c.name;
    if (!c.asked) {
      // A chain completed by fetching counts in full, with no mark against the page.
      EXPECT_EQ(url.GetSecurityLevel(), SecurityLevel::High) << c.name;
    }
  }
}

TEST_F(CertificateCheckTest, ASelfSignedRootMayBeInstalledAsAnAuthority) {
  // The certificate is signed with its own key and names localhost both as common name and as
  // alternative name, so its unknown issuer is all there is to ask about.
  ASSERT_EQ(std::system(("cd '" + folder_ +
                         "' && openssl req -x509 -newkey rsa:1024 -nodes -keyout own.key -out own.pem -days 2 "
                         "-subj /CN=localhost -addext subjectAltName=DNS:localhost 2>/dev/null")
                            .c_str()),
            0);
  authority_.Issue("stranger", {.unknown_issuer = true});
  const OpensslServer own(folder_, "own", "TLSv1");
  const OpensslServer stranger(folder_, "stranger", "TLSv1");
  user_.answer = CertificateAnswer::Reject;
  EXPECT_FALSE(Load(stranger.Address("localhost", "/page.html")).IsLoaded());
  ASSERT_THAT(user_.questions, SizeIs(1));
  EXPECT_FALSE(user_.questions[0].may_install) << "only a root that the chain holds can be installed";

  user_.answer = CertificateAnswer::Install;
  // Installing also answers the question at hand: the page loads on the same connection attempt.
  EXPECT_EQ(Fetch(own.Address("localhost", "/page.html")), "secret page");
  ASSERT_THAT(user_.questions, SizeIs(2));
  EXPECT_TRUE(user_.questions[1].may_install);
  Restart();
  user_.questions.clear();
  const Url url = Load(own.Address("localhost", "/again.html"));
  EXPECT_EQ(ReadUrlBytes(url), "secret page");
  // High, where a certificate merely accepted by the user gives low: the chain now ends in an
  // authority of the store.
  EXPECT_EQ(url.GetSecurityLevel(), SecurityLevel::High);
  EXPECT_THAT(user_.questions, IsEmpty());

  // Deleted again, the root is gone at once: the session it began is not resumed, and the user is asked.
  auto context = CertificateManagerContext::Open(CertificateManagerContext::Store::Authorities);
  ASSERT_TRUE(context);
  // The installed root is the last entry. Its name is compared before the deletion, so a wrong
  // index stops the test and no other authority is removed.
  const int last = context->GetCount() - 1;
  ASSERT_EQ(ToUtf8(context->GetItem(last)->summary.short_name), "localhost");
  ASSERT_TRUE(context->Delete(last));
  ASSERT_EQ(context->Commit(), STATUS_OK);
  user_.answer = CertificateAnswer::Reject;
  // No file of this name exists in the folder, which does not matter: the refusal comes before any
  // request is sent.
  EXPECT_FALSE(Load(own.Address("localhost", "/third.html")).IsLoaded());
  EXPECT_THAT(user_.questions, SizeIs(1));
}

/// Remembers for which window each question was asked.
struct WindowRecordingUser : CertificateListener {
  void OnCertificateQuestion(WindowCommander* window, const CertificateQuestion&,
                             std::function<void(CertificateAnswer)> reply) override {
    // The pointers are borrowed and merely compared; a null one is recorded like the others and
    // means that no window asked.
    windows.push_back(window);
    reply(CertificateAnswer::Reject);
  }
  std::vector<WindowCommander*> windows;
};

// Has the same folder, authority and listener as the fixture above, but stands on PageTest, whose
// window can be compared with the one that the question names.
class CertificateWindowTest : public PageTest {
 protected:
  CertificateWindowTest()
      : folder_(device_.Root() + "/tls"), authority_((std::filesystem::create_directories(folder_), folder_)) {
    std::ofstream(folder_ + "/page.html") << "secret page";
    EXPECT_EQ(AuthorityStore::Get().AddFromFile(authority_.CertificatePath()), STATUS_OK);
    SetCertificateListener(&user_);
  }
  ~CertificateWindowTest() override { SetCertificateListener(nullptr); }

  std::string folder_;
  TestAuthority authority_;
  WindowRecordingUser user_;
};

// The question about a tab's page is asked in that tab; one about a load of no window names none.
TEST_F(CertificateWindowTest, TheQuestionNamesTheWindowWhosePageAsks) {
  authority_.Issue("stranger", {.unknown_issuer = true});
  const OpensslServer server(folder_, "stranger", "TLSv1");
  // Loaded through the fixture's window, in contrast to the bare URL load further down, which has
  // just a message handler.
  LoadUrl(server.Address("localhost", "/page.html"));
  WaitUntilLoaded();
  ASSERT_THAT(user_.windows, SizeIs(1));
  EXPECT_EQ(user_.windows[0], &Commander());

  // Uses the address where the tab used the name, so this is a different URL and not the one the
  // tab has already tried.
  const Url url = UrlApi::GetUrlNarrow(server.Address("127.0.0.1", "/page.html"));
  MessageHandler handler;
  url.Load(&handler, {}, {});
  // Messages have to be run for the load to move on; the limit keeps a load that never ends from
  // hanging the test.
  EXPECT_TRUE(RunMessagesUntil([&] { return !url.IsLoading(); }, 30'000));
  // The first rejection was not remembered, so the second load asks again and adds its own entry.
  ASSERT_THAT(user_.windows, SizeIs(2));
  EXPECT_EQ(user_.windows[1], nullptr);
}

}  // namespace
}  // namespace torvi
