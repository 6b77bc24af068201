// The methods of the prototypes of the HTML document and element classes.
#pragma once

#include "dom/core/dom_native.h"

namespace torvi {

/// Nothing for the prototypes of other classes.
DomPrototypeMethods DomHtmlPrototypeMethods(DomPrototype prototype);

}  // namespace torvi
