#include "shell/chrome/tabs_menu.h"

#include <algorithm>

#include "platform/controls/menu.h"
#include "shell/chrome/toolbar.h"
#include "shell/files/page_icons.h"
#include "shell/framework/layout_metrics.h"
#include "shell/framework/localized_string.h"
#include "shell/framework/skinned_rows.h"
#include "shell/main_window/main_window.h"
#include "shell/shell_string_ids.h"

namespace torvi {
namespace {

constexpr uint32_t kTextAddTab = 0x19C5E1FE;
constexpr uint32_t kTextUntitled = 0xB7ED5538;

/// Every other command is a tab's window, which unlike its index stays true if a page closes a tab meanwhile.
constexpr int kCommandAddTab = static_cast<int>(ZupoWindow::None);
constexpr int kCommandMore = -1;

void AddTab(MainWindow& main_window) {
  if (main_window.CreateTab()) main_window.GetToolbar().FocusAddressField();
}

void SelectTab(MainWindow& main_window, ZupoWindow window) {
  const auto& tabs = main_window.Tabs();
  const auto found = std::ranges::find(tabs, window, &TabRecord::GetWindow);
  if (found != tabs.end()) main_window.SelectTab(found - tabs.begin());
}

}  // namespace

void ShowTabsMenu(MainWindow& main_window, const Rect& anchor) {
  // A page lists one tab more than the limit, so that the tabs that fit are never split over two pages; the settings
  // page, the help and a limit lowered meanwhile can still make more.
  for (size_t page_start = 0;;) {
    platform::Menu menu = SkinnedMenu();
    menu.Add({.command = kCommandAddTab,
              .text = GetLocalizedString(kTextAddTab),
              .icon = LoadSkinBitmap("Add Tab Enable"),
              .enabled = main_window.HasRoomForTab()});
    menu.AddSeparator();
    const auto& tabs = main_window.Tabs();
    size_t next_page = 0;
    for (size_t index = page_start; index < tabs.size(); ++index) {
      if (index - page_start > main_window.TabLimit()) {
        menu.AddSeparator();
        menu.Add(
            {.command = kCommandMore, .text = GetLocalizedString(kTextMore), .icon = LoadSkinBitmap("More Enable")});
        next_page = index;
        break;
      }
      const TabRecord& tab = *tabs[index];
      menu.Add({.command = static_cast<int>(tab.GetWindow()),
                .text = tab.GetTitle().empty() ? GetLocalizedString(kTextUntitled) : tab.GetTitle(),
                .icon = TabMenuIcon(tab.GetAddress()),
                .checked = &tab == &main_window.CurrentTab()});
    }
    const std::optional<int> command = menu.Track(anchor);
    if (!command) return;
    if (*command == kCommandMore) {
      page_start = next_page;
      continue;
    }
    return *command == kCommandAddTab ? AddTab(main_window) : SelectTab(main_window, static_cast<ZupoWindow>(*command));
  }
}

platform::Picture TabMenuIcon(WideView address) {
  const LayoutMetrics& metrics = GetLayoutMetrics();
  platform::Picture icon = LoadPageIcon(address, {metrics.bar_unit_width, metrics.bar_height});
  return icon ? icon : LoadSkinBitmap("Doc Status Finished Enable");
}

}  // namespace torvi
