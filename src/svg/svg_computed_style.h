#pragma once

#include <optional>

#include "style/computed_style.h"

namespace torvi {

/// The computed value of an SVG presentation property; nothing for an element whose style has no SVG part.
std::optional<CssDeclaration> GetSvgStyleDeclaration(HtmlElement& element, CssProperty property, StyleReading reading);

}  // namespace torvi
