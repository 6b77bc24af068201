// The settings page in the real window: it opens from the menu showing the settings as they are; OK keeps what the
// user changed, also after a restart, and Cancel changes nothing.
#include <gtest/gtest.h>

#include "embedding/api/settings.h"
#include "running_browser.h"
#include "shell/main_window/main_window.h"
#include "support/engine/loopback_server.h"

namespace torvi {
namespace {

class SettingsPage : public RunningBrowser {
 protected:
  bool PageOpen() {
    return WaitUntil([] { return MainWindow::Get().CurrentTab().GetKind() == TabKind::Settings; });
  }
  bool PageClosed() {
    return WaitUntil([] {
      for (const auto& tab : MainWindow::Get().Tabs())
        if (tab->GetKind() == TabKind::Settings) return false;
      return true;
    });
  }
  /// The boxes of "Wrap text to the screen's width" and, below it, "Go to full screen when a page has loaded", on
  /// the page as laid out on the 480x800 screen. Their texts lie in the page, which the robot does not read.
  static constexpr Point kWrapTextBox{38, 463};
  static constexpr Point kFullScreenBox{38, 492};
  static std::vector<uint16_t> Box(const platform::Surface& screen, Point centre) {
    std::vector<uint16_t> pixels;
    for (int y = centre.y - 4; y <= centre.y + 4; ++y)
      for (int x = centre.x - 4; x <= centre.x + 4; ++x) pixels.push_back(screen.PixelAt({x, y}));
    return pixels;
  }
  bool BoxesLookAlike() {
    const platform::Surface& screen = Robot().Display().Frame();
    return Box(screen, kWrapTextBox) == Box(screen, kFullScreenBox);
  }
  /// With wrapping off and full screen on, waits until the page shows them so, which its script does once it has
  /// read the settings; then taps the wrap box and waits until it is drawn otherwise.
  void TapWrapText() {
    ASSERT_TRUE(WaitUntil([&] { return !BoxesLookAlike(); }));
    const std::vector<uint16_t> unchecked = Box(Robot().Screenshot(), kWrapTextBox);
    Robot().Tap(kWrapTextBox);
    ASSERT_TRUE(WaitUntil([&] { return Box(Robot().Display().Frame(), kWrapTextBox) != unchecked; }));
  }
  void OpenFromMenu() {
    Robot().Tap(u"Submenu");
    Robot().Tap(u"Settings");
    ASSERT_TRUE(PageOpen());
    // The tab is idle also before its load starts; the page's title comes with the load.
    ASSERT_TRUE(WaitUntil([] { return MainWindow::Get().CurrentTab().GetTitle() == u"Settings"; }));
    ASSERT_TRUE(WaitUntil([] { return !MainWindow::Get().CurrentTab().IsLoading(); }));
  }
};

TEST_F(SettingsPage, OpensFromTheMenuAndClosesOnCancel) {
  Start();
  OpenFromMenu();
  Look("settings-page");
  Robot().Tap(u"Cancel");
  ASSERT_TRUE(PageClosed());
}

TEST_F(SettingsPage, ShowsTheSettingsAndOkKeepsTheChangesAcrossARestart) {
  Start();
  Robot().Do([] { ZupoSetPreferenceByName("User Prefs", "Limit Paragraph Width", u"0"); });
  Robot().Do([] { ZupoSetPreferenceByName("User Prefs", "Auto Fullscreen", u"1"); });
  OpenFromMenu();
  TapWrapText();
  Look("settings-changed");
  Robot().Tap(u"OK");
  ASSERT_TRUE(PageClosed());
  Restart();
  std::optional<WideString> wrap;
  Robot().Do([&] { wrap = ZupoGetPreferenceByName("User Prefs", "Limit Paragraph Width"); });
  EXPECT_EQ(wrap, u"1");
}

TEST_F(SettingsPage, CancelLeavesEverySettingAsItWas) {
  Start();
  Robot().Do([] { ZupoSetPreferenceByName("User Prefs", "Limit Paragraph Width", u"0"); });
  Robot().Do([] { ZupoSetPreferenceByName("User Prefs", "Auto Fullscreen", u"1"); });
  OpenFromMenu();
  TapWrapText();
  Robot().Tap(u"Cancel");
  ASSERT_TRUE(PageClosed());
  std::optional<WideString> wrap;
  Robot().Do([&] { wrap = ZupoGetPreferenceByName("User Prefs", "Limit Paragraph Width"); });
  EXPECT_EQ(wrap, u"0");
}

TEST_F(SettingsPage, AWebPageCannotReachTheBrowsersOwnObject) {
  LoopbackServer server{[](const LoopbackServer::Exchange& exchange) {
    exchange.Respond(
        "<title>x</title><script>document.title = 'ui:' + (window.torvi ? typeof torvi.webUi : 'none');</script>",
        "Content-Type: text/html\r\n");
  }};
  Start(server.Address("/"));
  EXPECT_TRUE(WaitUntil([] { return MainWindow::Get().CurrentTab().GetTitle() == u"ui:undefined"; }));
}

}  // namespace
}  // namespace torvi
