// Percent-encoding (RFC 3986 §2.1).
#pragma once

#include <string_view>

#include "foundation/strings/wide_string.h"

namespace torvi {

/// Escapes controls, blanks, bytes beyond ASCII and the characters of `also`. Existing escapes stay.
NarrowString PercentEncode(std::string_view bytes, std::string_view also);
/// Leaves only letters, digits and "-._" as they are, and writes blanks as "+", as forms are sent.
NarrowString EncodeQueryValue(std::string_view bytes);
void AppendPercentEscape(NarrowString& text, char byte);

/// A "%" without two hexadecimal digits stays.
NarrowString PercentDecode(std::string_view text);
/// Decodes only the escapes that spell visible non-ASCII characters in UTF-8, so the result means the same.
WideString PercentDecodeForDisplay(std::string_view text);

/// UTF-8 when the bytes are valid as that, else Latin-1.
WideString FromUtf8OrLatin1(std::string_view bytes);

}  // namespace torvi
