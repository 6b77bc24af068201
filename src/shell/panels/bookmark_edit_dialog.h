#pragma once

#include <vector>

#include "embedding/api/stores.h"
#include "shell/framework/dialog_base.h"

namespace torvi {

namespace platform {
class ComboBox;
class Edit;
}  // namespace platform

/// Adds or changes a bookmark, a saved page or a folder: its title, its address and the folder that holds it. A new
/// entry is made and written here; the values for an entry that exists are left to the caller.
class BookmarkEditDialog : public DialogBase {
 public:
  /// How it ended. `Delete` means the user asked to delete the entry that was being edited.
  enum class Result { Ok = kCommandOk, Cancel = kCommandCancel, Delete = 1044 };
  struct Values {
    WideString title;
    WideString address;
    ZupoNodeId folder = 0;
  };

  /// Offers to add this bookmark, to the root folder at first.
  static void RunForPage(WideView title, WideView address);

  /// For a new entry when `entry` is 0. In the saved pages a new entry is the current tab's page, saved at OK.
  BookmarkEditDialog(ZupoHotlist list, ZupoNodeId folder, ZupoNodeId entry, bool is_folder);

  Result Run(const Values& initial);
  /// What the user chose, after OK.
  const Values& GetValues() const { return values_; }
  /// The entry that OK has made; 0 before.
  ZupoNodeId Created() const { return created_; }

 protected:
  bool OnCommand(int command) override;

 private:
  static constexpr int kCommandClearOrDelete = static_cast<int>(Result::Delete);
  static constexpr int kCommandNewFolder = 9000;

  bool IsNew() const { return entry_ == 0; }
  void FillFolders(ZupoNodeId selected);
  void SelectFolder(ZupoNodeId folder);
  ZupoNodeId ChosenFolder() const;
  void AddFolder();
  bool Accept();
  /// Makes the new entry; false keeps the dialog open.
  bool Create();
  bool SaveCurrentPage();

  ZupoHotlist list_;
  ZupoNodeId initial_folder_;
  ZupoNodeId entry_;
  bool is_folder_;
  Values values_;
  ZupoNodeId created_ = 0;
  std::vector<ZupoNodeId> folders_;  // Those of the folder list, in its order.
  platform::Edit& title_;
  platform::Edit& address_;
  platform::ComboBox& folder_list_;
};

/// Asks before an entry is deleted, showing what it is.
class BookmarkDeleteDialog : public DialogBase {
 public:
  BookmarkDeleteDialog(ZupoHotlist list, const ZupoNode& entry);
  /// True for OK.
  bool Run() { return RunModal() == kCommandOk; }
};

}  // namespace torvi
