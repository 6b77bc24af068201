// A page's scripts in the real window: dialogs that hold a script until the user answers, and timers.
#include <gtest/gtest.h>

#include "running_browser.h"
#include "shell/main_window/main_window.h"
#include "support/engine/loopback_server.h"

namespace torvi {
namespace {

class PageScripts : public RunningBrowser {
 protected:
  bool WaitForTitle(std::u16string_view title) {
    return WaitUntil([&] { return MainWindow::Get().CurrentTab().GetTitle() == title; });
  }
  std::string Address(const std::string& path) { return server_.Address(path); }

  /// "/show?TEXT" answers a page titled TEXT, so that a script can say what it found by going there.
  LoopbackServer server_{[](const LoopbackServer::Exchange& exchange) {
    const std::string path = exchange.Path();
    if (path.starts_with("/show?")) {
      exchange.Respond("<title>" + path.substr(6) + "</title><p>" + path.substr(6), "Content-Type: text/html\r\n");
    } else if (path == "/dialogs") {
      exchange.Respond(
          "<title>Dialogs</title><p>A page that asks.<script>"
          "var answer = 'sure:' + confirm('Go on?') + ',name:' + prompt('Your name', 'Ann');"
          "alert('Thanks, ' + answer);"
          "setTimeout(function () { location = '/show?' + answer; }, 30);</script>",
          "Content-Type: text/html\r\n");
    } else {
      exchange.Respond("", "", "404 Not Found");
    }
  }};
};

TEST_F(PageScripts, DialogsHoldTheScriptUntilAnsweredAndATimerRunsAfter) {
  Start(Address("/dialogs"));
  ASSERT_TRUE(Robot().WaitForText(u"Go on?"));
  Look("script-confirm");
  Robot().Tap(u"OK");
  ASSERT_TRUE(Robot().WaitForText(u"Your name"));
  Look("script-prompt");
  // The default text is selected, so what is typed takes its place.
  Robot().Type(u"Bea");
  Robot().Tap(u"OK");
  ASSERT_TRUE(Robot().WaitForText(u"Thanks, sure:true,name:Bea"));
  Look("script-alert");
  Robot().Tap(u"OK");
  EXPECT_TRUE(WaitForTitle(u"sure:true,name:Bea"));
  Look("script-after-timer");
}

}  // namespace
}  // namespace torvi
