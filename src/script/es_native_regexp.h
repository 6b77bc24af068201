#pragma once

#include "foundation/status.h"
#include "script/regexp/es_regexp_matcher.h"

namespace torvi {

/// The script language's regular expressions, for native code. It needs no running script engine.
class EsNativeRegExp {
 public:
  /// Keeps a pattern from a page from holding the thread for more than a moment.
  static constexpr int64_t kStepLimit = 5'000'000;

  /// STATUS_ERROR for a syntax error.
  Status Compile(WideView pattern, EsRegExpOptions options = {});

  /// Searches from the start; `match` is empty when there is none. STATUS_ERROR when the step limit was reached.
  Status Match(WideView text, EsRegExpMatch& match) const;

 private:
  Ref<EsRegExpProgram> program_;
};

}  // namespace torvi
