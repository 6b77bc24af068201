#pragma once

#include <utility>

#include "foundation/strings/wide_string.h"

namespace torvi {

/// The two folders that the network layer starts from. An embedder may give its own before the engine starts;
/// without them both are the program's data folder.
void NetworkSetPaths(WideView first, WideView second);
std::pair<WideString, WideString> NetworkGetPaths();

}  // namespace torvi
