// The validity of form controls, the invalid, forminput and formchange events, and the message at the first failure.

#include "forms/validation/form_validation.h"

#include <cmath>

#include "document/document_context.h"
#include "document/document_events.h"
#include "document/document_rendering.h"
#include "document/html_element.h"
#include "document/page_interaction.h"
#include "document/tree/element_range.h"
#include "forms/document_forms.h"
#include "forms/form_controls.h"
#include "forms/form_elements.h"
#include "forms/form_object.h"
#include "forms/form_values.h"
#include "forms/forms_string_ids.h"
#include "forms/validation/typed_value_checks.h"
#include "forms/validation/validation_patterns.h"
#include "forms/values/form_value_radio_check.h"
#include "forms/values/radio_groups.h"
#include "foundation/files/file_object.h"
#include "foundation/strings/ascii.h"
#include "foundation/strings/format.h"
#include "prefs/language/language_manager.h"
#include "script/es_native_regexp.h"

namespace torvi {
namespace {

using enum ElementType;
using enum Validity;

// Opening each file proves that it can be read now. The first path that is empty or fails ends the
// check with TypeMismatch alone, so the count is judged just for lists whose files all open.
ValidityFlags FormCheckFiles(const HtmlElement& element, WideView text) {
  int count = 0;
  for (const WideString& path : FormSplitFileList(text)) {
    FileObject file;
    if (path.empty() || IsError(file.Construct(path)) || IsError(file.Open(FILE_READ))) return TypeMismatch;
    IgnoreStatus(file.Close());
    ++count;
  }
  ValidityFlags flags;
  // A missing, unreadable or negative min sets no lower limit.
  const std::optional<double> min = NumberAttribute(element, HtmlAttr::Min);
  if (min && *min >= 0 && count < *min) flags.Set(RangeUnderflow);
  // Without max one file is allowed, and a smaller max is raised to 1. With max="3" four files
  // give RangeOverflow; with max="0" a single file still passes.
  const double max = std::max(NumberAttribute(element, HtmlAttr::Max).value_or(1), 1.0);
  if (count > max) flags.Set(RangeOverflow);
  return flags;
}

// An element without the attribute passes; a pattern that cannot be compiled passes too, through
// FormPatternMatchesWhole.
ValidityFlags FormCheckPattern(const HtmlElement& element, WideView value) {
  const std::optional<WideView> pattern = element.FindTextAttr(HtmlAttr::Pattern);
  return pattern && !FormPatternMatchesWhole(*pattern, value) ? PatternMismatch : ValidityFlags();
}

/// In UTF-16 units, as scripts count.
ValidityFlags FormCheckTooLong(const HtmlElement& element, WideView value) {
  // Zero or less means no limit. With maxlength 5, a text of six units fails, and a character that
  // takes a surrogate pair counts as two.
  const int maxlength = element.GetNumberAttr(HtmlAttr::Maxlength);
  return maxlength > 0 && static_cast<size_t>(maxlength) < value.size() ? TooLong : ValidityFlags();
}

// FormComputeValidity returns early for empty text, so an optional address left blank does not
// reach this pattern or the one for e-mail.
ValidityFlags FormCheckUrl(WideView value) {
  return FormPatternMatchesWhole(kAbsoluteIriPattern, value) ? ValidityFlags() : TypeMismatch;
}

ValidityFlags FormCheckEmail(WideView value) {
  return FormPatternMatchesWhole(kEmailPattern, value) ? ValidityFlags() : TypeMismatch;
}

// Types without a check of their own, such as plain text, reach FormCheckTypedValue and get no
// flags from it.
ValidityFlags CheckType(const HtmlElement& element, InputType type, WideView value) {
  using enum InputType;
  switch (type) {
    case File: return FormCheckFiles(element, value);
    case Url: return FormCheckUrl(value);
    case Email: return FormCheckEmail(value);
    default: return FormCheckTypedValue(element, type, value);
  }
}

/// The kinds whose only failure is a required control left unchosen.
ValidityFlags CheckChoice(const HtmlElement& element, const FormValue& value) {
  // The kind is tested first because the cast below relies on it.
  if (value.kind() != FormValueKind::RadioCheck || !element.GetBoolAttr(HtmlAttr::Required)) return {};
  const auto& check = static_cast<const FormValueRadioCheck&>(value);
  // One checked button satisfies a whole radio group, while a checkbox has to be checked itself.
  // The group's state is brought up to date by FormValidateControls before it asks.
  const bool chosen = element.GetInputType() == InputType::Radio ? check.GroupHasChecked() : check.IsChecked(element);
  return chosen ? ValidityFlags() : ValueMissing;
}

// KEYGEN is absent here although FormWillValidate lets it through, so FormValidateControls skips
// it at its second test.
bool IsValidationKind(const HtmlElement& element) { return element.IsAnyOf(Input, Select, Button, Textarea); }

bool IsNotLive(const HtmlElement& element) {
  return element.IsDisabled(nullptr) || ElementInRepetitionTemplate(element) || ElementIsInDatalist(element);
}

bool IsCheckable(const HtmlElement& element) {
  return ElementIsInput(element, {InputType::Checkbox, InputType::Radio});
}

// The parameter is put into the message's placeholder; the appended text is added after the
// placeholders are filled.
struct MessageChoice {
  StringId id;
  std::optional<WideString> parameter;
  WideString appended;
};

// The order of the tests is the priority of the messages, since one message is shown for a value
// that fails in several ways. TypeMismatch with TooLong, for example, is reported as a wrong type.
MessageChoice ChooseMessage(const HtmlElement& element, ValidityFlags flags) {
  using enum InputType;
  const bool is_input = element.IsMatchingType(Input);
  // Elements other than INPUT count as Text, so none of the messages for particular input types is
  // chosen for them.
  const InputType type = is_input ? element.GetInputType() : Text;
  const bool is_file = is_input && type == File;
  const auto attribute = [&](HtmlAttr attr) { return element.GetAttrAsText(attr); };
  if (flags.Has(CustomError))
    return {kStringValidationCustom, std::nullopt, Concat(u"\n", FormGetCustomValidityMessage(element).value_or(u""))};
  if (flags.Has(TypeMismatch)) {
    if (is_file) return {kStringValidationFileMissing};
    if (is_input && type == Url) return {kStringValidationUrl};
    if (is_input && type == Email) return {kStringValidationEmail};
    if (is_input && (type == Number || type == Range)) return {kStringValidationNumber};
    return {kStringValidationType};
  }
  if (flags.Has(RangeUnderflow))
    return {is_file ? kStringValidationTooFewFiles : kStringValidationUnderflow, attribute(HtmlAttr::Min)};
  if (flags.Has(RangeOverflow)) {
    // The fallback of 1 matches the limit that FormCheckFiles applies when max is missing.
    if (is_file) return {kStringValidationTooManyFiles, attribute(HtmlAttr::Max).value_or(u"1")};
    return {kStringValidationOverflow, attribute(HtmlAttr::Max)};
  }
  if (flags.Has(StepMismatch))
    return {is_input && type == Number ? kStringValidationNumberStep : kStringValidationStep,
            attribute(HtmlAttr::Step)};
  if (flags.Has(TooLong))
    return {is_file ? kStringValidationFileTooLong : kStringValidationTooLong,
            Format(u"%d", element.GetNumberAttr(HtmlAttr::Maxlength))};
  if (flags.Has(PatternMismatch)) {
    // The page's title can explain what the pattern wants; without one no empty line is added.
    const WideView title = element.GetTitle();
    return {kStringValidationPattern, std::nullopt, title.empty() ? WideString() : Concat(u"\n", title)};
  }
  // What remains is ValueMissing. Empty flags would end here too, so callers should ask for a
  // message after a failure.
  return {kStringValidationMissing};
}

}  // namespace

// For example, "a)|(b" compiles as "^(?:a)|(b)$" and finds "a" in "ab". That match has length 1
// and the value has 2, so the value is refused.
bool FormPatternMatchesWhole(WideView pattern, WideView value) {
  // Anchored and grouped, so that an alternative must cover the whole value and "a|ab" accepts "ab".
  // A pattern that does not compile, or a run cut short by the step limit, rejects nothing.
  EsNativeRegExp regexp;
  if (regexp.Compile(Concat(u"^(?:", pattern, u")$")) != STATUS_OK) return true;
  EsRegExpMatch match;
  if (regexp.Match(value, match) != STATUS_OK) return true;
  // The pattern can close the group itself ("a)|(b"), so the match found is checked to be the whole value.
  return !match.empty() && match[0] && match[0]->start == 0 && static_cast<size_t>(match[0]->length) == value.size();
}

// The custom error is looked at first, then the kind of value decides which checks follow. For
// text, an empty value takes a short path, and a filled one collects the flags of the pattern,
// length and type checks together.
ValidityFlags FormComputeValidity(const HtmlElement& element, std::optional<WideView> given) {
  ValidityFlags flags;
  if (!given && !FormGetCustomValidityMessage(element).value_or(u"").empty()) flags.Set(CustomError);
  const FormValue* value = element.GetFormValue();
  // Without a form value there is nothing to check but the custom error.
  if (!value) return flags;
  switch (value->kind()) {
    case FormValueKind::List:
    case FormValueKind::Keygen: return flags;
    case FormValueKind::RadioCheck: {
      // A missing choice is returned by itself and takes the place of a custom error found above.
      const ValidityFlags missing = CheckChoice(element, *value);
      return missing.IsEmpty() ? flags : missing;
    }
    default: break;
  }

  const bool is_textarea = element.IsMatchingType(Textarea);
  // A TEXTAREA has no input type of its own and is treated as text.
  const InputType type = is_textarea ? InputType::Text : element.GetInputType();
  const bool required = element.GetBoolAttr(HtmlAttr::Required);
  const bool plain_text = type == InputType::Text;
  // Nothing below could fail for such a field, so its text need not be fetched.
  if (plain_text && !required && !element.HasAttr(HtmlAttr::Pattern) && element.GetNumberAttr(HtmlAttr::Maxlength) <= 0)
    return flags;

  const WideString text = given ? WideString(*given) : value->GetValueText(element);
  // Pattern, length and type do not apply to an empty value: an optional e-mail field left blank
  // is valid. File inputs are still checked because min may ask for a number of files.
  if (text.empty()) {
    if (required) flags.Set(ValueMissing);
    if (type == InputType::File) flags.Set(FormCheckFiles(element, text));
    return flags;
  }
  using enum InputType;
  if (is_textarea || type == Text || type == Password || type == Url || type == Email)
    flags.Set(FormCheckPattern(element, text) | FormCheckTooLong(element, text));
  // The type's flags are added to those of pattern and length, so a value can fail in several ways
  // at once.
  if (!is_textarea) flags.Set(CheckType(element, type, text));
  return flags;
}

bool FormValidationApplies(const HtmlElement& element) { return IsValidationKind(element) && !IsNotLive(element); }

ValidityFlags FormGetValidity(DocumentParts*, const HtmlElement& element) {
  return FormValidationApplies(element) ? FormComputeValidity(element) : ValidityFlags();
}

// Checkboxes and radio buttons are checked here even when disabled or inside a template. Passing
// the value on also leaves the custom error out of the result.
ValidityFlags FormGetValidityForValue(const HtmlElement& element, WideView value) {
  return FormValidationApplies(element) || IsCheckable(element) ? FormComputeValidity(element, value) : ValidityFlags();
}

// This asks whether a control takes part when its form is validated, which is narrower than
// FormValidationApplies: a name is required, and hidden and read-only controls are left out.
bool FormWillValidate(DocumentParts* document, const HtmlElement& element, bool skip_form_test) {
  if (!skip_form_test && !FindFormOfElement(document, element)) return false;
  if (!element.HasAttr(HtmlAttr::Name)) return false;
  const bool is_input = element.IsMatchingType(Input);
  if (!(is_input && element.GetInputType() != InputType::Hidden) && !element.IsAnyOf(Select, Keygen, Button, Textarea))
    return false;
  if (is_input || element.IsMatchingType(Button)) {
    const InputType type = element.GetInputType();
    // Buttons that reset, run scripts or change repetition blocks submit no value to validate.
    if (type == InputType::Reset || type == InputType::PushButton || IsRepetitionButton(type)) return false;
  }
  return !element.IsDisabled(document) && !ElementInRepetitionTemplate(element) && !ElementIsInDatalist(element) &&
         !element.HasAttr(HtmlAttr::Readonly);
}

namespace {

/// Sends invalid to the control. A script may take it; otherwise its default action shows the message.
void FormFireInvalidEvent(FormValidationContext& context, HtmlElement& element) {
  DocumentEvents& events = DocumentContext(context.document).rendering->GetEvents();
  // The flag is set and not cleared here, so one handled event among several failing controls is
  // enough to make the submit wait.
  if (events.HandleEvent(DomEventType::Invalid, element, nullptr, {}, context.thread))
    context.scripts_run_handlers = true;
}

}  // namespace

// The loop does not end at the first failure: the result covers the whole form, and with
// fire_events each failing control gets its event. The caller reads context.scripts_run_handlers
// afterwards to learn whether handlers are running.
ValidityFlags FormValidateControls(FormValidationContext& context, const HtmlElement& form, ValidationReport report) {
  // Empty flags mean valid, so without a document the form counts as passing.
  if (!context.document) return {};
  // This must precede the loop, because FormShowValidationError refuses to show a message that is
  // not armed.
  if (report.arm_message) DocumentContext(context.document).forms->GetMarks().validation_message_armed = true;
  RadioGroupRecomputeForForm(*context.document, form);
  ValidityFlags result;
  FormControlIterator iterator(context.document, form);
  while (HtmlElement* control = iterator.Next()) {
    // The form test is skipped because the iterator already walks the controls of this form.
    if (!FormWillValidate(context.document, *control, true)) continue;
    if (!FormValidationApplies(*control) && !IsCheckable(*control)) continue;
    // The flags are taken before the event is sent, so what a handler changes in this control
    // counts at the next validation.
    const ValidityFlags flags = FormComputeValidity(*control);
    result.Set(flags);
    if (!flags.IsEmpty() && report.fire_events) FormFireInvalidEvent(context, *control);
  }
  return result;
}

WideString FormValidationMessage(const HtmlElement& element, ValidityFlags flags) {
  const MessageChoice choice = ChooseMessage(element, flags);
  WideString text(GetLanguageString(choice.id));
  // Texts that do not quote the value skip fetching it and fill in just the parameter, if there is
  // one.
  if (text.find(u"%1") != WideString::npos) {
    const FormValue* value = element.GetFormValue();
    WideString shown;
    // Lists and KEYGEN values leave the quoted text empty.
    if (value && value->kind() != FormValueKind::List && value->kind() != FormValueKind::Keygen) {
      shown = value->GetValueText(element);
      // The message about length speaks of the length, whatever else is wrong with the value.
      if (choice.id == kStringValidationTooLong || choice.id == kStringValidationFileTooLong)
        shown = Format(u"%d", static_cast<int>(shown.size()));
    }
    text = UniFormatPlaceholders(text, shown, choice.parameter.value_or(u""));
  } else if (choice.parameter) {
    text = UniFormatPlaceholders(text, {}, *choice.parameter);
  }
  // Joined last, so that a percent sign in the page's title or custom message is not read as a
  // placeholder.
  return text + choice.appended;
}

// STATUS_ERROR tells the caller that no message was shown: it was not armed, the control is valid
// by now, or the text is empty.
Status FormShowValidationError(DocumentParts& document, HtmlElement& element) {
  const DocumentContext context(&document);
  DocumentFormMarks& marks = context.forms->GetMarks();
  const ValidityFlags flags = FormGetValidity(&document, element);
  if (!marks.validation_message_armed || flags.IsEmpty()) return STATUS_ERROR;
  // Disarming lets the first failing control alone take the focus and show a message; the next
  // validation that asks for it arms the mark again.
  marks.validation_message_armed = false;
  if (PageInteraction* page = context.rendering->GetInteraction()) page->FocusElement(&element);

  const WideString text = FormValidationMessage(element, flags);
  if (text.empty()) return STATUS_ERROR;
  if (FormObject* object = element.GetFormObject()) object->ShowValidationMessage(text);
  return STATUS_OK;
}

namespace {

// The controls get the event before the form does.
void DispatchToFormAndControls(DocumentParts& document, HtmlElement& form, DomEventType type, EsThread* thread) {
  DocumentEvents& events = DocumentContext(&document).rendering->GetEvents();
  for (HtmlElement* control : FormControls(&document, form)) events.HandleEvent(type, *control, nullptr, {}, thread);
  events.HandleEvent(type, form, nullptr, {}, thread);
}

}  // namespace

void FormDispatchFormInput(DocumentParts& document, HtmlElement& form, EsThread* thread) {
  DispatchToFormAndControls(document, form, DomEventType::FormInput, thread);
}

void FormDispatchFormChange(DocumentParts& document, HtmlElement& form, EsThread* thread) {
  DispatchToFormAndControls(document, form, DomEventType::FormChange, thread);
}

std::optional<WideView> FormGetCustomValidityMessage(const HtmlElement& element) {
  return element.FindTextAttr(InternalAttr::CustomValidity);
}

// An empty message removes the attribute, which ends the custom error; FormComputeValidity treats
// a missing and an empty message alike.
void FormSetCustomValidityMessage(HtmlElement& element, WideView message) {
  if (message.empty())
    element.RemoveAttr(InternalAttr::CustomValidity);
  else
    element.SetAttr(InternalAttr::CustomValidity, AttrValue::Text(message));
}

}  // namespace torvi
