#pragma once

#include <optional>

#include "prefs/prefs_module.h"
#include "support/foundation_test.h"
#include "text/text_module.h"

namespace torvi {

/// For tests that need charsets, fonts and preferences but nothing above them.
class PrefsTest : public FoundationTest {
 protected:
  /// Reads the preference files again, as a new start would. What was not committed is lost.
  void Restart(std::unique_ptr<PrefsUrlServices> urls = std::make_unique<PrefsUrlServices>()) {
    prefs_.reset();
    prefs_.emplace(std::move(urls));
  }

 private:
  CharsetModule charsets_;
  FontModule fonts_;
  std::optional<PrefsModule> prefs_{std::in_place};
};

}  // namespace torvi
