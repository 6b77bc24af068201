/*
 * Sorts form controls into buttons, given INPUT types and text fields, by element type first and
 * INPUT type second. The element tests build on InputTypeIsButton and ElementIsInput, so a new
 * button type belongs in the switch there.
 */
#include "document/tree/form_control_kinds.h"

#include <algorithm>

#include "document/html_element.h"

namespace torvi {

using enum ElementType;

bool InputTypeIsButton(InputType type) {
  switch (type) {
    case InputType::Submit:
    case InputType::Reset:
    case InputType::PushButton:
    case InputType::Add:
    case InputType::Remove:
    case InputType::MoveUp:
    case InputType::MoveDown: return true;
    default: return false;
  }
}

bool ElementIsFormButton(const HtmlElement& element) {
  return element.IsMatchingType(Button) || (element.IsMatchingType(Input) && InputTypeIsButton(element.GetInputType()));
}

// An empty list matches nothing. The element type is tested first, so GetInputType is asked of
// INPUT elements only.
bool ElementIsInput(const HtmlElement& element, std::initializer_list<InputType> types) {
  if (!element.IsMatchingType(Input)) return false;
  const InputType type = element.GetInputType();
  return std::ranges::find(types, type) != types.end();
}

bool ElementIsTextFormControl(const HtmlElement& element) {
  using enum InputType;
  return element.IsMatchingType(Textarea) || ElementIsInput(element, {Text, Password, Url, Email});
}

}  // namespace torvi
