#pragma once

#include <optional>
#include <string>

#include "foundation/strings/wide_string.h"

namespace torvi::driver {

/// A local XML file's text, decoded by its byte order mark or declaration (UTF-8 when it names none), without
/// the mark. None when the file cannot be read or its charset is unknown.
std::optional<WideString> ReadXmlFile(const std::string& path);

}  // namespace torvi::driver
