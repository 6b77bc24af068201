#pragma once

#include <memory>

#include "foundation/status.h"
#include "script/bytecode/es_function_code.h"

namespace torvi {

inline constexpr size_t kEsVerificationPrefixLength = 32;

/// The 32 hexadecimal digits that end a precompiled file whose other bytes are `content`.
NarrowString EsTmfComputeDigest(std::string_view verification_prefix, std::string_view content);

/// Reads a precompiled script file. STATUS_ERROR when it is malformed, when its digest was made with another prefix,
/// or when its code is not safe to run. The prefix is the "Precompiled Script Prefix" setting, of 32 bytes; the digest
/// is checked before anything else is read.
Status EsLoadPrecompiledProgram(std::string_view file, std::string_view verification_prefix,
                                std::unique_ptr<EsProgram>& program);

}  // namespace torvi
