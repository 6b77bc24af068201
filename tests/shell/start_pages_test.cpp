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

// The help folder is named by the language file: its name up to the first dot, cut to 19 bytes of UTF-8 without
// splitting a character; a setting that names no folder gives the English help.
TEST(HelpLanguageTest, TheLanguageFilesNameUpToItsFirstDotInAtMost19Bytes) {
  const std::pair<WideView, WideView> kCases[] = {
      {u"\\Windows\\de.lng", u"de"},
      {u"/device/locale/english.lng", u"english"},
      {u"a/b\\fr.x.lng", u"fr"},
      {u"\\Windows\\abcdefghijklmnopqrstuvwxyz.lng", u"abcdefghijklmnopqrs"},
      {u"\\Windows\\abcdefghijklmnopqrs.lng", u"abcdefghijklmnopqrs"},
      {u"\\Windows\\\u00e4\u00e4\u00e4\u00e4\u00e4\u00e4\u00e4\u00e4\u00e4\u00e4.lng",
       u"\u00e4\u00e4\u00e4\u00e4\u00e4\u00e4\u00e4\u00e4\u00e4"},
      {u"\\Windows\\nodot", u"nodot"},
      {u"de.lng", u"en"},
      {u"", u"en"},
  };
  for (const auto& [setting, language] : kCases) EXPECT_EQ(HelpLanguageOf(setting), language) << ToUtf8(setting);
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
