#include <gmock/gmock.h>

#include <functional>
#include <map>

#include "browsing/tab.h"
#include "document/layout_mode.h"
#include "prefs/collections/display_prefs.h"
#include "prefs/collections/doc_prefs.h"
#include "prefs/collections/network_prefs.h"
#include "support/engine/loopback_server.h"
#include "support/engine/page_test.h"

namespace torvi {
namespace {

using Exchange = LoopbackServer::Exchange;

constexpr std::string_view kRedGif("GIF89a\1\0\1\0\x80\0\0\xFF\0\0\0\0\0,\0\0\0\0\1\0\1\0\0\2\2D\1\0;", 35);

/// A tab, and a server whose answers a test sets; an address that has none is not found.
class InlineLoadsTest : public PageTest {
 protected:
  void Serve(const std::string& path, std::string body, std::string headers = "Content-Type: text/html\r\n",
             std::string status = "200 OK") {
    answers_[path] = [=](const Exchange& exchange) { exchange.Respond(body, headers, status); };
  }
  /// The request is taken and never answered.
  void Hang(const std::string& path) {
    answers_[path] = [](const Exchange&) {};
  }
  int Hits(const std::string& path) const {
    return static_cast<int>(std::ranges::count(server_.Requests(), path, &Exchange::Path));
  }

  std::map<std::string, std::function<void(const Exchange&)>> answers_;
  LoopbackServer server_{[this](const Exchange& exchange) {
    const auto found = answers_.find(exchange.Path());
    found != answers_.end() ? found->second(exchange) : exchange.Respond("", "", "404 Not Found");
  }};
};

/// A layout mode whose "isi" is 1, as the first small-screen mode's is, loads five pictures of a page by itself; the
/// others wait until the user asks for pictures again. Normal layout takes the key of the last small-screen mode.
TEST_F(InlineLoadsTest, ASparseModeLoadsFivePicturesUntilPicturesAreAskedFor) {
  constexpr int kPictures = 7;
  ASSERT_EQ(
      DisplayPrefs::Get().Write(RenderingModePrefIndex(LayoutModeIndex(LayoutMode::Normal), RenderingSetting::Isi), 1),
      STATUS_OK);
  for (const LayoutMode mode : {LayoutMode::SmallScreen, LayoutMode::Normal}) {
    SCOPED_TRACE(static_cast<int>(mode));
    const std::string folder = "/" + std::to_string(static_cast<int>(mode)) + "/";
    std::string page;
    for (int i = 0; i < kPictures; ++i) {
      Serve(folder + std::to_string(i) + ".gif", std::string(kRedGif), "Content-Type: image/gif\r\n");
      page += "<img src=" + std::to_string(i) + ".gif>";
    }
    Serve(folder, page);
    const auto requested = [&] {
      int count = 0;
      for (int i = 0; i < kPictures; ++i) count += Hits(folder + std::to_string(i) + ".gif");
      return count;
    };
    GetTab().SetLayoutMode(mode);
    LoadUrl(server_.Address(folder));
    EXPECT_EQ(requested(), 5);
    GetTab().SetShowImages(ImageMode::None);
    GetTab().SetShowImages(ImageMode::All);
    WaitUntilLoaded();
    EXPECT_EQ(requested(), kPictures);
  }
}

/// A style sheet holds the page back until it comes: one that fails does not apply, and one that never comes is
/// given up after a while.
TEST_F(InlineLoadsTest, AStyleSheetThatFailsOrNeverComesStopsHoldingThePageBack) {
  const auto page = [](const std::string& sheet, const std::string& color) {
    return "<link rel=stylesheet href=" + sheet +
           "><body style='margin: 0'><div id=a style='height: 20px; background: " + color + "'></div>";
  };
  Serve("/", page("fails.css", "lime"));
  Serve("/fails.css", "#a { background: red }", "Content-Type: text/css\r\n", "404 Not Found");
  LoadUrl(server_.Address("/"));
  EXPECT_EQ(PixelAt({5, 5}), 0x00FF00u);

  Serve("/waits", page("hangs.css", "blue"));
  Hang("/hangs.css");
  Commander().OpenURL(FromUtf8(server_.Address("/waits")));
  EXPECT_TRUE(RunMessagesUntil([&] { return PixelAt({5, 5}) == 0x0000FFu; }, 8000));
  EXPECT_EQ(Hits("/hangs.css"), 1);
}

/// Without an icon of its own a page asks for the usual one, when the preference says so, and does not wait for it
/// for ever; with the preference 2 only the icons that pages name are loaded.
TEST_F(InlineLoadsTest, ThePageIconInTheUsualPlaceIsAskedForButNotWaitedFor) {
  Serve("/", "text");
  Hang("/favicon.ico");
  LoadUrl(server_.Address("/"));
  EXPECT_FALSE(Commander().IsLoading());
  EXPECT_EQ(Hits("/favicon.ico"), 1);

  ASSERT_EQ(DocPrefs::Get().Write(DocPref::AlwaysLoadFavicon, 2), STATUS_OK);
  Serve("/named", "<link rel=icon href=i.gif>text");
  Serve("/i.gif", std::string(kRedGif), "Content-Type: image/gif\r\n");
  LoadUrl(server_.Address("/named"));
  LoadUrl(server_.Address("/"));
  EXPECT_EQ(Hits("/i.gif"), 1);
  EXPECT_EQ(Hits("/favicon.ico"), 1);
  ASSERT_EQ(DocPrefs::Get().Write(DocPref::AlwaysLoadFavicon, 1), STATUS_OK);
}

/// Offline, a picture that is not stored cannot load: the window asks to go online, and once it is the picture loads
/// and the page hears that the window is online.
TEST_F(InlineLoadsTest, OfflineAPictureWaitsUntilTheWindowIsOnline) {
  Serve("/",
        "<body><script>addEventListener('online', function() { status = 'online' }, false)</script>"
        "<button id=add onclick=\"var i = new Image(); i.src = 'new.gif'; document.body.appendChild(i)\">add</button>");
  Serve("/new.gif", std::string(kRedGif), "Content-Type: image/gif\r\n");
  LoadUrl(server_.Address("/"));
  ASSERT_EQ(NetworkPrefs::Get().Write(NetworkPref::OfflineMode, 1), STATUS_OK);
  Click("add");
  WaitUntilLoaded();
  EXPECT_EQ(Hits("/new.gif"), 1);
  EXPECT_EQ(ScriptStatus(), "online");
  EXPECT_FALSE(NetworkPrefs::Get().Boolean(NetworkPref::OfflineMode));
}

/// A script that sends a frame elsewhere by its address is where that load comes from, also when the frame is another
/// document's: the page of the script is the referrer, not the page that holds the frame.
TEST_F(InlineLoadsTest, AFrameThatAScriptSendsElsewhereHasTheScriptsPageAsReferrer) {
  Serve("/", "<iframe id=left src=left.html></iframe><iframe id=right src=first.html></iframe>");
  Serve("/left.html",
        "<script>onload = function() { parent.document.getElementById('right').src = 'second.html' }</script>");
  Serve("/first.html", "first");
  Serve("/second.html", "second");
  LoadUrl(server_.Address("/"));
  ASSERT_TRUE(RunMessagesUntil([&] { return Hits("/second.html") == 1; }, 8000));
  std::map<std::string, std::string> referrers;
  for (const Exchange& exchange : server_.Requests()) referrers[exchange.Path()] = exchange.Header("Referer");
  EXPECT_EQ(referrers["/second.html"], server_.Address("/left.html"));
  EXPECT_EQ(referrers["/first.html"], server_.Address("/"));
}

}  // namespace
}  // namespace torvi
