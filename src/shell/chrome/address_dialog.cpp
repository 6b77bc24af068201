#include "shell/chrome/address_dialog.h"

#include "foundation/strings/ascii.h"
#include "platform/windows/window_manager.h"
#include "shell/framework/skin_image_set.h"
#include "shell/main_window/main_window.h"
#include "shell/shell_string_ids.h"

namespace torvi {
namespace {

constexpr uint32_t kTextInNewTab = 0x6C0A0019;

constexpr WideView kInitialText = u"www.";
constexpr size_t kMaxLength = 1024;
constexpr size_t kMaxCompletions = 100;
constexpr ZupoHotlist kList = ZupoHotlist::Bookmarks;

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

}  // namespace

void AddressDialog::Run(bool keep_text) {
  static WideString last_text(kInitialText);
  AddressDialog dialog(keep_text ? last_text : kInitialText);
  const bool accepted = dialog.RunModal() == kCommandOk;
  last_text = dialog.edit_.Text();
  using Target = MainWindow::Target;
  if (accepted)
    MainWindow::Get().OpenUrl(last_text, dialog.in_new_tab_.IsChecked() ? Target::NewTab : Target::CurrentTab);
}

AddressDialog::AddressDialog(WideView text)
    : DialogBase(Style::Page, kTextGoTo),
      edit_(Add<AddressEdit>(text)),
      in_new_tab_(Add<platform::CheckBox>(GetLocalizedString(kTextInNewTab))),
      list_(AddFilling<platform::ListView>()) {
  AddSoftKeys({kCommandOk, kCommandCancel});
  edit_.SetMaxLength(kMaxLength);
  edit_.SelectAll();
  edit_.on_change = [this] { ShowCompletions(); };
  list_.SetFramed(true);
  list_.SetActivatesOnTap(true);
  list_.on_select = [this](size_t row) { OnRowSelected(row); };
  list_.on_activate = [this](size_t row) { OnRowActivated(row); };
  ShowFolder(ZupoHotlistGetRoot(kList));
}

void AddressDialog::OnActivate(bool active) {
  DialogBase::OnActivate(active);
  if (active && edit_.HasFocus()) platform::WindowManager::Get().ShowInputPanel();
}

bool AddressDialog::OnCommand(int command) {
  if (command != kCommandOk) return true;
  // OK on a folder of the list opens the folder, as a tap on it does, and leaves the dialog open.
  if (const std::optional<size_t> row = list_.Selection(); list_.HasFocus() && row && addresses_[*row].empty()) {
    ShowFolder(static_cast<ZupoNodeId>(list_.Items()[*row].data));
    return false;
  }
  return !TrimAsciiSpace(WideView(edit_.Text())).empty();
}

void AddressDialog::ShowFolder(ZupoNodeId folder) {
  std::vector<platform::ListItem> items;
  addresses_.clear();
  const auto add_folder = [&](const WideString& text, ZupoNodeId id) {
    items.push_back({.text = text, .icon = LoadSkinBitmap("Address Folder"), .data = id});
    addresses_.emplace_back();
  };
  if (const auto node = ZupoHotlistGetNode(kList, folder); node && folder != ZupoHotlistGetRoot(kList))
    add_folder(GetLocalizedString(kTextUpOneFolder), node->parent);
  for (const ZupoNodeId id : ZupoHotlistGetChildren(kList, folder)) {
    const auto node = ZupoHotlistGetNode(kList, id);
    if (node && node->is_folder) {
      add_folder(node->title, id);
    } else if (node) {
      items.push_back(Completion{node->address, node->title}.ToListItem());
      addresses_.push_back(node->address);
    }
  }
  list_.SetItems(std::move(items));
  list_.ScrollTo(0);
}

void AddressDialog::ShowCompletions() {
  std::vector<platform::ListItem> items;
  addresses_.clear();
  if (!edit_.Text().empty()) {
    for (const ZupoHistoryEntry& entry : ZupoHistoryGetCompletions(edit_.Text())) {
      if (items.size() == kMaxCompletions) break;
      items.push_back(Completion{entry.address, entry.title}.ToListItem());
      addresses_.push_back(entry.address);
    }
  }
  list_.SetItems(std::move(items));
  list_.ScrollTo(0);
}

void AddressDialog::OnRowSelected(size_t row) {
  if (!addresses_[row].empty()) edit_.SetText(addresses_[row]);
}

void AddressDialog::OnRowActivated(size_t row) {
  if (addresses_[row].empty()) return ShowFolder(static_cast<ZupoNodeId>(list_.Items()[row].data));
  edit_.SetText(addresses_[row]);
  SendCommand(kCommandOk);
}

}  // namespace torvi
