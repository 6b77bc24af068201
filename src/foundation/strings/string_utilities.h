#pragma once

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "foundation/strings/wide_string.h"

namespace torvi {

// Case and white space here are Unicode's, with bytes taken as Latin-1. For markup and protocols, see ascii.h.

/// Negative, 0 or positive as `a` sorts before, with or after `b`, case ignored.
int UniStrICmp(WideView a, WideView b);
int StrICmp(std::string_view a, std::string_view b);
inline bool UniStrEqualNoCase(WideView a, WideView b) { return a.size() == b.size() && UniStrICmp(a, b) == 0; }
inline bool UniStrStartsWithNoCase(WideView text, WideView prefix) {
  return UniStrEqualNoCase(text.substr(0, prefix.size()), prefix);
}
/// Where `part` first occurs at or after `from`, case ignored; `npos` when it does not.
size_t UniStrIStr(WideView text, WideView part, size_t from = 0);
size_t StrIStr(std::string_view text, std::string_view part, size_t from = 0);

WideString UniStrLower(WideView text);
WideString UniStrUpper(WideView text);

/// Which ends of a text StripSpace strips.
enum class TextEnds { Both, Leading, Trailing };
WideView StripSpace(WideView text, TextEnds ends = TextEnds::Both);
std::string_view StripSpace(std::string_view text, TextEnds ends = TextEnds::Both);
/// Whether there is only white space that collapses: U+00A0 and U+3000 are not blank.
bool UniStrIsBlank(WideView text);

/// Removes every character that is in `set`.
void UniStrStripChars(WideString& text, WideView set);
void StrStripChars(NarrowString& text, std::string_view set);

/// Each carriage return and line feed becomes a space, so that the text keeps to one line.
WideString LineBreaksToSpaces(WideView text);

/// Splits at any of `separators` and trims `trim_set` off each token. The last of `maximum` tokens keeps the rest of
/// the text, unless `cut_last` ends it where `separators` next occurs as a whole. A text that trims to nothing has no
/// tokens.
std::vector<WideView> UniStrSplit(WideView text, WideView separators, WideView trim_set = {}, size_t maximum = SIZE_MAX,
                                  bool cut_last = false);
/// The runs of text between `delimiters`; none is empty.
std::vector<WideView> UniStrTok(WideView text, WideView delimiters);

/// What follows the last "." of a name, unless that is the name's first character or follows another ".".
std::optional<WideView> UniFileExtension(WideView name);
std::optional<std::string_view> FileExtension(std::string_view name);

/// Case is ignored and "*" stands for one or more characters. Without `to_end` the text may go on after the match.
bool UniStrWildcardMatch(WideView text, WideView pattern, bool to_end);

/// djb2; without `case_sensitive`, of the text in upper case.
uint32_t UniStrHash(WideView text, bool case_sensitive = true);
uint32_t HashString(std::string_view text, bool case_sensitive = true);

/// Hash and equality for tables whose string keys ignore case. Both allow lookup by a view.
struct NoCaseHash {
  using is_transparent = void;
  size_t operator()(WideView key) const;
  size_t operator()(std::string_view key) const;
};
struct NoCaseEqual {
  using is_transparent = void;
  bool operator()(WideView a, WideView b) const { return UniStrEqualNoCase(a, b); }
  bool operator()(std::string_view a, std::string_view b) const { return StrICmp(a, b) == 0; }
};

}  // namespace torvi
