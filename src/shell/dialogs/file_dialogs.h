#pragma once

#include <optional>
#include <span>

#include "embedding/api/events.h"
#include "foundation/strings/wide_string.h"

namespace torvi {

/// The device path of a file for a form to send. With filters, files of the first kind are listed at first, and the
/// user may switch to another.
std::optional<WideString> ChooseUploadFile(std::span<const ZupoFileFilter> filters = {});
/// The device path to save to. The user has agreed to replacing a file that is there.
std::optional<WideString> ChooseSaveFile(WideView suggested_name, std::string_view content_type);

}  // namespace torvi
