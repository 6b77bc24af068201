#pragma once

#include <string_view>

namespace torvi {

// Each looks at the first bytes of a resource and returns a charset label, or an empty view when it finds none.
// The label may point into `bytes`. A byte-order mark wins over any declaration.

std::string_view SniffByteOrderMark(std::string_view bytes);
/// Recognises wide text by where the zero bytes lie. `first` is the character the format begins with, or 0 for any.
std::string_view SniffUtf16Or32Pattern(std::string_view bytes, char first);
std::string_view SniffXmlDeclarationCharset(std::string_view bytes);
std::string_view SniffCssCharset(std::string_view bytes);
/// Gives a canonical name for a META element, and falls back on the XML declaration.
std::string_view SniffHtmlMetaCharset(std::string_view bytes);
/// Finds a line that begins with "CHARSET=".
std::string_view SniffLineCharset(std::string_view bytes);

}  // namespace torvi
