// torvi-drive runs the real engine without a display.

#include <algorithm>
#include <cstdio>
#include <vector>

#include "driver/command.h"
#include "foundation/status.h"

namespace torvi::driver {
namespace {

// Commands add themselves from their constructors while static objects of other files are still
// being set up, in an order the language leaves open. A function-local static exists from its
// first use, whichever command comes first.
std::vector<const Command*>& Commands() {
  static std::vector<const Command*> commands;
  return commands;
}

void PrintLine(const std::string& line) { std::fprintf(stderr, "%s\n", line.c_str()); }

ExitCode Run(Arguments words) {
  const auto found = words.empty() ? Commands().end() : std::ranges::find(Commands(), words[0], &Command::name);
  // Stays BadUsage when no word was given or no command has that name, so both cases reach the
  // usage list below, as does a command that returns BadUsage itself.
  ExitCode result = ExitCode::BadUsage;
  if (found != Commands().end()) {
    const Status status = TrapFrame::Run([&] { result = (*found)->run(words.subspan(1)); });
    if (status == STATUS_NO_MEMORY) return Refuse("out of memory");
    if (status != STATUS_OK) return Refuse("failed with status " + std::to_string(status));
  }
  if (result == ExitCode::BadUsage) {
    for (const Command* command : Commands())
      PrintLine("usage: torvi-drive " + std::string(command->name) + " " + std::string(command->usage));
  }
  return result;
}

}  // namespace

Command::Command(std::string_view name, std::string_view usage, Function run) : name(name), usage(usage), run(run) {
  // Keeps the address, so a Command must stay where it was built for as long as Run may search the
  // list.
  Commands().push_back(this);
}

ExitCode Refuse(std::string_view reason) {
  PrintLine("torvi-drive: " + std::string(reason));
  return ExitCode::Refused;
}

}  // namespace torvi::driver

int main(int argc, char** argv) {
  const std::vector<std::string> words(argv + 1, argv + argc);
  return static_cast<int>(torvi::driver::Run(words));
}
