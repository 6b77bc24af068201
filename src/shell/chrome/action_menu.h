#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/controls/menu.h"
#include "shell/framework/skinned_rows.h"
#include "shell/main_window/commands.h"

namespace torvi {

/// A pop-up menu whose entries have their texts in the language file and carry what they do.
class ActionMenu {
 public:
  struct Look {
    std::string_view icon{};  ///< A skin image, without the state word.
    bool checked = false;
  };

  void Add(uint32_t text_id, std::function<void()> action, const Look& look);
  void Add(uint32_t text_id, MainCommand command, const Look& look);
  void Add(uint32_t text_id, std::function<void()> action) { Add(text_id, std::move(action), {}); }
  void Add(uint32_t text_id, MainCommand command) { Add(text_id, command, {}); }
  /// An entry whose text comes from elsewhere, such as the page.
  void Add(std::u16string text, std::function<void()> action);
  void AddSeparator() { menu_.AddSeparator(); }

  /// Waits for the user, and runs the chosen action once the menu has gone. `anchor` is on the screen.
  void Track(const Rect& anchor) const;

 private:
  platform::Menu menu_ = SkinnedMenu();
  std::vector<std::function<void()>> actions_;
};

}  // namespace torvi
