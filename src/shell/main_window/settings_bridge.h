// What the settings page's script may ask of the shell.
#pragma once

#include <optional>

#include "foundation/strings/wide_string.h"

namespace torvi {

class MainWindow;

inline constexpr WideView kSettingsPageAddress = u"file://localhost/Application%20Data/Torvi9/Settings/settings.html";

/// For ZupoPageScriptCall. In a list, "[$]" separates the entries and "[*]" marks the current one.
struct SettingsBridgeReply {
  WideView event_name;
  WideString text;
};

/// None for a request that is not known, or has nothing to tell. The certificate and cookie managers answer only
/// requests that come `from_settings_page`, the page that the settings tab shows.
std::optional<SettingsBridgeReply> AnswerSettingsBridgeRequest(MainWindow& window, WideView request,
                                                               bool from_settings_page);

}  // namespace torvi
