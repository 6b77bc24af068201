#pragma once

#include "foundation/strings/wide_string.h"

namespace torvi {

enum class NormalForm { Nfd, Nfc, Nfkd, Nfkc };

/// UAX #15 with the data of Unicode 5.0. Unpaired surrogates become U+FFFD.
WideString UnicodeNormalize(WideView text, NormalForm form);

/// Full case folding, as host names are prepared with (RFC 3454 table B.2).
WideString FoldCaseFully(WideView text);

}  // namespace torvi
