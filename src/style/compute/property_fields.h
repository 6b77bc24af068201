#pragma once

#include "style/css_declaration.h"
#include "style/layout_properties.h"

namespace torvi {

/// The record being computed and its parent's. Its font and colour are settled before any other property is applied.
struct ComputeContext {
  LayoutProperties& own;
  const LayoutProperties& parent;
};

/// Stores a declaration's computed value in its property's field; nothing happens for a property without one.
void ApplyDeclaration(const CssDeclaration& declaration, const ComputeContext& context);

/// The computed value of a longhand, with lengths in pixels; empty for a property without a field.
CssValue GetComputedValue(const LayoutProperties& properties, CssProperty property);

/// A length in pixels, as a value.
CssValue PixelValue(double pixels);
/// Whole pixels, with em and ex taken of the record's font.
int ComputePixels(const CssValue& length, const LayoutProperties& properties);
CssColor ComputeColor(const CssValue& color, CssColor current_color);

}  // namespace torvi
