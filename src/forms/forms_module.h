/*
 * Implements the interface through which the element tree reaches the forms, so that the tree can
 * work with controls without knowing widgets, value classes or submission. The class declares no
 * fields: each call works on its arguments and on what hangs from the document or the element.
 * Tree changes, mouse input and form actions each have their own group of methods, and some calls
 * depend on an earlier one, as the two attribute hooks do.
 */
#pragma once

#include "document/form_support.h"
#include "foundation/core/engine_module.h"

namespace torvi {

/// The forms as the element tree reaches them, from the start of the engine to its end.
class FormsModule final : public EngineModule, public FormSupport {
 public:
  // The caller owns the result; `replaced` is only read and stays with its owner.
  std::unique_ptr<FormValue> CreateValue(HtmlElement& element, DocumentParts* document,
                                         const FormValue* replaced) override;
  // Returns the flags and leaves it to the caller to store them, as the element is const here.
  uint32_t ComputePseudoClassFlags(DocumentParts* document, const HtmlElement& element,
                                   const FormValue& value) override;
  void SettleSelection(HtmlElement& select) override;
  void OptionInserted(HtmlElement& option) override;
  std::vector<int> GetSelectedIndexes(const HtmlElement& select) override;
  void SelectOnly(HtmlElement& select, const std::vector<int>& indexes) override;

  void ElementInserted(DocumentParts& document, HtmlElement& element) override;
  void ElementRemoved(DocumentParts& document, HtmlElement& element) override;
  void ElementEnded(DocumentParts& document, HtmlElement& element) override;
  // Has to run before the attribute changes and be followed by AttributeChanged for the same
  // attribute; otherwise a radio button stays registered under its old group.
  void AttributeChanging(DocumentParts& document, HtmlElement& element, HtmlAttr attr) override;
  void AttributeChanged(DocumentParts& document, HtmlElement& element, HtmlAttr attr) override;
  // `input` must already have a form value, which is used without a test for null.
  void InputAttributeChanged(DocumentParts* document, HtmlElement& input, HtmlAttr attr) override;
  // `on_control` tells whether the attribute sits on the control itself.
  void ControlAttributeChanged(DocumentParts* document, HtmlElement& control, HtmlAttr attr, bool on_control) override;

  HtmlElement* FindFormOf(DocumentParts* document, const HtmlElement& control) override;
  bool IsDefaultButton(DocumentParts& document, const HtmlElement& button) override;
  bool IsRepetitionButtonDisabled(DocumentParts* document, const HtmlElement& button) override;

  void OnMouseDown(const HtmlElement& control, const PointerEvent& event) override;
  void OnMouseMove(const HtmlElement& control, const PointerEvent& event) override;
  void OnSetCursor(const HtmlElement& control, Point position) override;
  void OnMouseUp(const HtmlElement& control, const PointerEvent& event) override;
  // False as well when the control has no widget.
  bool OnMouseWheel(const HtmlElement& control, int delta, bool vertical) override;

  void SettleCheckedState(DocumentParts& document, HtmlElement& control, const ElementEvent& click) override;
  void ClickFromLabel(DocumentParts& document, HtmlElement& control, const ElementEvent& click) override;
  void SubmitWithCapture(DocumentParts& document, HtmlElement& form, HtmlElement& submitter, Point offset,
                         KeyModifiers modifiers, EsThread* thread) override;
  Url DescribeSubmission(DocumentParts& document, HtmlElement& form, HtmlElement& submitter) override;
  void SubmitFromElement(DocumentParts& document, HtmlElement& form, HtmlElement* submitter, Point offset,
                         KeyModifiers modifiers, EsThread* thread) override;
  void Reset(DocumentParts& document, HtmlElement& form, EsThread* thread) override;
  Status ShowValidationError(DocumentParts& document, HtmlElement& control) override;
  void DispatchFormEvent(DocumentParts& document, HtmlElement& control, bool change, EsThread* thread) override;
  Status ActivateRepetitionButton(DocumentParts& document, HtmlElement& button) override;
};

}  // namespace torvi
