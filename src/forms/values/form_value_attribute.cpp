// The three small kinds of value: a button's or hidden input's attribute, an OUTPUT's content and a KEYGEN's choice.

#include "forms/values/form_value_attribute.h"

#include "document/html_element.h"
#include "document/tree/element_range.h"
#include "forms/objects/form_object_select.h"
#include "forms/values/form_value_keygen.h"
#include "forms/values/form_value_output.h"
#include "widgets/lists/item_list_widget.h"

namespace torvi {

// Attribute-backed.

WideString FormValueFromAttribute::GetValueText(const HtmlElement& element) const {
  return WideString(element.GetTextAttr(HtmlAttr::Value));
}

Status FormValueFromAttribute::SetValueText(HtmlElement& element, WideView text) {
  if (!text.data()) {
    element.RemoveAttr(HtmlAttr::Value);
    return STATUS_OK;
  }
  element.SetAttr(HtmlAttr::Value, AttrValue::Text(text));
  if (FormObject* object = bound_object()) object->SetFormWidgetValue(text);
  return STATUS_OK;
}

void FormValueFromAttribute::WriteToWidget(FormObject& object) {
  object.SetFormWidgetValue(object.GetElement().GetTextAttr(HtmlAttr::Value));
}

// Output.

WideString FormValueOutput::GetValueText(const HtmlElement& element) const { return element.GetTextContent(); }

namespace {

/// Whether the element's end tag has been parsed for good: one read only ahead of a script that still runs is
/// followed by nodes that count only once the script has finished.
bool IsParsedToItsEnd(const HtmlElement& element) {
  if (!element.IsClosed()) return false;
  const auto read_ahead = [](const HtmlElement* node) {
    return node && node->insertion_kind() == InsertionKind::Provisional;
  };
  return !read_ahead(element.LastDescendant()) && !read_ahead(element.NextSibling());
}

}  // namespace

WideString FormValueOutput::GetDefault(const HtmlElement& element) const {
  if (!IsParsedToItsEnd(element)) return {};
  return default_text_ ? *default_text_ : element.GetTextContent();
}

void FormValueOutput::SetDefaultText(WideView text) { default_text_ = WideString(text); }

void FormValueOutput::SetDefault(HtmlElement& element, DocumentParts* document, WideView text) {
  if (!default_text_) default_text_ = element.GetTextContent();
  ReplaceContent(element, document, text);
}

void FormValueOutput::ResetOutput(HtmlElement& element, DocumentParts* document) {
  const WideString text = GetDefault(element);
  default_text_.reset();
  ReplaceContent(element, document, text);
}

void FormValueOutput::ReplaceContent(HtmlElement& element, DocumentParts* document, WideView text) {
  const DocumentContext context(document);
  while (HtmlElement* child = element.first_child()) child->RemoveAndFree(context);
  if (text.empty()) return;
  // Once linked, the element owns the text node.
  HtmlElement::ConstructText(text, {}, InsertionKind::Secondary).release()->AppendToAndNotify(context, element);
}

// Keygen.

constexpr int kLeastDefaultKeyBits = 1024;

/// Fills the drop-down with the sizes once, choosing the first of at least kLeastDefaultKeyBits unless a choice was
/// made.
void FormValueKeygen::WriteToWidget(FormObject& object) {
  ItemListWidget& list = static_cast<FormObjectSelect&>(object).GetList();
  if (list.Items().Count() == 0) {
    const std::vector<int> sizes = OfferedKeySizes();
    for (size_t i = 0; i < sizes.size(); ++i) {
      list.AddItem(ToWideString(sizes[i]));
      if (key_index_ == -1 && sizes[i] >= kLeastDefaultKeyBits) key_index_ = static_cast<int>(i);
    }
    if (!sizes.empty()) static_cast<FormObjectSelect&>(object).UpdateSize();
  } else if (key_index_ == -1) {
    key_index_ = 0;
  }
  list.SelectOption(key_index_);
}

void FormValueKeygen::ReadFromWidget(const FormObject& object) {
  key_index_ = static_cast<const FormObjectSelect&>(object).GetList().GetValue();
}

}  // namespace torvi
