// The kinds of form control that an element is, which the tree, style and the forms each ask.
#pragma once

#include <initializer_list>

#include "document/attributes/attr_keywords.h"

namespace torvi {

class HtmlElement;

/// A BUTTON, or an INPUT that is drawn as one.
bool ElementIsFormButton(const HtmlElement& element);
bool InputTypeIsButton(InputType type);
/// Whether the element is an INPUT of one of the types.
bool ElementIsInput(const HtmlElement& element, std::initializer_list<InputType> types);
/// A TEXTAREA, or an INPUT that is a plain edit field.
bool ElementIsTextFormControl(const HtmlElement& element);

}  // namespace torvi
