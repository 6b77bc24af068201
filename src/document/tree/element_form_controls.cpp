// An element as a form control.

#include "document/document_context.h"
#include "document/element_box.h"
#include "document/form_support.h"
#include "document/html_element.h"
#include "document/logical_document.h"
#include "document/tree/element_range.h"
#include "document/tree/form_control_kinds.h"
#include "document/tree/form_value.h"
#include "foundation/numbers/integer_text.h"
#include "foundation/strings/ascii.h"

namespace torvi {
namespace {

using enum ElementType;

constexpr int kDefaultRows = 2;
constexpr int kDefaultColumns = 20;
// For a SELECT that takes several choices; any other SELECT without a size gets 1.
constexpr int kDefaultListSize = 4;

/// In characters; 0 for the types that are not as wide as a text.
int DefaultInputSize(InputType type) {
  switch (type) {
    case InputType::Text:
    case InputType::Password:
    case InputType::Date: return 20;
    case InputType::Url: return 35;
    case InputType::Week: return 8;
    case InputType::Time: return 21;
    case InputType::Email: return 30;
    case InputType::Number:
    case InputType::Range: return 12;
    case InputType::Month: return 5;
    case InputType::DateTime: return 50;
    case InputType::DateTimeLocal: return 48;
    default: return 0;
  }
}

/// The rows or cols attribute, else its half of a size such as "40,5".
int TextDimension(const HtmlElement& element, HtmlAttr attr, int textarea_default) {
  if (!element.IsAnyOf(Input, Textarea)) return 0;
  // Zero and negative numbers count as absent and fall through to the size attribute.
  if (const int number = element.GetNumberAttr(attr); number > 0) return number;
  const std::vector<WideView> size = Split(element.GetTextAttr(HtmlAttr::Size), u',');
  // A size without a comma, such as "40", splits into one piece and is passed over here, leaving a
  // TEXTAREA its default and an INPUT 0.
  if (size.size() > 1) return UniAtoi(size[attr == HtmlAttr::Rows ? 0 : 1]);
  return element.IsMatchingType(Textarea) ? textarea_default : 0;
}

/// The control's form attribute, or that of a FIELDSET between it and its FORM.
std::optional<WideView> FindFormAttribute(const HtmlElement& control) {
  // Walks outwards, so the nearest attribute wins. Stopping at the FORM keeps a FIELDSET around
  // that form from having a say.
  for (const HtmlElement& element : SelfAndAncestors(control)) {
    if (element.IsMatchingType(Form)) break;
    if (&element == &control || element.IsMatchingType(Fieldset))
      if (const auto ids = element.FindTextAttr(HtmlAttr::Form)) return ids;
  }
  return std::nullopt;
}

}  // namespace

// A BUTTON without a type submits, and an INPUT without one is a text field. Callers get
// PushButton where the attribute holds Button, so they need to test for PushButton only.
InputType HtmlElement::GetInputType() const {
  const InputType type = GetEnumAttr(HtmlAttr::Type, IsMatchingType(Button) ? InputType::Submit : InputType::Text);
  return type == InputType::Button ? InputType::PushButton : type;
}

FormMethod HtmlElement::GetFormMethod() const {
  // The WML attribute wins over the HTML one, and Get applies when neither is there.
  return GetEnumAttr(WmlAttr::Method, GetEnumAttr(HtmlAttr::Method, FormMethod::Get));
}

int HtmlElement::GetInputSize() const {
  // A text field with size="0" fails this test and gets its type's default of 20.
  if (const int size = GetNumberAttr(HtmlAttr::Size); size > 0) return size;
  if (IsMatchingType(Select)) return IsMultipleSelect() ? kDefaultListSize : 1;
  return IsMatchingType(Input) ? DefaultInputSize(GetInputType()) : 0;
}

int HtmlElement::GetRows() const { return TextDimension(*this, HtmlAttr::Rows, kDefaultRows); }
int HtmlElement::GetCols() const { return TextDimension(*this, HtmlAttr::Cols, kDefaultColumns); }

bool HtmlElement::IsMultipleSelect() const { return IsMatchingType(Select) && GetBoolAttr(HtmlAttr::Multiple); }

bool HtmlElement::IsAutocompleteOff() const {
  // Only the element's own attribute is read: an INPUT does not report what its FORM says.
  return IsAnyOf(Input, Form) && EqualsIgnoreCase(GetTextAttr(HtmlAttr::Autocomplete), "off");
}

bool HtmlElement::IsDisabled(DocumentParts* document) const {
  if (!IsAnyOf(Input, Select, Keygen, Button, Textarea, Fieldset)) return false;
  // Unlike the search for a form attribute, this one goes past the FORM to the top, so a disabled
  // FIELDSET around the whole form counts too. Other ancestors are ignored even if they carry the
  // attribute.
  for (const HtmlElement& element : SelfAndAncestors(*this))
    if ((&element == this || element.IsMatchingType(Fieldset)) && element.GetBoolAttr(HtmlAttr::Disabled)) return true;
  return IsAnyOf(Input, Button) && IsRepetitionButton(GetInputType()) &&
         FormSupport::Get().IsRepetitionButtonDisabled(document, *this);
}

bool HtmlElement::IsDefaultButton(DocumentParts* document) const {
  return document && FormSupport::Get().IsDefaultButton(*document, *this);
}

bool HtmlElement::GetControlDefault() const {
  // Buttons, checkboxes and radio buttons answer false even when the internal mark is set on them.
  const bool is_text_like = IsMatchingType(Input) && !ElementIsFormButton(*this) &&
                            GetInputType() != InputType::Checkbox && GetInputType() != InputType::Radio;
  return (is_text_like || IsAnyOf(Textarea, Select)) && GetBoolAttr(InternalAttr::ControlDefault);
}

// The sources are tried in a fixed order: the element's own serial number, ISINDEX, a form
// attribute, the enclosing FORM, and the stored number. -1 means that no form owns the element.
int HtmlElement::GetFormOwnerNumber(DocumentParts* document) const {
  if (IsMatchingType(Form)) return GetNumberAttr(InternalAttr::SerialNumber, -1);
  if (IsMatchingType(Isindex) || (parent_ && parent_->IsMatchingType(Isindex))) return 0;

  if (const std::optional<WideView> ids = FindFormAttribute(*this)) {
    // Without a document's tree the ids are looked up from the element's top node, so a detached
    // subtree works as well.
    const LogicalDocument* tree = DocumentContext(document).logical_document;
    // The first id that is found decides. With form="a b", where nothing is called "a" and "b" is
    // a FORM with serial number 3, the answer is 3. If the named element is no FORM, its own
    // stored form number is taken.
    for (WideView id : SplitOnAsciiSpace(*ids))
      if (const HtmlElement* named = tree ? tree->GetElementById(id) : GetTop()->FindById(id))
        return named->GetNumberAttr(named->IsMatchingType(Form) ? InternalAttr::SerialNumber : InternalAttr::FormNumber,
                                    -1);
    // A form attribute whose ids lead nowhere leaves the control without a form; the enclosing
    // FORM is not tried instead.
    return -1;
  }
  // The recursion ends after one step, as a FORM answers with its serial number at once.
  if (const HtmlElement* form = insertion_kind_ == InsertionKind::Secondary ? FindAncestor(Form) : nullptr)
    return form->GetFormOwnerNumber(document);
  return GetNumberAttr(InternalAttr::FormNumber, -1);
}

// The attribute keeps ownership, so callers must not delete the result. The cast holds as long as
// nothing but a FormValue is stored under this attribute, as SetFormValue does.
FormValue* HtmlElement::GetFormValue() const {
  const HtmlAttrEntry* entry = FindAttr(InternalAttr::FormValue);
  return entry ? static_cast<FormValue*>(entry->value.object()) : nullptr;
}

uint32_t HtmlElement::GetFormPseudoClassFlags() const {
  const FormValue* value = GetFormValue();
  return value ? value->GetPseudoClassFlags() : 0;
}

void HtmlElement::SetFormValue(std::unique_ptr<FormValue> value) {
  SetAttr(InternalAttr::FormValue, AttrValue::Object(std::move(value)));
}

// Lives with the layout box, so it is null whenever the element has none, while the form value
// stays in its attribute.
FormObject* HtmlElement::GetFormObject() const { return box_ ? box_->GetFormObject() : nullptr; }

}  // namespace torvi
