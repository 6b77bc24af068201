#pragma once

#include <optional>
#include <vector>

#include "style/css_declaration.h"
#include "style/style_sheet.h"

namespace torvi {

/// The colour, when the whole text is one: a name, transparent, #rgb, #rrggbb, rgb(), rgba(), hsl() or hsla().
std::optional<CssColor> CssParseSimpleToken(WideView text);

/// The valid declarations of a list such as a style attribute, in order.
std::vector<CssDeclaration> CssParseDeclarationText(WideView text, const CssParseOptions& options);

/// The declarations that one value gives a property or shorthand; none when it is invalid.
std::vector<CssDeclaration> CssParseDomPropertyValue(CssProperty property, WideView text,
                                                     const CssParseOptions& options);

/// The options for style that stands in the document itself.
CssParseOptions GetParseOptions(const DocumentProfile& profile);

}  // namespace torvi
