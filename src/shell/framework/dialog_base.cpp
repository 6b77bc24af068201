/*
 * Dresses a dialog in the skin's look when it is constructed, fills its soft keys from a fixed
 * table, and steers the input panel and the Send and Menu keys while it is open. Soft keys are
 * looked up by command, so the table decides which commands can have one. Focus changes pass
 * through a handler that remembers one flag from the previous change, which tells it when to put
 * the panel away. Commands pass through an override that may run a menu, during which the dialog
 * can close or be destroyed, so it checks for that before it goes on.
 */
#include "shell/framework/dialog_base.h"

#include <algorithm>
#include <utility>

#include "platform/controls/combo_box.h"
#include "platform/controls/edit.h"
#include "platform/windows/window_manager.h"
#include "shell/framework/skin_image_set.h"
#include "shell/framework/skinned_rows.h"

namespace torvi {
namespace {

// The image name is complete, state word included, because it goes to `LoadSkinBitmap` as it
// stands.
struct SoftKeyLook {
  int command;
  std::u16string_view text;
  std::string_view image;
};

constexpr SoftKeyLook kSoftKeys[] = {
    {kCommandOk, u"OK", "DMB_OK Enable"},
    {kCommandCancel, u"Cancel", "DMB_CLOSE Enable"},
    {kCommandClose, u"Cancel", "DMB_CLOSE Enable"},
    {kCommandDelete, u"Delete", "DMB_DELETE Enable"},
    {kCommandAdd, u"Add", "DMB_ADD Enable"},
    {kCommandAddFolder, u"Add Folder", "DMB_ADD_FOLDER Enable"},
    {kCommandManage, u"Manage", "DMB_MANAGE Enable"},
    {kCommandSend, u"Send", "DMB_SEND Enable"},
    {kCommandMenu, u"Menu", "DMB_SUBMENU Enable"},
};

platform::Dialog::Look ReadSkinLook() {
  return {.background = LoadSkinBitmap("Dialog Background"),
          .button = {.normal = LoadSkinBitmap("Empty Enable"),
                     .pressed = LoadSkinBitmap("Empty Press"),
                     .ink = ReadSkinColor(u"WMButtonText", u"Foreground Color")},
          .text = ReadSkinColor(u"WMText", u"Foreground Color")};
}

// Searches depth first and stops at the first text field. `window` must not be null.
bool IsOrHoldsEdit(const platform::Window* window) {
  return dynamic_cast<const platform::Edit*>(window) || std::ranges::any_of(window->Children(), IsOrHoldsEdit);
}

}  // namespace

DialogBase::DialogBase(Style style, std::u16string_view title) : Dialog(style, title) { SetLook(ReadSkinLook()); }

std::vector<DialogBase*> DialogBase::OpenDialogs() {
  std::vector<DialogBase*> dialogs;
  for (TopLevelWindow* window : platform::WindowManager::Get().TopLevelWindows()) {
    if (auto* dialog = dynamic_cast<DialogBase*>(window)) dialogs.push_back(dialog);
  }
  return dialogs;
}

bool DialogBase::HasEditField() const { return IsOrHoldsEdit(this); }

void DialogBase::AddSoftKeys(std::initializer_list<int> commands) {
  for (const int command : commands) {
    // A command without a row in the table is skipped silently, so a new soft key needs its row
    // there first.
    const auto look = std::ranges::find(kSoftKeys, command, &SoftKeyLook::command);
    if (look != std::end(kSoftKeys)) AddSoftKey({command, std::u16string(look->text), LoadSkinBitmap(look->image)});
  }
}

void DialogBase::OnFocusWithin(platform::Window& focused) {
  Dialog::OnFocusWithin(focused);
  const bool is_field = dynamic_cast<const platform::Edit*>(&focused) != nullptr;
  platform::WindowManager& manager = platform::WindowManager::Get();
  if (is_field && IsActive()) {
    manager.ShowInputPanel();
  } else if (!is_field && std::exchange(field_had_focus_, false)) {
    manager.HideInputPanel();
  }
  // A drop-down list sets the flag without raising the panel. Going from a text field to a list
  // therefore hides the panel and leaves the flag set, and going on from the list to a button
  // hides it once more and clears the flag.
  field_had_focus_ = is_field || dynamic_cast<const platform::ComboBox*>(&focused) != nullptr;
}

void DialogBase::SendCommand(int command) {
  if (command != kCommandSend && command != kCommandMenu) return Dialog::SendCommand(command);
  const platform::WindowRef alive(this);
  if (std::vector<platform::MenuEntry> items = GetMenuItems(); !items.empty()) {
    const Window* key = FindCommand(command);
    // Without a key for the command, the menu is placed by the dialog's own rectangle.
    const auto choice = SkinnedMenu(std::move(items)).Track((key ? key : this)->ScreenRect());
    // The choice goes straight to the base class, so choosing an entry cannot open this menu
    // again. `alive` is tested before `IsOpen`, which needs the object to exist still.
    if (choice && alive && IsOpen()) Dialog::SendCommand(*choice);
  }
  // The key's own command follows what was chosen, whether or not there was a menu to choose from.
  if (alive && IsOpen()) Dialog::SendCommand(command);
}

}  // namespace torvi
