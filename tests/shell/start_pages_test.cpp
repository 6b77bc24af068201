#include <gtest/gtest.h>

#include "embedding/api/windows.h"
#include "platform/registry/registry.h"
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

// The window is headed by the device's own title for the browser, cut to 31 characters, or else by the product's name
// in the user's language, while its page has no title.
TEST_F(StartPages, AWindowWithoutAPageTitleIsHeadedByTheDevicesTitleOrTheProductsName) {
  Start("torvi:blank");
  Robot().Do([] { EXPECT_EQ(DefaultWindowTitle(), u"Torvi9"); });
  const platform::RegistryKey info(platform::RegistryHive::LocalMachine, "\\Software\\Torvi\\Info");
  ASSERT_EQ(info.Write("MainWindowTitle", std::string("Browser of the device, with a long name")), STATUS_OK);
  Robot().Do([] { EXPECT_EQ(DefaultWindowTitle(), u"Browser of the device, with a l"); });
}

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
