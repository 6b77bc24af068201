/*
 * Puts the engine's questions to the user in dialogs and carries the answers back. Each entry
 * point runs its dialog to the end and then gives the engine one answer, also when the user
 * declines. General dialog requests pass through Ask, which picks a helper by the kind of question
 * and gets back a Reply to send; the login and form questions skip that step and answer the engine
 * directly.
 */
#include "shell/main_window/engine_questions.h"

#include <optional>

#include "embedding/api/credentials.h"
#include "embedding/api/windows.h"
#include "shell/dialogs/file_dialogs.h"
#include "shell/dialogs/message_dialogs.h"
#include "shell/dialogs/script_dialogs.h"
#include "shell/dialogs/security_dialogs.h"
#include "shell/dialogs/vasp_dialogs.h"
#include "shell/framework/format_string.h"
#include "shell/shell_string_ids.h"

namespace torvi {
namespace {

constexpr uint32_t kTextInsecureFormCaption = 0xEA6AB3D5;
constexpr uint32_t kTextInsecureForm = 0x6D2B54E0;
constexpr uint32_t kTextQuestionWithPlace = 0xF06E02E5;

// As made by default it is a refusal, Cancel without text, and the helpers return `Reply{}` to
// mean that.
struct Reply {
  ZupoAnswer answer = ZupoAnswer::Cancel;
  WideString text{};
};

// Nothing for a message without an icon, which AskPlainQuestion then shows in a plain message
// dialog.
std::optional<NoticeDialog::Kind> NoticeKindOf(ZupoDialogIcon icon) {
  switch (icon) {
    case ZupoDialogIcon::Error: return NoticeDialog::Kind::Error;
    case ZupoDialogIcon::Question: return NoticeDialog::Kind::Question;
    case ZupoDialogIcon::Warning: return NoticeDialog::Kind::Warning;
    case ZupoDialogIcon::Information: return NoticeDialog::Kind::Info;
    case ZupoDialogIcon::None: break;
  }
  return std::nullopt;
}

ZupoAnswer OkIf(bool accepted) { return accepted ? ZupoAnswer::Ok : ZupoAnswer::Cancel; }

// Only a missing text means that the user declined: an empty one is still sent with `answer`, so
// an empty password counts as Ok.
Reply ReplyWith(std::optional<WideString> text, ZupoAnswer answer) {
  return text ? Reply{answer, std::move(*text)} : Reply{};
}

Reply AskForScript(const ZupoDialog& dialog, ZupoWindow window) {
  // The offer to stop the page's scripts is made only while the window is in its normal state.
  const bool offer_stop = ZupoWindowGetState(window) == ZupoWindowState::Normal;
  ScriptDialogResult result = ScriptDialog::Run(dialog, offer_stop);
  // Done before the caller sends the reply, and whether or not the dialog was accepted.
  if (result.stop_scripts) ZupoWindowSetScriptingDisabled(window, true);
  // An alert has nothing to refuse, so it is answered Ok however it was closed.
  if (dialog.kind == ZupoDialogKind::Alert) return {ZupoAnswer::Ok};
  return result.accepted ? Reply{ZupoAnswer::Ok, std::move(result.text)} : Reply{};
}

Reply AskPlainQuestion(const ZupoDialog& dialog) {
  const WideString caption = dialog.title.empty() ? GetLocalizedString(kTextProductName) : dialog.title;
  // Only a message with both buttons is a real question, and its icon is then ignored. The notices
  // below leave no choice: their answer follows from `has_ok`, not from what the user does.
  if (dialog.has_ok && dialog.has_cancel) return {OkIf(ConfirmDialog::Run(caption, dialog.message))};
  // A message that comes with an icon is told as a notice of that kind.
  if (const std::optional<NoticeDialog::Kind> kind = NoticeKindOf(dialog.icon)) {
    NoticeDialog::Run(caption, dialog.message, *kind);
    return {OkIf(dialog.has_ok)};
  }
  MessageDialog::Run(caption, dialog.message);
  return {OkIf(dialog.has_ok)};
}

/// The message holds the two texts asked about as "first @ second"; without the separator neither is known.
Reply AskQuestionWithPlace(const ZupoDialog& dialog) {
  constexpr WideView kSeparator = u" @ ";
  const WideView message = dialog.message;
  // The first separator decides: "one @ two @ three" gives "one" and "two @ three". Both parts are
  // views into the dialog's message, so they are good only as long as it is.
  const size_t at = message.find(kSeparator);
  const WideView first = at == WideView::npos ? WideView() : message.substr(0, at);
  const WideView second = at == WideView::npos ? WideView() : message.substr(at + kSeparator.size());
  return {OkIf(ConfirmDialog::Run({}, FormatLocalizedString(kTextQuestionWithPlace, {first, second})))};
}

Reply Ask(const ZupoDialog& dialog, ZupoWindow window) {
  switch (dialog.kind) {
    case ZupoDialogKind::Alert:
    case ZupoDialogKind::Prompt:
    case ZupoDialogKind::Confirm: return AskForScript(dialog, window);
    case ZupoDialogKind::Question:
    case ZupoDialogKind::QuestionWithTarget: return AskPlainQuestion(dialog);
    case ZupoDialogKind::QuestionWithPlace: return AskQuestionWithPlace(dialog);
    case ZupoDialogKind::Certificate: return {CertificateWarningDialog::Run(dialog)};
    case ZupoDialogKind::Password: return ReplyWith(PasswordDialog::Run(dialog), ZupoAnswer::Ok);
    case ZupoDialogKind::ClientCertificate: {
      // The choice goes back as text holding its index. The optional is tested rather than the
      // number, because index 0 is a choice too.
      const std::optional<size_t> chosen = ClientCertificateDialog::Run(dialog);
      return chosen ? Reply{ZupoAnswer::Ok, ToWideString(*chosen)} : Reply{};
    }
    case ZupoDialogKind::OpenFile: return ReplyWith(ChooseUploadFile(dialog.file_filters), ZupoAnswer::FilesChosen);
  }
  // Reached only by a kind that the switch does not list, which is answered as a refusal.
  return {};
}

}  // namespace

void AskDialogRequest(const ZupoDialog& dialog, ZupoWindow window) {
  const Reply reply = Ask(dialog, window);
  ZupoUiRequestAnswer(dialog.request, reply.answer, reply.text);
}

void AskAuthentication(const ZupoAuthentication& request) {
  // Closing the dialog without a login still has to reach the engine, as a cancel for the same
  // request.
  if (const auto login = AuthenticationDialog::Run(request))
    ZupoAuthenticationLogin(request.request, login->user_name, login->password);
  else
    ZupoAuthenticationCancel(request.request);
}

void AskAboutInsecureForm(const ZupoFormWarning& warning) {
  const bool accepted = ConfirmDialog::Run(GetLocalizedString(kTextInsecureFormCaption),
                                           FormatLocalizedString(kTextInsecureForm, {warning.subject}));
  // Answered through the same engine call as the general dialog requests, but with no text.
  ZupoUiRequestAnswer(warning.request, OkIf(accepted));
}

void AskToStoreLogin() { ZupoVaspPromptAnswer(VaspSavePromptDialog::Run()); }

// As with certificates, index 0 is a valid choice and only a missing index cancels the prompt.
void AskWhichLogin(const ZupoLoginChoice& choice) {
  if (const auto index = VaspUserChoiceDialog::Run(choice.user_names))
    ZupoVaspSelectLogin(*index);
  else
    ZupoVaspPromptCancel();
}

}  // namespace torvi
