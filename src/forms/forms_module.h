#pragma once

#include "document/form_support.h"
#include "foundation/core/engine_module.h"

namespace torvi {

/// The forms as the element tree reaches them, from the start of the engine to its end.
class FormsModule final : public EngineModule, public FormSupport {
 public:
  std::unique_ptr<FormValue> CreateValue(HtmlElement& element, FramesDocument* document,
                                         const FormValue* replaced) override;
  uint32_t ComputePseudoClassFlags(FramesDocument* document, const HtmlElement& element,
                                   const FormValue& value) override;
  void SettleSelection(HtmlElement& select) override;
  void OptionInserted(HtmlElement& option) override;
  std::vector<int> GetSelectedIndexes(const HtmlElement& select) override;
  void SelectOnly(HtmlElement& select, const std::vector<int>& indexes) override;

  void ElementInserted(FramesDocument& document, HtmlElement& element) override;
  void ElementRemoved(FramesDocument& document, HtmlElement& element) override;
  void ElementEnded(FramesDocument& document, HtmlElement& element) override;
  void AttributeChanging(FramesDocument& document, HtmlElement& element, HtmlAttr attr) override;
  void AttributeChanged(FramesDocument& document, HtmlElement& element, HtmlAttr attr) override;
  void InputAttributeChanged(FramesDocument* document, HtmlElement& input, HtmlAttr attr) override;
  void ControlAttributeChanged(FramesDocument* document, HtmlElement& control, HtmlAttr attr, bool on_control) override;

  HtmlElement* FindFormOf(FramesDocument* document, const HtmlElement& control) override;
  bool IsDefaultButton(FramesDocument& document, const HtmlElement& button) override;
  bool IsRepetitionButtonDisabled(FramesDocument* document, const HtmlElement& button) override;

  void OnMouseDown(const HtmlElement& control, const PointerEvent& event) override;
  void OnMouseMove(const HtmlElement& control, const PointerEvent& event) override;
  void OnSetCursor(const HtmlElement& control, Point position) override;
  void OnMouseUp(const HtmlElement& control, const PointerEvent& event) override;
  bool OnMouseWheel(const HtmlElement& control, int delta, bool vertical) override;

  void SettleCheckedState(FramesDocument& document, HtmlElement& control, const ElementEvent& click) override;
  void ClickFromLabel(FramesDocument& document, HtmlElement& control, const ElementEvent& click) override;
  void SubmitWithCapture(FramesDocument& document, HtmlElement& form, HtmlElement& submitter, Point offset,
                         KeyModifiers modifiers, EsThread* thread) override;
  void SubmitFromElement(FramesDocument& document, HtmlElement& form, HtmlElement* submitter, Point offset,
                         KeyModifiers modifiers, EsThread* thread) override;
  void Reset(FramesDocument& document, HtmlElement& form, EsThread* thread) override;
  Status ShowValidationError(FramesDocument& document, HtmlElement& control) override;
  void DispatchFormEvent(FramesDocument& document, HtmlElement& control, bool change, EsThread* thread) override;
  Status ActivateRepetitionButton(FramesDocument& document, HtmlElement& button) override;
};

}  // namespace torvi
