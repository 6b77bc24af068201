#pragma once

#include <cstddef>
#include <string_view>

#include "foundation/strings/wide_string.h"

namespace torvi {

enum class ContentEncoding {
  Base64Lines = 0,  // CR LF after every 48 input bytes
  Base64 = 1,       // one line
  Base64UnixLines = 2,
  UuEncode = 4,
  QuotedPrintable = 5,  // without soft line breaks
  QuotedWord = 6,       // the "Q" form of RFC 2047
  Raw = 7,
  None = 8,  // gives nothing
};

NarrowString ContentEncode(std::string_view bytes, ContentEncoding encoding);

/// How many of the bytes the "Q" form would escape.
size_t QpCountEscapes(std::string_view bytes);

}  // namespace torvi
