#include <gtest/gtest.h>

#include "embedding/api/windows.h"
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

// Without a home page, Home leaves the page where it is.
TEST_F(StartPages, HomeWithoutAHomePageStaysOnThePage) {
  Start("torvi:about");
  ASSERT_TRUE(WaitUntil([] { return !MainWindow::Get().CurrentTab().GetTitle().empty(); }));
  WideString about;
  Robot().Do([&] {
    about = MainWindow::Get().CurrentTab().GetAddress();
    WriteHomePageToRegistry(u"", /*use_given=*/true);
  });
  Robot().Do([] { MainWindow::Get().HandleCommand(MainCommand::Home); });
  // A page opened after it follows the page that was shown, with nothing between them.
  Robot().Do([] { MainWindow::Get().OpenUrl(GetHelpAddress()); });
  ASSERT_TRUE(WaitForTitle(u"Torvi9 help"));
  Robot().Do([&] {
    const auto before = ZupoWindowGetHistoryItem(MainWindow::Get().CurrentApiWindow(), -1);
    ASSERT_TRUE(before);
    EXPECT_EQ(before->address, about);
  });
}

}  // namespace
}  // namespace torvi
