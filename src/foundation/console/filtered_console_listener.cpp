#include "foundation/console/filtered_console_listener.h"

namespace torvi {

FilteredConsoleListener::FilteredConsoleListener(ConsoleFilter filter) : filter_(std::move(filter)) {
  // The console tells its listeners through a posted message, never while one is being made.
  MessageConsole::Get().AddListener(this);
}

Status FilteredConsoleListener::NewMessage(uint32_t id, const ConsoleMessage& message) {
  if (!filter_.Accepts(id, message)) return STATUS_OK;
  return HandleConsoleMessage(id, message);
}

}  // namespace torvi
