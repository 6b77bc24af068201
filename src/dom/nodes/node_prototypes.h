// The methods and constants of the prototypes of the node classes, their collections and maps.
#pragma once

#include "dom/core/dom_native.h"

namespace torvi {

/// Nothing for the prototypes of other classes.
DomPrototypeMethods DomNodePrototypeMethods(DomPrototype prototype);
/// The Node constants, on the Node prototype and its constructor. May raise.
void DomNodeAddConstants(DomObject& object);

}  // namespace torvi
