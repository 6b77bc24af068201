#pragma once

#include <span>
#include <string>
#include <string_view>

namespace torvi::driver {

enum class ExitCode { Success = 0, Refused = 1, BadUsage = 2 };

/// The words after the command's name.
using Arguments = std::span<const std::string>;

/// One command of the driver. Defining one at namespace scope adds it.
struct Command {
  using Function = ExitCode (*)(Arguments);
  Command(std::string_view name, std::string_view usage, Function run);

  std::string_view name;
  std::string_view usage;
  Function run;
};

/// Explains a refusal on the standard error.
ExitCode Refuse(std::string_view reason);

}  // namespace torvi::driver
