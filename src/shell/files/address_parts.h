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

/// The host and as much of both ends of the path as fits in fewer than `limit` characters. None when even the host
/// does not.
std::optional<WideString> ShortenAddress(WideView address, size_t limit);

}  // namespace torvi
