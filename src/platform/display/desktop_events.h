#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "platform/display/screen_display.h"

union SDL_Event;

namespace torvi::platform {

/// What the host's event means on the device, if anything: the mouse is the stylus and the keyboard the keypad.
std::optional<DisplayEvent> TranslateDesktopEvent(const SDL_Event& event);

std::u16string FromDesktopText(const char* utf8);
std::string ToDesktopText(std::u16string_view text);

}  // namespace torvi::platform
