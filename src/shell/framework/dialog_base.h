#pragma once

#include <cstdint>
#include <initializer_list>
#include <string_view>
#include <vector>

#include "platform/controls/dialog.h"
#include "platform/controls/menu.h"
#include "shell/framework/localized_string.h"

namespace torvi {

using platform::kCommandCancel;
using platform::kCommandOk;
// The other commands that have a soft key.
inline constexpr int kCommandClose = 8;
inline constexpr int kCommandDelete = 1023;
inline constexpr int kCommandAdd = 4097;
inline constexpr int kCommandAddFolder = 4098;
inline constexpr int kCommandManage = 4099;
inline constexpr int kCommandSend = 4100;
inline constexpr int kCommandMenu = 4101;

/// The base of the browser's dialogs and panels. To the device's dialog it adds the language file, the skinned soft
/// keys with their menus, and the list of the dialogs that are open. The main window learns that the last one has
/// closed by becoming active again.
class DialogBase : public platform::Dialog {
 public:
  /// The dialog takes the skin's background, button faces and text colour where the skin has them.
  DialogBase(Style style, std::u16string_view title);
  DialogBase(Style style, uint32_t title_id) : DialogBase(style, GetLocalizedString(title_id)) {}

  /// From back to front.
  static std::vector<DialogBase*> OpenDialogs();
  /// Whether closing it could lose something that the user has typed.
  bool HasEditField() const;

  /// Send and Menu first offer `GetMenuItems` when there are any and send what is chosen there, then their own command.
  void SendCommand(int command) override;

 protected:
  /// From the commands above.
  void AddSoftKeys(std::initializer_list<int> commands);
  void AddOkButton() { AddButton(kCommandOk, GetLocalizedString(kTextOk)); }
  void AddCancelButton() { AddButton(kCommandCancel, GetLocalizedString(kTextCancel)); }

  virtual std::vector<platform::MenuEntry> GetMenuItems() { return {}; }

  /// The input panel comes up when a text field takes the focus in the dialog that is in front, and goes down when a
  /// text field or a list that drops down gives it up to another control.
  void OnFocusWithin(platform::Window& focused) override;

 private:
  bool field_had_focus_ = false;
};

}  // namespace torvi
