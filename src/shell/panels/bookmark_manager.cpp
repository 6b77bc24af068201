/*
 * Runs the bookmarks and saved-pages panels as modal dialogs over one shared base. Row events and
 * soft keys end in HotlistPanel's handlers, which take the chosen entry from browser_, change the
 * store, and then refresh the list and the keys. The derived dialogs handle their own commands
 * first and pass the rest down to HotlistPanel::OnCommand. Changes to the store are not written at
 * once in every case: closing by command and opening an entry both save the list, which covers
 * edits that were left pending.
 */
#include "shell/panels/bookmark_manager.h"

#include "platform/controls/menu.h"
#include "shell/chrome/context_menu.h"
#include "shell/chrome/sharing.h"
#include "shell/dialogs/message_dialogs.h"
#include "shell/files/paths.h"
#include "shell/framework/skin_image_set.h"
#include "shell/framework/skinned_rows.h"
#include "shell/main_window/main_window.h"
#include "shell/panels/favorites_importer.h"
#include "shell/shell_string_ids.h"

namespace torvi {
namespace {

constexpr uint32_t kTextBySms = 0x38F3AED9;
constexpr uint32_t kTextByMms = 0x38F39553;
constexpr uint32_t kTextByMail = 0x439D2F2E;
constexpr uint32_t kTextDeleteSavedPages = 0xE3DD4FCC;
constexpr uint32_t kTextDeleteAllSavedPages = 0x460CB4BF;
constexpr uint32_t kTextImport = 0x6C0B0003;
constexpr uint32_t kTextNoBookmarks = 0x6C0B0004;
constexpr uint32_t kTextNoSavedPages = 0x6C0B0005;

// The ways of sending a bookmark's address.
constexpr int kCommandSendByMail = 9000;
constexpr int kCommandSendBySms = 9001;
constexpr int kCommandSendByMms = 9002;

/// The title and address of the current tab's page, for a new entry.
BookmarkEditDialog::Values CurrentPage() {
  // Without a main window the add dialog starts with empty fields.
  const MainWindow* window = MainWindow::TryGet();
  if (!window) return {};
  return {window->CurrentTab().GetTitle(), window->CurrentTab().GetAddress()};
}

}  // namespace

// Returns once the panel has closed; the dialog lives just for this statement.
void BookmarkManager::Run(ZupoHotlist list) {
  if (list == ZupoHotlist::Bookmarks)
    BookmarkManagerDialog().RunModal();
  else
    SavedPagesManagerDialog().RunModal();
}

// The browser keeps a reference to rows_, so rows_ has to be declared before browser_ in the
// class: members are initialised in the order of declaration.
HotlistPanel::HotlistPanel(ZupoHotlist list, uint32_t title_id, uint32_t empty_text_id)
    : DialogBase(Style::Page, title_id), list_(list), rows_(AddFilling<platform::ListView>()), browser_(rows_, list) {
  rows_.SetActivatesOnTap(true);
  rows_.SetEmptyText(GetLocalizedString(empty_text_id));
  rows_.on_select = [this](size_t) { UpdateKeys(); };
  rows_.on_activate = [this](size_t row) { OpenRow(row); };
  rows_.on_hold = [this](size_t row, Point point) { ShowRowMenu(row, point); };
  rows_.on_hold_outside = [this](Point point) { ShowListMenu(point); };
}

// Filling happens here and not in the constructor, where the virtual UpdateKeys would still run
// HotlistPanel's version and leave out the keys of the derived panel.
bool HotlistPanel::OnInitDialog() {
  browser_.Fill(0);
  UpdateKeys();
  return true;
}

void HotlistPanel::UpdateKeys() { EnableCommand(kCommandManage, browser_.GetSelectedNode().has_value()); }

void HotlistPanel::OpenRow(size_t row) {
  BookmarkListView::Entry entry;
  // Choosing an entry closes the panel, so the keys need no update; entering a folder changes the
  // selection and does.
  if (browser_.Activate(row, entry) == BookmarkListView::Activation::ChoseEntry) return Open(entry.node);
  UpdateKeys();
}

// The order matters: pending changes are saved and the address is worked out while the panel is
// still open, then it closes, and the main window loads the address last.
void HotlistPanel::Open(const ZupoNode& entry, MainWindow::Target target) {
  ZupoHotlistSave(list_);
  const WideString address = AddressToOpen(entry);
  Close(kCommandOk);
  if (MainWindow* window = MainWindow::TryGet()) window->OpenUrl(address, target);
}

// The result tells whether the panel closes: true for cancel and close, false for what leaves it
// open or has closed it through Open.
bool HotlistPanel::OnCommand(int command) {
  const std::optional<BookmarkListView::Entry> entry = browser_.GetSelectedNode();
  switch (command) {
    case kCommandOk:
    case kCommandOpen:
      // With no row selected, OK acts as close.
      if (!rows_.Selection()) break;
      OpenRow(*rows_.Selection());
      return false;
    case kCommandCancel:
    case kCommandClose: break;
    case kCommandAdd:
    case kCommandNew: AddEntry(false, CurrentPage()); return false;
    case kCommandAddFolder:
    case kCommandNewFolder: AddEntry(true); return false;
    // Manage edits what is chosen, as the edit command does.
    case kCommandManage:
    case kCommandEdit: EditSelection(); return false;
    case kCommandDeleteEntry: DeleteSelection(); return false;
    case kCommandOpenInNewTab:
      if (entry && !entry->node.is_folder) Open(entry->node, MainWindow::Target::NewTab);
      return false;
    default: return false;
  }
  // Closing, with nothing to open.
  ZupoHotlistSave(list_);
  return true;
}

// The row number serves to spot the row that leads up; the menu and its commands work on the
// selected entry, so the held row has to be the selected one by now.
void HotlistPanel::ShowRowMenu(size_t row, Point screen_point) {
  if (row == 0 && browser_.CurrentFolder() != 0) return ShowListMenu(screen_point);  // The row that leads up.
  const std::optional<BookmarkListView::Entry> entry = browser_.GetSelectedNode();
  if (!entry) return;
  // A folder has no address to offer, so its menu gets an empty link.
  const WideString link = entry->node.is_folder ? WideString() : entry->node.address;
  const std::optional<ContextMenu::ItemCommand> command = ContextMenu::ShowForListItem(list_, link, screen_point);
  // The panel may have been closed while the menu was up; nothing may act on its selection then.
  if (!command || !IsOpen()) return;
  switch (*command) {
    case ContextMenu::ItemCommand::Edit: return EditSelection();
    case ContextMenu::ItemCommand::Delete: return DeleteSelection();
    case ContextMenu::ItemCommand::OpenInNewTab: return DialogBase::SendCommand(kCommandOpenInNewTab);
  }
}

void HotlistPanel::AddEntry(bool is_folder, const BookmarkEditDialog::Values& initial) {
  // Entry id 0 marks a new entry, where EditSelection passes the id of an existing one. At the top
  // level the folder is 0 as well.
  BookmarkEditDialog dialog(list_, browser_.CurrentFolder(), 0, is_folder);
  if (dialog.Run(initial) == BookmarkEditDialog::Result::Ok) browser_.Refresh();
  UpdateKeys();
}

void HotlistPanel::EditSelection() {
  const std::optional<BookmarkListView::Entry> entry = browser_.GetSelectedNode();
  if (!entry) return;
  BookmarkEditDialog dialog(list_, entry->node.parent, entry->id, entry->node.is_folder);
  const BookmarkEditDialog::Result result = dialog.Run({entry->node.title, entry->node.address});
  // The edit dialog merely reports the wish to delete; DeleteSelection reads the selection again
  // and asks for confirmation itself.
  if (result == BookmarkEditDialog::Result::Delete) return DeleteSelection();
  // Any other result than Ok leaves the store as it was.
  if (result != BookmarkEditDialog::Result::Ok) return;
  const BookmarkEditDialog::Values& values = dialog.GetValues();
  // What the dialog does not show stays as it was.
  ZupoNode texts = entry->node;
  texts.title = values.title;
  // A folder keeps the address it had, whatever the dialog's values hold.
  if (!entry->node.is_folder) texts.address = values.address;
  ZupoHotlistUpdate(list_, entry->id, texts);
  // A moved bookmark is written at once; the saved-pages list keeps its move until the panel closes.
  if (values.folder != entry->node.parent && ZupoHotlistMove(list_, entry->id, values.folder) &&
      list_ == ZupoHotlist::Bookmarks)
    ZupoHotlistSave(list_);
  browser_.Refresh();
  UpdateKeys();
}

// Asks first and changes nothing when the user declines. Refresh keeps the row number, so the next
// entry is chosen afterwards and can be deleted in turn.
void HotlistPanel::DeleteSelection() {
  const std::optional<BookmarkListView::Entry> entry = browser_.GetSelectedNode();
  // The root is never deleted.
  if (!entry || entry->node.parent == 0) return;
  if (!BookmarkDeleteDialog(list_, entry->node).Run()) return;
  ZupoHotlistDelete(list_, entry->id);
  // A deleted saved page is written at once; a deleted bookmark waits for the save when the panel
  // closes.
  if (list_ == ZupoHotlist::SavedPages) ZupoHotlistSave(list_);
  browser_.Refresh();
  UpdateKeys();
}

BookmarkManagerDialog::BookmarkManagerDialog()
    : HotlistPanel(ZupoHotlist::Bookmarks, kTextBookmarks, kTextNoBookmarks) {
  AddSoftKeys({kCommandAdd, kCommandAddFolder, kCommandManage, kCommandSend, kCommandClose});
}

// Sending needs an address, so a selected folder enables the manage key but not the send key.
void BookmarkManagerDialog::UpdateKeys() {
  HotlistPanel::UpdateKeys();
  const std::optional<BookmarkListView::Entry> entry = browser_.GetSelectedNode();
  EnableCommand(kCommandSend, entry && !entry->node.is_folder);
}

// The ids come back through OnCommand, which maps them to the kinds of message.
std::vector<platform::MenuEntry> BookmarkManagerDialog::GetMenuItems() {
  return {{kCommandSendBySms, GetLocalizedString(kTextBySms)},
          {kCommandSendByMms, GetLocalizedString(kTextByMms)},
          {kCommandSendByMail, GetLocalizedString(kTextByMail)}};
}

void BookmarkManagerDialog::ShowListMenu(Point screen_point) {
  // Tracking the menu can outlast the panel. The reference is tested before IsOpen, since that
  // call needs the panel to exist still.
  const platform::WindowRef alive(this);
  const auto choice = SkinnedMenu({{kCommandImport, GetLocalizedString(kTextImport), LoadSkinBitmap("Import Enable")}})
                          .Track(Rect::At(screen_point, {}));
  if (choice && alive && IsOpen()) DialogBase::SendCommand(*choice);
}

WideString BookmarkManagerDialog::AddressToOpen(const ZupoNode& entry) const { return entry.address; }

bool BookmarkManagerDialog::OnCommand(int command) {
  using Kind = MessageComposer::Kind;
  const std::optional<BookmarkListView::Entry> entry = browser_.GetSelectedNode();
  switch (command) {
    case kCommandSendByMail:
    case kCommandSendBySms:
    case kCommandSendByMms:
      // With a folder or nothing chosen the command is swallowed, and the panel stays open.
      if (entry && !entry->node.is_folder)
        SendLink(command == kCommandSendByMail  ? Kind::Mail
                 : command == kCommandSendBySms ? Kind::Sms
                                                : Kind::Mms,
                 entry->node.address);
      return false;
    case kCommandImport:
      FavoritesImporter().Run(/*importing=*/true);
      // The importer has already saved the bookmarks by now; the list still shows the rows read
      // before it ran.
      browser_.Refresh();
      return false;
    default: return HotlistPanel::OnCommand(command);
  }
}

SavedPagesManagerDialog::SavedPagesManagerDialog()
    : HotlistPanel(ZupoHotlist::SavedPages, kTextSavedPages, kTextNoSavedPages) {
  // kCommandDelete on this key clears the saved pages as a whole, while kCommandDeleteEntry,
  // handled by the base, removes the selected entry.
  AddSoftKeys({kCommandDelete, kCommandAddFolder, kCommandManage, kCommandClose});
}

void SavedPagesManagerDialog::UpdateKeys() {
  HotlistPanel::UpdateKeys();
  // Deleting asks about every saved page, but only once a page or folder is chosen, never from the row that leads up.
  EnableCommand(kCommandDelete, browser_.GetSelectedNode().has_value());
}

// Opens the stored file named by short_name, not the web address kept in the entry.
WideString SavedPagesManagerDialog::AddressToOpen(const ZupoNode& entry) const { return FileAddress(entry.short_name); }

bool SavedPagesManagerDialog::OnCommand(int command) {
  if (command != kCommandDelete) return HotlistPanel::OnCommand(command);
  if (ConfirmDialog::Run(GetLocalizedString(kTextDeleteSavedPages), GetLocalizedString(kTextDeleteAllSavedPages))) {
    ZupoSavedPagesDeleteAll();
    ZupoHotlistSave(list_);
    // Goes back to the top level, because the folder on show may have gone with the pages.
    browser_.Fill(0);
    UpdateKeys();
  }
  return false;
}

}  // namespace torvi
