#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "foundation/singleton.h"
#include "foundation/status.h"
#include "platform/geometry.h"
#include "prefs/input/keys.h"
#include "url/url.h"

namespace torvi {

class EsThread;
class FormValue;
class DocumentParts;
class HtmlElement;
struct ElementEvent;
struct PointerEvent;
enum class HtmlAttr : uint16_t;

/// The forms as the element tree reaches them: the values that it keeps for its controls, what the forms do as
/// elements come, change and go, the widgets of the controls that the tree passes the pointer to, and the default
/// actions of forms and controls. The forms module is the one implementation, there before the first element is made
/// and until the engine stops.
class FormSupport : public Singleton<FormSupport> {
 public:
  // Values.

  /// The value for a form control as its attributes describe it; null for any other element. A value that replaces
  /// `replaced` because its INPUT changed type takes its state.
  virtual std::unique_ptr<FormValue> CreateValue(HtmlElement& element, DocumentParts* document,
                                                 const FormValue* replaced = nullptr) = 0;
  /// The form pseudo-classes of the control whose value is `value`, as FormValue::GetPseudoClassFlags keeps them.
  virtual uint32_t ComputePseudoClassFlags(DocumentParts* document, const HtmlElement& element,
                                           const FormValue& value) = 0;
  /// Settles the selection of a SELECT from its options as they are now, as when it ends or gains options.
  virtual void SettleSelection(HtmlElement& select) = 0;
  /// An OPTION has entered a tree: one that is selected in a complete SELECT becomes its selection.
  virtual void OptionInserted(HtmlElement& option) = 0;
  /// The indexes of the options that a SELECT shows selected.
  virtual std::vector<int> GetSelectedIndexes(const HtmlElement& select) = 0;
  /// Selects the options at the indexes and no others; without indexes the selection stays.
  virtual void SelectOnly(HtmlElement& select, const std::vector<int>& indexes) = 0;

  // The tree's changes.

  /// The element has entered the document's tree: a radio button joins its group, a form takes the radio buttons
  /// that name it, and a resource that the data attribute names is queued.
  virtual void ElementInserted(DocumentParts& document, HtmlElement& element) = 0;
  /// The element is leaving the document's tree.
  virtual void ElementRemoved(DocumentParts& document, HtmlElement& element) = 0;
  /// The parser has ended the element: a list's seed resource loads and a repetition template repeats.
  virtual void ElementEnded(DocumentParts& document, HtmlElement& element) = 0;
  /// An attribute of an element in the document is about to change, and has changed: a radio button leaves the group
  /// that the old value put it in and joins the one of the new value.
  virtual void AttributeChanging(DocumentParts& document, HtmlElement& element, HtmlAttr attr) = 0;
  virtual void AttributeChanged(DocumentParts& document, HtmlElement& element, HtmlAttr attr) = 0;
  /// An attribute of an INPUT has changed, in a document or not: its value follows the type, the value attribute
  /// and the checked attribute.
  virtual void InputAttributeChanged(DocumentParts* document, HtmlElement& input, HtmlAttr attr) = 0;
  /// An attribute of the control, or of a FIELDSET that it lies in, has changed: its widget follows what it limits.
  virtual void ControlAttributeChanged(DocumentParts* document, HtmlElement& control, HtmlAttr attr,
                                       bool on_control) = 0;

  // What a control answers.

  /// The FORM, or the ISINDEX, that a control belongs to.
  virtual HtmlElement* FindFormOf(DocumentParts* document, const HtmlElement& control) = 0;
  /// Whether the button is the one that Enter presses.
  virtual bool IsDefaultButton(DocumentParts& document, const HtmlElement& button) = 0;
  virtual bool IsRepetitionButtonDisabled(DocumentParts* document, const HtmlElement& button) = 0;

  // The pointer on a control's widget, at document positions.

  virtual void OnMouseDown(const HtmlElement& control, const PointerEvent& event) = 0;
  virtual void OnMouseMove(const HtmlElement& control, const PointerEvent& event) = 0;
  virtual void OnMouseUp(const HtmlElement& control, const PointerEvent& event) = 0;
  /// Lets the widget under the position choose the pointer's shape.
  virtual void OnSetCursor(const HtmlElement& control, Point position) = 0;
  /// False when the widget has nothing to scroll.
  virtual bool OnMouseWheel(const HtmlElement& control, int delta, bool vertical) = 0;

  // Default actions.

  /// A check box or radio button toggled by the click before its listeners heard of it: a cancelled click puts the
  /// state back, and one that changed it tells of the change.
  virtual void SettleCheckedState(DocumentParts& document, HtmlElement& control, const ElementEvent& click) = 0;
  /// A click on a label: its control takes the focus, and a check box or radio button acts as if clicked.
  virtual void ClickFromLabel(DocumentParts& document, HtmlElement& control, const ElementEvent& click) = 0;
  /// A click on a submit or image button: validates the form and sends it the submit event.
  virtual void SubmitWithCapture(DocumentParts& document, HtmlElement& form, HtmlElement& submitter, Point offset,
                                 KeyModifiers modifiers, EsThread* thread) = 0;
  /// The address that a submission of the form by this button would load, shown while the pointer is over the
  /// button; empty when there is none.
  virtual Url DescribeSubmission(DocumentParts& document, HtmlElement& form, HtmlElement& submitter) = 0;
  /// The default action of the submit event on a FORM or ISINDEX.
  virtual void SubmitFromElement(DocumentParts& document, HtmlElement& form, HtmlElement* submitter, Point offset,
                                 KeyModifiers modifiers, EsThread* thread) = 0;
  /// The default action of the reset event; `thread` is the script's that reset the form, whose formchange
  /// handlers run before it goes on.
  virtual void Reset(DocumentParts& document, HtmlElement& form, EsThread* thread) = 0;
  /// The default action of the invalid event.
  virtual Status ShowValidationError(DocumentParts& document, HtmlElement& control) = 0;
  /// After a change or input event of a control: its FORM hears formchange or forminput.
  virtual void DispatchFormEvent(DocumentParts& document, HtmlElement& control, bool change, EsThread* thread) = 0;
  virtual Status ActivateRepetitionButton(DocumentParts& document, HtmlElement& button) = 0;

 protected:
  FormSupport() = default;
  ~FormSupport() = default;
};

}  // namespace torvi
