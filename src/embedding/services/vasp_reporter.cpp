/*
 * Listens to the password manager from construction to destruction and passes its questions on as
 * events. The two queries return what RaiseEvent returns, while a refused store is shown as a
 * message box.
 */
#include "embedding/services/vasp_reporter.h"

#include "embedding/core/zupo_instance.h"
#include "prefs/language/language_manager.h"

namespace torvi {
namespace {

constexpr StringId kStringProductName{0x10EAE4D2};
constexpr StringId kStringNotStored{0x172B945C};

}  // namespace

VaspReporter::VaspReporter() {
  if (VaspManager* manager = VaspManager::TryGet()) manager->AddListener(*this);
}

VaspReporter::~VaspReporter() {
  // TryGet() is asked again, as the manager may be gone by now.
  if (VaspManager* manager = VaspManager::TryGet()) manager->RemoveListener(*this);
}

bool VaspReporter::OnStoreQuery(WideView page_url) {
  return RaiseEvent(ZUPO_EVENT_VASP_LOGIN_PROMPT, {}, WideString(page_url));
}

bool VaspReporter::OnChooseLogin(const std::vector<WideString>& display_names) {
  return RaiseEvent(ZUPO_EVENT_VASP_CHOOSE_LOGIN, {}, ZupoLoginChoice{display_names});
}

void VaspReporter::OnStoreRefused() {
  // Without an instance nothing is shown. The answer is ignored, since the dialog only informs.
  if (ZupoInstance* instance = ZupoInstance::TryGet())
    instance->ShowDialog(
        {},
        {.kind = ZupoDialogKind::Question,
         .title = GetLanguageString(kStringProductName),
         .message = GetLanguageString(kStringNotStored),
         .has_cancel = false},
        [](const UserAnswer&) {}, ZUPO_EVENT_MESSAGE_BOX);
}

}  // namespace torvi
