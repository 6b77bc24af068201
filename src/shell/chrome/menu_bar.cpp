/*
 * Shows the main menu from a single button that fills the bar, or from the right soft key.
 * ShowMainMenu does not depend on the bar: it needs only the main window and a place on the
 * screen. It asks the current window for its layout mode, access keys and loading state each time,
 * and builds the menu afresh from the answers. The entries pass a command of the main window,
 * except Find and the access keys, which run code of their own.
 */
#include "shell/chrome/menu_bar.h"

#include "embedding/api/windows.h"
#include "shell/chrome/action_menu.h"
#include "shell/main_window/main_window.h"
#include "shell/page/access_key_prompt.h"
#include "shell/shell_string_ids.h"

namespace torvi {
namespace {

// The main window's menu, in the words of its commands.
constexpr uint32_t kTextGoToAddress = 0x6C0A0040;
constexpr uint32_t kTextGoToHomepage = 0x6C0A0041;
constexpr uint32_t kTextGoToTop = 0x6C0A0016;
constexpr uint32_t kTextFind = 0x000084F8;
constexpr uint32_t kTextBookmarkThisPage = 0x6C0A0042;
constexpr uint32_t kTextViewPageInfo = 0x6C0A0048;
constexpr uint32_t kTextNewWindow = 0x6C0A0043;
constexpr uint32_t kTextSmallScreen = 0x6C0A0013;
constexpr uint32_t kTextDesktop = 0x6C0A0011;
constexpr uint32_t kTextSingleColumn = 0x6C0A0012;
constexpr uint32_t kTextFullScreen = 0x6C0A0014;
constexpr uint32_t kTextManageBookmarks = 0x6C0A0046;
constexpr uint32_t kTextTransfers = 0x6C0A0044;
constexpr uint32_t kTextVaspPasswords = 0x6C0A0047;
constexpr uint32_t kTextTorviHelp = 0x6C0A0049;
constexpr uint32_t kTextAbout = 0x6C0A0045;

}  // namespace

MenuBar::MenuBar(MainWindow& main_window)
    : main_window_(main_window),
      menu_(AddButton(
          u"Menu", "Submenu", [this] { ShowMenu(); }, kFillWidth)) {}

bool MenuBar::PressSoftKey(platform::VirtualKey key) {
  // While the bar is hidden the key is reported as not handled, so no menu opens from a button
  // that cannot be seen.
  if (key != platform::VirtualKey::F2 || !IsVisible()) return false;
  ShowMenu();
  return true;
}

void MenuBar::ShowMenu() {
  menu_.SetState(ElementState::Press);
  // The button looks pressed until this call returns, and so for as long as the menu is tracked.
  ShowMainMenu(main_window_, menu_.ScreenRect());
  menu_.SetState(ElementState::Enable);
}

void ShowMainMenu(MainWindow& main_window, const Rect& anchor) {
  // Taken once, so that the layout mode, the access keys and the loading state below all describe
  // the same window.
  const ZupoWindow window = main_window.CurrentApiWindow();
  const ZupoLayoutMode mode = ZupoWindowGetLayoutMode(window);
  ActionMenu menu;
  // What nothing else on the screen offers while the panel is up comes first, as the panel leaves the menu little room.
  menu.Add(kTextGoToAddress, MainCommand::GoTo, {"Menu Go To"});
  menu.Add(kTextGoToTop, MainCommand::GoToTop, {"Menu Top"});
  menu.Add(kTextFind, [&] { main_window.SetFindMode(true); }, {"Menu Find"});
  // Left out when the page has no access keys. The action copies the window and the anchor, and
  // opens its own menu at the same place as this one.
  if (HasAccessKeys(window))
    menu.Add(kTextAccessKeys, [window, anchor] { ShowAccessKeyMenu(window, anchor); }, {"Menu Link"});
  menu.AddSeparator();
  // The three layout entries compare against the same `mode`, so at most one is checked: with
  // Desktop active, Small Screen and Single Column are not. The check shows the mode as it was
  // when the menu was built.
  menu.Add(kTextSmallScreen, MainCommand::SmallScreenMode,
           {.icon = "Menu Small Screen", .checked = mode == ZupoLayoutMode::SmallScreen});
  menu.Add(kTextDesktop, MainCommand::DesktopMode,
           {.icon = "Menu Desktop", .checked = mode == ZupoLayoutMode::Desktop});
  menu.Add(kTextSingleColumn, MainCommand::SingleColumnMode,
           {.icon = "Menu Column", .checked = mode == ZupoLayoutMode::SingleColumn});
  menu.Add(kTextFullScreen, MainCommand::ToggleFullScreen, {"Menu Full Screen"});
  menu.AddSeparator();
  menu.Add(kTextVaspPasswords, MainCommand::Passwords, {"Menu Login"});
  menu.Add(kTextAbout, MainCommand::About, {"Menu About"});
  menu.AddSeparator();
  // Back and Forward are listed whatever the history holds, unlike in the menu for a page, which
  // leaves Back out when there is nothing before.
  menu.Add(kTextBack, MainCommand::Back, {"Menu Back"});
  menu.Add(kTextForward, MainCommand::Forward, {"Menu Forward"});
  // Stop and Reload share one place in the menu; the loading state at this moment decides which of
  // them it is.
  if (ZupoWindowIsLoading(window))
    menu.Add(kTextStop, MainCommand::Stop, {"Menu Stop"});
  else
    menu.Add(kTextReload, MainCommand::Reload, {"Menu Reload"});
  menu.Add(kTextGoToHomepage, MainCommand::Home, {"Menu Home"});
  menu.AddSeparator();
  menu.Add(kTextBookmarkThisPage, MainCommand::BookmarkPage, {"Menu Bookmark"});
  menu.Add(kTextSave, MainCommand::SavePage, {"Menu Save"});
  menu.Add(kTextViewPageInfo, MainCommand::ViewSource, {"Menu Page Info"});
  menu.Add(kTextNewWindow, MainCommand::NewTab, {"Menu New Window"});
  menu.AddSeparator();
  menu.Add(kTextManageBookmarks, MainCommand::ManageBookmarks, {"Menu Bookmarks"});
  menu.Add(kTextTransfers, MainCommand::Transfers, {"Menu Transfers"});
  menu.Add(kTextTorviHelp, MainCommand::Help, {"Menu Help"});
  menu.Add(kTextExit, MainCommand::Exit, {"Menu Exit"});
  // Comes last, as the menu has to be complete before it is shown.
  menu.Track(anchor);
}

}  // namespace torvi
