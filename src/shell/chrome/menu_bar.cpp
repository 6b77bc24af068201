#include "shell/chrome/menu_bar.h"

#include "embedding/api/windows.h"
#include "shell/chrome/action_menu.h"
#include "shell/main_window/main_window.h"
#include "shell/page/access_key_prompt.h"
#include "shell/shell_string_ids.h"

namespace torvi {
namespace {

constexpr uint32_t kTextDesktop = 0x6C0A0011;
constexpr uint32_t kTextSingleColumn = 0x6C0A0012;
constexpr uint32_t kTextSmallScreen = 0x6C0A0013;
constexpr uint32_t kTextFullScreen = 0x6C0A0014;
constexpr uint32_t kTextGoToTop = 0x6C0A0016;
constexpr uint32_t kTextAbout = 0x6C0A0018;
constexpr uint32_t kTextAccessKeys = 0x6C0A0030;

}  // namespace

MenuBar::MenuBar(MainWindow& main_window)
    : main_window_(main_window),
      menu_(AddButton(
          u"Menu", "Submenu", [this] { ShowMenu(); }, kFillWidth)) {}

bool MenuBar::PressSoftKey(platform::VirtualKey key) {
  if (key != platform::VirtualKey::F2 || !IsVisible()) return false;
  ShowMenu();
  return true;
}

void MenuBar::ShowMenu() {
  menu_.SetState(ElementState::Press);
  ShowMainMenu(main_window_, menu_.ScreenRect());
  menu_.SetState(ElementState::Enable);
}

void ShowMainMenu(MainWindow& main_window, const Rect& anchor) {
  const ZupoWindow window = main_window.CurrentApiWindow();
  const ZupoLayoutMode mode = ZupoWindowGetLayoutMode(window);
  ActionMenu menu;
  menu.Add(kTextGoTo, MainCommand::GoTo, {"Menu Go To"});
  menu.Add(kTextGoToTop, MainCommand::GoToTop, {"Menu Top"});
  menu.Add(kTextFindInPage, [&] { main_window.SetFindMode(true); }, {"Menu Find"});
  if (HasAccessKeys(window))
    menu.Add(kTextAccessKeys, [window, anchor] { ShowAccessKeyMenu(window, anchor); }, {"Menu Link"});
  menu.AddSeparator();
  menu.Add(kTextDesktop, MainCommand::DesktopMode,
           {.icon = "Menu Desktop", .checked = mode == ZupoLayoutMode::Desktop});
  menu.Add(kTextSingleColumn, MainCommand::SingleColumnMode,
           {.icon = "Menu Column", .checked = mode == ZupoLayoutMode::SingleColumn});
  menu.Add(kTextSmallScreen, MainCommand::SmallScreenMode,
           {.icon = "Menu Small Screen", .checked = mode == ZupoLayoutMode::SmallScreen});
  menu.Add(kTextFullScreen, [&] { main_window.SetFullScreenMode(true); }, {"Menu Full Screen"});
  menu.AddSeparator();
  menu.Add(kTextPasswords, MainCommand::Passwords, {"Menu Login"});
  menu.Add(kTextAbout, MainCommand::About, {"Menu About"});
  menu.Track(anchor);
}

}  // namespace torvi
