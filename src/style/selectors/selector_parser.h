#pragma once

#include <span>
#include <vector>

#include "style/parser/css_token.h"
#include "style/selectors/selector.h"

namespace torvi {

/// The selectors of a group; none when any of them is invalid (CSS 2.1 §4.1.7).
std::vector<Selector> ParseSelectors(CssTokenRange tokens, std::span<const CssNamespace> namespaces);

}  // namespace torvi
