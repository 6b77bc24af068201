#include "shell/chrome/launch_menu.h"

#include <functional>

#include "embedding/api/windows.h"
#include "shell/chrome/action_menu.h"
#include "shell/main_window/main_window.h"
#include "shell/page/access_key_prompt.h"
#include "shell/panels/bookmark_manager.h"
#include "shell/panels/history_dialog.h"
#include "shell/shell_string_ids.h"

namespace torvi {
namespace {

constexpr uint32_t kTextForward = 0x46D91C20;
constexpr uint32_t kTextSettings = 0x24066A7C;
constexpr uint32_t kTextPageInfo = 0x2E522AAC;
constexpr uint32_t kTextHistoryMenuItem = 0x23BFBC17;
constexpr uint32_t kTextHelp = 0x080FF6D4;
constexpr uint32_t kTextExit = 0x080EA225;
constexpr uint32_t kTextDisplay = 0x6C0A0010;
constexpr uint32_t kTextDesktop = 0x6C0A0011;
constexpr uint32_t kTextSingleColumn = 0x6C0A0012;
constexpr uint32_t kTextSmallScreen = 0x6C0A0013;
constexpr uint32_t kTextFullScreen = 0x6C0A0014;
constexpr uint32_t kTextGoToTop = 0x6C0A0016;
constexpr uint32_t kTextAbout = 0x6C0A0018;
constexpr uint32_t kTextAccessKeys = 0x6C0A0030;

void ShowDisplayMenu(MainWindow& main_window, const Rect& anchor) {
  const ZupoLayoutMode mode = ZupoWindowGetLayoutMode(main_window.CurrentApiWindow());
  ActionMenu menu;
  menu.Add(kTextDesktop, MainCommand::DesktopMode,
           {.icon = "Menu Desktop", .checked = mode == ZupoLayoutMode::Desktop});
  menu.Add(kTextSingleColumn, MainCommand::SingleColumnMode,
           {.icon = "Menu Column", .checked = mode == ZupoLayoutMode::SingleColumn});
  menu.Add(kTextSmallScreen, MainCommand::SmallScreenMode,
           {.icon = "Menu Small Screen", .checked = mode == ZupoLayoutMode::SmallScreen});
  menu.AddSeparator();
  menu.Add(kTextFullScreen, [&] { main_window.SetFullScreenMode(true); }, {"Menu Full Screen"});
  menu.Track(anchor);
}

void ShowMoreMenu(MainWindow& main_window, const Rect& anchor) {
  ActionMenu menu;
  menu.Add(kTextGoTo, MainCommand::GoTo, {"Menu Go To"});
  menu.Add(kTextGoToTop, MainCommand::GoToTop, {"Menu Top"});
  menu.Add(kTextFindInPage, [&] { main_window.SetFindMode(true); }, {"Menu Find"});
  const ZupoWindow window = main_window.CurrentApiWindow();
  if (HasAccessKeys(window))
    menu.Add(kTextAccessKeys, [window, anchor] { ShowAccessKeyMenu(window, anchor); }, {"Menu Link"});
  menu.AddSeparator();
  menu.Add(kTextPasswords, MainCommand::Passwords, {"Menu Login"});
  menu.Add(kTextAbout, MainCommand::About, {"Menu About"});
  menu.Track(anchor);
}

}  // namespace

void ShowLaunchMenu(MainWindow& main_window, const Rect& anchor) {
  const ZupoWindow window = main_window.CurrentApiWindow();
  const bool has_document = ZupoWindowGetBackgroundColor(window).has_value();
  // While the settings page or a page's information is open, what would cover or leave it does nothing; Settings
  // goes back to it.
  const auto unless_special = [&main_window](std::function<void()> action) {
    return [&main_window, action = std::move(action)] {
      if (!main_window.HasSpecialTab()) action();
    };
  };
  ActionMenu menu;
  if (ZupoWindowGetHistoryInfo(window).after > 0) menu.Add(kTextForward, MainCommand::Forward, {"Next"});
  menu.Add(kTextSettings, [&] { main_window.OpenSettingsPage(); }, {"Settings"});
  menu.Add(kTextDownloads, unless_special([&] { main_window.PostCommand(MainCommand::Transfers); }), {"Transfers"});
  if (has_document) menu.Add(kTextPageInfo, unless_special([&] { main_window.OpenPageInfo(); }), {"PageInfo"});
  menu.Add(kTextHistoryMenuItem, unless_special([] { HistoryDialog::Run(); }), {"History"});
  menu.Add(kTextSavedPages, unless_special([] { BookmarkManager::Run(ZupoHotlist::SavedPages); }), {"Saved Page"});
  menu.Add(kTextDisplay, [&] { ShowDisplayMenu(main_window, anchor); }, {"Display"});
  menu.Add(kTextMore, [&] { ShowMoreMenu(main_window, anchor); }, {"More"});
  menu.AddSeparator();
  menu.Add(kTextHelp, unless_special([&] { main_window.OpenHelpTab(); }), {"Help"});
  menu.Add(kTextExit, MainCommand::Exit, {"Hibernate"});
  menu.Track(anchor);
}

}  // namespace torvi
