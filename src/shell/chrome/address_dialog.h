#pragma once

#include <optional>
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
  /// A page, which takes the whole room.
  std::optional<int> PlacedHeight(int /*width*/) const override { return 0; }
  void OnSize(const Rect& client) override;
  bool OnKeyDown(const platform::KeyEvent& event) override;

 private:
  explicit AddressDialog(WideView text);

  void ShowFolder(ZupoNodeId folder);
  void OnTextChanged();
  /// Lists the fetched entries that `shown_` keeps.
  void ShowCompletions();
  void OnRowSelected(size_t row);
  void OnRowActivated(size_t row);
  /// Focuses the list with `row` selected.
  void EnterList(size_t row);
  /// Puts back what the user typed, which a row of the list may have replaced, and focuses the field.
  void ReturnToField();
  /// Shows a text in the field that the user did not type.
  void SetFieldText(WideView text);
  /// With the list of bookmarks focused, OK acts on its selected row.
  bool AcceptBookmark();

  platform::Edit& edit_;
  platform::CheckBox& in_new_tab_;
  platform::ListView& list_;
  /// One for each row; empty for a folder, whose node is the row's data.
  std::vector<WideString> addresses_;

  /// What the user typed last, and what the field held after the last change.
  WideString typed_;
  WideString field_text_;
  /// Whether the list still shows the bookmarks, as it does until the user types.
  bool shows_bookmarks_ = true;
  /// What OK opens: the field's text, or a bookmark of the list; nothing for a list without a selected bookmark.
  WideString to_open_;
  // The history's entries for the first character typed, narrowed here as typing goes on: for each entry whether it
  // is shown, now and before the last narrowing. A deletion brings back what the last narrowing hid, and a second
  // one every entry.
  std::vector<ZupoHistoryEntry> entries_;
  std::vector<bool> shown_;
  std::vector<bool> shown_before_;
  bool restored_ = false;
};

}  // namespace torvi
