// A document's methods that move and tell the focus of the page shown, which the focus of its elements answers.
#pragma once

#include "dom/core/dom_binding.h"
#include "dom/nodes/dom_document.h"

namespace torvi {

/// A document's setFocus, which moves the focus of the page shown to an element as the user would (an element that
/// cannot take it raises), and getCurrentFocusedObject: the focused element, or the document when nothing has it.
DomResult<void> DomDocumentSetFocus(DomDocument& document, const DomCall& call, EsObject& target);
DomResult<EsExportedValue> DomDocumentGetCurrentFocusedObject(DomDocument& document, const DomCall& call);
/// Their rows, which an SVG element forwards its own to.
inline constexpr DomMethod kDomDocumentSetFocus =
    DomBind<&DomDocumentSetFocus, "o", "o", DomOrigin::Unchecked>("setFocus");
inline constexpr DomMethod kDomDocumentGetCurrentFocusedObject =
    DomBind<&DomDocumentGetCurrentFocusedObject, "", "", DomOrigin::Unchecked>("getCurrentFocusedObject");

}  // namespace torvi
