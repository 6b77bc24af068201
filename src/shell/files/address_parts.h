#pragma once

#include <cstddef>
#include <optional>

#include "foundation/strings/wide_string.h"

namespace torvi {

/// Views into an address, as the shell divides it for showing.
struct AddressParts {
  WideView scheme;  ///< "http" when it names none.
  WideView host;
  WideView path;  ///< From the first slash after the host.
};
AddressParts SplitAddress(WideView address);

/// The host and as much of the path as fits in fewer than `limit` characters, "..." standing for the middle of its
/// folders (or of the whole path, when the folders are too short to give up enough). None when even the host does not
/// fit, or when fewer than four characters of the path would be left.
std::optional<WideString> ShortenAddress(WideView address, size_t limit);

}  // namespace torvi
