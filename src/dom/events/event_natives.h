#pragma once

#include "dom/core/dom_binding.h"
#include "dom/core/dom_native.h"
#include "dom/events/dom_event.h"

namespace torvi {

/// The methods of the prototypes of the event classes; nothing for other prototypes.
DomPrototypeMethods DomEventPrototypeMethods(DomPrototype prototype);
/// CAPTURING_PHASE, AT_TARGET and BUBBLING_PHASE. May raise.
void DomEventAddConstants(DomObject& object);

// The methods that every event target has, whatever its class.
/// addEventListener and removeEventListener.
DomResult<void> DomAddEventListener(DomObject& target, const DomCall& call, WideView type, EsObject& listener,
                                    bool capture);
DomResult<void> DomRemoveEventListener(DomObject& target, const DomCall& call, WideView type, EsObject& listener,
                                       bool capture);
/// attachEvent and detachEvent: the type may be written with "on" in front.
DomResult<void> DomAttachEvent(DomObject& target, const DomCall& call, WideView type, EsObject& listener);
DomResult<void> DomDetachEvent(DomObject& target, const DomCall& call, WideView type, EsObject& listener);
/// dispatchEvent: runs the event's listeners before the caller goes on. A caller that waits for them hears whether
/// the event's default may follow; one that goes on hears undefined.
DomResult<EsExportedValue> DomDispatchEvent(DomObject& target, const DomCall& call, DomEvent& event);
/// The call made again once the event's thread has ended.
DomResult<EsExportedValue> DomResumeDispatchEvent(const DomCall& call, DomEvent& event);

/// The rows that event targets add to their prototypes' tables, in the order in which scripts have always found them.
inline constexpr DomMethod kDomEventTargetMethods[] = {
    DomBind<&DomDispatchEvent, "", "o", DomOrigin::Checked, &DomResumeDispatchEvent, DomKind::Object>("dispatchEvent"),
    DomBind<&DomAddEventListener, "s-b-", "sob", DomOrigin::Checked, nullptr, DomKind::Object>("addEventListener"),
    DomBind<&DomRemoveEventListener, "s-b-", "sob", DomOrigin::Checked, nullptr, DomKind::Object>(
        "removeEventListener"),
    DomBind<&DomAttachEvent, "s-", "so", DomOrigin::Checked, nullptr, DomKind::Object>("attachEvent"),
    DomBind<&DomDetachEvent, "s-", "so", DomOrigin::Checked, nullptr, DomKind::Object>("detachEvent"),
};

/// The same natives, for an object that hands a call on to another's.
EsCallResult DomEventDispatch(const DomCall& call, EsExportedValue& result);
enum class DomListenerChange { Add, Remove };
EsCallResult DomEventAddOrRemoveListener(const DomCall& call, EsExportedValue& result, DomListenerChange change);

}  // namespace torvi
