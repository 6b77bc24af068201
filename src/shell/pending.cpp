// The panels are not built yet: each stays shut.
#include "shell/panels/bookmark_edit_dialog.h"
#include "shell/panels/bookmark_manager.h"
#include "shell/panels/history_dialog.h"

namespace torvi {

void BookmarkEditDialog::RunForPage(WideView, WideView) {}
void BookmarkManager::Run(ZupoHotlist) {}
void HistoryDialog::Run() {}

}  // namespace torvi
