#pragma once

#include "dom/core/dom_native.h"

namespace torvi {

/// The methods of the prototypes of the event classes; nothing for other prototypes.
DomPrototypeMethods DomEventPrototypeMethods(DomPrototype prototype);
/// CAPTURING_PHASE, AT_TARGET and BUBBLING_PHASE. May raise.
void DomEventAddConstants(DomObject& object);

// The methods that every event target's prototype registers.
/// addEventListener (selector 0) and removeEventListener (1), as "s-b-".
EsCallResult DomEventAddOrRemoveListener(const DomCall& call, EsExportedValue& result, int selector);
/// attachEvent (0) and detachEvent (1), as "s-": the type may be written with "on" in front.
EsCallResult DomEventAttachOrDetach(const DomCall& call, EsExportedValue& result, int selector);
/// dispatchEvent: runs the event's listeners before the caller goes on, and answers whether its default may follow.
EsCallResult DomEventDispatch(const DomCall& call, EsExportedValue& result);

/// The rows that event targets add to their prototypes' tables.
inline constexpr DomSelectorMethod kDomEventTargetSelectorMethods[] = {
    {DomEventAddOrRemoveListener, 0, "addEventListener", "s-b-"},
    {DomEventAddOrRemoveListener, 1, "removeEventListener", "s-b-"},
    {DomEventAttachOrDetach, 0, "attachEvent", "s-"},
    {DomEventAttachOrDetach, 1, "detachEvent", "s-"},
};
inline constexpr DomMethod kDomEventTargetMethods[] = {{DomEventDispatch, "dispatchEvent", {}}};

}  // namespace torvi
