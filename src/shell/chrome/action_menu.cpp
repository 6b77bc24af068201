/*
 * Fills a pop-up menu and runs the action of the entry the user chooses. An entry's command number
 * is its index in actions_, so the entry and its action have to be added together, the menu first,
 * for Track to find the right one.
 */
#include "shell/chrome/action_menu.h"

#include <string>

#include "shell/framework/localized_string.h"
#include "shell/framework/skin_image_set.h"
#include "shell/main_window/main_window.h"

namespace torvi {

void ActionMenu::Add(uint32_t text_id, std::function<void()> action, const Look& look) {
  menu_.Add({.command = static_cast<int>(actions_.size()),
             .text = GetLocalizedString(text_id),
             .icon = look.icon.empty() ? platform::Picture() : LoadSkinBitmap(std::string(look.icon) + " Enable"),
             .checked = look.checked});
  actions_.push_back(std::move(action));
}

void ActionMenu::Add(std::u16string text, std::function<void()> action) {
  menu_.Add({.command = static_cast<int>(actions_.size()), .text = std::move(text)});
  actions_.push_back(std::move(action));
}

void ActionMenu::Add(uint32_t text_id, MainCommand command, const Look& look) {
  Add(
      text_id, [command] { MainWindow::Get().PostCommand(command); }, look);
}

void ActionMenu::Track(const Rect& anchor) const {
  // When the menu closes without a choice, Track gives no number and nothing runs.
  if (const std::optional<int> chosen = menu_.Track(anchor)) actions_[*chosen]();
}

}  // namespace torvi
