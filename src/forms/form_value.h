#pragma once

#include <cstdint>
#include <memory>

#include "document/attributes/attr_value.h"
#include "foundation/status.h"

namespace torvi {

class EsThread;
class FormObject;
class HtmlElement;

/// The ends of the selection in a text control.
struct FormTextSelection {
  int start = 0;
  int end = 0;
};

/// The current value of a form control. While the control has a widget the value is bound, and the state is there.
class FormValue : public AttrObject {
 public:
  /// With an element, a bound value reads its widget first.
  virtual std::unique_ptr<FormValue> CloneValue(const HtmlElement* element) const = 0;
  virtual WideString GetValueText(const HtmlElement& element) const = 0;
  virtual Status SetValueText(HtmlElement& element, WideView text) = 0;
  virtual void ResetToDefault(HtmlElement& element) = 0;
  /// Takes the state back from a widget that is about to go. Does nothing to a value that is not bound.
  virtual void Unexternalize(FormObject& object) = 0;
  virtual Status StepUpDown(HtmlElement& element, int steps);
  virtual FormTextSelection GetSelection(const HtmlElement& element) const;
  virtual void SetSelection(HtmlElement& element, FormTextSelection selection);

  bool IsChangedByUser() const;
  /// Gives the value the next number of the document's change counter.
  void StampChange(FramesDocument& document);
  /// For a value that replaces another because its INPUT changed type.
  void CopyStateFrom(const FormValue& old_value);
  /// Computes and stores the form pseudo-classes.
  void RefreshPseudoClassFlags(FramesDocument* document, const HtmlElement& element);
  /// The stored set: one bit for each form state of PseudoClass, from 0x1000 (default) to 0x1000000 (indeterminate).
  uint32_t GetPseudoClassFlags() const;
};

/// The value for a form control as its attributes describe it; null for any other element.
std::unique_ptr<FormValue> FormValueFactory(HtmlElement& element, FramesDocument* document);

/// Records a change of a control's value and updates what depends on it.
void FormValueChanged(FramesDocument& document, HtmlElement& element, bool fire_change_event, bool by_user,
                      EsThread* thread = nullptr);

}  // namespace torvi
