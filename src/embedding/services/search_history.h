#pragma once

#include <vector>

#include "embedding/api/xml_tree.h"

namespace torvi {

// The search history is a "searchhistory" element that holds a "search" for each search, newest first, whose
// "keywords" element has the text.

/// The searches that start with `text`, ignoring case, from the tree's cursor on. The cursor stays where the walk
/// ended.
std::vector<WideString> MatchSearchHistory(ZupoXmlTree& history, WideView text);
/// Puts a search first, and writes the whole history into `output`.
Status AddToSearchHistory(ZupoXmlTree& history, WideView keywords, WideString& output);

}  // namespace torvi
