// The settings page in the real window: it opens from the menu, and Cancel leaves every setting alone.
#include <gtest/gtest.h>

#include "embedding/api/settings.h"
#include "running_browser.h"
#include "shell/main_window/main_window.h"
#include "support/engine/loopback_server.h"

namespace torvi {
namespace {

// Where the page lays out its check boxes on the 480 by 800 screen.
constexpr Point kWrapTextBox{38, 463};
constexpr Point kScriptsBox{38, 583};

class SettingsPage : public RunningBrowser {
 protected:
  int Setting(ZupoSetting setting) {
    int value = 0;
    Robot().Do([&] { value = ZupoGetSetting(setting); });
    return value;
  }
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
  void OpenFromMenu() {
    Robot().Tap(u"Submenu");
    Robot().Tap(u"Settings");
    ASSERT_TRUE(PageOpen());
    ASSERT_TRUE(WaitUntil([] { return !MainWindow::Get().CurrentTab().IsLoading(); }));
  }
};

TEST_F(SettingsPage, OpensFromTheMenuAndCancelChangesNothing) {
  Start();
  OpenFromMenu();
  Look("settings-page");
  Robot().Tap(kWrapTextBox);
  Robot().Tap(kScriptsBox);
  Robot().Tap(u"Cancel");
  ASSERT_TRUE(PageClosed());
  EXPECT_EQ(Setting(ZupoSetting::LimitParagraphWidth), 1);
  EXPECT_EQ(Setting(ZupoSetting::Scripting), 1);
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
