#pragma once

#include <functional>

#include "foundation/status.h"

namespace torvi {

// For callers that run the engine on their own thread. Both serve engine messages and the thread's window messages.

/// Delivers messages until none is due, or `limit_ms` of real time have passed when that is not negative: a script
/// that never ends always has its next slice due.
void RunDueMessages(int limit_ms = -1);

/// Delivers messages, sleeping between them, until `is_done` says so; false after `timeout_ms` of real time.
bool RunMessagesUntil(const std::function<bool()>& is_done, int timeout_ms = 10'000);

/// One pass of the loop for engine code that waits inside a message for something that other messages bring: the
/// embedder's own pass when it gave one, else the due engine messages and the thread's window messages, sleeping a
/// little when nothing is due. An error means that the wait cannot go on.
[[nodiscard]] Status RunNestedMessagePass();

}  // namespace torvi
