#pragma once

#include <functional>

namespace torvi {

// For callers that run the engine on their own thread. Both serve engine messages and the thread's window messages.

/// Delivers messages until none is due, or `limit_ms` of real time have passed when that is not negative: a script
/// that never ends always has its next slice due.
void RunDueMessages(int limit_ms = -1);

/// Delivers messages, sleeping between them, until `is_done` says so; false after `timeout_ms` of real time.
bool RunMessagesUntil(const std::function<bool()>& is_done, int timeout_ms = 10'000);

}  // namespace torvi
