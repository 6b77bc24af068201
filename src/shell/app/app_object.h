#pragma once

#include <functional>
#include <memory>
#include <string>

#include "foundation/strings/wide_string.h"
#include "platform/display/screen_display.h"

namespace torvi {

/// Gives null, and the reason in `error`, when there is no display to be had.
using DisplayOpener = std::function<std::unique_ptr<platform::ScreenDisplay>(Size screen, std::string& error)>;

/// The whole program, on the calling thread; gives its exit code. When the browser is running already, that one gets
/// the command line and no display is opened.
int AppWinMain(WideView command_line, const DisplayOpener& open_display);

}  // namespace torvi
