#pragma once

#include <optional>

#include "foundation/strings/wide_string.h"

namespace torvi {

/// The device path of a file for a form to send.
std::optional<WideString> ChooseUploadFile();

}  // namespace torvi
