#pragma once

#include <string_view>

#include "foundation/status.h"
#include "foundation/strings/wide_string.h"

namespace torvi {

class FramesDocument;

/// Writes the text of a document and its frames, a line for each block. Without a charset the file is UTF-8.
Status SaveAsText(const FramesDocument& document, WideView path, std::string_view charset);

}  // namespace torvi
