/*
 * Holds a form submission while the window's listener puts the question, then releases the waiting
 * script and submits only on a yes.
 */
#include "browsing/documents/form_submit_confirmation.h"

#include <utility>

#include "browsing/frames_document.h"
#include "browsing/tab.h"

namespace torvi {

FormSubmitConfirmation::FormSubmitConfirmation(EsThread* thread, Submit submit)
    : script_(thread ? EsThreadAccess::Get().HoldForUser(*thread) : nullptr), submit_(std::move(submit)) {}

FormSubmitConfirmation::~FormSubmitConfirmation() = default;

void FormSubmitConfirmation::Ask(const FramesDocument& source, const Url& target) {
  const SecurityLevel level = source.GetUrl().GetSecurityLevel();
  const FormSubmitNotice request{
      .target_address = target.UniName(NameForm::Display),
      .source_address = source.GetUrl().UniName(NameForm::Display),
      .plain_target = target.GetScheme() == SchemeType::Http,
      .source_security = level == SecurityLevel::Unknown ? SecurityMode::Unknown : static_cast<SecurityMode>(level)};

  Tab& window = *source.GetTab();
  window.GetListener().OnFormSubmit(window.GetCommander(), request, [self = Weak(this)](bool yes) {
    if (self) self->OnAnswer(yes);
  });
}

void FormSubmitConfirmation::OnAnswer(bool yes) {
  // The script is released on either answer, and before the submission runs.
  if (script_) script_->Release();
  // Emptying submit_ first makes a second answer do nothing, and the local copy stays alive
  // through the call. A submission made without a script passes null.
  if (const Submit submit = std::exchange(submit_, nullptr); submit && yes) submit(script_ ? script_->Get() : nullptr);
}

}  // namespace torvi
