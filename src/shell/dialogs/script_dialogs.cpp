#include "shell/dialogs/script_dialogs.h"

#include "platform/controls/edit.h"
#include "platform/windows/window_manager.h"
#include "shell/framework/dialog_base.h"
#include "shell/shell_string_ids.h"

namespace torvi {
namespace {

constexpr uint32_t kTextStopScripts = 0x847E2E1F;
/// The heading of alerts and confirmations. It goes with the box that stops the page's scripts: where that box is not
/// offered, neither is shown. An alert's own title is not shown; a confirmation's is its caption.
constexpr WideView kScriptHeading = u"Javascript";

/// What a prompt hands back at most.
constexpr size_t kMaxAnswerLength = 255;

WideString Caption(const ZupoDialog& request, bool offer_stop) {
  if (request.kind == ZupoDialogKind::Alert) return offer_stop ? WideString(kScriptHeading) : WideString();
  return request.title.empty() ? GetLocalizedString(kTextProductName) : request.title;
}

class ScriptDialogWindow : public DialogBase {
 public:
  ScriptDialogWindow(const ZupoDialog& request, bool offer_stop)
      : DialogBase(Style::Card, Caption(request, offer_stop)) {
    if (request.kind == ZupoDialogKind::Confirm && offer_stop)
      Add<platform::Label>(kScriptHeading, platform::Label::Style::Heading);
    // Every question of a page names the server that asks it, so that a page cannot speak for another.
    if (!request.origin.empty())
      AddField<platform::Label>(GetLocalizedString(kTextServerField), request.origin, platform::Label::Style::Caption);
    Add<platform::Label>(request.message);
    if (request.kind == ZupoDialogKind::Prompt) {
      answer_ = &Add<platform::Edit>(WideView(request.default_text).substr(0, kMaxAnswerLength));
      answer_->SetMaxLength(kMaxAnswerLength);
      answer_->SelectAll();
      answer_->on_return = [this] { SendCommand(kCommandOk); };
    }
    if (offer_stop) stop_ = &Add<platform::CheckBox>(GetLocalizedString(kTextStopScripts));
    AddOkButton();
    if (request.kind != ZupoDialogKind::Alert) AddCancelButton();
  }

  ScriptDialogResult Result(int command) const {
    return {.accepted = command == kCommandOk,
            .stop_scripts = stop_ && stop_->IsChecked(),
            .text = answer_ && command == kCommandOk ? WideString(answer_->Text()) : WideString()};
  }

 protected:
  void OnActivate(bool active) override {
    DialogBase::OnActivate(active);
    if (active && answer_ && answer_->HasFocus()) platform::WindowManager::Get().ShowInputPanel();
  }

 private:
  platform::Edit* answer_ = nullptr;
  platform::CheckBox* stop_ = nullptr;
};

}  // namespace

ScriptDialogResult ScriptDialog::Run(const ZupoDialog& request, bool offer_stop) {
  ScriptDialogWindow dialog(request, offer_stop);
  return dialog.Result(dialog.RunModal());
}

}  // namespace torvi
