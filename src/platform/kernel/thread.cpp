#include "platform/kernel/thread.h"

#include <system_error>

namespace torvi::platform {

Status Thread::Start(std::function<void()> body) {
  WaitForExit();
  auto running = std::make_shared<std::atomic<bool>>(true);
  try {
    thread_ = std::thread([running, body = std::move(body)] {
      body();
      *running = false;
    });
  } catch (const std::system_error&) {
    return STATUS_ERROR;
  }
  running_ = std::move(running);
  return STATUS_OK;
}

void Thread::WaitForExit() {
  if (thread_.joinable()) thread_.join();
}

void Thread::Detach() {
  if (thread_.joinable()) thread_.detach();
}

}  // namespace torvi::platform
