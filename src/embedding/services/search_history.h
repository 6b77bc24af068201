#pragma once

#include <optional>
#include <vector>

#include "foundation/strings/wide_string.h"

namespace torvi {

// The search history is a "searchhistory" element that holds a "search" for each search, newest first, whose
// "keywords" element has the text. The text is read with its white space collapsed, unless xml:space keeps it.

/// None for a text that is not well-formed; an empty text is an empty history.
std::optional<std::vector<WideString>> ParseSearchHistory(WideView xml);
/// Puts a search in front, with its runs of white space made one space and none at either end.
void AddToSearchHistory(std::vector<WideString>& searches, WideView keywords);
WideString SerializeSearchHistory(const std::vector<WideString>& searches);

}  // namespace torvi
