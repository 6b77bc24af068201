// The FTP client against pyftpdlib, and its readers of listings and of block mode.
#include <gmock/gmock.h>

#include <filesystem>
#include <fstream>
#include <random>

#include "foundation/files/folder_manager.h"
#include "foundation/time/calendar.h"
#include "network/ftp/ftp_data_comm.h"
#include "stop_once_listener.h"
#include "support/engine/load_test.h"
#include "support/fake_clock.h"
#include "url/loaders/ftp_listing.h"
#include "url/transfers/transfer_manager.h"
#include "url/url_hand_off_list.h"

namespace torvi {
namespace {

using testing::AllOf;
using testing::Contains;
using testing::HasSubstr;
using testing::MatchesRegex;
using testing::Not;

/// pyftpdlib on a free port: anonymous users see `anon/`, "me" with the password "pw" and "blank" with the empty
/// password see `home/`.
class FtpServer {
 public:
  FtpServer(const std::string& root, const std::string& mode = "plain")
      : root_(root),
        process_(
            [&](uint16_t port) {
              return std::vector<std::string>{"/usr/bin/python3",   "tests/network/ftp_server.py",
                                              std::to_string(port), root + "/anon",
                                              root + "/home",       mode};
            },
            port_) {}

  std::string Address(const std::string& path, const std::string& login = "") const {
    return "ftp://" + (login.empty() ? "" : login + "@") + "127.0.0.1:" + std::to_string(port_) + path;
  }
  /// Those received so far, one to a line.
  std::vector<std::string> Commands() const {
    std::vector<std::string> lines;
    std::ifstream log(root_ + "/commands-" + std::to_string(port_) + ".log");
    for (std::string line; std::getline(log, line);) lines.push_back(line);
    return lines;
  }

 private:
  std::string root_;
  uint16_t port_ = 0;
  ServerProcess process_;
};

class FtpTest : public LoadTest {
 protected:
  FtpTest() {
    for (const char* folder : {"/anon/pub/sub folder", "/home"}) std::filesystem::create_directories(Root() + folder);
    Publish("anon/readme.txt", "hello\n");
    Publish("home/mine.txt", "mine\n");
    big_.resize(3 << 20);
    std::ranges::generate(big_, std::minstd_rand());
    Publish("anon/pub/big.bin", big_);
  }

  std::string Root() const { return device_.Root() + "/ftp"; }
  void Publish(const std::string& name, const std::string& content) const {
    std::ofstream(Root() + "/" + name, std::ios::binary) << content;
  }
  static std::string PageOf(const Url& url) { return ToUtf8(ReadUrlText(url)); }

  std::string big_;
};

TEST_F(FtpTest, ListsFoldersAndFetchesTheirFilesByTheirLinks) {
  const FtpServer server(Root());
  const Url root = Load(server.Address("/"));
  ASSERT_TRUE(root.IsLoaded()) << static_cast<int>(root.GetLoadError());
  EXPECT_TRUE(root.HasMark(UrlMark::DirectoryListing));
  EXPECT_THAT(PageOf(root), AllOf(HasSubstr("<a href=\"pub/\">pub/</a>"),
                                  HasSubstr("<a href=\"readme.txt\">readme.txt</a></td><td>6 B<")));

  // Without a closing "/" the links still lead into the folder.
  const Url pub = Load(server.Address("/pub"));
  EXPECT_THAT(PageOf(pub), AllOf(HasSubstr("href=\"pub/big.bin\">big.bin</a></td><td>3.0 MB<"),
                                 HasSubstr("href=\"pub/sub%20folder/\">sub folder/<")));
  const Url big = Load(UrlApi::GetRelativeUrlNarrow(pub, "pub/big.bin"));
  EXPECT_FALSE(big.HasMark(UrlMark::DirectoryListing));
  EXPECT_TRUE(ReadUrlBytes(big) == big_);
  EXPECT_EQ(Fetch(server.Address("/readme.txt")), "hello\n");
  EXPECT_THAT(PageOf(Load(server.Address("/pub/sub%20folder/"))), HasSubstr("Parent folder"));
}

TEST_F(FtpTest, ShowsWhatTheServerSaysOfAFolderAboveItsListing) {
  const FtpServer server(Root(), "welcome");
  EXPECT_THAT(PageOf(Load(server.Address("/pub/"))),
              HasSubstr("<pre>Mirrors &lt;fast&gt; &amp; slow:\n  <a href=\"ftp://mirror.example/pub/\">"
                        "ftp://mirror.example/pub/</a></pre>"));
  EXPECT_EQ(Fetch(server.Address("/pub/big.bin")), big_);
}

TEST_F(FtpTest, WalksFolderByFolderWhereTheServerKnowsNoSizeNorExtendedPassiveMode) {
  const FtpServer server(Root(), "old");
  EXPECT_TRUE(Fetch(server.Address("/pub/big.bin")) == big_);
  EXPECT_THAT(PageOf(Load(server.Address("/pub/"))), HasSubstr("href=\"sub%20folder/\">sub folder/<"));
  EXPECT_THAT(PageOf(Load(server.Address("/pub/sub%20folder"))), HasSubstr("Parent folder"));
  EXPECT_EQ(Fetch(server.Address("/readme.txt")), "hello\n");
  EXPECT_EQ(Fetch(server.Address("/pub/missing.bin")), Failure(UrlError::FtpNotFound));
}

TEST_F(FtpTest, TurnsToPassiveModeWhereExtendedPassiveModeDoesNotGetThrough) {
  const FtpServer server(Root(), "deadepsv");
  EXPECT_EQ(Fetch(server.Address("/readme.txt")), "hello\n");
  EXPECT_THAT(PageOf(Load(server.Address("/pub;type=d"))), HasSubstr("href=\"pub/big.bin\""));
  const std::vector<std::string> commands = server.Commands();
  EXPECT_EQ(std::ranges::count(commands, "EPSV"), 1);
  EXPECT_EQ(std::ranges::count(commands, "PASV"), 2);
}

TEST_F(FtpTest, ReadsAFileInBlockMode) {
  const FtpServer server(Root(), "blocks");
  EXPECT_TRUE(Fetch(server.Address("/pub/big.bin")) == big_);
  EXPECT_THAT(server.Commands(), Contains("MODE B"));
}

TEST_F(FtpTest, ReportsWhatTheServerRefusesWithItsOwnWords) {
  const FtpServer server(Root());
  const Url missing = Load(server.Address("/pub/missing.bin"));
  EXPECT_EQ(missing.GetLoadError(), UrlError::FtpNotFound);
  EXPECT_THAT(ToUtf8(missing.ErrorMessage()), HasSubstr("No such file or directory"));
  EXPECT_EQ(Fetch(server.Address("/nothing/")), Failure(UrlError::FtpNotFound));

  const Url refused = Load(server.Address("/mine.txt", "me:wrong"));
  EXPECT_EQ(refused.GetLoadError(), UrlError::FtpLoginIncorrect);
  EXPECT_THAT(ToUtf8(refused.ErrorMessage()), HasSubstr("Authentication failed"));

  EXPECT_EQ(Fetch("ftp://127.0.0.1:" + std::to_string(FreePort()) + "/"), Failure(UrlError::ConnectionRefused));
}

TEST_F(FtpTest, ReusesAConnectionOnlyForTheSameLogin) {
  const FtpServer server(Root());
  EXPECT_EQ(Fetch(server.Address("/mine.txt", "me:pw")), "mine\n");
  // The idle connection of "me" must not serve an anonymous user, nor one who does not know the password.
  EXPECT_EQ(Fetch(server.Address("/readme.txt")), "hello\n");
  EXPECT_EQ(Fetch(server.Address("/mine.txt")), Failure(UrlError::FtpNotFound));
  EXPECT_EQ(Fetch(server.Address("/mine.txt", "me:wrong")), Failure(UrlError::FtpLoginIncorrect));
  EXPECT_EQ(Fetch(server.Address("/mine.txt", "me")), Failure(UrlError::FtpPasswordRequired));
  EXPECT_EQ(Fetch(server.Address("/mine.txt", "me:pw")), "mine\n");
  // The anonymous user's second request went on its first connection.
  EXPECT_EQ(std::ranges::count(server.Commands(), "USER anonymous"), 1);
}

// A colon after the user name gives an empty password, which is sent; without the colon there is none to send.
TEST_F(FtpTest, SendsTheEmptyPasswordThatAnAddressGives) {
  const FtpServer server(Root());
  EXPECT_EQ(Fetch(server.Address("/mine.txt", "blank:")), "mine\n");
  EXPECT_THAT(server.Commands(), AllOf(Contains("USER blank"), Contains("PASS ***")));
  EXPECT_EQ(Fetch(server.Address("/mine.txt", "blank")), Failure(UrlError::FtpPasswordRequired));
}

TEST_F(FtpTest, QueuesRequestsBeyondTwoConnectionsUntilPassiveModeIsKnown) {
  for (int i = 0; i < 8; ++i) Publish("anon/pub/" + std::to_string(i), std::to_string(i));
  const auto load_all = [](const FtpServer& server) {
    MessageHandler handler;
    std::vector<Url> urls;
    for (int i = 0; i < 8; ++i) urls.push_back(UrlApi::GetUrlNarrow(server.Address("/pub/" + std::to_string(i))));
    for (const Url& url : urls) url.Load(&handler, {});
    EXPECT_TRUE(RunMessagesUntil([&] { return std::ranges::none_of(urls, &Url::IsLoading); }));
    for (int i = 0; i < 8; ++i) EXPECT_EQ(ReadUrlBytes(urls[i]), std::to_string(i)) << i;
  };
  const FtpServer server(Root());
  load_all(server);
  EXPECT_EQ(std::ranges::count(server.Commands(), "USER anonymous"), 2);

  // Once a server is known to take no extended passive mode, a transfer costs one connection, so four are made.
  const FtpServer old(Root(), "old");
  EXPECT_EQ(Fetch(old.Address("/readme.txt")), "hello\n");
  load_all(old);
  EXPECT_EQ(std::ranges::count(old.Commands(), "USER anonymous"), 4);
}

TEST_F(FtpTest, QuitsAConnectionThatStaysIdleForAMinute) {
  FakeClock clock;
  const FtpServer server(Root());
  EXPECT_EQ(Fetch(server.Address("/readme.txt")), "hello\n");
  clock.Advance(30'000);
  EXPECT_EQ(Fetch(server.Address("/readme.txt")), "hello\n");
  EXPECT_EQ(std::ranges::count(server.Commands(), "USER anonymous"), 1);
  EXPECT_EQ(std::ranges::count(server.Commands(), "RETR readme.txt"), 2);
  EXPECT_THAT(server.Commands(), Not(Contains("QUIT")));
  clock.Advance(121'000);
  EXPECT_TRUE(RunMessagesUntil([&] { return std::ranges::count(server.Commands(), "QUIT") == 1; }));
}

TEST_F(FtpTest, AsksTheUserForALoginThatTheServerRefused) {
  struct User : UrlHandOffListener {
    bool OnAuthenticationRequired(const DialogRequest& request) override {
      ++questions;
      kind = request.kind;
      UrlHandOffList::Get().Activate(u"me", answer, request.url.Id());
      return true;
    }
    void OnHandOffChanged(UrlId, HandOffState) override {}
    std::u16string answer = u"pw";
    int questions = 0;
    DialogRequest::Kind kind = DialogRequest::Kind::Server;
  } user;
  UrlHandOffList::Get().SetListener(&user);
  const FtpServer server(Root());
  EXPECT_EQ(Fetch(server.Address("/mine.txt", "me:wrong")), "mine\n");
  EXPECT_EQ(user.kind, DialogRequest::Kind::ServerRetry);
  // The login given serves the server's other addresses unasked.
  EXPECT_THAT(PageOf(Load(server.Address("/"))), HasSubstr("mine.txt"));
  EXPECT_EQ(user.questions, 1);

  // An answer with a line break would send a command of its own.
  UrlApi::ClearPrivateData({.sessions = true});
  user.answer = u"pw\r\nDELE mine.txt";
  EXPECT_EQ(Fetch(server.Address("/mine.txt", "me:wrong")), Failure(UrlError::IllegalAddress));
  UrlHandOffList::Get().SetListener(nullptr);
}

TEST_F(FtpTest, RefusesLineBreaksInPathsAndLogins) {
  const FtpServer server(Root());
  for (const std::string& address :
       {server.Address("/readme.txt%0D%0ADELE%20readme.txt"), server.Address("/readme.txt%0ADELE%20readme.txt"),
        server.Address("/readme.txt", "me%0D%0ADELE%20x:pw"), server.Address("/readme.txt", "me:p%0Aw")})
    EXPECT_EQ(Fetch(address), Failure(UrlError::IllegalAddress)) << address;
}

class FtpTransferTest : public FtpTest {
 protected:
  FtpTransferTest() {
    TransferManager::Get().AddListener(listener_);
    FolderManager::Get().SetFolder(Folder::Download, u"\\My Documents\\");
  }
  ~FtpTransferTest() override { TransferManager::Get().RemoveListener(listener_); }

  /// Starts the download, which stops itself after its first data, and gives the bytes that it has then.
  uint64_t StartAndStop(TransferItem& item) {
    EXPECT_EQ(item.Start(u"big.bin"), STATUS_OK);
    EXPECT_TRUE(RunMessagesUntil([&] { return !item.IsTransferring(); }));
    EXPECT_EQ(listener_.last, TransferEvent::Stopped);
    return item.BytesLoaded();
  }
  void ResumeToTheEnd(TransferItem& item) {
    item.Resume();
    ASSERT_TRUE(RunMessagesUntil([&] { return !item.IsTransferring(); }));
    EXPECT_EQ(listener_.last, TransferEvent::Finished);
  }

  StopOnceListener listener_;
};

TEST_F(FtpTransferTest, ResumesAStoppedDownloadByteForByte) {
  const FtpServer server(Root());
  TransferItem& item = TransferManager::Get().GetTransferItem(UrlApi::GetUrlNarrow(server.Address("/pub/big.bin")));
  const uint64_t stopped_at = StartAndStop(item);
  ASSERT_LT(stopped_at, big_.size());
  ResumeToTheEnd(item);
  EXPECT_THAT(server.Commands(), Contains("REST " + std::to_string(stopped_at)));
  EXPECT_TRUE(device_.ReadFile(u"big.bin", Folder::Download) == big_);
}

TEST_F(FtpTransferTest, ResumesByTheFileNameInItsFolderWhereTheServerKnowsNoSize) {
  const FtpServer server(Root(), "old");
  TransferItem& item = TransferManager::Get().GetTransferItem(UrlApi::GetUrlNarrow(server.Address("/pub/big.bin")));
  const uint64_t stopped_at = StartAndStop(item);
  ResumeToTheEnd(item);
  EXPECT_THAT(server.Commands(), Contains("REST " + std::to_string(stopped_at)));
  EXPECT_THAT(server.Commands(), Contains("RETR big.bin"));
  EXPECT_TRUE(device_.ReadFile(u"big.bin", Folder::Download) == big_);
}

TEST_F(FtpTransferTest, FetchesAFileAnewThatChangedWhileStopped) {
  const FtpServer server(Root());
  TransferItem& item = TransferManager::Get().GetTransferItem(UrlApi::GetUrlNarrow(server.Address("/pub/big.bin")));
  StartAndStop(item);
  std::ranges::reverse(big_);
  Publish("anon/pub/big.bin", big_);
  std::filesystem::last_write_time(Root() + "/anon/pub/big.bin",
                                   std::filesystem::file_time_type::clock::now() + std::chrono::hours(1));
  ResumeToTheEnd(item);
  EXPECT_THAT(server.Commands(), Not(Contains(MatchesRegex("REST [1-9].*"))));
  EXPECT_TRUE(device_.ReadFile(u"big.bin", Folder::Download) == big_);
}

class FtpFaultTest : public FtpTest {};

TEST_F(FtpFaultTest, ATransferTheServerBrokeOffFailsThoughItsDataEnded) {
  Publish("anon/aborted.bin", big_);
  const FtpServer server(Root(), "aborting");
  const Url aborted = Load(server.Address("/aborted.bin"));
  EXPECT_EQ(aborted.GetLoadError(), UrlError::FtpTransferAborted);
  EXPECT_EQ(Fetch(server.Address("/readme.txt")), "hello\n");
}

TEST_F(FtpFaultTest, RefusesPassiveRepliesWithNumbersBeyondRangeOrAnotherHost) {
  for (const char* mode : {"badpassive", "otherhost"}) {
    const FtpServer server(Root(), mode);
    EXPECT_EQ(Fetch(server.Address("/readme.txt")), Failure(UrlError::FtpDataConnectionFailed)) << mode;
  }
}

TEST_F(FtpFaultTest, GivesUpOnAReplyThatNeverEnds) {
  const FtpServer server(Root(), "endless");
  EXPECT_EQ(Fetch(server.Address("/readme.txt")), Failure(UrlError::FtpUnexpectedReply));
}

TEST(FtpListingTest, ReadsUnixAndDosLines) {
  const int64_t now = SecondsFromGmTime({.day = 28, .month = 11, .year = 2026});
  const std::string listing =
      "total 12\r\n"
      "drwxr-xr-x   2 owner    group        4096 Dec 20 18:05 folder\r\n"
      "-rw-r--r--   1 owner    group     1048576 Jan 05  2024 a file #1.txt\r\n"
      "-rw-r--r--   1 owner    group          10 Dec 30 10:00 last year.txt\r\n"
      "lrwxrwxrwx   1 owner    group           4 Dec 01 09:00 link -> folder\r\n"
      "-rw-r--r-- 1 1000 812 Nov 11 11:11 no group\r\n"
      "12-24-26  06:30PM       <DIR>          Dos Folder\r\n"
      "01-02-99  09:15AM                 1234 dos.txt\r\n"
      "drwxr-xr-x   2 owner    group        4096 Dec 20 18:05 .\r\n"
      "garbage line\r\n";
  const std::vector<ListedFile> files = ParseFtpListing(listing, "pub/", now);
  struct Expected {
    const char16_t* name;
    const char* address;
    bool is_folder;
    std::optional<uint64_t> size;
    CalendarTime changed;
  };
  const Expected expected[] = {
      {u"folder", "pub/folder/", true, {}, {.minute = 5, .hour = 18, .day = 20, .month = 11, .year = 2026}},
      {u"a file #1.txt", "pub/a%20file%20%231.txt", false, 1048576, {.day = 5, .month = 0, .year = 2024}},
      {u"last year.txt", "pub/last%20year.txt", false, 10, {.hour = 10, .day = 30, .month = 11, .year = 2025}},
      {u"link", "pub/link", false, {}, {.hour = 9, .day = 1, .month = 11, .year = 2026}},
      {u"no group", "pub/no%20group", false, 812, {.minute = 11, .hour = 11, .day = 11, .month = 10, .year = 2026}},
      {u"Dos Folder", "pub/Dos%20Folder/", true, {}, {.minute = 30, .hour = 18, .day = 24, .month = 11, .year = 2026}},
      {u"dos.txt", "pub/dos.txt", false, 1234, {.minute = 15, .hour = 9, .day = 2, .month = 0, .year = 1999}},
  };
  ASSERT_EQ(files.size(), std::size(expected));
  for (size_t index = 0; index < files.size(); ++index) {
    const ListedFile& file = files[index];
    const Expected& wanted = expected[index];
    EXPECT_EQ(file.name, wanted.name);
    EXPECT_EQ(ToUtf8(file.address), wanted.address);
    EXPECT_EQ(file.is_folder, wanted.is_folder) << index;
    EXPECT_EQ(file.size, wanted.size) << index;
    EXPECT_EQ(file.changed, SecondsFromGmTime(wanted.changed)) << index;
  }
}

TEST(FtpBlockDecoderTest, TakesOutHeadersAndMarkersAcrossReads) {
  FtpBlockDecoder decoder;
  std::array<uint8_t, 64> output;
  std::string delivered;
  const auto feed = [&](std::string_view input) {
    const FtpBlockDecoder::Step step = decoder.Decode(AsBytes(input), output);
    delivered.append(AsText(ByteView(output).first(step.written)));
    return step.consumed;
  };
  // A header split after its first byte, a restart marker, then the last block with the start of the next file.
  EXPECT_EQ(feed(std::string_view("\x00", 1)), 1u);
  EXPECT_EQ(feed(std::string_view("\x00\x03"
                                  "abc"
                                  "\x10\x00\x02"
                                  "RM"
                                  "\x40\x00\x02"
                                  "de"
                                  "\x00\x00\x01"
                                  "n",
                                  19)),
            15u);
  EXPECT_EQ(delivered, "abcde");
  EXPECT_TRUE(decoder.AtEndOfFile());
  EXPECT_EQ(feed("more"), 0u);

  decoder.StartNextFile();
  EXPECT_EQ(feed(std::string_view("\x40\x00\x00", 3)), 3u);
  EXPECT_TRUE(decoder.AtEndOfFile());
  EXPECT_EQ(delivered, "abcde");

  // Output that is full leaves the rest of the block for the next call.
  decoder.StartNextFile();
  delivered.clear();
  const std::string block = std::string("\x40\x00\x50", 3) + std::string(80, 'x');
  EXPECT_EQ(feed(block), 3u + output.size());
  EXPECT_FALSE(decoder.AtEndOfFile());
  EXPECT_EQ(feed(std::string_view(block).substr(3 + output.size())), 80u - output.size());
  EXPECT_EQ(delivered, std::string(80, 'x'));
  EXPECT_TRUE(decoder.AtEndOfFile());
}

}  // namespace
}  // namespace torvi
