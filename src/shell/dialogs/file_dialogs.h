#pragma once

#include <optional>

#include "foundation/strings/wide_string.h"

namespace torvi {

/// The device path of a file for a form to send.
std::optional<WideString> ChooseUploadFile();
/// The device path to save to. The user has agreed to replacing a file that is there.
std::optional<WideString> ChooseSaveFile(WideView suggested_name, std::string_view content_type);

}  // namespace torvi
