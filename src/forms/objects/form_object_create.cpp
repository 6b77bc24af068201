/*
 * Picks the class that builds the form object of an element, by element type first and for an
 * input by input type as well, and returns null for an element type not listed and for hidden and
 * image inputs, so callers must expect no object.
 */
#include "document/html_element.h"
#include "forms/objects/form_object_input.h"
#include "forms/objects/form_object_select.h"
#include "forms/objects/form_object_text.h"

namespace torvi {

std::unique_ptr<FormObject> FormObjectCreate(DocumentParts& document, HtmlElement& element,
                                             const LayoutProperties& style) {
  switch (element.html_type()) {
    case ElementType::Select:
    case ElementType::Keygen: return FormObjectSelect::Create(document, element, style);
    case ElementType::Textarea: return FormObjectTextArea::Create(document, element, style);
    case ElementType::Input: break;
    default: return nullptr;
  }
  switch (element.GetInputType()) {
    case InputType::Hidden:
    case InputType::Image: return nullptr;
    case InputType::File: return FormObjectFile::Create(document, element, style);
    default: return FormObjectInput::Create(document, element, style);
  }
}

}  // namespace torvi
