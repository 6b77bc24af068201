#pragma once

#include <optional>

#include "style/cascade/style_settings.h"
#include "style/css_declaration.h"

namespace torvi {

class HtmlElement;

/// What becomes of a declaration in a narrow layout mode; nothing when it is dropped. The user's own stay as they are.
std::optional<CssDeclaration> AdaptToNarrowScreen(const CssDeclaration& declaration, StyleOrigin origin,
                                                  const HtmlElement& element, const NarrowScreenSettings& settings);

/// The size at which text is drawn in such a mode, given the size that the page asks for and that of normal text.
float AdaptFontSize(float size, int normal_size, const NarrowScreenSettings& settings);

}  // namespace torvi
