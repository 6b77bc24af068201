#include "forms/values/form_value_text.h"

#include <algorithm>

#include "document/document_context.h"
#include "document/document_profile.h"
#include "document/html_element.h"
#include "document/logical_document.h"
#include "forms/form_elements.h"
#include "forms/values/input_format.h"

namespace torvi {
namespace {

/// The configuration page is ours, and may fill in a path.
bool MayPresetFile(const LogicalDocument* document) { return document && document->url().IsInternalPage("config"); }

int LengthOf(WideView text) { return static_cast<int>(text.size()); }

/// Start within the text, end between start and the end of the text; an empty range is stored as none.
FormTextSelection ClampSelection(FormTextSelection selection, int length) {
  const int start = std::clamp(selection.start, 0, length);
  const int end = std::clamp(selection.end, start, length);
  return start == end ? FormTextSelection() : FormTextSelection{start, end};
}

int ClampCaret(int offset, int length) { return std::clamp(offset, 0, length); }

}  // namespace

// One-line text.

std::unique_ptr<FormValueText> FormValueText::Create(HtmlElement& element, DocumentParts* document) {
  auto value = std::make_unique<FormValueText>();
  value->is_file_ = ElementIsInput(element, {InputType::File});
  LogicalDocument* tree = DocumentContext(document).logical_document;
  if (value->is_file_ && !MayPresetFile(tree)) return value;

  DocumentProfile* profile = tree ? &tree->profile() : nullptr;
  const std::optional<WideString> initial = profile && profile->HasWmlContext()
                                                ? WmlDefaultInputValue(*document, element)
                                                : std::optional<WideString>(element.GetValueAttr().value_or(u""));
  if (initial) value->text_ = StripLineBreaks(*initial);
  return value;
}

WideString FormValueText::StripLineBreaks(WideView text) {
  WideString stripped(text);
  std::erase_if(stripped, [](char16_t c) { return c == '\r' || c == '\n'; });
  return stripped;
}

WideString FormValueText::GetValueText(const HtmlElement&) const {
  if (const FormObject* object = bound_object()) return StripLineBreaks(object->GetFormWidgetValue());
  return text_;
}

WideString FormValueText::CopyText() const {
  if (is_file_) return {};
  return bound_object() ? StripLineBreaks(bound_object()->GetFormWidgetValue()) : text_;
}

Status FormValueText::SetValueText(HtmlElement& element, WideView text) {
  if (is_file_ && !MayPresetFile(element.GetRootDocument())) return STATUS_ACCESS_DENIED;
  Store(element, text);
  return STATUS_OK;
}

void FormValueText::Store(HtmlElement&, WideView text) {
  if (FormObject* object = bound_object())
    object->SetFormWidgetValue(StripLineBreaks(text));
  else
    text_ = StripLineBreaks(text);
}

void FormValueText::RestoreDefault(HtmlElement& element) {
  Store(element, is_file_ ? WideView() : element.GetValueAttr().value_or(u""));
}

void FormValueText::WriteToWidget(FormObject& object) {
  object.SetFormWidgetValue(text_);
  // The widget's caret leaves nothing selected, so it goes first.
  object.SetCaretOffset(caret_);
  if (selection_.start != selection_.end) object.SetSelection(selection_);
  text_.clear();
}

void FormValueText::ReadFromWidget(const FormObject& object) {
  text_ = StripLineBreaks(object.GetFormWidgetValue());
  selection_ = object.GetSelection();
  caret_ = object.GetCaretOffset();
}

/// A text moves to the new type of its INPUT, but never into or out of a file input.
void FormValueText::TakeStateOf(const FormValue& old_value) {
  const auto& old_text = static_cast<const FormValueText&>(old_value);
  if (!is_file_ && !old_text.is_file_) text_ = old_text.CopyText();
}

FormTextSelection FormValueText::GetSelection(const HtmlElement&) const {
  return bound_object() ? bound_object()->GetSelection() : selection_;
}

void FormValueText::SetSelection(HtmlElement&, FormTextSelection selection) {
  if (FormObject* object = bound_object()) return object->SetSelection(selection);
  selection_ = ClampSelection(selection, LengthOf(text_));
}

int FormValueText::GetCaretPosition(const HtmlElement&) const {
  return bound_object() ? bound_object()->GetCaretOffset() : caret_;
}

void FormValueText::SetCaretPosition(HtmlElement&, int offset) {
  if (FormObject* object = bound_object()) return object->SetCaretOffset(offset);
  caret_ = ClampCaret(offset, LengthOf(text_));
}

// Text area.

WideString FormValueTextArea::NormalizeLineBreaks(WideView text) {
  WideString normalized;
  normalized.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\n' && (i == 0 || text[i - 1] != '\r')) normalized += u'\r';
    normalized += text[i];
  }
  return normalized;
}

WideString FormValueTextArea::DefaultText(const HtmlElement& element) {
  WideString text;
  for (const HtmlElement* node = element.first_child(); node && node != element.NextSibling(); node = node->Next())
    if (node->IsText()) text += node->GetText();
  if (text.starts_with(u"\r\n"))
    text.erase(0, 2);
  else if (text.starts_with(u'\r') || text.starts_with(u'\n'))
    text.erase(0, 1);
  return NormalizeLineBreaks(text);
}

WideString FormValueTextArea::GetValueText(const HtmlElement& element) const {
  if (const FormObject* object = bound_object()) return NormalizeLineBreaks(object->GetFormWidgetValue(true));
  return text_ ? *text_ : DefaultText(element);
}

Status FormValueTextArea::SetValueText(HtmlElement&, WideView text) {
  if (FormObject* object = bound_object())
    object->SetFormWidgetValue(text);
  else
    text_ = NormalizeLineBreaks(text);
  return STATUS_OK;
}

void FormValueTextArea::RestoreDefault(HtmlElement& element) {
  if (FormObject* object = bound_object()) return object->SetFormWidgetValue(DefaultText(element));
  text_.reset();
}

void FormValueTextArea::WriteToWidget(FormObject& object) {
  object.SetFormWidgetValue(text_ ? *text_ : DefaultText(object.GetElement()));
  if (text_) text_->clear();
  object.SetCaretOffset(caret_);
  if (selection_.start != selection_.end) object.SetSelection(selection_);
  object.SetScrollPosition(scroll_);
}

void FormValueTextArea::ReadFromWidget(const FormObject& object) {
  text_ = NormalizeLineBreaks(object.GetFormWidgetValue());
  selection_ = object.GetSelection();
  caret_ = object.GetCaretOffset();
  scroll_ = object.GetScrollPosition();
}

int FormValueTextArea::UnboundLength(const HtmlElement& element) const {
  return LengthOf(text_ ? *text_ : DefaultText(element));
}

FormTextSelection FormValueTextArea::GetSelection(const HtmlElement&) const {
  return bound_object() ? bound_object()->GetSelection() : selection_;
}

void FormValueTextArea::SetSelection(HtmlElement& element, FormTextSelection selection) {
  if (FormObject* object = bound_object()) return object->SetSelection(selection);
  selection_ = ClampSelection(selection, UnboundLength(element));
}

int FormValueTextArea::GetCaretPosition(const HtmlElement&) const {
  return bound_object() ? bound_object()->GetCaretOffset() : caret_;
}

void FormValueTextArea::SetCaretPosition(HtmlElement& element, int offset) {
  if (FormObject* object = bound_object()) return object->SetCaretOffset(offset);
  caret_ = ClampCaret(offset, UnboundLength(element));
}

}  // namespace torvi
