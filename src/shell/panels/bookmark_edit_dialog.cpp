/*
 * Runs the form that adds or edits a hotlist entry, and the question asked before one is deleted.
 * Run fills the fields and the folder list, then stays modal while OnCommand handles the buttons;
 * OK goes through Accept, which copies the fields into values_ and checks them. A new entry is
 * then added to the hotlist and saved while the dialog is still open, and its id is kept in
 * created_. For an existing entry, both the edited values and the wish to delete are only reported
 * to the caller.
 */
#include "shell/panels/bookmark_edit_dialog.h"

#include <algorithm>
#include <numeric>

#include "embedding/api/windows.h"
#include "platform/controls/combo_box.h"
#include "platform/controls/edit.h"
#include "platform/windows/theme.h"
#include "platform/windows/window_manager.h"
#include "shell/dialogs/message_dialogs.h"
#include "shell/files/page_icons.h"
#include "shell/files/paths.h"
#include "shell/framework/skin_image_set.h"
#include "shell/main_window/main_window.h"
#include "shell/shell_string_ids.h"

namespace torvi {
namespace {

constexpr uint32_t kTextBookmarkCaption = 0xD6B98EF0;
constexpr uint32_t kTextSavedPageCaption = 0x7EFFB33F;
constexpr uint32_t kTextTitle = 0x05B8F689;
constexpr uint32_t kTextAddress = 0x6F982EEE;
constexpr uint32_t kTextFolder = 0x46244764;
constexpr uint32_t kTextNoTitle = 0x8C77D243;
constexpr uint32_t kTextNoAddress = 0x4D32D147;
constexpr uint32_t kTextTitleExists = 0x0DE85D30;
constexpr uint32_t kTextSavedPageFailed = 0x8CD83102;
constexpr uint32_t kTextNewFolder = 0x76F6EB98;
constexpr uint32_t kTextClear = 0xAA10477C;
constexpr uint32_t kTextDeleteBookmarkFolder = 0x67438098;
constexpr uint32_t kTextDeleteSavedPagesFolder = 0xC3C1F432;
constexpr uint32_t kTextDeleteBookmarkQuestion = 0x0DEDE23D;
constexpr uint32_t kTextDeleteSavedPage = 0x44568F17;

/// Long enough for any address that a page can have.
constexpr size_t kMaxAddressLength = 4096;
constexpr size_t kMaxTitleLength = 512;

void ShowError(uint32_t text) { MessageDialog::Run(GetLocalizedString(kTextErrorCaption), GetLocalizedString(text)); }

// A folder never looks up a page icon. For a page, a null picture from the lookup is replaced by
// the skin's default bitmap.
platform::Picture EntryIcon(const ZupoNode& entry) {
  if (entry.is_folder) return LoadSkinBitmap("FolderSub Enable");
  const int side = platform::theme::IconSize();
  platform::Picture icon = LoadPageIcon(entry.address, {side, side});
  return icon ? icon : LoadSkinBitmap("DefaultFavSub Enable");
}

/// What the title field of the edit dialog begins with.
platform::Picture TitleIcon(bool is_folder, WideView address) {
  const int side = platform::theme::Units(16);
  if (is_folder) return LoadSkinBitmap("Menu AddFolder Press", {side, side});
  platform::Picture icon = LoadPageIcon(address, {side, side});
  return icon ? icon : LoadSkinBitmap("DefaultFavSub Enable", {side, side});
}

// Any list other than the bookmarks gets the wording for saved pages.
uint32_t DeleteQuestion(ZupoHotlist list, bool is_folder) {
  if (list == ZupoHotlist::Bookmarks) return is_folder ? kTextDeleteBookmarkFolder : kTextDeleteBookmarkQuestion;
  return is_folder ? kTextDeleteSavedPagesFolder : kTextDeleteSavedPage;
}

}  // namespace

// The result of Run can be dropped: OK has already added the bookmark by the time it returns, and
// Cancel adds nothing. The first 0 becomes the list's root folder, and the second marks the entry
// as new.
void BookmarkEditDialog::RunForPage(WideView title, WideView address) {
  BookmarkEditDialog(ZupoHotlist::Bookmarks, 0, 0, /*is_folder=*/false).Run({WideString(title), WideString(address)});
}

// The three controls are references, so they have to be created here in the initializer list. They
// are initialized in the order in which the class declares them, whatever order is written here.
BookmarkEditDialog::BookmarkEditDialog(ZupoHotlist list, ZupoNodeId folder, ZupoNodeId entry, bool is_folder)
    : DialogBase(Style::Page, list == ZupoHotlist::Bookmarks ? kTextBookmarkCaption : kTextSavedPageCaption),
      list_(list),
      initial_folder_(folder ? folder : ZupoHotlistGetRoot(list)),
      entry_(entry),
      is_folder_(is_folder),
      title_(AddField<platform::Edit>(GetLocalizedString(kTextTitle))),
      address_(AddField<platform::Edit>(GetLocalizedString(kTextAddress))),
      folder_list_(AddField<platform::ComboBox>(GetLocalizedString(kTextFolder))) {
  AddSoftKeys({kCommandOk, kCommandCancel});
  title_.SetMaxLength(kMaxTitleLength);
  address_.SetMaxLength(kMaxAddressLength);
  title_.SetHoldOffersEveryCommand(true);
  address_.SetHoldOffersEveryCommand(true);
  // A folder's address field is hidden but still exists, so Run, Accept and the clear command can
  // use it without asking what kind of entry this is.
  address_.SetVisible(!is_folder);
  // A folder that is edited moves only among the folders that are there.
  if (!(is_folder && !IsNew()))
    AddBeside<platform::Button>(GetLocalizedString(kTextNewFolder), platform::Button::Style::Plain,
                                [this] { AddFolder(); });
  // One command number serves both buttons; IsNew() decides here what the button looks like and in
  // OnCommand what it does.
  platform::Button& clear_or_delete =
      AddButton(kCommandClearOrDelete, GetLocalizedString(IsNew() ? kTextClear : kTextDeleteEntry),
                IsNew() ? platform::Button::Style::Plain : platform::Button::Style::Critical);
  if (!IsNew()) {
    const int side = platform::theme::Units(16);
    clear_or_delete.SetIcon(LoadSkinBitmap("DeleteSub Enable", {side, side}),
                            LoadSkinBitmap("DeleteSub Press", {side, side}));
  }
}

// Only the title and address of the initial values are read; the folder first selected is the one
// given to the constructor. The cast works because the enumerators of Result are themselves
// command numbers.
BookmarkEditDialog::Result BookmarkEditDialog::Run(const Values& initial) {
  title_.SetText(initial.title);
  title_.SetLeadingIcon(TitleIcon(is_folder_, initial.address));
  address_.SetText(initial.address);
  FillFolders(initial_folder_);
  return static_cast<Result>(RunModal());
}

// Also runs again after a folder has been added, so it rebuilds everything from the hotlist. The
// list control knows only paths and positions; folders_ must keep the same order for a position to
// lead back to the right id.
void BookmarkEditDialog::FillFolders(ZupoNodeId selected) {
  std::vector<std::pair<WideString, ZupoNodeId>> folders;
  for (const ZupoNodeId id : ZupoHotlistWalk(list_)) {
    const std::optional<ZupoNode> node = ZupoHotlistGetNode(list_, id);
    if (!node || !node->is_folder) continue;
    // A folder cannot move into itself.
    if (is_folder_ && !IsNew() && (id == entry_ || ZupoHotlistIsInFolder(list_, id, entry_))) continue;
    // The path comes first in the pair so that the sort goes by path; the id decides only between
    // equal paths.
    folders.emplace_back(ZupoHotlistGetFolderPath(list_, id), id);
  }
  std::ranges::sort(folders);
  std::vector<std::u16string> paths;
  folders_.clear();
  for (auto& [path, id] : folders) {
    paths.push_back(std::move(path));
    folders_.push_back(id);
  }
  folder_list_.SetItems(std::move(paths));
  SelectFolder(selected);
}

// With folders_ holding 7, 3 and 9, asking for 3 selects position 1, and asking for 5, which is
// not there, selects position 0. An empty list gets no selection.
void BookmarkEditDialog::SelectFolder(ZupoNodeId folder) {
  const auto found = std::ranges::find(folders_, folder);
  folder_list_.Select(found != folders_.end() ? std::optional<size_t>(found - folders_.begin())
                      : folders_.empty()      ? std::nullopt
                                              : std::optional<size_t>(0));
}

// Without a usable selection the entry goes to the list's root.
ZupoNodeId BookmarkEditDialog::ChosenFolder() const {
  const std::optional<size_t> index = folder_list_.Selection();
  return index && *index < folders_.size() ? folders_[*index] : ZupoHotlistGetRoot(list_);
}

// The new folder goes beside the entry, where the dialog began, whichever folder the list shows by then.
void BookmarkEditDialog::AddFolder() {
  BookmarkEditDialog folder(list_, initial_folder_, 0, /*is_folder=*/true);
  if (folder.Run({}) != Result::Ok) return;
  // ChosenFolder() is evaluated before FillFolders clears folders_, so the position it reads still
  // matches the old list.
  FillFolders(folder.Created() ? folder.Created() : ChosenFolder());
}

// True lets the dialog close with the command, and false keeps it open.
bool BookmarkEditDialog::OnCommand(int command) {
  switch (command) {
    case kCommandOk: return Accept();
    case kCommandClearOrDelete:
      if (!IsNew()) return true;
      title_.SetText({});
      address_.SetText({});
      // Clearing selects the first folder in path order, not the one the dialog began with. With
      // no folders, 0 matches nothing and leaves the list unselected.
      SelectFolder(folders_.empty() ? 0 : folders_.front());
      return false;
    default: return true;
  }
}

// values_ is overwritten on each attempt, even one that is then refused, so it counts only once
// Run has returned Ok.
bool BookmarkEditDialog::Accept() {
  values_ = {WideString(title_.Text()), WideString(address_.Text()), ChosenFolder()};
  if (values_.title.empty()) {
    ShowError(kTextNoTitle);
    return false;
  }
  // A new saved page takes its address from the page.
  const bool needs_address = !is_folder_ && !(IsNew() && list_ == ZupoHotlist::SavedPages);
  // A folder or a new saved page passes with an empty address; a bookmark, or a saved page being
  // edited, does not.
  if (needs_address && values_.address.empty()) {
    ShowError(kTextNoAddress);
    return false;
  }
  return IsNew() ? Create() : true;
}

bool BookmarkEditDialog::Create() {
  // The title is looked up in the list as a whole, not in the chosen folder. A duplicate is
  // allowed once confirmed, and this is settled before any page is written to disk.
  if (ZupoHotlistFindByTitle(list_, values_.title) &&
      !ConfirmDialog::Run(GetLocalizedString(kTextProductName), GetLocalizedString(kTextTitleExists)))
    return false;
  if (list_ == ZupoHotlist::SavedPages && !is_folder_) return SaveCurrentPage();
  const ZupoNode node{
      .title = values_.title, .address = is_folder_ ? WideString() : values_.address, .is_folder = is_folder_};
  created_ = ZupoHotlistAdd(list_, values_.folder, node);
  ZupoHotlistSave(list_);
  return true;
}

// Failing to save is told, and closes the dialog all the same: there is nothing the user could change here.
bool BookmarkEditDialog::SaveCurrentPage() {
  // Each early exit below leaves created_ at 0, so Created() and not the dialog's result tells
  // whether an entry was made.
  MainWindow* main_window = MainWindow::TryGet();
  if (!main_window) return true;
  const TabRecord& tab = main_window->CurrentTab();
  const WideString name = ZupoWindowGetSaveFileName(tab.GetWindow());
  if (name.empty()) return true;
  platform::WindowManager::Get().SetWaitCursor(true);
  const WideString path = MakeSavedPagePath(name);
  const bool saved = ZupoWindowSavePage(tab.GetWindow(), /*with_files=*/true, path);
  // The wait cursor ends before the outcome is looked at, so that the error message does not
  // appear under it.
  platform::WindowManager::Get().SetWaitCursor(false);
  if (!saved) {
    ShowError(kTextSavedPageFailed);
    return true;
  }
  // A typed address wins over the tab's own.
  const WideString address = values_.address.empty() ? WideString(tab.GetAddress()) : values_.address;
  created_ = ZupoHotlistAdd(list_, values_.folder, {.title = values_.title, .address = address, .short_name = path});
  ZupoHotlistSave(list_);
  return true;
}

// Nothing is deleted here; the caller acts on what Run returns.
BookmarkDeleteDialog::BookmarkDeleteDialog(ZupoHotlist list, const ZupoNode& entry)
    : DialogBase(Style::Card, GetLocalizedString(DeleteQuestion(list, entry.is_folder))) {
  platform::Label& title = Add<platform::Label>(entry.title, platform::Label::Style::Body);
  title.SetIcon(EntryIcon(entry));
  title.SetMaxLines(2);
  if (!entry.is_folder) AddField<platform::Label>(GetLocalizedString(kTextAddress), entry.address).SetMaxLines(2);
  AddOkButton();
  AddCancelButton();
}

}  // namespace torvi
