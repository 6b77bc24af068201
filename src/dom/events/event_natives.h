#pragma once

#include "dom/core/dom_native.h"

namespace torvi {

/// The methods of the prototypes of the event classes; nothing for other prototypes.
DomPrototypeMethods DomEventPrototypeMethods(DomPrototype prototype);
/// CAPTURING_PHASE, AT_TARGET and BUBBLING_PHASE. May raise.
void DomEventAddConstants(DomObject& object);

// The methods that every event target's prototype registers.
enum class DomListenerChange { Add, Remove };
/// addEventListener and removeEventListener, as "s-b-".
EsCallResult DomEventAddOrRemoveListener(const DomCall& call, EsExportedValue& result, DomListenerChange change);
/// attachEvent and detachEvent, as "s-": the type may be written with "on" in front.
EsCallResult DomEventAttachOrDetach(const DomCall& call, EsExportedValue& result, DomListenerChange change);
/// dispatchEvent: runs the event's listeners before the caller goes on, and answers whether its default may follow.
EsCallResult DomEventDispatch(const DomCall& call, EsExportedValue& result);

/// The rows that event targets add to their prototypes' tables.
inline constexpr DomSelectorMethod kDomEventTargetSelectorMethods[] = {
    DomSelect<DomEventAddOrRemoveListener>(DomListenerChange::Add, "addEventListener", "s-b-"),
    DomSelect<DomEventAddOrRemoveListener>(DomListenerChange::Remove, "removeEventListener", "s-b-"),
    DomSelect<DomEventAttachOrDetach>(DomListenerChange::Add, "attachEvent", "s-"),
    DomSelect<DomEventAttachOrDetach>(DomListenerChange::Remove, "detachEvent", "s-"),
};
inline constexpr DomMethod kDomEventTargetMethods[] = {{DomEventDispatch, "dispatchEvent", {}}};

}  // namespace torvi
