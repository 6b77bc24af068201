// Which elements are controls and buttons, which FORM a control belongs to, and the ways a submission starts.

#include "forms/form_elements.h"

#include "document/document_context.h"
#include "document/document_events.h"
#include "document/document_rendering.h"
#include "document/document_script_host.h"
#include "document/element_box.h"
#include "document/html_element.h"
#include "document/link_target.h"
#include "document/logical_document.h"
#include "document/tree/element_range.h"
#include "forms/form_controls.h"
#include "forms/form_object.h"
#include "forms/form_plugins.h"
#include "forms/form_values.h"
#include "forms/submission/form_submit_request.h"
#include "forms/validation/form_validation.h"
#include "forms/values/form_value_radio_check.h"
#include "forms/vasp/vasp_manager.h"
#include "foundation/strings/ascii.h"
#include "network/headers/parameter_list.h"

namespace torvi {
namespace {

using enum ElementType;

// False as well when the document has no logical document, so the callers then go by form numbers
// instead of by the tree.
bool IsDocumentXml(DocumentParts* document) {
  const LogicalDocument* tree = DocumentContext(document).logical_document;
  return tree && tree->IsXml();
}

// The nearest FORM above wins.
HtmlElement* EnclosingForm(const HtmlElement& element) {
  for (HtmlElement& ancestor : Ancestors(element))
    if (ancestor.IsMatchingType(Form)) return &ancestor;
  return nullptr;
}

/// The elements that can belong to a form.
bool HasFormOwner(const HtmlElement& element) {
  return element.IsFormControl() || element.IsAnyOf(Label, Object, Legend, Option, Optgroup, Fieldset);
}

/// The modifier keys that make the default action of a submit open a new window, as for links.
LinkDisposition DispositionOf(KeyModifiers modifiers) {
  const bool new_window = modifiers.Has(KeyModifier::Shift);
  // Ctrl counts only together with Shift: Shift alone gives a new window in front, Shift and Ctrl
  // one in the background, and Ctrl alone gives neither.
  return {.new_window = new_window, .in_background = new_window && modifiers.Has(KeyModifier::Ctrl)};
}

// The way back from DispositionOf, for a caller that holds a disposition but must send an event,
// which carries modifier keys. A background flag without new_window would be lost on the return
// trip, since DispositionOf ignores Ctrl alone.
KeyModifiers ModifiersOf(LinkDisposition disposition) {
  KeyModifiers modifiers;
  if (disposition.new_window) modifiers.Set(KeyModifier::Shift);
  if (disposition.in_background) modifiers.Set(KeyModifier::Ctrl);
  return modifiers;
}

}  // namespace

// Element tests.

bool ElementIsInDatalist(const HtmlElement& element) {
  return std::ranges::any_of(Ancestors(element),
                             [](const HtmlElement& ancestor) { return ancestor.IsMatchingType(Datalist); });
}

// Unlike ElementIsInDatalist, this counts the element itself, so a template is inside itself.
bool ElementInRepetitionTemplate(const HtmlElement& element) {
  return std::ranges::any_of(SelfAndAncestors(element), ElementIsRepetitionTemplate);
}

// Form association.

std::optional<WideView> GetFormAttributeText(const HtmlElement& element) {
  // The walk goes outwards, so the element's own attribute beats that of a FIELDSET, and an inner
  // FIELDSET beats an outer one. A FIELDSET without the attribute does not end the search.
  for (const HtmlElement& each : SelfAndAncestors(element)) {
    // A FORM around the element ends the search, so a FIELDSET outside that FORM has no say. The
    // element itself is exempt, so its own attribute is still read if it is a FORM.
    if (&each != &element && each.IsMatchingType(Form)) return std::nullopt;
    if (&each == &element || each.IsMatchingType(Fieldset))
      if (const std::optional<WideView> ids = each.FindTextAttr(HtmlAttr::Form)) return ids;
  }
  return std::nullopt;
}

HtmlElement* FindElementByIdList(DocumentParts* document, const HtmlElement& element, WideView ids) {
  const LogicalDocument* tree = DocumentContext(document).logical_document;
  // An id that names nothing is passed over: with "a b" and no element a, the result is b. The
  // first element found is returned whatever its type, so callers must test for FORM themselves.
  // Without a logical document the search starts at the top of the element's own tree.
  for (WideView id : SplitOnAsciiSpace(ids))
    if (HtmlElement* found = tree ? tree->GetElementById(id) : element.GetTop()->FindById(id)) return found;
  return nullptr;
}

HtmlElement* FindFormOfElement(DocumentParts* document, const HtmlElement& element) {
  if (!element.IsHtml() || !HasFormOwner(element)) return nullptr;
  // A form attribute overrides position altogether. When its ids lead to no FORM the control has
  // no form, even if it stands inside one.
  if (const std::optional<WideView> ids = GetFormAttributeText(element)) {
    HtmlElement* named = FindElementByIdList(document, element, *ids);
    // Only the first element found counts here. If the ids are "x f", x being a DIV and f a FORM,
    // the answer is null, whereas FormAttributeListsForm tests each id and accepts f.
    return named && named->IsMatchingType(Form) ? named : nullptr;
  }
  const int number = element.GetFormOwnerNumber(document);
  // A number of -1 means that the element has none, and in XML the numbers are not used, so the
  // tree decides in both cases.
  if (number == -1 || IsDocumentXml(document)) return EnclosingForm(element);
  // The owner need not be an ancestor: the search runs backwards through the document to the
  // closest earlier FORM or ISINDEX with the same number.
  for (HtmlElement* each = element.PrevActual(); each; each = each->PrevActual())
    if (each->IsAnyOf(Form, Isindex) && each->GetFormOwnerNumber(document) == number) return each;
  return nullptr;
}

bool FormAttributeListsForm(DocumentParts* document, const HtmlElement& form, const HtmlElement& element) {
  if (const std::optional<WideView> ids = GetFormAttributeText(element)) {
    const LogicalDocument* tree = DocumentContext(document).logical_document;
    // Each id is compared with this form, so an element whose attribute lists two forms belongs to
    // both.
    return std::ranges::any_of(SplitOnAsciiSpace(*ids), [&](WideView id) {
      return (tree ? tree->GetElementById(id) : element.GetTop()->FindById(id)) == &form;
    });
  }
  if (IsDocumentXml(document)) return EnclosingForm(element) == &form;
  const int form_number = form.GetFormOwnerNumber(document);
  const int element_number = element.GetFormOwnerNumber(document);
  // Once the element has a number, the numbers alone decide. A form numbered -1 cannot match here.
  if (element_number != -1) return element_number == form_number;
  // Controls that a script inserted have no number of the parser's; they belong to the form around them.
  const bool scripted = form_number == -1 ? form.insertion_kind() == InsertionKind::Secondary
                                          : element.insertion_kind() == InsertionKind::Secondary;
  // Reached only when the element has no number. If the form has one, the element must be the
  // inserted part; if neither has, the form must be. An inserted INPUT inside a form numbered 3
  // belongs to it, but one beside that form does not.
  return scripted && form.IsAncestorOf(&element);
}

FormControlIterator::FormControlIterator(DocumentParts* document, const HtmlElement& form, Options options)
    : document_(document), form_(form), options_(options) {
  const DocumentRendering* rendering = DocumentContext(document).rendering;
  // The walk covers the whole document and not just the FORM's content, because a form attribute
  // can tie a control outside the FORM to it. Without a root from the rendering, it starts at the
  // top of the form's tree.
  HtmlElement* root = rendering ? rendering->GetDocRoot() : nullptr;
  next_ = root ? root : form.GetTop();
}

bool FormControlIterator::IsControl(const HtmlElement& element) const {
  if (!element.IsHtml()) return false;
  const bool wanted = element.IsAnyOf(Input, Select, Keygen, Button, Textarea) ||
                      (options_.include_output && element.IsMatchingType(Output)) ||
                      (options_.include_object && element.IsMatchingType(Object));
  // Ownership comes last, since it may have to search ancestors and look up ids, and the walk
  // passes every element of the document.
  return wanted && FormAttributeListsForm(document_, form_, element);
}

HtmlElement* FormControlIterator::Next() {
  while (next_) {
    HtmlElement* element = next_;
    // The iterator moves on before it returns, so between calls it holds the element after the one
    // given. A caller that may change the tree while going through the controls should collect
    // them first, as FormReset does.
    next_ = element->NextActual();
    if (IsControl(*element)) return element;
  }
  return nullptr;
}

std::vector<HtmlElement*> FormControls(DocumentParts* document, const HtmlElement& form) {
  std::vector<HtmlElement*> controls;
  FormControlIterator iterator(document, form, {.include_output = true, .include_object = true});
  while (HtmlElement* control = iterator.Next()) controls.push_back(control);
  return controls;
}

// A disabled button is returned too and is not skipped for a later one; SubmitFocusedFormControl
// tests for that itself.
HtmlElement* FindDefaultButton(DocumentParts* document, const HtmlElement& form) {
  FormControlIterator iterator(document, form);
  while (HtmlElement* control = iterator.Next())
    if (ElementIsInput(*control, {InputType::Submit, InputType::Image}) ||
        (control->IsMatchingType(Button) && control->GetInputType() == InputType::Submit))
      return control;
  return nullptr;
}

// Submission support.

Status ObjectGetPluginFormValue(const HtmlElement& element, WideString& value) {
  if (!element.IsHtml() || !element.IsMatchingType(Object)) return STATUS_ERROR;
  FormPlugins* plugins = FormPlugins::TryGet();
  return plugins ? plugins->GetPluginFormValue(element, value) : STATUS_ERROR;
}

bool FormIsSuccessfulControl(DocumentParts& document, const HtmlElement& element, const HtmlElement* submitter) {
  const LogicalDocument* tree = DocumentContext(&document).logical_document;
  // In a WML document every element passes, before its name, type or state is looked at.
  if (tree && tree->IsWml()) return true;
  if (element.IsWml()) return true;
  if (!element.IsHtml()) return false;
  if (element.IsMatchingType(Object)) {
    WideString value;
    // Only the status matters here and the value is dropped. An OBJECT that passes still has to
    // meet the conditions below, such as having a name.
    if (IsError(ObjectGetPluginFormValue(element, value))) return false;
  } else if (!element.IsAnyOf(Input, Select, Keygen, Button, Textarea)) {
    return false;
  }

  const bool is_image = ElementIsInput(element, {InputType::Image});
  // An image button may go without a name, but only when it is the submitter.
  if (element.GetNameAttr().empty() && !(is_image && &element == submitter)) return false;
  // Of several submit buttons only the one pressed is sent. With a null submitter, as from
  // form.submit(), no form button is.
  if (ElementIsFormButton(element) && &element != submitter) return false;
  if (ElementIsInput(element, {InputType::Checkbox, InputType::Radio})) {
    const FormValue* value = element.GetFormValue();
    // The kind must be tested before the cast, which is valid only for a RadioCheck value.
    if (!value || value->kind() != FormValueKind::RadioCheck ||
        !static_cast<const FormValueRadioCheck*>(value)->IsChecked(element))
      return false;
  }
  if (element.IsDisabled(&document) || ElementInRepetitionTemplate(element)) return false;

  // Without a logical document scripting counts as off, and controls inside NOSCRIPT are then
  // sent.
  const bool scripting = tree && tree->profile().IsScriptingEnabled();
  // Nor does the content that an OBJECT holds for want of its data, while the OBJECT shows its data instead.
  const auto shows_its_data = [](const HtmlElement& object) {
    return object.element_box() && object.element_box()->IsReplacedContent();
  };
  // Only ancestors are tested, so an OBJECT that shows its own data can still be sent itself.
  return std::ranges::none_of(Ancestors(element), [&](const HtmlElement& ancestor) {
    return ancestor.IsMatchingType(Datalist) || (ancestor.IsMatchingType(Noscript) && scripting) ||
           (ancestor.IsMatchingType(Object) && shows_its_data(ancestor));
  });
}

std::vector<WideString> FormSplitFileList(WideView value) { return SplitWideList(value, kPathList); }

// Starting a submission.

void FormSubmitFromElement(DocumentParts& document, HtmlElement& form, HtmlElement* submitter, Point offset,
                           KeyModifiers modifiers, EsThread* thread) {
  FormSubmitRequest request(document, form, submitter, offset, thread,
                            {.script_submit = false, .disposition = DispositionOf(modifiers)});
  // There is no caller to report to, so a failure ends here; FormSubmitFromScript returns its
  // status instead.
  IgnoreStatus(request.Run());
}

Status FormSubmitFromScript(DocumentParts& document, HtmlElement& form, EsThread* thread, bool from_real_submit) {
  FormValidationContext context{.document = &document, .thread = thread};
  const ValidityFlags flags = FormValidateControls(context, form, {});
  // The comparison is with the whole set: TooLong alone goes through, but TooLong together with
  // any other flag is refused.
  if (!flags.IsEmpty() && flags != ValidityFlags(Validity::TooLong)) return STATUS_BAD_ARGUMENT;
  if (from_real_submit) {
    FormSubmitFromElement(document, form, nullptr, {}, {}, thread);
    return STATUS_OK;
  }
  // Any flag still set at this point is TooLong, as all others have returned above.
  if (!flags.IsEmpty()) DocumentContext(&document).scripts->PostConsoleMessage(kMaxlengthWarning);
  if (VaspManager* passwords = VaspManager::TryGet()) passwords->OnFormSubmit(document, form, nullptr, {});
  FormSubmitRequest request(document, form, nullptr, {}, thread, {.script_submit = true, .disposition = {}});
  return request.Run();
}

void FormSubmitWithCapture(DocumentParts& document, HtmlElement& form, HtmlElement& submitter, Point offset,
                           KeyModifiers modifiers, EsThread* thread) {
  // The password manager sees the login before scripts and validation can stop the submission.
  if (VaspManager* passwords = VaspManager::TryGet()) passwords->OnFormSubmit(document, form, &submitter, offset);
  // The submit event goes to the form, whose default action submits it unless a script cancels it.
  DocumentContext(&document).rendering->GetEvents().HandleMouseEvent(
      DomEventType::Submit, form, {.offset = offset, .modifiers = modifiers}, &submitter, nullptr, thread);
}

bool SubmitFocusedFormControl(DocumentParts& document, HtmlElement& control, LinkDisposition disposition) {
  using enum InputType;
  // A TEXTAREA is not among these fields, so the function returns false for it and submits
  // nothing.
  const bool is_field =
      control.IsMatchingType(Select) || (control.IsMatchingType(Input) && !ElementIsFormButton(control) &&
                                         !ElementIsInput(control, {Checkbox, Radio, File, Image, Hidden}));
  if (!is_field) return false;
  HtmlElement* form = FindFormOfElement(&document, control);
  if (!form) return false;
  const KeyModifiers modifiers = ModifiersOf(disposition);
  DocumentEvents& events = DocumentContext(&document).rendering->GetEvents();

  if (HtmlElement* button = FindDefaultButton(&document, *form)) {
    // A disabled default button blocks the submission but still gives true. The search for a
    // single field below is not tried in its place.
    if (!button->IsDisabled(&document))
      events.HandleMouseEvent(DomEventType::Click, *button, {.click_count = 1, .modifiers = modifiers});
    return true;
  }
  // Without a submit button, Enter submits only a form of a single field.
  int fields = 0;
  // Only Text, Url and Email inputs are counted. One text and one password field make a count of 1
  // and the form is submitted; a second text field brings it to 2 and the answer is false.
  FormControlIterator iterator(&document, *form);
  while (HtmlElement* each = iterator.Next())
    if (ElementIsInput(*each, {Text, Url, Email}) && ++fields > 1) return false;
  if (VaspManager* passwords = VaspManager::TryGet()) passwords->OnFormSubmit(document, *form, nullptr, {});
  events.HandleMouseEvent(DomEventType::Submit, *form, {.modifiers = modifiers});
  return true;
}

}  // namespace torvi
