#pragma once

#include <vector>

#include "style/css_declaration.h"
#include "style/parser/css_token.h"

namespace torvi {

struct CssParseOptions;

/// The valid declarations of a block, in order; an invalid one drops only itself.
std::vector<CssDeclaration> ParseDeclarations(CssTokenRange tokens, const CssParseOptions& options);

}  // namespace torvi
