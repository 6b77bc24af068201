#pragma once

#include <string>
#include <string_view>

#include "foundation/strings/wide_string.h"

namespace torvi {

/// A precompiled script file of the source as the engine's compiler compiles it, with its digest made over the
/// verification prefix. Empty when the source does not compile. The engine must be running.
std::string WritePrecompiledScript(WideView source, std::string_view verification_prefix);

}  // namespace torvi
