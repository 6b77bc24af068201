#pragma once

#include <optional>
#include <string>

namespace torvi::platform {

/// The error that the calling thread's last failed system call left, as the host numbers it.
int GetLastError();
void SetLastError(int error);

/// The system's own text for an error number, or none when it has no text for that number.
std::optional<std::string> FormatSystemMessage(int error);

}  // namespace torvi::platform
