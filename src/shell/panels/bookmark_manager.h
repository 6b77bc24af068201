#pragma once

#include "embedding/api/stores.h"
#include "platform/controls/list_view.h"
#include "shell/framework/dialog_base.h"
#include "shell/main_window/main_window.h"
#include "shell/panels/bookmark_edit_dialog.h"
#include "shell/panels/bookmark_list_view.h"

namespace torvi {

/// The panel of the bookmarks, or of the saved pages.
class BookmarkManager {
 public:
  static void Run(ZupoHotlist list);
};

/// What the two panels share: a list of one folder at a time, whose entries the user opens, adds, edits, moves and
/// deletes.
class HotlistPanel : public DialogBase {
 protected:
  // The commands that the panels take besides their soft keys'.
  static constexpr int kCommandOpen = 40089;
  static constexpr int kCommandNew = 40076;
  static constexpr int kCommandNewFolder = 40073;
  static constexpr int kCommandEdit = 40074;
  static constexpr int kCommandDeleteEntry = 40075;
  static constexpr int kCommandImport = 32816;
  static constexpr int kCommandOpenInNewTab = 40090;

  HotlistPanel(ZupoHotlist list, uint32_t title_id, uint32_t empty_text_id);

  bool OnInitDialog() override;
  bool OnCommand(int command) override;
  /// What a hold outside the entries offers; nothing unless the panel says.
  virtual void ShowListMenu(Point /*screen_point*/) {}
  /// What opens in a tab for an entry.
  virtual WideString AddressToOpen(const ZupoNode& entry) const = 0;
  virtual void UpdateKeys();

  void AddEntry(bool is_folder, const BookmarkEditDialog::Values& initial = {});
  void EditSelection();
  void DeleteSelection();
  void OpenRow(size_t row);
  /// Closes the panel and opens the entry.
  void Open(const ZupoNode& entry, MainWindow::Target target = MainWindow::Target::CurrentTab);
  void ShowRowMenu(size_t row, Point screen_point);

  ZupoHotlist list_;
  platform::ListView& rows_;
  BookmarkListView browser_;
};

/// The bookmarks. An entry that is tapped opens in the current tab, and the panel closes.
class BookmarkManagerDialog : public HotlistPanel {
 public:
  BookmarkManagerDialog();

 protected:
  bool OnCommand(int command) override;
  std::vector<platform::MenuEntry> GetMenuItems() override;
  /// The import of the device's favourites, which needs no entry.
  void ShowListMenu(Point screen_point) override;
  WideString AddressToOpen(const ZupoNode& entry) const override;
  void UpdateKeys() override;
};

/// The pages saved on the device. One that is tapped opens from its file.
class SavedPagesManagerDialog : public HotlistPanel {
 public:
  SavedPagesManagerDialog();

 protected:
  bool OnCommand(int command) override;
  WideString AddressToOpen(const ZupoNode& entry) const override;
  void UpdateKeys() override;
};

}  // namespace torvi
