#pragma once

#include "foundation/status.h"
#include "foundation/strings/wide_string.h"
#include "script/heap/es_value.h"

namespace torvi {

/// The numbers are operands in compiled code.
enum class EsErrorKind : uint8_t {
  Error = 0,
  EvalError = 1,
  RangeError = 2,
  ReferenceError = 3,
  SyntaxError = 4,
  TypeError = 5,
  URIError = 6,
  MemoryError = 9,
};

inline constexpr Status EsStatusCompileError{-4000};
/// The engine's pending exception is to be thrown into the running script.
inline constexpr Status EsStatusException{-4001};
/// The script is to end at once.
inline constexpr Status EsStatusAbort{-4005};

// How native code throws into the script that it runs for.
[[noreturn]] void EsThrow(EsValue exception);
[[noreturn]] void EsThrowError(EsErrorKind kind, WideView message = {});

/// What the console says of an exception that nothing caught.
WideString EsFormatUncaughtException(EsValue exception);

}  // namespace torvi
