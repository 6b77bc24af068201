// The settings page in the real window: it opens from the menu and closes on Cancel.
#include <gtest/gtest.h>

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
  void OpenFromMenu() {
    Robot().Tap(u"Submenu");
    Robot().Tap(u"Settings");
    ASSERT_TRUE(PageOpen());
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
