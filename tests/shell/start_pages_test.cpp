#include <gtest/gtest.h>

#include "running_browser.h"
#include "shell/device/device_settings.h"
#include "shell/main_window/main_window.h"

namespace torvi {
namespace {

class StartPages : public RunningBrowser {
 protected:
  bool WaitForTitle(std::u16string_view title) {
    return WaitUntil([&] { return MainWindow::Get().CurrentTab().GetTitle() == title; });
  }
};

// A new device comes with its home page and its help, which are the browser's own files and not error pages.
TEST_F(StartPages, ANewDeviceStartsOnItsHomePageAndHasHelp) {
  Start("");
  EXPECT_TRUE(WaitForTitle(u"Torvi9"));
  Look("home-page");
  Robot().Do([] { MainWindow::Get().OpenUrl(GetHelpAddress()); });
  EXPECT_TRUE(WaitForTitle(u"Torvi9 help"));
}

}  // namespace
}  // namespace torvi
