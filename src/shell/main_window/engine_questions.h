// Each of these puts a question of the engine to the user, and answers it exactly once.
#pragma once

#include "embedding/api/events.h"

namespace torvi {

/// `window` is the tab that asks, if one does.
void AskDialogRequest(const ZupoDialog& dialog, ZupoWindow window);
void AskAuthentication(const ZupoAuthentication& request);
void AskAboutInsecureForm(const ZupoFormWarning& warning);
void AskToStoreLogin();
void AskWhichLogin(const ZupoLoginChoice& choice);

}  // namespace torvi
