#pragma once

#include <string_view>

namespace torvi {

/// This many bytes are enough to tell.
inline constexpr size_t kSniffLength = 256;

/// The MIME type that the first bytes of unlabelled data suggest.
std::string_view SniffMimeType(std::string_view start);

}  // namespace torvi
