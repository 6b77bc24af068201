#include <gtest/gtest.h>

#include "platform/windows/window_manager.h"
#include "running_browser.h"
#include "shell/main_window/main_window.h"
#include "shell/page/page_view.h"
#include "support/engine/loopback_server.h"

namespace torvi {
namespace {

class PageFields : public RunningBrowser {
 protected:
  bool WaitForTitle(std::u16string_view title) {
    return WaitUntil([&] { return MainWindow::Get().CurrentTab().GetTitle() == title; });
  }
  bool WaitForInputPanel(bool shown) {
    return WaitUntil([&] { return platform::WindowManager::Get().IsInputPanelShown() == shown; });
  }
  /// A point of the page view, in the screen's coordinates.
  Point OnPage(Point point) {
    Rect page;
    Robot().Do([&] { page = MainWindow::Get().GetPageView().ScreenRect(); });
    return page.Origin() + point;
  }

  LoopbackServer server_{[](const LoopbackServer::Exchange& exchange) {
    exchange.Respond(
        "<meta name=viewport content='width=device-width'><title>Fields</title><body style='margin: 0'>"
        "<input style='display: block; width: 300px; height: 50px'><div style='height: 100px'></div>",
        "Content-Type: text/html\r\n");
  }};
};

// Without keys, the on-screen keyboard is the only way to type into a page.
TEST_F(PageFields, TappingATextFieldBringsTheKeyboardAndLeavingItTakesItAway) {
  Start(server_.Address("/"));
  ASSERT_TRUE(WaitForTitle(u"Fields"));
  ASSERT_TRUE(WaitForInputPanel(false));
  Robot().Tap(OnPage({100, 25}));
  EXPECT_TRUE(WaitForInputPanel(true));
  Look("page-field-keyboard");
  Robot().Tap(OnPage({100, 120}));
  EXPECT_TRUE(WaitForInputPanel(false));
}

}  // namespace
}  // namespace torvi
