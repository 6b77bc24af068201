#include "browsing/documents/form_submit_confirmation.h"

#include <utility>

#include "browsing/frames_document.h"
#include "browsing/tab.h"
#include "dom/threads/es_thread.h"

namespace torvi {

FormSubmitConfirmation::FormSubmitConfirmation(EsThread* thread, Submit submit)
    : thread_(thread), submit_(std::move(submit)) {}

FormSubmitConfirmation::~FormSubmitConfirmation() { ReleaseThread(); }

void FormSubmitConfirmation::Ask(const FramesDocument& source, const Url& target) {
  const SecurityLevel level = source.GetUrl().GetSecurityLevel();
  const FormSubmitNotice request{
      .target_address = target.UniName(NameForm::Display),
      .source_address = source.GetUrl().UniName(NameForm::Display),
      .plain_target = target.GetScheme() == SchemeType::Http,
      .source_security = level == SecurityLevel::Unknown ? SecurityMode::Unknown : static_cast<SecurityMode>(level)};

  holds_thread_ = static_cast<bool>(thread_);
  if (holds_thread_) thread_->Block(EsThread::BlockType::UserInteraction);
  Tab& window = *source.GetTab();
  window.GetListener().OnFormSubmit(window.GetCommander(), request, [self = Weak(this)](bool yes) {
    if (self) self->OnAnswer(yes);
  });
}

void FormSubmitConfirmation::OnAnswer(bool yes) {
  ReleaseThread();
  if (const Submit submit = std::exchange(submit_, nullptr); submit && yes) submit(thread_.get());
}

void FormSubmitConfirmation::ReleaseThread() {
  if (std::exchange(holds_thread_, false) && thread_)
    IgnoreStatus(thread_->Unblock(EsThread::BlockType::UserInteraction));
}

}  // namespace torvi
