/*
 * Points the static log at this fixture before the environment exists and clears it only after the
 * environment is gone, then returns what a script logged as one string.
 */
#include "dom/events/event_test.h"

namespace torvi {
EventTest::EventTest() {
  TestGlobal::log = &log_;
  environment_ = std::make_unique<TestEnvironment>();
}

EventTest::~EventTest() {
  environment_.reset();
  TestGlobal::log = nullptr;
}

std::string EventTest::Run(WideView source) {
  log_.clear();
  WideString error;
  EXPECT_TRUE(environment_->RunScript(source, 10'000, &error)) << ToUtf8(error);
  if (!error.empty()) return ToUtf8(error);
  std::string joined;
  for (const std::string& entry : log_) joined += (joined.empty() ? "" : " ") + entry;
  return joined;
}

}  // namespace torvi
