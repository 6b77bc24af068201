// From a submit to the opened request: validation, the request, its target; and the events of changed values.

#include "forms/submission/form_submit_request.h"

#include "document/document_context.h"
#include "document/document_events.h"
#include "document/document_rendering.h"
#include "document/document_script_host.h"
#include "document/html_element.h"
#include "document/logical_document.h"
#include "document/scripts/script_step.h"
#include "forms/document_forms.h"
#include "forms/form_elements.h"
#include "forms/form_object.h"
#include "forms/form_values.h"
#include "forms/forms_string_ids.h"
#include "forms/seeding/form_seeding.h"
#include "forms/submission/form_submission.h"
#include "forms/validation/form_validation.h"
#include "forms/values/input_format.h"
#include "prefs/language/language_manager.h"

namespace torvi {
namespace {

// ReplaceValues appends the refused URL directly to this text, so the trailing space has to stay.
constexpr char16_t kForeignValuesRefused[] =
    u"Will not replace form values with data from another domain.\n\nDocument wanted to get form values from ";

// An exact comparison, not a test for the bit: TooLong (0x10) together with PatternMismatch (0x20)
// gives 0x30, and the form is held back.
bool IsOnlyTooLong(ValidityFlags flags) { return flags == ValidityFlags(Validity::TooLong); }

}  // namespace

FormSubmitRequest::FormSubmitRequest(DocumentParts& document, HtmlElement& form, HtmlElement* submitter, Point position,
                                     EsThread* thread, Options options)
    : document_(document),
      form_(form),
      submitter_(submitter),
      position_(position),
      thread_(thread),
      options_(options) {}

// Validation comes first, then the WML input check, then Process. A submit from a thread that
// handles a change event is refused here, before any mark is set or event fired.
Status FormSubmitRequest::Run() {
  const DocumentContext context(&document_);
  if (!context.scripts->AllowsDefaultAction() || context.forms->IsChangeThread(thread_)) return STATUS_ERROR;
  // A control whose change handler submits is not told of its value again when the page comes back from history.
  if (thread_)
    if (HtmlElement* control = context.scripts->GetChangeEventTarget(*thread_))
      if (FormValue* value = control->GetFormValue()) value->SetLeavesPageOnChange();

  // Scripted submits and ISINDEX go straight to the WML check below, so no invalid events are
  // fired for them.
  if (!options_.script_submit && !form_.IsMatchingType(ElementType::Isindex)) {
    switch (Validate(true)) {
      case Verdict::Stop: return STATUS_OK;
      case Verdict::WaitForScripts: {
        // The elements may leave the document while the handlers run; the marks forget them when they do.
        DocumentFormMarks& marks = context.forms->GetMarks();
        // These marks let OnThreadFinished find out whether both elements are still there; they
        // must be set before the step is queued. A missing submitter is stored as null.
        marks.submitting_element = &form_;
        marks.validating_element = submitter_;
        form_.NoteDocumentState();
        // The submit goes on once the invalid handlers that it set off have run.
        context.scripts->QueueScriptStep([copy = *this]() mutable {
          // The step works on its own copy because the caller's object may be gone by the time it
          // runs.
          copy.OnThreadFinished();
          return true;
        });
        return STATUS_OK;
      }
      case Verdict::Submit: break;
    }
  }
  if (form_.IsWml() && !WmlCheckAllInputs(document_)) return STATUS_OK;
  return Process();
}

// With fire_events false no handler can be started, so the second pass from OnThreadFinished
// cannot end in WaitForScripts and queue another step.
FormSubmitRequest::Verdict FormSubmitRequest::Validate(bool fire_events) {
  FormValidationContext context{.document = &document_, .thread = thread_};
  const ValidityFlags flags =
      FormValidateControls(context, form_, {.fire_events = fire_events, .arm_message = fire_events});
  if (flags.IsEmpty()) return Verdict::Submit;
  // This comes before the test of the flags' kind: a handler may still correct the value, so even
  // a form that would be stopped waits and is judged again afterwards.
  if (context.scripts_run_handlers) return Verdict::WaitForScripts;
  if (!IsOnlyTooLong(flags)) return Verdict::Stop;
  DocumentContext(&document_).scripts->PostConsoleMessage(kMaxlengthWarning);
  return Verdict::Submit;
}

void FormSubmitRequest::OnThreadFinished() {
  DocumentFormMarks& marks = DocumentContext(&document_).forms->GetMarks();
  // The form is compared by address and not touched until the mark has confirmed it, since the
  // handlers may have removed it.
  const bool form_is_there = marks.submitting_element == &form_;
  const bool submitter_is_there = !submitter_ || marks.validating_element == submitter_;
  // Cleared on the way to both outcomes, so that a later submit does not find the marks of this
  // one.
  marks.submitting_element = marks.validating_element = nullptr;
  // The values are checked afresh because handlers may have changed them. Passing false sends no
  // second round of invalid events and does not arm the message again.
  if (!form_is_there || !submitter_is_there || Validate(false) != Verdict::Submit) return;
  IgnoreStatus(Process());
}

Status FormSubmitRequest::Process() {
  const DocumentContext context(&document_);
  // Set before the request is built, so it holds even when building fails or yields an empty URL.
  context.forms->GetMarks().submitted = true;
  FormSubmission submission(context.rendering->GetUrl(), form_, submitter_, position_);
  Url request;
  RETURN_IF_ERROR(submission.BuildRequestStatus(document_, request));
  if (request.IsEmpty()) return STATUS_OK;
  // A form that replaces values loads them into itself, so the choice of target below does not
  // concern it.
  if (submission.ReplacesValues()) return ReplaceValues(request);

  // The first that has the attribute wins: submitter, then form, then the base target.
  WideView target;
  if (submitter_ && submitter_->HasAttr(HtmlAttr::Target))
    target = submitter_->GetTextAttr(HtmlAttr::Target);
  else if (form_.HasAttr(HtmlAttr::Target))
    target = form_.GetTextAttr(HtmlAttr::Target);
  else
    target = form_.GetBaseTarget();
  // The thread is handed on for a scripted submit alone; a user's submit opens its link without
  // one.
  context.rendering->GetEvents().HandleLinkEvent(request, target, DomEventType::Submit, options_.disposition,
                                                 options_.script_submit ? thread_ : nullptr, &form_);
  return STATUS_OK;
}

Status FormSubmitRequest::ReplaceValues(const Url& request) {
  const DocumentContext context(&document_);
  // A data URL is accepted without a server. Any other request needs a server name equal to that
  // of the page, so one without a name is refused even if the page has none either.
  const bool same_server =
      request.GetScheme() == SchemeType::Data ||
      (request.GetServerName() && request.GetServerName() == context.rendering->GetUrl().GetServerName());
  if (!same_server) {
    context.scripts->PostConsoleMessage(Concat(kForeignValuesRefused, request.UniName()));
    // A refusal is reported to the console and not as a failed submit.
    return STATUS_OK;
  }
  return FormLoadReplacementValues(document_, form_, request);
}

// The marks and the restyling come before the events, so handlers already meet the updated state.
// The events follow in the order input, DOMControlValueChanged, change.
void FormValueChanged(DocumentParts& document, HtmlElement& element, FormChange change) {
  const bool by_user = change.by_user;
  EsThread* const thread = change.thread;
  const DocumentContext context(&document);
  if (by_user) context.forms->GetMarks().untouched = false;
  if (FormValue* value = element.GetFormValue()) value->MarkChanged(by_user);

  LogicalDocument* tree = context.logical_document;
  // A WML field that the user leaves with a text its mask refuses says so; one that fits sets its variable.
  if (by_user && change.fire_change_event && tree && tree->IsWml() && element.IsMatchingType(ElementType::Input) &&
      !WmlCheckAndStoreInput(document, element))
    if (FormObject* object = element.GetFormObject())
      object->ShowValidationMessage(GetLanguageString(kStringWmlInputFormat));
  // An element outside the document's current tree is not restyled, but its events are still sent.
  if (tree && element.GetRootDocument() == tree) FormValueRestyle(&document, element);

  DocumentEvents& events = context.rendering->GetEvents();
  if (by_user) events.HandleEvent(DomEventType::Input, element, nullptr, {}, thread);
  HtmlElement* target = &element;
  // For an OPTION, the value that changed is that of its list, so the SELECT is told. An option
  // without a SELECT around it sends no such event, while input and change still go to the option
  // itself.
  if (element.IsMatchingType(ElementType::Option)) {
    HtmlElement* list = element.EnclosingSelect();
    target = list && list->IsMatchingType(ElementType::Select) ? list : nullptr;
  }
  if (target) events.HandleEvent(DomEventType::DomControlValueChanged, *target, nullptr, {}, thread);
  if (change.fire_change_event) events.HandleEvent(DomEventType::Change, element, nullptr, {}, thread);
}

}  // namespace torvi
