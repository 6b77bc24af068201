#include "forms/values/input_format.h"

#include "document/document_context.h"
#include "document/document_profile.h"
#include "document/document_rendering.h"
#include "document/html_element.h"
#include "document/logical_document.h"
#include "document/page_interaction.h"
#include "document/tree/element_range.h"
#include "document/wml/input_format_mask.h"
#include "document/wml/wml_context.h"
#include "forms/form_elements.h"
#include "forms/form_object.h"
#include "forms/forms_string_ids.h"
#include "prefs/language/message_dialog.h"

namespace torvi {
namespace {

/// The longest text that a check reads from a widget; a longer one is checked as empty.
constexpr size_t kMaxCheckedText = 4095;

WideString ReadCheckedText(const HtmlElement& input) {
  const FormObject* object = input.GetFormObject();
  WideString text = object ? object->GetFormWidgetValue() : WideString();
  return text.size() > kMaxCheckedText ? WideString() : text;
}

WmlContext* WmlOf(DocumentParts& document) {
  DocumentProfile* profile = DocumentContext(&document).profile;
  return profile && profile->HasWmlContext() ? profile->GetWmlContext() : nullptr;
}

}  // namespace

bool WmlCheckAndStoreInput(DocumentParts& document, HtmlElement& input) {
  const LogicalDocument* tree = DocumentContext(&document).logical_document;
  const bool is_wml = tree && tree->IsWml();
  if (!is_wml && !InputHasFormat(input)) return true;
  const WideString text = ReadCheckedText(input);
  if (InputFormatMatches(input, text)) {
    if (WmlContext* wml = WmlOf(document); wml && !input.GetNameAttr().empty())
      wml->SetVariable(input.GetNameAttr(), text);
    return true;
  }
  return !input.GetFormObject();
}

std::optional<WideString> WmlDefaultInputValue(DocumentParts& document, const HtmlElement& input) {
  if (const WmlContext* wml = WmlOf(document); wml && !input.GetNameAttr().empty()) {
    const WideView variable = wml->GetVariable(input.GetNameAttr());
    if (!variable.empty() && InputFormatMatches(input, variable)) return WideString(variable);
  }
  const std::optional<WideView> value = input.GetValueAttr();
  if (value && InputFormatMatches(input, *value)) return WideString(*value);
  return std::nullopt;
}

bool WmlCheckAllInputs(DocumentParts& document) {
  const DocumentContext context(&document);
  LogicalDocument* tree = context.logical_document;
  if (!tree) return true;
  for (HtmlElement& input : Subtree(*tree->root())) {
    if (!input.IsMatchingType(ElementType::Input) || WmlCheckAndStoreInput(document, input)) continue;
    if (PageInteraction* interaction = context.rendering->GetInteraction()) {
      interaction->ClearHighlight({.send_blur = false, .clear_selection = false});
      interaction->FocusElement(&input);
    }
    ShowMessageDialog(context.tab(), {.message_id = kStringWmlInputFormat});
    return false;
  }
  return true;
}

}  // namespace torvi
