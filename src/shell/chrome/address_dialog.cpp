#include "shell/chrome/address_dialog.h"

#include <algorithm>
#include <ranges>

#include "foundation/strings/ascii.h"
#include "platform/windows/theme.h"
#include "platform/windows/window_manager.h"
#include "shell/framework/skin_image_set.h"
#include "shell/main_window/main_window.h"
#include "shell/panels/bookmark_list_view.h"
#include "shell/shell_string_ids.h"

namespace torvi {
namespace {

constexpr uint32_t kTextOpenInNewWindow = 0x6C0A0019;
/// The caption of the dialog's template, which the title bar shows while the dialog is in front; the dialog gives
/// the main window no title of its own.
constexpr WideView kCaption = u"Dialog";

constexpr WideView kInitialText = u"www.";
constexpr size_t kMaxLength = 1024;
constexpr size_t kMaxCompletions = 100;
constexpr ZupoHotlist kList = ZupoHotlist::Bookmarks;
/// The address is typed in bold, in a cell 18 units high.
constexpr float kAddressFontUnits = 15;
platform::UiFont AddressFont() { return {platform::theme::Units(kAddressFontUnits), true}; }

/// The device's Back key deletes what the user typed, as Backspace does, rather than closing the dialog under the
/// text; Cancel closes it.
class AddressEdit : public platform::Edit {
 public:
  using Edit::Edit;

 protected:
  bool OnKeyDown(const platform::KeyEvent& event) override {
    if (event.key != platform::VirtualKey::Escape) return Edit::OnKeyDown(event);
    platform::KeyEvent backspace = event;
    backspace.key = platform::VirtualKey::Backspace;
    return Edit::OnKeyDown(backspace);
  }
};

/// Whether `after` is `before` with some characters taken out and none put in, as Backspace and Back leave it.
bool IsDeletion(WideView before, WideView after) {
  if (after.size() >= before.size()) return false;
  const size_t head = std::ranges::mismatch(before, after).in1 - before.begin();
  const size_t tail =
      std::ranges::mismatch(before | std::views::reverse, after | std::views::reverse).in1 - before.rbegin();
  return head + tail >= after.size();
}

}  // namespace

void AddressDialog::Run(bool keep_text) {
  static WideString last_text(kInitialText);
  AddressDialog dialog(keep_text ? last_text : kInitialText);
  const bool accepted = dialog.RunModal() == kCommandOk;
  last_text = dialog.edit_.Text();
  using Target = MainWindow::Target;
  if (accepted && !dialog.to_open_.empty())
    MainWindow::Get().OpenUrl(dialog.to_open_, dialog.in_new_tab_.IsChecked() ? Target::NewTab : Target::CurrentTab);
}

AddressDialog::AddressDialog(WideView text)
    : DialogBase(Style::Page, kCaption),
      edit_(MakeChild<AddressEdit>(text)),
      in_new_tab_(MakeChild<platform::CheckBox>(GetLocalizedString(kTextOpenInNewWindow))),
      list_(MakeChild<platform::ListView>()),
      typed_(text),
      field_text_(text) {
  AddSoftKeys({kCommandOk, kCommandCancel});
  edit_.SetMaxLength(kMaxLength);
  edit_.SetFont(AddressFont());
  edit_.SelectAll();
  edit_.on_change = [this] { OnTextChanged(); };
  list_.SetFramed(true);
  list_.SetActivatesOnTap(true);
  list_.on_select = [this](size_t row) { OnRowSelected(row); };
  list_.on_activate = [this](size_t row) { OnRowActivated(row); };
  ShowFolder(0);
}

// The field a line of its face high and 3 pixels inside the edges; the box below it, 15 from the left, a little
// higher than it stands in the template; the list fills the rest.
void AddressDialog::OnSize(const Rect& client) {
  const auto place = [&client](Window& control, const Rect& at) { control.SetBounds(at.Offset(client.x, client.y)); };
  const int width = client.width;
  place(edit_, {3, 3, width - 6, AddressFont().LineHeight() + 4});
  // The box's height in the template, which stays the same however often the dialog is laid out.
  const int h = in_new_tab_.PreferredHeight(width - 18);
  place(in_new_tab_, {15, h + 6, width - 18, h + 3});
  const int list_top = (h + 6) + h + 3;
  place(list_, {3, list_top, width - 6, std::max(client.height - list_top, 0)});
}

void AddressDialog::OnActivate(bool active) {
  DialogBase::OnActivate(active);
  if (active && edit_.HasFocus()) platform::WindowManager::Get().ShowInputPanel();
}

bool AddressDialog::OnCommand(int command) {
  if (command != kCommandOk) return true;
  if (list_.HasFocus() && shows_bookmarks_) return AcceptBookmark();
  to_open_ = edit_.Text();
  return !TrimAsciiSpace(WideView(to_open_)).empty();
}

// OK on a folder opens the folder, as a tap on it does, and leaves the dialog open; on a bookmark it opens the
// bookmark, and with nothing selected it closes the dialog.
bool AddressDialog::AcceptBookmark() {
  const std::optional<size_t> row = list_.Selection();
  if (row && addresses_[*row].empty()) {
    ShowFolder(static_cast<ZupoNodeId>(list_.Items()[*row].data));
    return false;
  }
  to_open_ = row ? addresses_[*row] : WideString();
  return true;
}

// The top level (0) holds the bookmarks' root alone, as a folder; each folder below starts with the row that leads up,
// then lists its folders and bookmarks as the bookmark manager orders them.
void AddressDialog::ShowFolder(ZupoNodeId folder) {
  std::vector<platform::ListItem> items;
  addresses_.clear();
  const auto add_folder = [&](const WideString& text, ZupoNodeId id) {
    items.push_back({.text = text, .icon = LoadSkinBitmap("Address Folder"), .data = id});
    addresses_.emplace_back();
  };
  const ZupoNodeId root = ZupoHotlistGetRoot(kList);
  if (folder == 0) {
    if (root) add_folder(GetLocalizedString(kTextBookmarks), root);
  } else if (const auto node = ZupoHotlistGetNode(kList, folder)) {
    add_folder(WideString(kUpRowText), folder == root ? 0 : node->parent);
    std::vector<std::pair<ZupoNodeId, ZupoNode>> children;
    for (const ZupoNodeId id : ZupoHotlistGetChildren(kList, folder)) {
      if (auto child = ZupoHotlistGetNode(kList, id)) children.emplace_back(id, std::move(*child));
    }
    std::ranges::stable_sort(children, ListsBefore, &std::pair<ZupoNodeId, ZupoNode>::second);
    for (const auto& [id, child] : children) {
      if (child.is_folder) {
        add_folder(child.title, id);
      } else {
        items.push_back(Completion{child.address, child.title}.ToListItem(Completion::kDialogAddressLength));
        addresses_.push_back(child.address);
      }
    }
  }
  list_.SetItems(std::move(items));
  list_.ScrollTo(0);
}

void AddressDialog::OnTextChanged() {
  const WideString text(edit_.Text().substr(0, kMaxLength));
  const bool deleted = IsDeletion(field_text_, text);
  field_text_ = text;
  typed_ = text;
  shows_bookmarks_ = false;
  if (text.empty()) {
    list_.SetItems({});
    addresses_.clear();
    return;
  }
  if (deleted && !entries_.empty() && !restored_) {
    restored_ = true;
    shown_ = shown_before_;
  } else if (deleted) {
    shown_.assign(entries_.size(), true);
  } else if (text.size() > 1 && !entries_.empty()) {
    restored_ = false;
    shown_before_ = shown_;
    for (size_t index = 0; index < entries_.size(); ++index)
      shown_[index] = shown_[index] && AddressCompletionMatches(entries_[index].address, text);
  } else {
    entries_ = ZupoHistoryGetCompletions(text);
    if (entries_.size() > kMaxCompletions) entries_.resize(kMaxCompletions);
    shown_.assign(entries_.size(), true);
    shown_before_.assign(entries_.size(), false);
  }
  ShowCompletions();
}

void AddressDialog::ShowCompletions() {
  std::vector<platform::ListItem> items;
  addresses_.clear();
  for (size_t index = 0; index < entries_.size(); ++index) {
    if (!shown_[index]) continue;
    items.push_back(
        Completion{entries_[index].address, entries_[index].title}.ToListItem(Completion::kDialogAddressLength));
    addresses_.push_back(entries_[index].address);
  }
  list_.SetItems(std::move(items));
  list_.ScrollTo(0);
}

void AddressDialog::SetFieldText(WideView text) {
  edit_.SetText(text);
  field_text_ = edit_.Text();
}

// A completion that the list selects takes the field's place; a bookmark leaves the field as it is.
void AddressDialog::OnRowSelected(size_t row) {
  if (!shows_bookmarks_ && !addresses_[row].empty()) SetFieldText(addresses_[row]);
}

void AddressDialog::OnRowActivated(size_t row) {
  if (addresses_[row].empty()) return ShowFolder(static_cast<ZupoNodeId>(list_.Items()[row].data));
  SetFieldText(addresses_[row]);
  to_open_ = addresses_[row];
  Close(kCommandOk);
}

// Up and Down move among the field, the box and the list, and never to the soft keys: from the field up into the list
// at its last row, or to the box when the list is empty, and down to the box; from the box down into the list at its
// first row, or back to the field, and up to the field; out of the list at its ends, up to the box and down to the
// field. The list steps between its rows itself.
bool AddressDialog::OnKeyDown(const platform::KeyEvent& event) {
  using platform::VirtualKey;
  const bool up = event.key == VirtualKey::Up;
  if (!up && event.key != VirtualKey::Down) return DialogBase::OnKeyDown(event);
  const bool has_rows = !list_.Items().empty();
  if (edit_.HasFocus()) {
    if (up && has_rows) {
      EnterList(list_.Items().size() - 1);
    } else {
      in_new_tab_.SetFocus();
    }
  } else if (in_new_tab_.HasFocus()) {
    if (!up && has_rows) {
      EnterList(0);
    } else {
      ReturnToField();
    }
  } else if (list_.HasFocus()) {
    if (up) {
      in_new_tab_.SetFocus();
    } else {
      list_.Select(std::nullopt);
      ReturnToField();
    }
  } else {
    return DialogBase::OnKeyDown(event);
  }
  return true;
}

void AddressDialog::EnterList(size_t row) {
  list_.Select(row);
  list_.SetFocus();
  if (!shows_bookmarks_) OnRowSelected(row);
}

void AddressDialog::ReturnToField() {
  if (!typed_.empty()) SetFieldText(typed_);
  edit_.SetFocus();
}

}  // namespace torvi
