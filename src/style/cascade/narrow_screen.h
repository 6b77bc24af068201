#pragma once

#include <optional>
#include <span>

#include "style/cascade/style_settings.h"
#include "style/css_declaration.h"

namespace torvi {

class HtmlElement;

/// What becomes of a declaration in a narrow layout mode; nothing when it is dropped. The user's own stay as they are.
std::optional<CssDeclaration> AdaptToNarrowScreen(const CssDeclaration& declaration, StyleOrigin origin,
                                                  const HtmlElement& element, const NarrowScreenSettings& settings);

/// Whether a single column keeps the page's own value of the property aside, to see where the page meant the box to be.
bool IsPlacement(CssProperty property);

/// Whether the page's own placement (the winners among what IsPlacement() keeps) takes the box out of the flow and
/// out of sight: wholly before the page's left or top edge, where no one can scroll to it, or wholly transparent. Such
/// a box is the page's way of hiding it until wanted.
bool IsPlacedOffPage(std::span<const CssDeclaration> placement);

/// The size at which text is drawn in such a mode, given the size that the page asks for and that of normal text.
float AdaptFontSize(float size, int normal_size, const NarrowScreenSettings& settings);

}  // namespace torvi
