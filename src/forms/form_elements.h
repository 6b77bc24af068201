// What the forms answer of forms and controls: ownership, radio groups, submission, validation, seeding and repetition.
#pragma once

#include <initializer_list>
#include <vector>

#include "document/attributes/attr_keywords.h"
#include "document/tree/form_control_kinds.h"
#include "foundation/status.h"
#include "foundation/strings/wide_string.h"
#include "platform/geometry.h"
#include "prefs/input/keys.h"

namespace torvi {

class EsThread;
class FramesDocument;
class HtmlElement;
class Url;
struct LinkDisposition;

bool ElementIsInDatalist(const HtmlElement& element);

/// The FORM, or the ISINDEX, that a control belongs to.
HtmlElement* FindFormOfElement(FramesDocument* document, const HtmlElement& element);
/// Whether the element belongs to the form, which may be any of those that its form attribute lists.
bool FormAttributeListsForm(FramesDocument* document, const HtmlElement& form, const HtmlElement& element);
/// The form's INPUT, SELECT, KEYGEN, BUTTON, TEXTAREA, OUTPUT and OBJECT elements, in document order.
std::vector<HtmlElement*> FormControls(FramesDocument* document, const HtmlElement& form);
/// The first submit or image button of the form.
HtmlElement* FindDefaultButton(FramesDocument* document, const HtmlElement& form);

/// The focus order passes over a radio button when another of its group is checked.
bool RadioIsGroupTabStop(FramesDocument& document, const HtmlElement& radio);
/// Checks the inputs of a WML card against their formats and stores them. False after telling the user of a failure.
bool WmlCheckAllInputs(FramesDocument& document);

/// The radio groups of a document.
class RadioGroupRegistry {
 public:
  static void AddRadio(FramesDocument& document, HtmlElement& radio);
  static void RemoveRadio(FramesDocument& document, HtmlElement& radio);
  /// Adds the radio buttons elsewhere in the document whose form attribute names the form.
  static void AddRadiosForForm(FramesDocument& document, HtmlElement& form);
  static void RemoveForm(FramesDocument& document, HtmlElement& form);
};

/// A click on a submit or image button: validates the form and sends it the submit event. A click that a script
/// sent passes the script's `thread`, so that the submit event is handled before that script goes on.
void FormSubmitWithCapture(FramesDocument& document, HtmlElement& form, HtmlElement& submitter, Point offset,
                           KeyModifiers modifiers, EsThread* thread = nullptr);
/// The default action of the submit event on a FORM or ISINDEX.
void FormSubmitFromElement(FramesDocument& document, HtmlElement& form, HtmlElement* submitter, Point offset,
                           KeyModifiers modifiers, EsThread* thread);
/// form.submit(): STATUS_BAD_ARGUMENT, and nothing sent, when the form does not validate; a value that is only too
/// long is sent all the same. Called while a real submit event is handled, it runs that event's default action;
/// otherwise the password manager sees the form before it is sent as the script's own submission.
[[nodiscard]] Status FormSubmitFromScript(FramesDocument& document, HtmlElement& form, EsThread* thread,
                                          bool from_real_submit);
/// Submits the form of a text field or SELECT, as the Enter key does. False for any other element.
bool SubmitFocusedFormControl(FramesDocument& document, HtmlElement& control, LinkDisposition disposition);
/// The default action of the reset event.
/// `thread` is that of the script that resets the form, if one does.
void FormReset(FramesDocument& document, HtmlElement& form, EsThread* thread = nullptr);
Status FormShowValidationError(FramesDocument& document, HtmlElement& element);
/// The form's controls and then the form hear forminput or formchange; on `thread`, when a script of the document
/// caused them, so that its handlers run before the script goes on.
void FormDispatchFormInput(FramesDocument& document, HtmlElement& form, EsThread* thread = nullptr);
void FormDispatchFormChange(FramesDocument& document, HtmlElement& form, EsThread* thread = nullptr);

/// Queues the resource that the data attribute of a FORM, SELECT or DATALIST names; a FORM starts loading it.
void FormSeedFromDataAttribute(FramesDocument& document, HtmlElement& element);
void FormSeedStart(FramesDocument& document, HtmlElement& element);
/// A script has given the element a new data attribute: its resource is loaded and applied as the parser's would be,
/// to a form that was filled before as well.
void FormStartDataLoad(FramesDocument& document, HtmlElement& element);
/// The load of a seed resource has ended.
void FormSeedOnLoaded(FramesDocument& document, HtmlElement& element, const Url& url);
void FormSeedApplyAll(FramesDocument& document);

bool ElementIsRepetitionTemplate(const HtmlElement& element);
void ApplyRepeatStart(FramesDocument& document, HtmlElement& repetition_template);
bool RepetitionButtonDisabled(FramesDocument* document, const HtmlElement& element);
Status ActivateRepetitionButton(FramesDocument& document, HtmlElement& button);

}  // namespace torvi
