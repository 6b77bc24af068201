// The security options, the certificate stores and the master password, across restarts and damaged files.
#include <gmock/gmock.h>
#include <openssl/pem.h>
#include <sys/stat.h>

#include <deque>
#include <filesystem>
#include <fstream>

#include "browsing/tabs/window_commander_manager.h"
#include "foundation/files/safe_write_file.h"
#include "foundation/streams/data_file.h"
#include "foundation/time/clock.h"
#include "prefs/collections/network_prefs.h"
#include "prefs/prefs_manager.h"
#include "security/certificates/authority_store.h"
#include "security/certificates/certificate_manager_context.h"
#include "security/certificates/client_certificates.h"
#include "security/connection/server_record.h"
#include "security/crypto/sealed_secret.h"
#include "security/stores/security_options.h"
#include "support/engine/load_test.h"
#include "tls_test_support.h"
#include "url/url_manager.h"

namespace torvi {
namespace {

using testing::HasSubstr;
using testing::IsEmpty;
using testing::Not;
using testing::SizeIs;

/// Answers the password questions from a list, and notes them.
struct PasswordUser : CertificateListener {
  // The question is noted even when no answer is left, so the tests can count every time the user
  // was asked. An empty list answers like a cancelled dialog, which means a test that runs out of
  // answers sees a refusal instead of waiting.
  std::optional<WideString> AskPasswordNow(WindowCommander*, const PasswordQuestion& question) override {
    questions.push_back(ToUtf8(question.message));
    if (answers.empty()) return std::nullopt;
    std::optional<WideString> answer = answers.front();
    answers.pop_front();
    return answer;
  }
  // The reply is given before this method returns, so a continuation waiting on the password has
  // already run when control comes back to the test.
  void OnPasswordRequired(WindowCommander* commander, const PasswordQuestion& question,
                          std::function<void(std::optional<WideString>)> reply) override {
    reply(AskPasswordNow(commander, question));
  }
  // Answers are added behind those not yet used, so leftovers from one unlock would be handed to
  // the next question. A nullptr in the list stands for cancelling: {u"nope", nullptr} gives one
  // password and then gives up.
  void Answer(std::initializer_list<const char16_t*> passwords) {
    for (const char16_t* password : passwords)
      answers.push_back(password ? std::optional<WideString>(password) : std::nullopt);
  }
  std::deque<std::optional<WideString>> answers;
  std::vector<std::string> questions;
};

std::string DerOfPemKey(const std::string& path) {
  BIO* input = BIO_new_file(path.c_str(), "r");
  EVP_PKEY* key = PEM_read_bio_PrivateKey(input, nullptr, nullptr, nullptr);
  BIO_free(input);
  // Given a null pointer, i2d_PrivateKey allocates the buffer itself. The bytes are copied into
  // the string before OPENSSL_free releases it.
  unsigned char* der = nullptr;
  const int length = i2d_PrivateKey(key, &der);
  std::string bytes(reinterpret_cast<char*>(der), static_cast<size_t>(length));
  OPENSSL_free(der);
  EVP_PKEY_free(key);
  return bytes;
}

// A file that cannot be opened gives an empty string, since the stream iterator is then already at
// its end.
std::string Slurp(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
}

ByteVector ToBytes(std::string_view text) { return ByteVector(text.begin(), text.end()); }

class SecurityStoresTest : public LoadTest {
 protected:
  // The comma expression creates the folder before the authority is constructed with it. This
  // relies on folder_ being declared ahead of authority_, because members are initialised in the
  // order of their declaration.
  SecurityStoresTest()
      : folder_(device_.Root() + "/certificates"), authority_((std::filesystem::create_directories(folder_), folder_)) {
    Listen();
  }
  // The listener is a pointer to user_, which dies with this object, so it is cleared before the
  // members and the base class are destroyed.
  ~SecurityStoresTest() override { SetCertificateListener(nullptr); }

  void Listen() { SetCertificateListener(&user_); }
  // The callback is for changing files between the two runs. The listener is registered anew for
  // each run, while user_ lives on with its unused answers and its count of questions. Objects of
  // the engine should be looked up again afterwards, as the tests do with their server names.
  void Restart(const std::function<void()>& while_stopped = {}) {
    RestartEngine(while_stopped);
    Listen();
  }
  SecurityOptions& Options() { return SecurityOptions::Get(); }
  /// Stores are read when they are first needed.
  void LoadEveryStore() {
    // The entries themselves are not wanted here; they are asked for because that makes the store
    // read its file.
    AuthorityStore::Get().Entries();
    for (const auto category :
         {CertificateCategory::Personal, CertificateCategory::Trusted, CertificateCategory::Untrusted})
      Options().Store(category).Entries();
  }
  std::string File(WideView name) const { return device_.ReadFile(name, Folder::Home); }
  bool FileExists(WideView name) const { return std::filesystem::exists(device_.HostPath(name, Folder::Home)); }

  /// A personal certificate with its key in one PEM file.
  std::string PersonalPem(const std::string& name) {
    authority_.Issue(name, {.common_name = name, .alternative_names = {}});
    const std::string path = folder_ + "/" + name + ".both.pem";
    // The temporary stream is destroyed at the end of this statement, which flushes and closes the
    // file before its path is handed out.
    std::ofstream(path) << Slurp(folder_ + "/" + name + ".pem") << Slurp(folder_ + "/" + name + ".key");
    return path;
  }
  // Import takes the certificate into the context and Commit keeps it, so a failed or cancelled
  // import is never committed. The status returned is that of Import; a failing Commit shows up as
  // a test failure instead.
  Status ImportPersonal(const std::string& path) {
    auto context = CertificateManagerContext::Open(CertificateManagerContext::Store::Personal);
    EXPECT_TRUE(context);
    const Status status = context->Import(FromUtf8(path));
    if (IsOk(status)) {
      EXPECT_EQ(context->Commit(), STATUS_OK);
    }
    return status;
  }

  std::string folder_;
  TestAuthority authority_;
  PasswordUser user_;
};

TEST_F(SecurityStoresTest, ANewProfileGetsTheDefaultsAndChangesSurviveARestart) {
  // The state tells what was found when the options were read. It stays Absent although the file
  // has been written by now, as the next line checks.
  ASSERT_EQ(Options().OptionsFileState(), StoreFileState::Absent);
  EXPECT_TRUE(FileExists(u"vyssl6.dat"));
  const NetworkPrefs& prefs = NetworkPrefs::Get();
  EXPECT_FALSE(prefs.Boolean(NetworkPref::EnableSslV2));
  EXPECT_TRUE(prefs.Boolean(NetworkPref::EnableSslV3));
  EXPECT_TRUE(prefs.Boolean(NetworkPref::EnableTlsV10));
  EXPECT_TRUE(prefs.Boolean(NetworkPref::EnableTlsV11));
  const std::vector<uint16_t> strong = Options().SuiteSelection();
  ASSERT_THAT(strong, Not(IsEmpty()));
  // More than 9 bytes means that each default suite has an effective key of at least 80 bits. The
  // lookup by id also requires every selected id to be a known suite.
  for (const uint16_t id : strong) EXPECT_GT(FindSuiteById(id)->EffectiveKeyBytes(), 9) << id;
  EXPECT_FALSE(Options().IsReducedSecurity());
  EXPECT_EQ(Options().GetPasswordMode(), PasswordMode::ForgetAfterUse);

  Options().SetSuiteSelection({strong.front()}, {});
  Options().SetPasswordMode(PasswordMode::ForgetAfterLifetime);
  ServerName& server = *UrlManager::Get().GetServerName("pinned.example", true);
  // The three ports share one server name but have separate records. Ports 443 and 444 get a
  // settled result and 445 one that is still being probed, so that the restart can be seen to
  // treat them differently.
  SslServerRecord::Of(server, 443).SetFallback(FallbackState::Tls11Extensions, CurrentTimeSeconds());
  SslServerRecord::Of(server, 444).SetFallback(FallbackState::Ssl30, CurrentTimeSeconds());
  SslServerRecord::Of(server, 445).SetFallback(FallbackState::ProbeTls11, CurrentTimeSeconds());
  SslServerRecord::Of(server, 443).strong_suites_only = true;
  Restart();
  EXPECT_EQ(Options().OptionsFileState(), StoreFileState::Read);
  EXPECT_FALSE(NetworkPrefs::Get().Boolean(NetworkPref::EnableSslV2));
  EXPECT_TRUE(NetworkPrefs::Get().Boolean(NetworkPref::EnableTlsV11));
  // The first default suite was the one chosen, so finding it alone shows that the saved selection
  // was read and the defaults were not put back.
  EXPECT_EQ(Options().SuiteSelection(), std::vector<uint16_t>{strong.front()});
  EXPECT_TRUE(Options().IsReducedSecurity());
  EXPECT_EQ(Options().GetPasswordMode(), PasswordMode::ForgetAfterLifetime);
  // What a server was found to speak is remembered too.
  ServerName& again = *UrlManager::Get().GetServerName("pinned.example", true);
  const int64_t now = CurrentTimeSeconds();
  EXPECT_EQ(SslServerRecord::Of(again, 443).Fallback(now), FallbackState::Tls11Extensions);
  EXPECT_EQ(SslServerRecord::Of(again, 444).Fallback(now), FallbackState::Ssl30);
  // The test never sets this fact itself; it follows from the Ssl30 fallback recorded for port
  // 444.
  EXPECT_TRUE(SslServerRecord::Of(again, 444).facts.ssl3_only);
  // So is a server that once sent a weak group, and only that one.
  EXPECT_TRUE(SslServerRecord::Of(again, 443).strong_suites_only);
  EXPECT_FALSE(SslServerRecord::Of(again, 444).strong_suites_only);
  // A server still being probed is probed again.
  EXPECT_EQ(SslServerRecord::Of(again, 445).Fallback(now), FallbackState::Unknown);
}

TEST_F(SecurityStoresTest, ARestartThatChangedNothingLeavesTheOptionsFileAsItWas) {
  // A rewrite puts a new file in the old one's place.
  const auto inode = [&] {
    struct stat info {};
    EXPECT_EQ(stat(device_.HostPath(u"vyssl6.dat", Folder::Home).c_str(), &info), 0);
    return info.st_ino;
  };
  // One restart comes before the first measurement, so that whatever a new profile writes at its
  // first shutdown or start is not mistaken for a needless rewrite.
  Restart();
  const auto saved = inode();
  Restart();
  EXPECT_EQ(inode(), saved);
  // The counterpart of the check above: a real change has to give the file another inode, which
  // shows that comparing inodes does notice a rewrite.
  Options().SetPasswordMode(PasswordMode::ForgetAfterLifetime);
  Restart();
  EXPECT_NE(inode(), saved);
  EXPECT_EQ(Options().GetPasswordMode(), PasswordMode::ForgetAfterLifetime);
}

TEST_F(SecurityStoresTest, OlderOptionsFilesAreBroughtUpToDate) {
  // A weak suite and a strong one, as files of every version may hold them.
  const auto weak = std::ranges::find_if(AllCipherSuites(), [](const SslCipherSuite& suite) {
    // At most 15 effective bytes is at most 120 bits, so a suite with a full 128-bit key does not
    // count as weak. SSL 2 suites are passed over.
    return !suite.IsSsl2() && suite.EffectiveKeyBytes() <= 15;
  });
  const uint16_t strong = Options().SuiteSelection().front();
  ASSERT_NE(weak, AllCipherSuites().end());
  // Builds a small options file by hand, so that the version in its header can be chosen freely. A
  // failed assertion in here ends only this lambda and not the test that calls it.
  const auto write = [&](uint32_t version) {
    // RaiseIfError leaves the block at the first failure, and TrapFrame::Run turns that into the
    // status checked below.
    const Status status = TrapFrame::Run([&] {
      SafeWriteFile file(u"vyssl6.dat", Folder::Home);
      RaiseIfError(file.Open(FILE_WRITE));
      DataFile data(file);
      data.WriteHeader(version, 1, 4);
      DataFileRecord options = data.CreateRecord(1);
      // This field comes back as PasswordMode::Keep. As a new profile starts with ForgetAfterUse,
      // the check for Keep further down also proves that the handmade file was read and not
      // replaced by defaults.
      options.WriteIntField(16, 0);
      DataFileRecord suites = data.CreateRecord(17);
      // Each suite id is written with its high byte first, so an id of 0x1234 becomes 0x12, 0x34.
      // The leading 0, 4 agrees with the four bytes of ids that follow.
      suites.WriteData(ByteVector{0, 4, static_cast<uint8_t>(weak->id >> 8), static_cast<uint8_t>(weak->id),
                                  static_cast<uint8_t>(strong >> 8), static_cast<uint8_t>(strong)});
      options.WriteChild(suites);
      data.WriteRecord(options);
      // The status of closing is raised as well, so a write that fails only at the end is not
      // missed.
      RaiseIfError(data.Close());
    });
    ASSERT_EQ(status, STATUS_OK);
  };
  struct Case {
    uint32_t version;
    bool weak_kept;
    bool tls11_turned_on;
  };
  // The versions lie on both sides of two limits. TLS 1.1 is turned on for 0x0505001F but no
  // longer for 0x05050020, and the weak suite is dropped up to 0x05050022 but kept from
  // 0x05050023.
  for (const Case& c : {Case{0x0505001F, false, true}, Case{0x05050020, false, false}, Case{0x05050022, false, false},
                        Case{0x05050023, true, false}}) {
    // The first case turns TLS 1.1 on, so it is switched off and committed before every case.
    // Otherwise the later cases would find it on without their own file having caused that.
    ASSERT_EQ(NetworkPrefs::Get().Write(NetworkPref::EnableTlsV11, 0), STATUS_OK);
    ASSERT_EQ(PrefsManager::Get().Commit(), STATUS_OK);
    Restart([&] { write(c.version); });
    EXPECT_EQ(Options().IsSuiteSelected(weak->id), c.weak_kept) << std::hex << c.version;
    EXPECT_TRUE(Options().IsSuiteSelected(strong)) << std::hex << c.version;
    EXPECT_EQ(Options().GetPasswordMode(), PasswordMode::Keep) << std::hex << c.version;
    EXPECT_EQ(NetworkPrefs::Get().Boolean(NetworkPref::EnableTlsV11), c.tls11_turned_on) << std::hex << c.version;
  }
}

TEST_F(SecurityStoresTest, ADamagedOrTruncatedFileIsKeptAsideAndNeverWrittenOver) {
  // Give every file something worth keeping.
  user_.Answer({u"secret", u"secret"});
  ASSERT_EQ(ImportPersonal(PersonalPem("me")), STATUS_OK);
  authority_.Issue("site", {});
  const ByteVector site = ReadCertificatesFromFile(folder_ + "/site.pem").front();
  ASSERT_EQ(Options().RememberAcceptance(site, "localhost", 443, false, CurrentTimeSeconds()), STATUS_OK);
  ASSERT_EQ(Options().RememberRefusal(site), STATUS_OK);
  LoadEveryStore();
  for (const WideView name : {u"vyssl6.dat", u"vycert6.dat", u"vytrust.dat", u"vyuntrust.dat", u"vycacrt6.dat"}) {
    const std::string whole = File(name);
    // The minimum length makes sure that both cuts below really shorten the file and differ from
    // each other. A file of 41 bytes, for example, is cut to 34 and to 14.
    ASSERT_GT(whole.size(), 40u) << ToUtf8(name);
    // The three kinds of damage are a missing end, a file that breaks off soon after its start,
    // and bytes that never were a store file.
    for (const std::string& damaged : {whole.substr(0, whole.size() - 7), whole.substr(0, 14), std::string("junk")}) {
      // The damage is done while the engine is stopped, so that a save at shutdown cannot cover it
      // up before the file is read.
      Restart([&] { device_.WriteFile(name, damaged, Folder::Home); });
      LoadEveryStore();
      EXPECT_EQ(File(Concat(name, u".unread")), damaged) << ToUtf8(name) << damaged.size();
      // The store works on without what the file held, and writes a whole file in its place.
      IgnoreStatus(Options().Save());
      IgnoreStatus(Options().Store(CertificateCategory::Personal).Save());
      IgnoreStatus(Options().Store(CertificateCategory::Trusted).Save());
      IgnoreStatus(Options().Store(CertificateCategory::Untrusted).Save());
      // The authorities are replaced by the same entries, which takes them through their write
      // path without changing what they hold.
      IgnoreStatus(AuthorityStore::Get().Replace(AuthorityStore::Get().Entries()));
      EXPECT_EQ(File(Concat(name, u".unread")), damaged) << ToUtf8(name);
      // The copy set aside is removed so that it cannot satisfy the check for the next kind of
      // damage, and the whole file is put back so that each round starts from the same content.
      Restart([&] {
        std::filesystem::remove(device_.HostPath(Concat(name, u".unread"), Folder::Home));
        device_.WriteFile(name, whole, Folder::Home);
      });
    }
  }
  // Put back whole, every file reads again.
  LoadEveryStore();
  EXPECT_TRUE(Options().Master().IsSet());
  EXPECT_THAT(FindClientCertificates(ToBytes("\x01"), {}), SizeIs(1));
  EXPECT_TRUE(Options().IsAccepted(site, "localhost", 443, false, CurrentTimeSeconds()));
  EXPECT_TRUE(Options().IsRefused(site));
}

TEST_F(SecurityStoresTest, ACertificateFileOfAnOlderReleaseIsOpenedButGivesNoEntries) {
  authority_.Issue("site", {});
  const ByteVector site = ReadCertificatesFromFile(folder_ + "/site.pem").front();
  ASSERT_EQ(Options().RememberRefusal(site), STATUS_OK);
  LoadEveryStore();
  const std::string authorities = File(u"vycacrt6.dat");
  // This profile has added no authorities, so the count is that of the built-in roots and can be
  // compared after the restart.
  const size_t roots = AuthorityStore::Get().Entries().size();
  ASSERT_GT(roots, 0u);
  const auto older = [](std::string file) {
    // The application version follows the data file's own version in the header.
    file.replace(4, 4, std::string("\x05\x04\x00\x00", 4));
    return file;
  };
  Restart([&] {
    device_.WriteFile(u"vyuntrust.dat", older(File(u"vyuntrust.dat")), Folder::Home);
    device_.WriteFile(u"vycacrt6.dat", older(authorities), Folder::Home);
  });
  LoadEveryStore();
  EXPECT_FALSE(Options().IsRefused(site));
  // A file that is merely too old is not treated as damaged, so nothing is set aside, although its
  // entries are not taken over.
  EXPECT_FALSE(FileExists(u"vyuntrust.dat.unread"));
  EXPECT_FALSE(FileExists(u"vycacrt6.dat.unread"));
  // The authorities start again from the built-in roots, and are saved in the present form.
  EXPECT_EQ(AuthorityStore::Get().Entries().size(), roots);
  // These bytes are version 0x05050030. The expectation has to change together with the version
  // that the stores write.
  EXPECT_EQ(File(u"vycacrt6.dat").substr(4, 4), std::string("\x05\x05\x00\x30", 4));
}

TEST_F(SecurityStoresTest, AStoreFileOfALaterReleaseIsReadForWhatItHolds) {
  authority_.Issue("site", {});
  const ByteVector site = ReadCertificatesFromFile(folder_ + "/site.pem").front();
  ASSERT_EQ(Options().RememberRefusal(site), STATUS_OK);
  Options().SetPasswordMode(PasswordMode::ForgetAfterLifetime);
  ASSERT_EQ(Options().Save(), STATUS_OK);
  // Each round alters one file and then checks both settings: the refusal comes from the untrusted
  // store and the password mode from the options. Neither is a default, so finding them shows that
  // the altered file was really read.
  for (const WideView name : {u"vyuntrust.dat", u"vyssl6.dat"}) {
    std::string later = File(name);
    later.replace(4, 4, std::string("\x06\x00\x00\x00", 4));
    Restart([&] { device_.WriteFile(name, later, Folder::Home); });
    LoadEveryStore();
    EXPECT_EQ(Options().GetPasswordMode(), PasswordMode::ForgetAfterLifetime) << ToUtf8(name);
    EXPECT_TRUE(Options().IsRefused(site)) << ToUtf8(name);
    EXPECT_FALSE(FileExists(Concat(name, u".unread"))) << ToUtf8(name);
  }
}

TEST_F(SecurityStoresTest, ARecordOfNoCertificateTypeIsDropped) {
  authority_.Issue("site", {});
  const ByteVector site = ReadCertificatesFromFile(folder_ + "/site.pem").front();
  ASSERT_EQ(Options().RememberRefusal(site), STATUS_OK);
  std::string file = File(u"vyuntrust.dat");
  // The type is the record's first field: its tag, a length of 4, then the value.
  const size_t type = file.find(std::string("\x20\x00\x00\x00\x04", 5));
  ASSERT_NE(type, std::string::npos);
  // The file is first written back unchanged. The refusal survives that, so its loss further down
  // can only come from the altered type.
  Restart([&] { device_.WriteFile(u"vyuntrust.dat", file, Folder::Home); });
  EXPECT_TRUE(Options().IsRefused(site));
  // The offset of 5 skips the one byte of the tag and the four of the length, leaving just the
  // value to be zeroed.
  file.replace(type + 5, 4, std::string(4, '\0'));
  Restart([&] { device_.WriteFile(u"vyuntrust.dat", file, Folder::Home); });
  EXPECT_FALSE(Options().IsRefused(site));
}

TEST_F(SecurityStoresTest, AStoreThatCannotBeOpenedIsNotTakenForAbsent) {
  authority_.Issue("site", {});
  const ByteVector site = ReadCertificatesFromFile(folder_ + "/site.pem").front();
  const std::string in_the_way = device_.HostPath(u"vytrust.dat", Folder::Home);
  // A directory where the file belongs makes opening fail although something is there. The file
  // inside it shows afterwards whether the directory was cleared away or replaced.
  Restart([&] {
    std::filesystem::create_directory(in_the_way);
    std::ofstream(in_the_way + "/keep") << "mine";
  });
  // The acceptance holds for the run, but nothing is written over what is in the way.
  EXPECT_EQ(Options().RememberAcceptance(site, "localhost", 443, false, CurrentTimeSeconds()), STATUS_ACCESS_DENIED);
  Restart();
  EXPECT_FALSE(Options().IsAccepted(site, "localhost", 443, false, CurrentTimeSeconds()));
  EXPECT_EQ(Slurp(in_the_way + "/keep"), "mine");
}

TEST_F(SecurityStoresTest, AnAcceptanceIsKeptPerServerAndPortAndARefusalForGood) {
  authority_.Issue("site", {});
  authority_.Issue("other", {});
  const ByteVector site = ReadCertificatesFromFile(folder_ + "/site.pem").front();
  const ByteVector other = ReadCertificatesFromFile(folder_ + "/other.pem").front();
  const int64_t now = CurrentTimeSeconds();
  ASSERT_EQ(Options().RememberAcceptance(site, "localhost", 8443, false, now), STATUS_OK);
  ASSERT_EQ(Options().RememberAcceptance(other, "expired.example", 443, true, now), STATUS_OK);
  // The same certificate is now both accepted for one server and refused. The two are stored
  // apart, and the checks below find both of them after the restart.
  ASSERT_EQ(Options().RememberRefusal(other), STATUS_OK);
  Restart();
  EXPECT_TRUE(Options().IsAccepted(site, "localhost", 8443, false, now));
  EXPECT_FALSE(Options().IsAccepted(site, "localhost", 443, false, now));
  // The right server and port are not enough: the acceptance belongs to the certificate that was
  // shown.
  EXPECT_FALSE(Options().IsAccepted(other, "localhost", 8443, false, now));
  // Accepted while valid, it is asked about again once it shows a validity problem.
  EXPECT_FALSE(Options().IsAccepted(site, "localhost", 8443, true, now));
  // Accepted with a validity problem, it holds for 90 days.
  EXPECT_TRUE(Options().IsAccepted(other, "expired.example", 443, true, now + 89 * 86400));
  // The limit itself is already outside. After 89 days, or 7,689,600 seconds, the acceptance still
  // holds, and after exactly 90 days, or 7,776,000 seconds, it does not.
  EXPECT_FALSE(Options().IsAccepted(other, "expired.example", 443, true, now + 90 * 86400));
  EXPECT_TRUE(Options().IsRefused(other));
  EXPECT_FALSE(Options().IsRefused(site));

  // Accepting again for the same port replaces the first acceptance.
  ASSERT_EQ(Options().RememberAcceptance(other, "localhost", 8443, false, now), STATUS_OK);
  EXPECT_FALSE(Options().IsAccepted(site, "localhost", 8443, false, now));
  // Three acceptances were given, but the one for localhost on port 8443 took the place of an
  // earlier one, leaving that and expired.example.
  EXPECT_THAT(Options().Store(CertificateCategory::Trusted).Entries(), SizeIs(2));
}

TEST_F(SecurityStoresTest, TheMasterPasswordIsChosenOnceAndThenChecked) {
  // The first two answers differ, so the choice starts over and the second pair settles it.
  user_.Answer({u"first", u"second", u"right", u"right"});
  ASSERT_TRUE(Options().UnlockMasterPassword(nullptr));
  EXPECT_THAT(user_.questions, SizeIs(4));  // the two that differed are asked again
  Restart();
  ASSERT_TRUE(Options().Master().IsSet());
  EXPECT_FALSE(Options().Master().IsUnlocked());

  // A further question would find the list empty and count as cancelled, so this unlock has to end
  // without success either way.
  user_.Answer({u"wrong", u"wrong", u"wrong"});
  EXPECT_FALSE(Options().UnlockMasterPassword(nullptr));
  user_.Answer({u"wrong", nullptr});
  EXPECT_FALSE(Options().UnlockMasterPassword(nullptr));
  user_.Answer({u"wrong", u"right"});
  EXPECT_TRUE(Options().UnlockMasterPassword(nullptr));
  // This looks for the word in the message shown to the user, which must say that the last try
  // failed. It does not look at the password typed.
  EXPECT_THAT(user_.questions.back(), HasSubstr("wrong"));

  // Forgotten after each use by default; kept for as long as the mode says otherwise.
  EXPECT_TRUE(Options().Master().KeyFor(kClientKeyPurpose, 0));
  EXPECT_FALSE(Options().Master().IsUnlocked());
  Options().SetPasswordMode(PasswordMode::ForgetAfterLifetime);
  // The time is passed in, so the lifetime of five minutes can be tested without waiting. Unlocked
  // at 1000, the key is still given out at 1299.
  ASSERT_TRUE(Options().Master().Unlock(u"right", 1000));
  EXPECT_TRUE(Options().Master().KeyFor(kClientKeyPurpose, 1000 + 5 * 60 - 1));
  EXPECT_TRUE(Options().Master().IsUnlocked());
  // While held, the password outlasts the call at 1300, and releasing it at that same second
  // forgets it. The lifetime therefore counts from the unlock at 1000 and is not extended by the
  // use at 1299.
  Options().Master().Hold();
  Options().Master().ForgetIfIdle(1000 + 5 * 60);
  EXPECT_TRUE(Options().Master().IsUnlocked());
  Options().Master().Release(1000 + 5 * 60);
  EXPECT_FALSE(Options().Master().IsUnlocked());

  const std::string file = File(u"vycert6.dat");
  // The password is searched for as single bytes and as 16-bit characters. The second form needs
  // its length of 9, five letters and the four zeros between them, because a plain literal would
  // end after the first letter.
  for (const std::string& secret : {std::string("right"), std::string("r\0i\0g\0h\0t", 9)})
    EXPECT_EQ(file.find(secret), std::string::npos);
}

TEST_F(SecurityStoresTest, PersonalCertificatesAreImportedListedFoundAndDeleted) {
  const std::string pem = PersonalPem("me");
  user_.Answer({u"pass", u"pass"});
  ASSERT_EQ(ImportPersonal(pem), STATUS_OK);
  // Cancelling the master password imports nothing.
  const std::string other = PersonalPem("someone");
  // Under the default mode the master password was forgotten after the first import, so this one
  // has to ask again and can be cancelled.
  user_.Answer({nullptr});
  EXPECT_EQ(ImportPersonal(other), STATUS_ACCESS_DENIED);
  Restart();

  auto context = CertificateManagerContext::Open(CertificateManagerContext::Store::Personal);
  // One entry after the restart also shows that the cancelled import left nothing behind.
  ASSERT_EQ(context->GetCount(), 1);
  const auto item = context->GetItem(0);
  ASSERT_TRUE(item);
  EXPECT_EQ(ToUtf8(item->summary.short_name), "me");
  EXPECT_EQ(ToUtf8(item->summary.issuer), "Test Authority");
  EXPECT_FALSE(item->allow);
  EXPECT_FALSE(item->warn);
  // The key is in the file only sealed.
  EXPECT_EQ(File(u"vycert6.dat").find(DerOfPemKey(folder_ + "/me.key")), std::string::npos);

  // Found for the types and the authorities that a server names.
  const ByteVector ca = ReadCertificatesFromFile(authority_.CertificatePath()).front();
  ASSERT_EQ(AuthorityStore::Get().AddFromFile(authority_.CertificatePath()), STATUS_OK);
  const ByteVector ca_name = MakeCertificateEntry(ca)->subject;
  // In TLS the type 1 stands for a certificate with an RSA signing key and 2 for one with a DSS
  // key, so this certificate is found only where 1 is offered. An empty list of authorities sets
  // no limit on the issuer.
  EXPECT_THAT(FindClientCertificates(ToBytes("\x01\x02"), {}), SizeIs(1));
  EXPECT_THAT(FindClientCertificates(ToBytes("\x02"), {}), IsEmpty());
  EXPECT_THAT(FindClientCertificates(ToBytes("\x01"), std::vector<ByteVector>{ca_name}), SizeIs(1));
  EXPECT_THAT(FindClientCertificates(ToBytes("\x01"), std::vector<ByteVector>{ToBytes("0\x00")}), IsEmpty());

  // Its key opens with the master password alone.
  const ClientCertificateCandidate candidate = FindClientCertificates(ToBytes("\x01"), {}).front();
  std::unique_ptr<SslPublicKey> key;
  // A wrong password followed by cancelling still calls the continuation, but without a key. Both
  // answers are used up, so the next try starts with an empty list.
  user_.Answer({u"nope", nullptr});
  UnlockClientKey(nullptr, candidate, [&](std::unique_ptr<SslPublicKey> unlocked) { key = std::move(unlocked); });
  EXPECT_FALSE(key);
  user_.Answer({u"pass"});
  UnlockClientKey(nullptr, candidate, [&](std::unique_ptr<SslPublicKey> unlocked) { key = std::move(unlocked); });
  ASSERT_TRUE(key);
  const ByteVector digest(36, 7);
  const ByteVector signature = key->Sign(digest);
  // The public key is taken from the certificate itself, so a signature that verifies proves that
  // the unlocked key belongs to this certificate.
  auto public_key = SslPublicKey::ReadKey(candidate.chain.front());
  ASSERT_TRUE(public_key);
  EXPECT_TRUE(public_key->Verify(digest, signature));

  // Deleting it forgets where it was chosen, and the sessions that may have used it.
  ServerName& server = *UrlManager::Get().GetServerName("bank.example", true);
  SslServerRecord& record = SslServerRecord::Of(server, 443);
  record.SetClientCertificateChoice(candidate, CurrentTimeSeconds());
  record.AddSession(std::make_shared<SslSession>());
  // Deleting changes the context at once, and its count drops to zero, but the server's record and
  // the stored certificates follow only with Commit.
  ASSERT_TRUE(context->Delete(0));
  EXPECT_EQ(context->GetCount(), 0);
  EXPECT_TRUE(record.ClientCertificateChoice(CurrentTimeSeconds())) << "only once the change is kept";
  ASSERT_EQ(context->Commit(), STATUS_OK);
  EXPECT_FALSE(record.ClientCertificateChoice(CurrentTimeSeconds()));
  EXPECT_FALSE(record.PickSession());
  Restart();
  EXPECT_THAT(FindClientCertificates(ToBytes("\x01"), {}), IsEmpty());
}

TEST_F(SecurityStoresTest, APkcs12FileIsOpenedWithItsOwnPassword) {
  authority_.Issue("bundle", {.common_name = "bundle", .alternative_names = {}});
  const std::string p12 = folder_ + "/bundle.p12";
  // This runs the openssl command line tool, which must be installed on the machine running the
  // tests. Its error output is discarded, so only the exit code tells of a failure.
  ASSERT_EQ(std::system(("openssl pkcs12 -export -in " + folder_ + "/bundle.pem -inkey " + folder_ +
                         "/bundle.key -passout pass:filepass -out " + p12 + " 2>/dev/null")
                            .c_str()),
            0);
  // The first answer fails to open the file and the second opens it. The last two choose the
  // master password under which the key is then stored, which makes four questions.
  user_.Answer({u"bad", u"filepass", u"master", u"master"});
  ASSERT_EQ(ImportPersonal(p12), STATUS_OK);
  EXPECT_THAT(user_.questions, SizeIs(4));
  EXPECT_THAT(FindClientCertificates(ToBytes("\x01"), {}), SizeIs(1));
}

TEST(SealedSecretTest, OpensOnlyWithTheSameKeyAndPurpose) {
  const ByteVector key(kSealKeyLength, 1);
  const ByteVector other(kSealKeyLength, 2);
  const ByteVector plain = {1, 2, 3, 4, 5};
  ByteVector sealed = SealSecret(key, plain, "a");
  // An empty result would mean that sealing failed, and the change to the middle byte below needs
  // at least one byte to work on.
  ASSERT_FALSE(sealed.empty());
  EXPECT_EQ(OpenSecret(key, sealed, "a"), plain);
  EXPECT_FALSE(OpenSecret(other, sealed, "a"));
  EXPECT_FALSE(OpenSecret(key, sealed, "b"));
  // A single flipped bit must make opening fail, not return altered data.
  sealed[sealed.size() / 2] ^= 1;
  EXPECT_FALSE(OpenSecret(key, sealed, "a"));
  // Sealing the same secret twice gives different bytes, so equal secrets cannot be recognised by
  // comparing their sealed forms.
  EXPECT_NE(SealSecret(key, plain, "a"), SealSecret(key, plain, "a"));
}

}  // namespace
}  // namespace torvi
