#pragma once

#include <gtest/gtest.h>

#include "foundation/core/engine_globals.h"
#include "foundation/core/foundation_modules.h"
#include "foundation/core/message_loop.h"
#include "support/fake_clock.h"
#include "support/temporary_device.h"

namespace torvi {

/// For tests below the engine: a new device, a fake clock, the message queue and the foundation's own modules.
class FoundationTest : public testing::Test {
 protected:
  FoundationTest() { globals_.InitModules(kModules); }

  TemporaryDevice device_;
  FakeClock clock_;
  EngineGlobals globals_;

 private:
  static constexpr ModuleFactory kModules[] = {MakeModule<PlatformServicesModule>, MakeModule<FoldersModule>};
};

}  // namespace torvi
