#pragma once

#include <vector>

#include "embedding/api/stores.h"
#include "platform/controls/edit.h"
#include "platform/controls/list_view.h"
#include "shell/chrome/address_completion.h"
#include "shell/framework/dialog_base.h"

namespace torvi {

/// Asks for an address, with bookmarks and completions to pick from, and opens it.
class AddressDialog : public DialogBase {
 public:
  /// With `keep_text` it starts from what was typed into it last.
  static void Run(bool keep_text);

 protected:
  void OnActivate(bool active) override;
  bool OnCommand(int command) override;

 private:
  explicit AddressDialog(WideView text);

  void ShowFolder(ZupoNodeId folder);
  void ShowCompletions();
  void OnRowSelected(size_t row);
  void OnRowActivated(size_t row);

  platform::Edit& edit_;
  platform::CheckBox& in_new_tab_;
  platform::ListView& list_;
  /// One for each row; empty for a folder, whose node is the row's data.
  std::vector<WideString> addresses_;
};

}  // namespace torvi
