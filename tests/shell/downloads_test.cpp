#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "embedding/api/settings.h"
#include "platform/display/memory_display.h"
#include "platform/files/device.h"
#include "platform/registry/registry.h"
#include "platform/services/programs.h"
#include "running_browser.h"
#include "shell/files/paths.h"
#include "shell/framework/skin_image_set.h"
#include "shell/main_window/main_window.h"
#include "shell/panels/download_dialog.h"
#include "shell/panels/transfer_list.h"
#include "shell/panels/transfers_window.h"
#include "support/engine/loopback_server.h"
#include "support/fake_clock.h"
#include "support/real_time_wait.h"
#include "support/temporary_device.h"

namespace torvi {
namespace {

using namespace std::chrono_literals;

constexpr size_t kFileSize = 300'000;
WideString NoProgramNotice(WideView file = u"data.bin") {
  return Concat(u"No program on this device opens ", file,
                u". The file is kept in \\Application Data\\Torvi9\\download.");
}
constexpr size_t kFirstPart = 120'000;
const std::string kFileHeaders =
    "Content-Type: application/octet-stream\r\nContent-Disposition: attachment; filename=\"../data.bin\"\r\n"
    "Accept-Ranges: bytes\r\nETag: \"v1\"\r\n";

std::string MakeFileBytes() {
  std::string bytes(kFileSize, '\0');
  uint32_t state = 12345;
  for (char& byte : bytes) {
    state = state * 1103515245 + 12345;
    byte = static_cast<char>(state >> 16);
  }
  return bytes;
}

std::string ReadHostFile(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  std::stringstream content;
  content << file.rdbuf();
  return content.str();
}

TransferList& Transfers() { return MainWindow::Get().GetTransfers(); }

/// A file that the server sends only in part at first, holding the connection until it is let go; a request for a
/// range gets the rest.
class Downloads : public RunningBrowser {
 protected:
  Downloads() : server_([this](const LoopbackServer::Exchange& exchange) { Serve(exchange); }) {}

  void Serve(const LoopbackServer::Exchange& exchange) {
    if (exchange.Path() == "/protected")
      return exchange.Respond("protected bytes",
                              "Content-Type: application/vnd.oma.drm.message\r\n"
                              "Content-Disposition: attachment; filename=\"song.dm\"\r\n");
    if (exchange.Path() == "/agent/song.dcf") return ServeProtectedSlowly(exchange);
    constexpr std::string_view kRangePrefix = "bytes=";
    if (const std::string range = exchange.Header("Range"); range.starts_with(kRangePrefix))
      return ServeRest(exchange, std::stoul(range.substr(kRangePrefix.size())));
    if (holds_first_) return ServeFirstPartAndHold(exchange);
    exchange.Respond(bytes_, kFileHeaders);
  }

  void ServeRest(const LoopbackServer::Exchange& exchange, size_t from) {
    const std::string content_range = "Content-Range: bytes " + std::to_string(from) + "-" +
                                      std::to_string(kFileSize - 1) + "/" + std::to_string(kFileSize) + "\r\n";
    exchange.Respond(bytes_.substr(from), kFileHeaders + content_range, "206 Partial Content");
  }

  void ServeFirstPartAndHold(const LoopbackServer::Exchange& exchange) {
    constexpr auto kLongestHold = 30s;
    exchange.Write("HTTP/1.1 200 OK\r\nContent-Length: " + std::to_string(kFileSize) + "\r\n" + kFileHeaders + "\r\n" +
                   bytes_.substr(0, kFirstPart));
    WaitInRealTime([this] { return released_.load(); }, kLongestHold);
    if (sends_rest_) exchange.Write(bytes_.substr(kFirstPart));
    exchange.Close();
  }

  /// Protected content that the DRM agent takes at its first data: the header of its format, then the rest in
  /// pieces, each once the test lets it go.
  void ServeProtectedSlowly(const LoopbackServer::Exchange& exchange) {
    const std::string body = ProtectedBody();
    exchange.Write("HTTP/1.1 200 OK\r\nContent-Type: application/vnd.oma.drm.content\r\nContent-Length: " +
                   std::to_string(body.size()) + "\r\n\r\n" + body.substr(0, kProtectedFirst));
    for (size_t piece = 0; piece < kProtectedPieces; ++piece) {
      WaitInRealTime([&] { return pieces_let_go_ > piece; }, 30s);
      if (!exchange.Write(
              body.substr(ProtectedPieceEnd(piece), ProtectedPieceEnd(piece + 1) - ProtectedPieceEnd(piece))))
        return;
    }
  }
  static constexpr size_t kProtectedFirst = 15;
  static constexpr size_t kProtectedPieces = 8;
  static std::string ProtectedBody() { return std::string("\x01\x09\x03image/gifcid", 15) + std::string(800, 'x'); }
  /// Where the piece before `piece` ends.
  static size_t ProtectedPieceEnd(size_t piece) {
    return kProtectedFirst + (ProtectedBody().size() - kProtectedFirst) * piece / kProtectedPieces;
  }

  /// Runs `check` on the program's thread with the only record.
  bool WaitForRecord(const std::function<bool(const TransferRecord&)>& check) {
    return WaitUntil([&] { return Transfers().Records().size() == 1 && check(*Transfers().Records().front()); });
  }
  /// A file that the user chose to open, and that no program of the device takes, is announced with its folder.
  void DismissNoProgramNotice(WideView file = u"data.bin") {
    ASSERT_TRUE(Robot().WaitForText(NoProgramNotice(file))) << Robot().ScreenText();
    Robot().Tap(u"OK");
  }
  /// How well the state icon at the left of the only row stands out from the bar behind it, as the ratio of the
  /// luminances of its most distinct pixel and the bar (plus 0.05 each): 1 is invisible, 21 black on white.
  double IconContrast() {
    const auto name = Robot().Find(u"data.bin");
    if (!name) return 0;
    const platform::Surface screen = Robot().Screenshot();
    const auto luminance = [](uint16_t pixel) {
      const platform::Color color = platform::Color::From565(pixel);
      const auto linear = [](uint8_t channel) {
        const double value = channel / 255.0;
        return value <= 0.03928 ? value / 12.92 : std::pow((value + 0.055) / 1.055, 2.4);
      };
      return 0.2126 * linear(color.red) + 0.7152 * linear(color.green) + 0.0722 * linear(color.blue) + 0.05;
    };
    const double bar = luminance(screen.PixelAt({screen.GetSize().width / 8, name->y}));
    double best = 1;
    for (int y = name->y; y < name->Bottom(); ++y)
      for (int x = 0; x < screen.GetSize().width / 10; ++x) {
        const double ink = luminance(screen.PixelAt({x, y}));
        best = std::max(best, std::max(ink, bar) / std::min(ink, bar));
      }
    return best;
  }
  static constexpr double kReadable = 3;
  std::string DownloadedBytes() {
    std::string path;
    Robot().Do([&] { path = ToUtf8(Transfers().Records().front()->GetTarget().target_path); });
    return ReadHostFile(platform::ToHostPath(path));
  }

  const std::string bytes_ = MakeFileBytes();
  std::atomic<bool> holds_first_ = true;
  std::atomic<bool> released_ = false;
  std::atomic<size_t> pieces_let_go_ = 0;
  /// Whether the held response is finished once it is let go, rather than broken off.
  std::atomic<bool> sends_rest_ = false;
  LoopbackServer server_;
};

TEST_F(Downloads, StopAndResumeGiveTheSameBytesWhichOutlastARestart) {
  Start(server_.Address("/data.bin"));
  Robot().WaitForText(u"Would you like to open or save the file?");
  Look("download-dialog");
  // The dialog names the whole address, cut short to its one line, and counts every byte.
  EXPECT_TRUE(Robot().Find(FromUtf8(server_.Address("/data.bin"))));
  EXPECT_TRUE(Robot().Find(u"300000 bytes"));
  // The name has a large line of its own under the dialog's title.
  const auto title = Robot().Find(u"Download file");
  const auto name = Robot().Find(u"data.bin");
  ASSERT_TRUE(title && name);
  EXPECT_GT(name->y, title->Bottom());
  EXPECT_GT(name->height, Robot().Find(u"300000 bytes")->height);
  Robot().Tap(u"Open");
  ASSERT_TRUE(WaitForRecord([](const TransferRecord& record) { return record.LoadedBytes() >= int64_t{kFirstPart}; }));
  Robot().WaitForText(u"Downloads");
  Look("transfers-running");
  EXPECT_GE(IconContrast(), kReadable) << "running";

  Robot().Tap(u"Menu");
  Robot().Tap(u"Stop");
  EXPECT_TRUE(WaitForRecord([](const TransferRecord& record) { return record.State() == TransferState::Stopped; }));
  released_ = true;
  Look("transfers-stopped");
  // The row is a bar of the skin's two pictures, whose second covers the part loaded.
  const platform::Color kLoaded = platform::Color::Rgb(0x1858BC), kToLoad = platform::Color::Rgb(0x364254);
  const auto bar_at = [&](float fraction) {
    const auto name = Robot().Find(u"data.bin");
    const platform::Surface screen = Robot().Screenshot();
    return name ? screen.PixelAt({static_cast<int>(screen.GetSize().width * fraction), name->y + name->height / 4})
                : uint16_t{0};
  };
  EXPECT_EQ(bar_at(0.2f), kLoaded.To565());
  EXPECT_EQ(bar_at(0.8f), kToLoad.To565());
  EXPECT_GE(IconContrast(), kReadable) << "stopped";
  {
    // The chosen row is 48 pixels high in a frame two pixels wide, with its state icon five pixels from its left.
    const platform::Surface screen = Robot().Screenshot();
    const uint16_t frame = platform::Color::Rgb(0xC00000).To565();
    int framed = 0;
    for (int y = 0; y < screen.GetSize().height; ++y) framed += screen.PixelAt({0, y}) == frame;
    EXPECT_EQ(framed, 48);
    const auto name = Robot().Find(u"data.bin");
    ASSERT_TRUE(name);
    int icon_row = 0, icon_column = 0;
    Robot().Do([&] {
      const platform::Picture icon = LoadSkinBitmap("Transfer State Pause");
      icon_row = icon.GetSize().height / 2;
      while (icon_column < icon.GetSize().width && (icon.Row(icon_row)[icon_column] >> 24) < 0x80) ++icon_column;
    });
    const int middle = name->y + name->height / 2;
    int x = 0;
    while (screen.PixelAt({x, middle}) == frame) ++x;
    EXPECT_EQ(x, 2);
    while (x < screen.GetSize().width / 2 && screen.PixelAt({x, middle}) == kLoaded.To565()) ++x;
    EXPECT_NEAR(x, 5 + icon_column, 1);
  }

  Robot().Tap(u"Menu");
  Robot().Tap(u"Resume");
  ASSERT_TRUE(WaitForRecord([](const TransferRecord& record) { return record.State() == TransferState::Done; }));
  DismissNoProgramNotice();
  Look("transfers-done");
  EXPECT_EQ(bar_at(0.8f), kLoaded.To565());
  EXPECT_GE(IconContrast(), kReadable) << "done";
  std::string path;
  Robot().Do([&] { path = ToUtf8(Transfers().Records().front()->GetTarget().target_path); });
  // The server's name is cut to its last part.
  EXPECT_TRUE(path.ends_with("\\data.bin")) << path;
  EXPECT_EQ(DownloadedBytes(), bytes_);
  const std::string host_path = platform::ToHostPath(path);

  // Started on a blank page, which asks for no download of its own.
  Quit();
  Start();
  EXPECT_EQ(ReadHostFile(host_path), bytes_);
  // The finished download is listed again.
  EXPECT_TRUE(WaitForRecord([&](const TransferRecord& record) {
    return record.State() == TransferState::Done && ToUtf8(record.GetTarget().target_path) == path;
  }));
  Robot().Do([] { Transfers().ShowWindow(); });
  EXPECT_TRUE(Robot().WaitForText(u"data.bin"));
}

TEST_F(Downloads, AStoppedDownloadIsListedAfterARestartAndResumesToTheSameBytes) {
  Start(server_.Address("/data.bin"));
  Robot().Tap(u"Open");
  ASSERT_TRUE(WaitForRecord([](const TransferRecord& record) { return record.LoadedBytes() >= int64_t{kFirstPart}; }));
  Robot().Tap(u"Menu");
  Robot().Tap(u"Stop");
  ASSERT_TRUE(WaitForRecord([](const TransferRecord& record) { return record.State() == TransferState::Stopped; }));
  released_ = true;
  holds_first_ = false;

  Restart();
  ASSERT_TRUE(WaitForRecord([](const TransferRecord& record) {
    return record.State() == TransferState::Stopped && record.LoadedBytes() >= int64_t{kFirstPart};
  }));
  Robot().Do([] { Transfers().ShowWindow(); });
  ASSERT_TRUE(Robot().WaitForText(u"data.bin"));
  Look("transfers-kept");
  Robot().Tap(u"Menu");
  Robot().Tap(u"Resume");
  ASSERT_TRUE(WaitForRecord([](const TransferRecord& record) { return record.State() == TransferState::Done; }));
  EXPECT_EQ(DownloadedBytes(), bytes_);

  // Removing it is remembered too.
  Robot().Tap(u"Menu");
  Robot().Tap(u"Remove finished");
  ASSERT_TRUE(WaitUntil([] { return Transfers().Records().empty(); }));
  Restart();
  Robot().Do([] { EXPECT_TRUE(Transfers().Records().empty()); });
}

TEST_F(Downloads, CancelFetchesNothingAndASecondDownloadGetsItsOwnName) {
  holds_first_ = false;
  Start(server_.Address("/data.bin"));
  ASSERT_TRUE(Robot().WaitForText(u"Would you like to open or save the file?"));
  // The action key is no answer.
  Robot().Press(platform::VirtualKey::Return);
  EXPECT_TRUE(Robot().Find(u"Would you like to open or save the file?"));
  Robot().Tap(u"Cancel");
  Robot().Do([] {});
  EXPECT_TRUE(WaitUntil([] { return Transfers().Records().empty() && !Transfers().Window(); }));

  std::vector<std::string> paths;
  for (int round = 0; round < 2; ++round) {
    Robot().Do([this] { MainWindow::Get().OpenUrl(FromUtf8(server_.Address("/data.bin"))); });
    Robot().Tap(u"Open");
    // A second request for a finished address takes the place of its record.
    ASSERT_TRUE(WaitForRecord([](const TransferRecord& record) { return record.State() == TransferState::Done; }));
    DismissNoProgramNotice(round == 0 ? u"data.bin" : u"data(1).bin");
    Robot().Do([&] { paths.push_back(ToUtf8(Transfers().Records().front()->GetTarget().target_path)); });
    Robot().Do([] {
      ASSERT_TRUE(Transfers().Window());
      EXPECT_EQ(Transfers().Window()->SelectedRecord(), Transfers().Records().front().get());
    });
  }
  ASSERT_EQ(paths.size(), 2u);
  EXPECT_NE(paths[0], paths[1]);
  EXPECT_EQ(ReadHostFile(platform::ToHostPath(paths[0])), bytes_);
  EXPECT_EQ(ReadHostFile(platform::ToHostPath(paths[1])), bytes_);

  Robot().Tap(u"Menu");
  Robot().Tap(u"Remove finished");
  EXPECT_TRUE(WaitUntil([] { return Transfers().Records().empty(); }));
}

// Open on a file that no program takes says so; once a program is mapped, a tap on the finished row opens it.
TEST_F(Downloads, AFileThatNoProgramOpensIsAnnouncedAndOpensFromTheListLater) {
  holds_first_ = false;
  Start(server_.Address("/data.bin"));
  Robot().Tap(u"Open");
  ASSERT_TRUE(WaitForRecord([](const TransferRecord& record) { return record.State() == TransferState::Done; }));
  ASSERT_TRUE(Robot().WaitForText(NoProgramNotice()));
  Look("download-no-program");
  Robot().Tap(u"OK");
  EXPECT_TRUE(Robot().WaitForText(u"Downloads"));

  const std::string script = device_.Root() + "/viewer.sh";
  std::ofstream(script) << "#!/bin/sh\nprintf '%s' \"$1\" > \"$0.opened.part\"\nmv \"$0.opened.part\" \"$0.opened\"\n";
  std::filesystem::permissions(script, std::filesystem::perms::owner_all);
  ASSERT_EQ(platform::RegistryKey(platform::RegistryHive::LocalMachine, platform::kProgramsKey).Write(".bin", script),
            STATUS_OK);
  // The newest row is the selected one, which a tap opens.
  Robot().Tap(u"data.bin");
  ASSERT_TRUE(WaitInRealTime([&] { return std::filesystem::exists(script + ".opened"); }, 10s));
  std::string path;
  Robot().Do([&] { path = ToUtf8(Transfers().Records().front()->GetTarget().target_path); });
  EXPECT_EQ(ReadHostFile(script + ".opened"), platform::ToHostPath(path));
  EXPECT_FALSE(Robot().Find(NoProgramNotice()));
}

TEST_F(Downloads, SaveFetchesToThePlaceChosenAndACancelledChoiceFetchesNothing) {
  holds_first_ = false;
  Start(server_.Address("/data.bin"));
  Robot().Tap(u"Save");
  ASSERT_TRUE(Robot().WaitForText(u"data.bin"));
  Look("download-save");
  Robot().Tap(u"Cancel");
  EXPECT_TRUE(WaitUntil([] { return !MainWindow::Get().CurrentTab().IsLoading(); }));
  Robot().Do([] { EXPECT_TRUE(Transfers().Records().empty()); });

  Robot().Do([this] { MainWindow::Get().OpenUrl(FromUtf8(server_.Address("/data.bin"))); });
  Robot().Tap(u"Save");
  // The question's Save, then the save dialog's.
  Robot().Tap(u"Save");
  ASSERT_TRUE(WaitForRecord([](const TransferRecord& record) { return record.State() == TransferState::Done; }));
  Robot().Do([] { EXPECT_EQ(Transfers().Records().front()->GetTarget().target_path, u"\\My Documents\\data.bin"); });
  EXPECT_EQ(DownloadedBytes(), bytes_);
}

TEST_F(Downloads, ProtectedContentGoesToATemporaryFileUnderItsOwnNameWithoutAsking) {
  Start(server_.Address("/protected"));
  ASSERT_TRUE(WaitForRecord([](const TransferRecord& record) { return record.State() == TransferState::Done; }));
  Robot().Do([] {
    const TransferRecord& record = *Transfers().Records().front();
    EXPECT_EQ(record.DisplayName(), u"song.dm");
    EXPECT_TRUE(record.GetTarget().target_path.starts_with(ZupoGetFolderPath(ZupoFolder::Temporary) + u"NEW"));
  });
  EXPECT_TRUE(Robot().Find(u"song.dm"));
  EXPECT_EQ(DownloadedBytes(), "protected bytes");
}

TEST_F(Downloads, TheFileGivenToTheDrmAgentGetsEveryByteOfASlowLoad) {
  for (const char* library : {"\\Windows\\LsOmaClient.dll", "\\Windows\\LsOmaUi.dll"}) {
    const std::string name = platform::ToHostPath(library);
    std::filesystem::create_directories(std::filesystem::path(name).parent_path());
    std::filesystem::copy_file(TEST_DRM_AGENT_PATH, name, std::filesystem::copy_options::overwrite_existing);
  }
  ASSERT_EQ(platform::RegistryKey(platform::RegistryHive::ClassesRoot, "MIME\\Database\\Content Type\\image/gif")
                .Write("CLSID", "{8E2B7C14-5D3A-4F61-9A0B-2C7D9E1F4A54}"),
            STATUS_OK);

  Start(server_.Address("/agent/song.dcf"));
  // The download starts while the rest of the data is still to come.
  ASSERT_TRUE(WaitForRecord([](const TransferRecord&) { return true; }));
  // The agent was given the file under the content's own name in the cache folder. Each piece goes once that file
  // holds the one before, so that the rest arrives in as many loads of data.
  std::string given;
  Robot().Do([&] { given = ToUtf8(ResolvePath(u"song.dcf", Folder::Cache)); });
  for (size_t piece = 1; piece <= kProtectedPieces; ++piece) {
    pieces_let_go_ = piece;
    ASSERT_TRUE(WaitInRealTime(
        [&] { return ReadHostFile(platform::ToHostPath(given)).size() >= ProtectedPieceEnd(piece); }, 30s))
        << piece;
  }
  ASSERT_TRUE(WaitForRecord([](const TransferRecord& record) { return record.State() == TransferState::Done; }));
  EXPECT_EQ(DownloadedBytes(), ProtectedBody());

  const std::string in_given = ReadHostFile(platform::ToHostPath(given));
  EXPECT_EQ(in_given.size(), ProtectedBody().size());
  EXPECT_TRUE(in_given == ProtectedBody());
  // What the download stores under the name that the agent answered is whole too.
  std::string stored;
  Robot().Do([&] { stored = platform::ToHostPath(ToUtf8(ResolvePath(u"stored.dcf", Folder::Download))); });
  EXPECT_TRUE(WaitUntil([&] {
    return ReadHostFile(stored) == "Content-Type: application/vnd.oma.drm.content\r\n\r\n" + ProtectedBody();
  }));
}

TEST_F(Downloads, ASavedFileThatArrivesWhileTheWindowIsClosedIsAnnouncedWhenTheSettingSaysSo) {
  sends_rest_ = true;
  Start(server_.Address("/data.bin"));
  Robot().Do([] { ZupoSetPreferenceByName("User Prefs", "Notify About Done Download", u"1"); });
  // A file that is opened once it is there needs no announcement; one that is saved does.
  Robot().Tap(u"Save");
  // The question's Save, then the save dialog's.
  Robot().Tap(u"Save");
  ASSERT_TRUE(Robot().WaitForText(u"Downloads"));
  Robot().Tap(u"Cancel");
  EXPECT_TRUE(WaitUntil([] { return Transfers().Window() == nullptr; }));
  released_ = true;
  ASSERT_TRUE(WaitForRecord([](const TransferRecord& record) { return record.State() == TransferState::Done; }));
  EXPECT_TRUE(Robot().WaitForText(u"Download complete"));
  Look("download-announced");
  EXPECT_EQ(DownloadedBytes(), bytes_);
}

// With nothing transferred the window stays empty, and its menu offers nothing to act on.
TEST_F(Downloads, AnEmptyListShowsAnEmptyWindowAndNoMenuEntries) {
  Start();
  Robot().Do([] { Transfers().ShowWindow(); });
  ASSERT_TRUE(Robot().WaitForText(u"Downloads"));
  const std::string shown = Robot().ScreenText();
  Robot().Tap(u"Menu");
  EXPECT_FALSE(Robot().Find(u"Remove finished"));
  EXPECT_FALSE(Robot().Find(u"Stop"));
  EXPECT_EQ(shown.find("No downloads"), std::string::npos) << shown;
}

/// The transfers window over a list that holds one kept download, to which the test reports as the engine would.
class TransferRows : public testing::Test {
 protected:
  static constexpr ZupoTransfer kHandle{7};
  static constexpr int64_t kTotal = 1000;

  TransferRows() {
    device_.WriteFile(u"\\Temp\\downloads.txt",
                      "Torvi9 downloads 1\n4\t0\t" + std::to_string(kTotal) +
                          "\tapplication/octet-stream\thttp://a.example/data.bin\t\\Temp\\data.bin\t\n");
    page_.SetFullScreen(true);
    page_.Show();
    list_.emplace(u"\\Temp\\downloads.txt");
    list_->Records().front()->SetHandle(kHandle);
    list_->ShowWindow();
    manager_.RunUntilIdle();
  }
  void Report(int64_t bytes, ZupoTransferState state) {
    list_->HandleEvent({.code = ZUPO_EVENT_TRANSFER_STATE,
                        .payload = ZupoTransferUpdate{.transfer = kHandle, .bytes = bytes, .state = state}});
    manager_.RunUntilIdle();
  }
  /// What the row shows of the download, as a share of it.
  float Shown() const {
    const auto find = [](const auto& self, const platform::Window& window) -> const platform::ListView* {
      if (const auto* list = dynamic_cast<const platform::ListView*>(&window)) return list;
      for (const platform::Window* child : window.Children())
        if (const platform::ListView* found = self(self, *child)) return found;
      return nullptr;
    };
    const platform::ListView* rows = list_->Window() ? find(find, *list_->Window()) : nullptr;
    return rows && rows->Items().size() == 1 ? rows->Items()[0].progress.value_or(-1) : -2;
  }

  FakeClock clock_;
  const TemporaryDevice device_;
  platform::MemoryDisplay display_;
  platform::WindowManager manager_{display_, {240, 320}};
  platform::TopLevelWindow page_;
  std::optional<TransferList> list_;
};

// Progress is drawn at most once in 500 ms, and a report held back is not drawn later by itself: the row waits for
// the next report that comes through. Any other state is drawn at once.
TEST_F(TransferRows, ProgressHeldBackWaitsForTheNextReport) {
  Report(100, ZupoTransferState::Started);
  EXPECT_FLOAT_EQ(Shown(), 0.1f);
  clock_.Advance(100);
  Report(500, ZupoTransferState::Progress);
  EXPECT_FLOAT_EQ(Shown(), 0.1f) << "within 500 ms of the last";
  clock_.Advance(1000);
  manager_.RunUntilIdle();
  EXPECT_FLOAT_EQ(Shown(), 0.1f) << "drawn with no report";
  Report(600, ZupoTransferState::Progress);
  EXPECT_FLOAT_EQ(Shown(), 0.6f);
  clock_.Advance(10);
  Report(kTotal, ZupoTransferState::Done);
  EXPECT_FLOAT_EQ(Shown(), 1.0f);
}

TEST(DownloadRecords, AnUnknownSizeShowsNoProgress) {
  TransferRecord record(1, {.address = u"http://a/", .target_path = u"\\Temp\\a", .total_bytes = 0}, ZupoTransfer{7});
  EXPECT_TRUE(record.OnUpdate(0, TransferState::Progress) == false);
  EXPECT_EQ(record.Progress(), std::nullopt);
  TransferRecord sized(2, {.address = u"http://b/", .target_path = u"\\Temp\\b", .total_bytes = 200}, ZupoTransfer{8});
  sized.OnUpdate(50, TransferState::Progress);
  EXPECT_EQ(sized.Progress(), 0.25f);
  // Only the step from progress to done finishes it, once.
  EXPECT_TRUE(sized.OnUpdate(200, TransferState::Done));
  EXPECT_FALSE(sized.OnUpdate(200, TransferState::Done));
}

TEST(DownloadRecords, TheTypeOfTheContentPicksTheIcon) {
  const std::pair<std::string_view, std::string_view> cases[] = {
      {"application/zip", "Filetype Archive"}, {"application/zipped", "Filetype File"},
      {"text/plain", "Filetype Document"},     {"image/png", "Filetype Image"},
      {"audio/mpeg", "Filetype Sound"},        {"video/mp4", "Filetype Video"},
      {"Text/plain", "Filetype File"},
  };
  for (const auto& [type, icon] : cases) EXPECT_EQ(DownloadDialog::TypeIconName(type), icon) << type;
}

using FileNames = RunningBrowser;

// A second file of one name is numbered before the extension after its last dot, or at the end when it has none; a
// compiled deck is saved as text under the extension cut to four letters, and the cut name is the one kept free.
TEST_F(FileNames, ASecondFileIsNumberedBeforeItsLastExtension) {
  Start();
  struct Case {
    bool saved_page;
    std::u16string_view suggested, first, second;
  };
  const Case cases[] = {
      {false, u"a.tar.gz", u"a.tar.gz", u"a.tar(1).gz"},
      {false, u"README", u"README", u"README(1)"},
      {true, u"deck.WMLC", u"deck.WML", u"deck(1).WML"},
      {true, u"x.wmlc", u"x.wml", u"x(1).wml"},
  };
  for (const Case& c : cases) {
    Robot().Do([&] {
      const auto path = [&] {
        return c.saved_page ? MakeSavedPagePath(c.suggested) : DownloadDialog::DownloadPath(c.suggested);
      };
      const WideString first = path();
      EXPECT_EQ(ToUtf8(FileNameOf(first)), ToUtf8(c.first));
      std::ofstream(platform::ToHostPath(ToUtf8(first))) << "taken";
      EXPECT_EQ(ToUtf8(FileNameOf(path())), ToUtf8(c.second));
    });
  }
}

}  // namespace
}  // namespace torvi
