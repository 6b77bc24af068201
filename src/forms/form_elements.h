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
class DocumentParts;
class HtmlElement;
class Url;
struct LinkDisposition;

bool ElementIsInDatalist(const HtmlElement& element);

/// The FORM, or the ISINDEX, that a control belongs to.
HtmlElement* FindFormOfElement(DocumentParts* document, const HtmlElement& element);
/// Whether the element belongs to the form, which may be any of those that its form attribute lists.
bool FormAttributeListsForm(DocumentParts* document, const HtmlElement& form, const HtmlElement& element);
/// The form's INPUT, SELECT, KEYGEN, BUTTON, TEXTAREA, OUTPUT and OBJECT elements, in document order.
std::vector<HtmlElement*> FormControls(DocumentParts* document, const HtmlElement& form);
/// The first submit or image button of the form.
HtmlElement* FindDefaultButton(DocumentParts* document, const HtmlElement& form);

/// The focus order passes over a radio button when another of its group is checked.
bool RadioIsGroupTabStop(DocumentParts& document, const HtmlElement& radio);
/// Checks the inputs of a WML card against their formats and stores them. False after telling the user of a failure.
bool WmlCheckAllInputs(DocumentParts& document);

/// The radio groups of a document.
class RadioGroupRegistry {
 public:
  static void AddRadio(DocumentParts& document, HtmlElement& radio);
  static void RemoveRadio(DocumentParts& document, HtmlElement& radio);
  /// Adds the radio buttons elsewhere in the document whose form attribute names the form.
  static void AddRadiosForForm(DocumentParts& document, HtmlElement& form);
  static void RemoveForm(DocumentParts& document, HtmlElement& form);
};

/// A click on a submit or image button: validates the form and sends it the submit event. A click that a script
/// sent passes the script's `thread`, so that the submit event is handled before that script goes on.
void FormSubmitWithCapture(DocumentParts& document, HtmlElement& form, HtmlElement& submitter, Point offset,
                           KeyModifiers modifiers, EsThread* thread = nullptr);
/// The default action of the submit event on a FORM or ISINDEX.
void FormSubmitFromElement(DocumentParts& document, HtmlElement& form, HtmlElement* submitter, Point offset,
                           KeyModifiers modifiers, EsThread* thread);
/// form.submit(): STATUS_BAD_ARGUMENT, and nothing sent, when the form does not validate; a value that is only too
/// long is sent all the same. Called while a real submit event is handled, it runs that event's default action;
/// otherwise the password manager sees the form before it is sent as the script's own submission.
[[nodiscard]] Status FormSubmitFromScript(DocumentParts& document, HtmlElement& form, EsThread* thread,
                                          bool from_real_submit);
/// Submits the form of a text field or SELECT, as the Enter key does. False for any other element.
bool SubmitFocusedFormControl(DocumentParts& document, HtmlElement& control, LinkDisposition disposition);
/// The default action of the reset event.
/// `thread` is that of the script that resets the form, if one does.
void FormReset(DocumentParts& document, HtmlElement& form, EsThread* thread = nullptr);
Status FormShowValidationError(DocumentParts& document, HtmlElement& element);
/// The form's controls and then the form hear forminput or formchange; on `thread`, when a script of the document
/// caused them, so that its handlers run before the script goes on.
void FormDispatchFormInput(DocumentParts& document, HtmlElement& form, EsThread* thread = nullptr);
void FormDispatchFormChange(DocumentParts& document, HtmlElement& form, EsThread* thread = nullptr);

/// Queues the resource that the data attribute of a FORM, SELECT or DATALIST names; a FORM starts loading it.
void FormSeedFromDataAttribute(DocumentParts& document, HtmlElement& element);
void FormSeedStart(DocumentParts& document, HtmlElement& element);
/// A script has given the element a new data attribute: its resource is loaded and applied as the parser's would be,
/// to a form that was filled before as well.
void FormStartDataLoad(DocumentParts& document, HtmlElement& element);
/// The load of a seed resource has ended.
void FormSeedOnLoaded(DocumentParts& document, HtmlElement& element, const Url& url);
void FormSeedApplyAll(DocumentParts& document);

bool ElementIsRepetitionTemplate(const HtmlElement& element);
void ApplyRepeatStart(DocumentParts& document, HtmlElement& repetition_template);
bool RepetitionButtonDisabled(DocumentParts* document, const HtmlElement& element);
Status ActivateRepetitionButton(DocumentParts& document, HtmlElement& button);

}  // namespace torvi
