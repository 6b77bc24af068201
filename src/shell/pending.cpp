// The panels and dialogs are not built yet. Each question gets the answer of a user who cancels it, and each panel
// stays shut.
#include "shell/dialogs/file_dialogs.h"
#include "shell/dialogs/message_dialogs.h"
#include "shell/dialogs/script_dialogs.h"
#include "shell/dialogs/security_dialogs.h"
#include "shell/dialogs/vasp_dialogs.h"
#include "shell/panels/bookmark_edit_dialog.h"
#include "shell/panels/bookmark_manager.h"
#include "shell/panels/history_dialog.h"

namespace torvi {

std::optional<WideString> ChooseUploadFile() { return std::nullopt; }
std::optional<WideString> ChooseSaveFile(WideView, std::string_view) { return std::nullopt; }

bool ConfirmDialog::Run(WideView, WideView) { return false; }
void MessageDialog::Run(WideView, WideView) {}
void NoticeDialog::Run(WideView, WideView, Kind) {}
ExitDialog::Answer ExitDialog::Run() { return Answer::Exit; }

ScriptDialogResult ScriptDialog::Run(const ZupoDialog&, bool) { return {}; }

std::optional<ZupoCredentials> AuthenticationDialog::Run(const ZupoAuthentication&) { return std::nullopt; }
ZupoAnswer CertificateWarningDialog::Run(const ZupoDialog&) { return ZupoAnswer::Cancel; }
std::optional<WideString> PasswordDialog::Run(const ZupoDialog&) { return std::nullopt; }

void VaspListDialog::Run() {}
ZupoVaspChoice VaspSavePromptDialog::Run(WideView) { return ZupoVaspChoice::Discard; }
std::optional<int> VaspUserChoiceDialog::Run(const std::vector<WideString>&) { return std::nullopt; }

void BookmarkEditDialog::RunForPage(WideView, WideView) {}
void BookmarkManager::Run(ZupoHotlist) {}
void HistoryDialog::Run() {}

}  // namespace torvi
