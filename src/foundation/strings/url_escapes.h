#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

#include "foundation/strings/wide_string.h"

namespace torvi {

/// Decodes "%41" escapes, leaving those of control characters other than ESC as they are.
void UrlUnescapeInPlace(NarrowString& text);
void UrlUnescapeInPlace(WideString& text);

/// What an unescaped text is for. The last three stop decoding at a literal "?".
enum class UnescapeType {
  LocalPath,    // printable ASCII; slashes become backslashes
  WmlVariable,  // printable ASCII
  General,      // all but controls other than white space
  Everything,
  UrlName,  // only what can never matter in a URL
};
/// Escaped UTF-8 is decoded for the first two types, and for the others when `utf8_escapes` (the preference
/// "UTF8 Escape URLs") is set; never to a blank that could disguise an address.
WideString UrlUnescapeTyped(WideView text, UnescapeType type, bool utf8_escapes = true);

/// Orders URLs so that an escape equals its character, unless that is reserved or a control.
int UrlCompare(std::string_view a, std::string_view b);
/// Orders URLs with every escape decoded and case ignored.
int UrlCompareUnescaped(std::string_view a, std::string_view b);
bool UrlIsPrefixUnescaped(std::string_view prefix, std::string_view text);

/// Hash and equality by `UrlCompare`, for tables keyed by URL names. Both allow lookup by a view.
struct UrlNameHash {
  using is_transparent = void;
  size_t operator()(std::string_view name) const;
};
struct UrlNameEqual {
  using is_transparent = void;
  bool operator()(std::string_view a, std::string_view b) const { return UrlCompare(a, b) == 0; }
};
/// An order of URL names in which a name and its forms with escapes that equal their characters sit together, for
/// sorted lists of names.
struct UrlNameLess {
  using is_transparent = void;
  bool operator()(std::string_view a, std::string_view b) const;
};

/// The extension of a URL's last path segment: from its last dot, or from its first when a query follows; the
/// segment's first character does not count then. Nothing when there is no such dot.
std::optional<WideView> UrlFileExtension(WideView url);

/// What a save dialog offers for a URL.
struct UrlFileName {
  WideString name;
  /// The dialog's list of filters: the description "*.ext", a NUL, the pattern "*.ext", and two NULs, the last being
  /// the end of the text. A name without an extension gets "*." for both; an empty name and extension, nothing.
  WideString filter;
};
UrlFileName UrlFileNameAndFilter(WideView url);

}  // namespace torvi
