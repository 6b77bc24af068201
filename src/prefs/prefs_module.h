#pragma once

#include <memory>

#include "foundation/core/engine_module.h"
#include "foundation/messages/message_object.h"
#include "prefs/input/input_manager.h"
#include "prefs/language/language_manager.h"
#include "prefs/prefs_manager.h"
#include "prefs/prefs_url_services.h"

namespace torvi {

/// Owns the preferences and the language. It starts after the charsets and the fonts.
class PrefsModule : public EngineModule, private MessageObject {
 public:
  explicit PrefsModule(std::unique_ptr<PrefsUrlServices> urls = std::make_unique<PrefsUrlServices>());

 private:
  void HandleCallback(MessageId message, MessageParam par1, MessageParam par2) override;

  std::unique_ptr<PrefsUrlServices> urls_;
  PrefsManager manager_;
  LanguageManager language_;
};

/// Owns the focus and the key bindings.
class InputModule final : public EngineModule {
  InputManager manager_;
};

}  // namespace torvi
