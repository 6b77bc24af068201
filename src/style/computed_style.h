#pragma once

#include <optional>

#include "style/css_declaration.h"
#include "style/pseudo_element.h"

namespace torvi {

class DocumentProfile;
class HtmlElement;

/// Whether lengths are answered in pixels, some from the laid-out box, or in the units they were declared in.
enum class StyleReading : bool { Computed, Specified };

/// One property of the computed style of an element or of its pseudo-element, after a reflow. Nothing when the
/// property has no computed value or the pseudo-element does not exist.
std::optional<CssDeclaration> GetStyleDeclaration(HtmlElement& element, CssProperty property, PseudoElement pseudo,
                                                  DocumentProfile& profile, StyleReading reading);

/// The same for an element itself, in the document that it belongs to; nothing for an element of no document.
/// SVG asks for the values of presentation properties this way.
std::optional<CssDeclaration> GetSvgStyleDeclaration(HtmlElement& element, CssProperty property, StyleReading reading);

}  // namespace torvi
