/*
 * Walks through the bookmark, saved page, history and download panels of a running browser and
 * reads the screen after each step. The steps build on one another within a single test: the
 * loopback server's page gives the tab a title, that page is then saved beside two new bookmark
 * entries, and the panels opened later list them. Panels are posted to the program's window
 * manager, while taps and key presses go through the robot. The whole walk runs once for each of
 * four screens, two sizes with and without a turn.
 */
#include <gtest/gtest.h>

#include "embedding/api/stores.h"
#include "running_browser.h"
#include "shell/main_window/main_window.h"
#include "shell/panels/bookmark_manager.h"
#include "shell/panels/history_dialog.h"
#include "shell/panels/transfer_list.h"
#include "support/engine/loopback_server.h"

namespace torvi {
namespace {

/// Opens every panel on a large and a small screen. Each must show only texts of the language file; with
/// `TORVI_SCREENSHOTS` set, each is saved to be looked at.
class PanelScreens : public RunningBrowser, public testing::WithParamInterface<std::pair<Size, bool>> {
 protected:
  void ExpectAllTextsKnown(const std::string& screen) {
    const std::string text = Robot().ScreenText();
    // "< " anywhere on the screen counts as a text that is not known, so no title or address used
    // in this test may contain it.
    EXPECT_EQ(text.find("< "), std::string::npos) << screen << " shows:\n" << text;
    // Look adds the width given to Start, which a turn does not change. Without the suffix the
    // turned run would save under the names of the other: "bookmarks-480" against
    // "bookmarks-turned-480".
    Look(screen + (GetParam().second ? "-turned" : ""));
  }
  // Do only queues the panel and can return before it shows, so the test waits for one of the
  // panel's texts before it goes on.
  void Open(std::function<void()> panel) {
    Robot().Do([panel = std::move(panel)] { platform::WindowManager::Get().Post(panel); });
  }

  LoopbackServer server_{[](const LoopbackServer::Exchange& exchange) {
    // Every other path gets the titled page below, so "/page" needs no case of its own.
    if (exchange.Path() == "/report.pdf")
      return exchange.Respond(std::string(5000, 'x'), "Content-Type: application/pdf\r\n");
    exchange.Respond("<title>A page with a rather long title for the narrow screen</title><p>Text",
                     "Content-Type: text/html\r\n");
  }};
};

TEST_P(PanelScreens, ShowOnlyKnownTexts) {
  Start(server_.Address("/page"), GetParam().first);
  if (GetParam().second) Robot().Rotate();
  // SavePage below acts on the current tab, so the page must have arrived first; its title tells
  // that it has.
  ASSERT_TRUE(WaitUntil([] { return !MainWindow::Get().CurrentTab().GetTitle().empty(); }));
  Robot().Do([] {
    constexpr ZupoHotlist kList = ZupoHotlist::Bookmarks;
    ZupoHotlistAdd(kList, 0, {.title = u"Travel plans and timetables", .is_folder = true});
    ZupoHotlistAdd(kList, 0, {.title = u"News", .address = u"http://news.example/today/front-page.html"});
    MainWindow::Get().HandleCommand(MainCommand::SavePage);
  });

  Open([] { BookmarkManager::Run(ZupoHotlist::Bookmarks); });
  ASSERT_TRUE(Robot().WaitForText(u"News"));
  ExpectAllTextsKnown("bookmarks");
  Robot().Press(platform::VirtualKey::Down);  // A bookmark, which can be sent, not the folder.
  Robot().Tap(u"Send");
  ExpectAllTextsKnown("bookmarks-send");
  Robot().Tap(Point{10, 150});  // Beside the menu, which goes.
  Robot().Tap(u"Manage");
  ExpectAllTextsKnown("bookmark-edit");
  Robot().Tap(u"Delete");
  ExpectAllTextsKnown("bookmark-delete");
  Robot().Tap(u"Cancel");
  Robot().Tap(u"Cancel");

  Open([] { BookmarkManager::Run(ZupoHotlist::SavedPages); });
  ASSERT_TRUE(Robot().WaitForText(u"Saved pages"));
  ExpectAllTextsKnown("saved-pages");
  Robot().Tap(u"Cancel");

  Open([] { HistoryDialog::Run(); });
  ASSERT_TRUE(Robot().WaitForText(u"Today"));
  Robot().Press(platform::VirtualKey::Down);
  Robot().Press(platform::VirtualKey::Down);
  ExpectAllTextsKnown("history");
  Robot().Tap(u"Cancel");

  Robot().Do([this] { MainWindow::Get().OpenUrl(FromUtf8(server_.Address("/report.pdf"))); });
  ASSERT_TRUE(Robot().WaitForText(u"report.pdf"));
  ExpectAllTextsKnown("download");
  Robot().Tap(u"Open");
  // The download may still be running when Open is tapped, so its end is awaited before the
  // message is looked for. The check for an empty list must come first, as front() needs a record.
  ASSERT_TRUE(WaitUntil([] {
    const auto& records = MainWindow::Get().GetTransfers().Records();
    return !records.empty() && records.front()->State() == TransferState::Done;
  }));
  // No program on a new device opens the file, which the browser says.
  ASSERT_TRUE(Robot().WaitForText(
      u"No program on this device opens report.pdf. The file is kept in \\Application Data\\Torvi9\\download."));
  ExpectAllTextsKnown("no-program");
  Robot().Tap(u"OK");
  Robot().Tap(u"Menu");
  ExpectAllTextsKnown("transfers-menu");
}

INSTANTIATE_TEST_SUITE_P(BothScreens, PanelScreens,
                         testing::Values(std::pair{Size{480, 800}, false}, std::pair{Size{240, 320}, false},
                                         std::pair{Size{480, 800}, true}, std::pair{Size{240, 320}, true}),
                         [](const auto& info) {
                           // Test names must be unique and the width alone would occur twice; this
                           // gives "480", "240", "480Turned" and "240Turned".
                           return std::to_string(info.param.first.width) + (info.param.second ? "Turned" : "");
                         });

}  // namespace
}  // namespace torvi
