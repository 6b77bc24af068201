// Whether form controls hold acceptable values, and the message that says why one does not.
#pragma once

#include <cstdint>
#include <optional>

#include "foundation/containers/flags.h"
#include "foundation/status.h"
#include "foundation/strings/wide_string.h"

namespace torvi {

class EsThread;
class DocumentParts;
class HtmlElement;

/// The ways in which a value can fail. Scripts see the same bits through the validity object.
enum class Validity : uint32_t {
  TypeMismatch = 0x1,
  RangeUnderflow = 0x2,
  RangeOverflow = 0x4,
  StepMismatch = 0x8,
  TooLong = 0x10,
  PatternMismatch = 0x20,
  ValueMissing = 0x40,
  CustomError = 0x8000,
};
using ValidityFlags = Flags<Validity>;

/// The flags of the control's value, or of `value` in its place (which leaves the custom error out).
ValidityFlags FormComputeValidity(const HtmlElement& element, std::optional<WideView> value = std::nullopt);
/// Nothing for a control to which validation does not apply.
ValidityFlags FormGetValidity(DocumentParts* document, const HtmlElement& element);
/// For a value that an editor holds and has not stored yet.
ValidityFlags FormGetValidityForValue(const HtmlElement& element, WideView value);

/// Enabled INPUT, SELECT, BUTTON and TEXTAREA elements outside repetition templates and DATALIST.
bool FormValidationApplies(const HtmlElement& element);
/// Whether the control takes part in validation; unless `skip_form_test`, it must belong to a form.
bool FormWillValidate(DocumentParts* document, const HtmlElement& element, bool skip_form_test);

/// The state of validating one form: the thread that runs its invalid handlers, when it has any.
struct FormValidationContext {
  DocumentParts* document = nullptr;
  EsThread* thread = nullptr;
  bool scripts_run_handlers = false;  ///< An invalid handler runs now in a script thread.
};

/// What validating a form's controls tells the page and the user.
struct ValidationReport {
  bool fire_events = false;  ///< Each failing control gets an invalid event.
  bool arm_message = false;  ///< The first of them may show its message.
};

/// The OR of the flags of the form's controls.
ValidityFlags FormValidateControls(FormValidationContext& context, const HtmlElement& form, ValidationReport report);

/// Whether the pattern matches the whole of `value`. A pattern that does not compile, or a match that would take too
/// long, accepts.
bool FormPatternMatchesWhole(WideView pattern, WideView value);

/// The step grid of one type of control.
struct StepRules {
  double default_step = 1;
  bool whole_steps = false;    ///< A fractional step attribute falls back to the default.
  bool positive_step = false;  ///< So does a negative one.
};

/// Whether `value` lies on the grid from `base` in steps of the element's step attribute, or of the default step.
bool FormCheckStep(const HtmlElement& element, double value, double base, StepRules rules);

/// What the user is told of the first of `flags` that the control's value fails, in the language of the user.
WideString FormValidationMessage(const HtmlElement& element, ValidityFlags flags);

/// The message of a custom validity error; nullopt without one.
std::optional<WideView> FormGetCustomValidityMessage(const HtmlElement& element);
void FormSetCustomValidityMessage(HtmlElement& element, WideView message);

}  // namespace torvi
