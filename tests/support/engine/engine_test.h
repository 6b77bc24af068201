#pragma once

#include <gtest/gtest.h>

#include "foundation/core/message_loop.h"
#include "support/temporary_device.h"

namespace torvi {

/// A new device with the whole engine running on the test's thread, from before a derived fixture's members are made
/// until after they are gone. `RunDueMessages()` and `RunMessagesUntil(condition)` let it work; to make time pass, add
/// a `FakeClock`.
class EngineTest : public testing::Test {
 protected:
  EngineTest();
  ~EngineTest() override;

  /// Stops the engine and starts it again on the same device, after `while_stopped` has had its turn at the files.
  void RestartEngine(const std::function<void()>& while_stopped = {});

  TemporaryDevice device_;
};

}  // namespace torvi
