// The password manager is not built yet: it has no logins to offer, and its questions are never asked.
#include "embedding/api/credentials.h"

namespace torvi {

void ZupoVaspPromptAnswer(ZupoVaspChoice) {}
void ZupoVaspSelectLogin(int) {}
void ZupoVaspPromptCancel() {}
void ZupoVaspDeleteListEntry(int) {}
void ZupoVaspFillPage(ZupoWindow) {}

}  // namespace torvi
