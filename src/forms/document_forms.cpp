// What the user has done to a document's controls, kept while history holds the document, and the setup that the
// controls wait for.

#include "forms/document_forms.h"

#include <algorithm>

#include "browsing/frames/frame_element.h"
#include "browsing/frames_document.h"
#include "document/frame_tree.h"
#include "document/html_element.h"
#include "document/tree/element_range.h"
#include "dom/threads/es_thread.h"
#include "dom/threads/script_scheduler.h"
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

DocumentForms::DocumentForms(FramesDocument& document) : document_(document) {}

DocumentForms::~DocumentForms() = default;

void DocumentForms::SaveFormState() {
  SaveOwnFormState(false);
  for (FramesDocument* frame : document_.GetFrameTree().GetDocuments()) frame->GetForms().SaveFormState();
}

void DocumentForms::SaveOwnFormState(bool for_inline_frames) {
  const HtmlDocument* page = document_.GetHtmlDocument();
  if (saved_state_ || !page || !document_.IsParseComplete() || document_.IsBeingDeleted()) return;
  const bool touched = !marks_.untouched || page->GetCurrentElement() || page->GetTextSelection();
  if (!touched && !(for_inline_frames && document_.GetFrameTree().GetInlineFramesRoot())) return;
  saved_state_ = SavedDocumentState::Save(document_);
}

void DocumentForms::SaveInlineFrames() {
  FrameElement* root = document_.GetFrameTree().GetInlineFramesRoot();
  if (!saved_state_ || !root) return;
  for (FrameElement* frame : root->GetSubtree()) {
    HtmlElement* element = frame->GetElement();
    if (!element || !element->IsActual()) continue;
    frame->SetElement(nullptr);
    frame->DropViews();
    saved_state_->SaveInlineFrame(*element, root->RemoveChild(*frame));
  }
}

std::unique_ptr<FrameElement> DocumentForms::TakeSavedInlineFrame(const HtmlElement& element) {
  return saved_state_ ? saved_state_->TakeInlineFrame(element) : nullptr;
}

void DocumentForms::DropSavedState() { saved_state_.reset(); }

void DocumentForms::RestoreFormState() {
  if (!saved_state_ || !document_.GetHtmlDocument()) return;
  saved_state_->RestoreFocusAndSelection(document_);
  if (document_.AreScriptsEnabled()) {
    CreateChangeThread();
  } else {
    RestoreFormValues();
  }
}

void DocumentForms::RestoreAfterLoadEvent(bool taken_by_script) {
  restore_deferred_ = taken_by_script;
  if (!taken_by_script) RestoreFormState();
}

void DocumentForms::RestoreDeferredFormState() {
  if (std::exchange(restore_deferred_, false)) RestoreFormState();
}

bool DocumentForms::RestoreFormValues() {
  if (saved_state_ && saved_state_->RestoreFormValues(document_)) saved_state_.reset();
  return !saved_state_;
}

void DocumentForms::CreateChangeThread() {
  if (change_thread_ || IsError(document_.ConstructScriptEnvironment()) || !document_.AreScriptsEnabled()) return;
  auto thread = std::make_unique<FormChangeThread>([this] { return RestoreFormValues(); });
  change_thread_ = thread.get();
  IgnoreStatus(document_.GetScriptScheduler()->AddRunnable(std::move(thread)));
}

bool DocumentForms::FireRestoredChange(HtmlElement& element) {
  if (!document_.HasEventHandler(&element, nullptr, DomEventType::Change)) return false;
  CreateChangeThread();
  return document_.HandleEvent(DomEventType::Change, element, nullptr, {}, change_thread_.get());
}

bool DocumentForms::IsChangeThread(const EsThread* thread) const {
  if (!thread) return false;
  if (change_thread_ && thread->IsOrInterrupts(change_thread_.get())) return true;
  return std::ranges::any_of(document_.GetFrameTree().GetDocuments(), [thread](const FramesDocument* frame) {
    return frame->GetForms().IsChangeThread(thread);
  });
}

void DocumentForms::ResetFormByNumber(int number) {
  if (!document_.GetLogicalDocument()) return;
  HtmlElement* form = FindElement(ActualSubtree(*document_.GetDocRoot()), [&](const HtmlElement& element) {
    return element.IsAnyOf(ElementType::Form, ElementType::Isindex) && element.GetFormOwnerNumber(&document_) == number;
  });
  if (form) FormReset(document_, *form);
}

void DocumentForms::QueueFormSetup(std::function<void()> task) {
  setup_tasks_.push_back(std::move(task));
  document_.PostHousekeeping();
}

void DocumentForms::RunSetupTasks() {
  for (const auto& task : std::exchange(setup_tasks_, {})) task();
}

void DocumentForms::FocusPendingElement() {
  HtmlElement* element = marks_.autofocus_element;
  HtmlDocument* page = document_.GetHtmlDocument();
  if (!element || !element->GetFormObject() || !page) return;
  marks_.autofocus_element = nullptr;
  page->FocusElement(element);
}

void DocumentForms::ForgetTree() {
  setup_tasks_.clear();
  marks_ = {};
}

}  // namespace torvi
