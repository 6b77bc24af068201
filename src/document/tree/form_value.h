#pragma once

#include <cstdint>
#include <memory>

#include "document/attributes/attr_value.h"
#include "foundation/status.h"

namespace torvi {

class FormObject;
class DocumentParts;
class HtmlElement;

enum class FormValueKind : uint8_t {
  Text = 1,
  TextArea,
  List,
  RadioCheck,
  DateTime,
  Number,
  Output,
  Keygen,
  FromAttribute
};

/// The ends of the selection in a text control.
struct FormTextSelection {
  bool operator==(const FormTextSelection&) const = default;

  int start = 0;
  int end = 0;
};

/// The current value of a form control, which the element keeps. The forms make it, of the kind that the element's
/// attributes call for (FormSupport::CreateValue). While the control has a widget the value is bound, and the state
/// is there.
class FormValue : public AttrObject {
 public:
  FormValue& operator=(const FormValue&) = delete;
  ~FormValue() override;

  FormValueKind kind() const { return kind_; }

  /// The copy has the present state and is not bound.
  virtual std::unique_ptr<FormValue> CloneValue() const = 0;
  std::unique_ptr<AttrObject> Clone() const final { return CloneValue(); }

  /// Empty for a kind that has no single text.
  virtual WideString GetValueText(const HtmlElement& element) const;
  virtual Status SetValueText(HtmlElement& element, WideView text);
  /// The text that a submission sends.
  virtual WideString GetSubmittedText(const HtmlElement& element) const { return GetValueText(element); }
  void ResetToDefault(HtmlElement& element);
  virtual Status StepUpDown(HtmlElement& element, int steps);
  virtual FormTextSelection GetSelection(const HtmlElement& element) const;
  virtual void SetSelection(HtmlElement& element, FormTextSelection selection);
  virtual int GetCaretPosition(const HtmlElement& element) const;
  virtual void SetCaretPosition(HtmlElement& element, int offset);

  /// Hands the state to the object's widget, taking it from any other object first.
  void Externalize(FormObject& object);
  /// Takes the state back from a widget that is about to go. Does nothing unless the value is bound to it.
  void Unexternalize(FormObject& object);
  FormObject* bound_object() const { return object_; }

  /// Since the control was loaded or reset.
  bool IsChanged() const { return changed_; }
  bool IsChangedByUser() const { return changed_by_user_; }
  void MarkChanged(bool by_user);
  /// Gives the value the next number of the document's change counter.
  void StampChange(unsigned& change_counter) { change_stamp_ = static_cast<int>(++change_counter); }
  /// -1 until the control's first change event.
  int change_stamp() const { return change_stamp_; }
  /// Whether the control's change handler took the page away, by submitting its form or by navigating, which
  /// history must not make it do again.
  bool LeavesPageOnChange() const { return leaves_page_on_change_; }
  void SetLeavesPageOnChange() { leaves_page_on_change_ = true; }
  /// Whether the password manager holds a value for the control.
  bool HasStoredLogin() const { return has_stored_login_; }
  void SetHasStoredLogin(bool stored) { has_stored_login_ = stored; }

  /// For a value that replaces one of the same kind when its INPUT changes type.
  virtual void TakeStateOf(const FormValue& /*old_value*/) {}

  /// Computes and stores the form pseudo-classes.
  void RefreshPseudoClassFlags(DocumentParts* document, const HtmlElement& element);
  /// The stored set: one bit for each form state of PseudoClass, from 0x1000 (default) to 0x1000000 (indeterminate).
  uint32_t GetPseudoClassFlags() const { return pseudo_state_; }

 protected:
  explicit FormValue(FormValueKind kind) : kind_(kind) {}
  FormValue(const FormValue& other) : FormValue(other.kind_) {}

  virtual void RestoreDefault(HtmlElement& /*element*/) {}
  /// The value has just been bound to `object`: the widget takes the state.
  virtual void WriteToWidget(FormObject& /*object*/) {}
  /// The value is about to be unbound, or copied: the fields take the widget's state.
  virtual void ReadFromWidget(const FormObject& /*object*/) {}

  /// A copy of `value` that has read the widget.
  template <class Value>
  static std::unique_ptr<FormValue> CopyOf(const Value& value) {
    std::unique_ptr<FormValue> copy = std::make_unique<Value>(value);
    if (const FormObject* object = value.bound_object()) copy->ReadFromWidget(*object);
    return copy;
  }

 private:
  FormObject* object_ = nullptr;
  uint32_t pseudo_state_ = 0;
  int change_stamp_ = -1;
  const FormValueKind kind_;
  bool changed_ = false;
  bool changed_by_user_ = false;
  bool leaves_page_on_change_ = false;
  bool has_stored_login_ = false;
};

}  // namespace torvi
