#pragma once

#include "forms/form_values.h"

namespace torvi {

/// The value of an OUTPUT, which is its text content.
class FormValueOutput final : public FormValue {
 public:
  FormValueOutput() : FormValue(FormValueKind::Output) {}
  FormValueOutput(const FormValueOutput&) = default;

  std::unique_ptr<FormValue> CloneValue() const override { return std::make_unique<FormValueOutput>(*this); }
  WideString GetValueText(const HtmlElement& element) const override;
  /// Ignored: the value property goes through SetDefault.
  Status SetValueText(HtmlElement&, WideView) override { return STATUS_OK; }

  /// The default value, as the defaultValue property reads it; empty while the element is being parsed.
  WideString GetDefault(const HtmlElement& element) const;
  void SetDefaultText(WideView text);
  /// Replaces the content, remembering the first one as the default.
  void SetDefault(HtmlElement& element, DocumentParts* document, WideView text);
  /// Puts the default back as the content, and forgets it.
  void ResetOutput(HtmlElement& element, DocumentParts* document);

 private:
  static void ReplaceContent(HtmlElement& element, DocumentParts* document, WideView text);

  std::optional<WideString> default_text_;
};

}  // namespace torvi
