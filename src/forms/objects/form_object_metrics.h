// Measures that the kinds of form object share.
#pragma once

#include "foundation/strings/wide_string.h"

namespace torvi {

class Widget;

/// The width of a field of `size` characters in the widget's font; 100 pixels without a size.
int FieldWidthForCharacters(const Widget& widget, int size);
int LineHeightOf(const Widget& widget);
int TextWidthOf(const Widget& widget, WideView text);
int AverageCharWidthOf(const Widget& widget);

}  // namespace torvi
