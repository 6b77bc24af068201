/*
 * Sets up the preferences manager from the user's languages and one language file, and puts off
 * the home URL check to a posted message instead of running it in the constructor.
 */
#include "prefs/prefs_module.h"

#include "foundation/core/engine_globals.h"
#include "foundation/services/system_info.h"
#include "prefs/collections/core_prefs.h"
#include "prefs/prefs_messages.h"

namespace torvi {
namespace {

WideString StartupLanguageFile() {
  // A file named in the startup parameters wins over one chosen from the language folder.
  const EngineStartupParameters& parameters = EngineGlobals::Get().GetStartupParameters();
  if (!parameters.language_file.empty()) return parameters.language_file;
  return ChooseLanguageFile(parameters.folders[static_cast<size_t>(Folder::Language)]);
}

}  // namespace

PrefsModule::PrefsModule(std::unique_ptr<PrefsUrlServices> urls)
    : urls_(std::move(urls)), manager_({SystemInfo::GetUserLanguages(), StartupLanguageFile()}, *urls_) {
  // The callback is registered before the message is posted, so a handler is in place when it
  // arrives.
  MainMessageHandler()->SetCallBack(this, MSG_CHECK_HOME_URL);
  PostDelayedMessage(MainMessageHandler(), MSG_CHECK_HOME_URL);
}

void PrefsModule::HandleCallback(MessageId, MessageParam, MessageParam) { CorePrefs::Get().CheckHomeUrl(); }

}  // namespace torvi
