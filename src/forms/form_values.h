// What the forms do with the values of controls: make them, follow their pseudo-classes and report their changes.
#pragma once

#include <cstdint>
#include <memory>

#include "document/tree/form_value.h"
#include "forms/form_object.h"

namespace torvi {

class EsThread;

/// The value for a form control as its attributes describe it; null for any other element. A value that replaces
/// `replaced` because its INPUT changed type takes its state; a text never moves into or out of a file input.
std::unique_ptr<FormValue> FormValueFactory(HtmlElement& element, DocumentParts* document,
                                            const FormValue* replaced = nullptr);

/// The form pseudo-classes of the control whose value is `value`.
uint32_t FormValuePseudoClassFlags(DocumentParts* document, const HtmlElement& element, const FormValue& value);

/// Recomputes the control's form pseudo-classes and restyles it when they changed.
void FormValueRestyle(DocumentParts* document, HtmlElement& element);

/// How a control's value came to change.
struct FormChange {
  bool fire_change_event = false;  ///< Scripts hear of it now, rather than when the control loses the focus.
  bool by_user = false;
  EsThread* thread = nullptr;  ///< The script that caused the change, when one did.
};

/// Records a change of a control's value and updates what depends on it.
void FormValueChanged(DocumentParts& document, HtmlElement& element, FormChange change = {});

}  // namespace torvi
