// What the user has done to a document's controls, kept while history holds the document.

#include <algorithm>

#include "browsing/frames/frame_element.h"
#include "browsing/frames_document.h"
#include "document/frame_tree.h"
#include "document/html_element.h"
#include "document/tree/element_range.h"
#include "dom/threads/es_thread.h"
#include "dom/threads/script_scheduler.h"
#include "forms/document_form_marks.h"
#include "forms/form_elements.h"
#include "forms/saved_document_state.h"
#include "layout/interaction/html_document.h"

namespace torvi {
namespace {

/// Restores the values between the "change" handlers that they set off.
class FormChangeThread final : public EsThread {
 public:
  explicit FormChangeThread(std::function<bool()> restore) : restore_(std::move(restore)) {}
  Status Execute(int&) override {
    if (restore_()) SetFinished();
    return STATUS_OK;
  }

 private:
  std::function<bool()> restore_;
};

}  // namespace

void FramesDocument::SaveFormState() {
  SaveOwnFormState(false);
  for (FramesDocument* frame : frames_->GetDocuments()) frame->SaveFormState();
}

void FramesDocument::SaveOwnFormState(bool for_inline_frames) {
  if (form_state_ || !html_document_ || !IsParseComplete() || IsBeingDeleted()) return;
  const bool touched =
      !form_marks_->untouched || html_document_->GetCurrentElement() || html_document_->GetTextSelection();
  if (!touched && !(for_inline_frames && frames_->GetInlineFramesRoot())) return;
  form_state_ = SavedDocumentState::Save(*this);
}

void FramesDocument::SaveInlineFrames() {
  if (!frames_->GetInlineFramesRoot()) return;
  for (FrameElement* frame : frames_->GetInlineFramesRoot()->GetSubtree()) {
    HtmlElement* element = frame->GetElement();
    if (!element || !element->IsActual()) continue;
    frame->SetElement(nullptr);
    frame->DropViews();
    form_state_->SaveInlineFrame(*element, frames_->GetInlineFramesRoot()->RemoveChild(*frame));
  }
}

void FramesDocument::RestoreFormState() {
  if (!form_state_ || !html_document_) return;
  form_state_->RestoreFocusAndSelection(*this);
  if (AreScriptsEnabled()) {
    CreateChangeThread();
  } else {
    RestoreFormValues();
  }
}

void FramesDocument::RestoreDeferredFormState() {
  if (std::exchange(form_restore_deferred_, false)) RestoreFormState();
}

bool FramesDocument::RestoreFormValues() {
  if (form_state_ && form_state_->RestoreFormValues(*this)) form_state_.reset();
  return !form_state_;
}

void FramesDocument::CreateChangeThread() {
  if (change_thread_ || IsError(ConstructScriptEnvironment()) || !AreScriptsEnabled()) return;
  auto thread = std::make_unique<FormChangeThread>([this] { return RestoreFormValues(); });
  change_thread_ = thread.get();
  IgnoreStatus(GetScriptScheduler()->AddRunnable(std::move(thread)));
}

bool FramesDocument::FireRestoredChange(HtmlElement& element) {
  if (!HasEventHandler(&element, nullptr, DomEventType::Change)) return false;
  CreateChangeThread();
  return HandleEvent(DomEventType::Change, element, nullptr, {}, change_thread_.get());
}

bool FramesDocument::IsChangeThread(const EsThread* thread) const {
  if (!thread) return false;
  if (change_thread_ && thread->IsOrInterrupts(change_thread_.get())) return true;
  return std::ranges::any_of(frames_->GetDocuments(),
                             [thread](const FramesDocument* frame) { return frame->IsChangeThread(thread); });
}

void FramesDocument::ResetFormByNumber(int number) {
  if (!logical_document_) return;
  HtmlElement* form = FindElement(ActualSubtree(*GetDocRoot()), [&](const HtmlElement& element) {
    return element.IsAnyOf(ElementType::Form, ElementType::Isindex) && element.GetFormOwnerNumber(this) == number;
  });
  if (form) FormReset(*this, *form);
}

void FramesDocument::FocusPendingElement() {
  HtmlElement* element = form_marks_->autofocus_element;
  if (!element || !element->GetFormObject() || !html_document_) return;
  form_marks_->autofocus_element = nullptr;
  html_document_->FocusElement(element);
}

}  // namespace torvi
