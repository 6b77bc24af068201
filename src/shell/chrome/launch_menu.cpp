#include "shell/chrome/launch_menu.h"

#include <functional>
#include <optional>

#include "embedding/api/windows.h"
#include "shell/chrome/action_menu.h"
#include "shell/main_window/main_window.h"
#include "shell/panels/bookmark_manager.h"
#include "shell/panels/history_dialog.h"
#include "shell/shell_string_ids.h"

namespace torvi {
namespace {

constexpr uint32_t kTextSettings = 0x24066A7C;
constexpr uint32_t kTextPageInfo = 0x2E522AAC;
constexpr uint32_t kTextHistoryMenuItem = 0x23BFBC17;
constexpr uint32_t kTextHelp = 0x080FF6D4;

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
  // Next is left out only where the tab is known to have nowhere to go.
  const std::optional<ZupoHistoryInfo> history = ZupoWindowGetHistoryInfo(window);
  if (!history || history->after > 0) menu.Add(kTextForward, MainCommand::Forward, {"Next"});
  menu.Add(kTextSettings, [&] { main_window.OpenSettingsPage(); }, {"Settings"});
  menu.Add(kTextDownloads, unless_special([&] { main_window.PostCommand(MainCommand::Transfers); }), {"Transfers"});
  if (has_document) menu.Add(kTextPageInfo, unless_special([&] { main_window.OpenPageInfo(); }), {"PageInfo"});
  menu.Add(kTextHistoryMenuItem, unless_special([] { HistoryDialog::Run(); }), {"History"});
  menu.Add(kTextSavedPages, unless_special([] { BookmarkManager::Run(ZupoHotlist::SavedPages); }), {"Saved Page"});
  menu.Add(kTextHelp, unless_special([&] { main_window.OpenHelpTab(); }), {"Help"});
  menu.Add(kTextExit, MainCommand::Exit, {"Hibernate"});
  menu.Track(anchor);
}

}  // namespace torvi
