#pragma once

#include <vector>

#include "style/css_declaration.h"

namespace torvi {

class HtmlElement;
class SelectorMatcher;

/// Appends what the element's HTML, WML or SVG attributes say about its style (CSS 2.1 §6.4.4). `matcher` is the
/// element's own.
void CollectPresentationalHints(const HtmlElement& element, const DocumentProfile& profile, SelectorMatcher& matcher,
                                std::vector<CssDeclaration>& hints);

}  // namespace torvi
