#include "shell/dialogs/message_dialogs.h"

#include <array>

#include "platform/windows/window_manager.h"
#include "shell/framework/dialog_base.h"
#include "shell/framework/skin_image_set.h"
#include "shell/shell_string_ids.h"

namespace torvi {
namespace {

constexpr uint32_t kTextExitTitle = 0x5B7512DB;
constexpr uint32_t kTextExitQuestion = 0xCAB89C7B;
constexpr uint32_t kTextMinimize = 0x4128B5D9;

constexpr int kCommandMinimize = 1047;

constexpr std::array<std::string_view, 4> kNoticeImages = {"Dialog Warning", "Dialog Error", "Dialog Question",
                                                           "Dialog Info"};

/// A card with a text, an optional icon, and buttons.
class TextCard : public DialogBase {
 public:
  TextCard(WideView title, WideView text, std::string_view icon = {})
      : DialogBase(Style::Card, title.empty() ? GetLocalizedString(kTextProductName) : WideString(title)) {
    Add<platform::Label>(text);
    if (!icon.empty()) SetIcon(LoadSkinBitmap(icon));
  }
  using DialogBase::AddCancelButton;
  using DialogBase::AddOkButton;
};

}  // namespace

// A confirmation and a message have no icon, and their buttons keep a width of their own: a message's OK stands in the
// middle, a confirmation's OK and Cancel are as wide as Cancel, at the two edges.
bool ConfirmDialog::Run(WideView caption, WideView text) {
  TextCard dialog(caption, text);
  dialog.SetButtonRow(platform::Dialog::ButtonRow::AtEdges);
  dialog.AddOkButton();
  dialog.AddCancelButton();
  return dialog.RunModal() == kCommandOk;
}

void MessageDialog::Run(WideView caption, WideView text) {
  TextCard dialog(caption, text);
  dialog.SetButtonRow(platform::Dialog::ButtonRow::AtEdges);
  dialog.AddOkButton();
  dialog.RunModal();
}

void NoticeDialog::Run(WideView title, WideView message, Kind kind) {
  TextCard dialog(title, message, kNoticeImages[static_cast<size_t>(kind)]);
  // The notice's one button has a caption of its own, which the language file does not give.
  dialog.AddButton(kCommandOk, u"Ok");
  dialog.RunModal();
}

ExitDialog::Answer ExitDialog::Run() {
  TextCard dialog(GetLocalizedString(kTextExitTitle), GetLocalizedString(kTextExitQuestion), "Exit Dialog");
  dialog.AddButton(kCommandOk, GetLocalizedString(kTextYes));
  dialog.AddButton(kCommandCancel, GetLocalizedString(kTextNo));
  dialog.AddButton(kCommandMinimize, GetLocalizedString(kTextMinimize));
  switch (dialog.RunModal()) {
    case kCommandOk: return Answer::Exit;
    case kCommandMinimize: return Answer::Minimize;
    default: return Answer::Stay;
  }
}

}  // namespace torvi
