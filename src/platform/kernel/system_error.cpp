#include "platform/kernel/system_error.h"

#include <cerrno>
#include <cstring>

namespace torvi::platform {

// The host keeps the last error per thread, as errno.
int GetLastError() { return errno; }

void SetLastError(int error) { errno = error; }

std::optional<std::string> FormatSystemMessage(int error) {
  // Unlike strerror, this has no made-up text for a number the system does not know.
  const char* const text = strerrordesc_np(error);
  return text ? std::optional<std::string>(text) : std::nullopt;
}

}  // namespace torvi::platform
