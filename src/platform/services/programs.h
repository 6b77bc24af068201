#pragma once

#include <span>
#include <string>
#include <string_view>

#include "platform/status_codes.h"

namespace torvi::platform {

/// Where the device's other programs are mapped to the host's, under HKLM. A value's name is a program's file name
/// ("jbed.exe"), a document's extension (".pdf") or a scheme ("mailto:"); its text is the host program to run.
inline constexpr std::string_view kProgramsKey = "\\Software\\Torvi\\Programs";

/// Starts the host program mapped to `program`, with these arguments and no shell between, and does not wait for it.
/// `STATUS_NOT_FOUND` when none is mapped or it is not there.
Status LaunchProgram(std::string_view program, std::span<const std::string> arguments);

/// Hands the file at a device path to the program mapped to its extension.
Status OpenDocument(std::string_view path);

}  // namespace torvi::platform
