#pragma once

#include "forms/form_values.h"

namespace torvi {

/// The value of a one-line INPUT: text, password, url, email, file and image. It never holds a line break.
class FormValueText final : public FormValue {
 public:
  /// A file input starts empty: its value comes from the user's choice alone, except on the configuration page.
  static std::unique_ptr<FormValueText> Create(HtmlElement& element, DocumentParts* document);

  FormValueText() : FormValue(FormValueKind::Text) {}
  FormValueText(const FormValueText&) = default;

  std::unique_ptr<FormValue> CloneValue() const override { return CopyOf(*this); }
  WideString GetValueText(const HtmlElement& element) const override;
  /// Refused for a file input, whose value a page must never choose.
  Status SetValueText(HtmlElement& element, WideView text) override;
  FormTextSelection GetSelection(const HtmlElement& element) const override;
  void SetSelection(HtmlElement& element, FormTextSelection selection) override;
  int GetCaretPosition(const HtmlElement& element) const override;
  void SetCaretPosition(HtmlElement& element, int offset) override;

  /// The present text; empty for a file input, whose choice stays with it.
  WideString CopyText() const;

  /// Removes every CR and LF.
  static WideString StripLineBreaks(WideView text);

 private:
  void RestoreDefault(HtmlElement& element) override;
  void WriteToWidget(FormObject& object) override;
  void ReadFromWidget(const FormObject& object) override;
  void TakeStateOf(const FormValue& old_value) override;
  void Store(HtmlElement& element, WideView text);

  WideString text_;  ///< Empty while bound.
  FormTextSelection selection_;
  int caret_ = 0;
  bool is_file_ = false;
};

/// The value of a TEXTAREA. Its line breaks are CR LF.
class FormValueTextArea final : public FormValue {
 public:
  FormValueTextArea() : FormValue(FormValueKind::TextArea) {}
  FormValueTextArea(const FormValueTextArea&) = default;

  std::unique_ptr<FormValue> CloneValue() const override { return CopyOf(*this); }
  WideString GetValueText(const HtmlElement& element) const override;
  Status SetValueText(HtmlElement& element, WideView text) override;
  FormTextSelection GetSelection(const HtmlElement& element) const override;
  void SetSelection(HtmlElement& element, FormTextSelection selection) override;
  int GetCaretPosition(const HtmlElement& element) const override;
  void SetCaretPosition(HtmlElement& element, int offset) override;

  /// The text of the element's content, less one leading line break.
  static WideString DefaultText(const HtmlElement& element);
  /// Puts a CR before every LF that lacks one.
  static WideString NormalizeLineBreaks(WideView text);

 private:
  void RestoreDefault(HtmlElement& element) override;
  void WriteToWidget(FormObject& object) override;
  void ReadFromWidget(const FormObject& object) override;
  int UnboundLength(const HtmlElement& element) const;

  /// Holds the value once a script, unbinding or copying has set it; until then the value is the default text.
  std::optional<WideString> text_;
  FormTextSelection selection_;
  int caret_ = 0;
  Point scroll_;
};

}  // namespace torvi
