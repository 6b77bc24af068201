#include "prefs/language/message_dialog.h"

#include "foundation/status.h"
#include "prefs/language/language_manager.h"

namespace torvi {
namespace {

struct Buttons {
  int style;
  DialogAnswer positive;
  DialogAnswer negative;
};

Buttons ButtonsOf(DialogKind kind) {
  using Presenter = MessageDialogPresenter;
  using enum DialogAnswer;
  switch (kind) {
    case DialogKind::Ok: return {Presenter::kOneButton, Ok, Cancel};
    case DialogKind::AbortRetryIgnore:
    case DialogKind::RetryCancel: return {Presenter::kTwoButtons | Presenter::kRetryWording, Retry, Ignore};
    case DialogKind::YesNoCancel: return {Presenter::kTwoButtons | Presenter::kYesNoWording, Yes, Cancel};
    case DialogKind::YesNo: return {Presenter::kTwoButtons | Presenter::kYesNoWording, Yes, No};
    default: return {Presenter::kTwoButtons, Ok, Cancel};
  }
}

NarrowString OrProductName(WideView text) { return text.empty() ? "Torvi" : ToUtf8(text); }

}  // namespace

DialogAnswer ShowMessageDialog(DocumentTab* window, const MessageDialogRequest& dialog) {
  const Buttons buttons = ButtonsOf(dialog.kind);
  MessageDialogPresenter* presenter = MessageDialogPresenter::TryGet();
  if (!presenter) return buttons.negative;

  DialogAnswer answer = DialogAnswer::Cancel;
  IgnoreStatus(TrapFrame::Run([&] {
    const WideString title = dialog.title.empty() ? GetLanguageString(dialog.title_id) : dialog.title;
    // A standard text follows the given one after an empty line, also when the language file lacks it.
    const bool has_standard = dialog.message_id != StringId{};
    const WideString message = Concat(dialog.message, !dialog.message.empty() && has_standard ? u"\n\n" : u"",
                                      has_standard ? GetLanguageString(dialog.message_id) : WideString());
    const bool agreed = presenter->Present(
        window, {dialog.message_id, OrProductName(title), OrProductName(message), buttons.style, dialog.icon});
    answer = agreed ? buttons.positive : buttons.negative;
  }));
  return answer;
}

}  // namespace torvi
