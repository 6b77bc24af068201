// What the user has done to a document's controls, kept while history holds the document, and the setup that the
// controls wait for.

#include "forms/document_forms.h"

#include <algorithm>

#include "document/document_context.h"
#include "document/document_events.h"
#include "document/document_frame_tree.h"
#include "document/document_load_state.h"
#include "document/document_rendering.h"
#include "document/document_script_host.h"
#include "document/html_element.h"
#include "document/page_interaction.h"
#include "document/scripts/script_step.h"
#include "document/tree/element_range.h"
#include "forms/form_elements.h"
#include "forms/saved_document_state.h"

namespace torvi {

DocumentForms::DocumentForms(DocumentParts& document) : document_(document) {}

DocumentForms::~DocumentForms() = default;

// Frames are reached by recursion: each frame's document saves itself and then its own frames. The
// false leaves out an untouched document even when it has inline frames, but its frames are still
// visited.
void DocumentForms::SaveFormState() {
  SaveOwnFormState(false);
  for (DocumentParts* frame : DocumentContext(&document_).rendering->GetFrameTree().GetDocumentParts())
    DocumentContext(frame).forms->SaveFormState();
}

void DocumentForms::SaveOwnFormState(bool for_inline_frames) {
  const DocumentContext context(&document_);
  const PageInteraction* page = context.rendering->GetInteraction();
  // A state that is already held is not overwritten, so a new save needs ForgetSavedState first. A
  // document that is still being parsed is left out too.
  if (saved_state_ || !page || !context.loading->IsParseComplete() || context.rendering->IsBeingDeleted()) return;
  // A current element or a started selection counts as touched even when no value changed, because
  // the restore brings back focus and selection as well as values.
  const bool touched = !marks_.untouched || page->GetCurrentElement() || page->HasSelectionStarted();
  if (!touched && !(for_inline_frames && context.rendering->GetFrameTree().HasInlineFrames())) return;
  saved_state_ = SavedDocumentState::Save(document_);
}

void DocumentForms::DropSavedState() { ForgetSavedState(); }

void DocumentForms::ForgetSavedState() {
  saved_state_.reset();
  DocumentContext(&document_).rendering->GetFrameTree().DropSavedInlineFrames();
}

// Focus and selection come back at once. With scripts enabled the values wait for a script step,
// otherwise they are set before this returns.
void DocumentForms::RestoreFormState() {
  const DocumentContext context(&document_);
  if (!saved_state_ || !context.rendering->GetInteraction()) return;
  saved_state_->RestoreFocusAndSelection(document_);
  if (context.scripts->AreScriptsEnabled()) {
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
  // The flag is cleared before the restore starts, so a second call, or one made during the
  // restore, does nothing.
  if (std::exchange(restore_deferred_, false)) RestoreFormState();
}

// True means that nothing is left to restore, which includes never having had a saved state. While
// the saved state reports unfinished work it is kept, and the false goes back to the script step.
bool DocumentForms::RestoreFormValues() {
  if (saved_state_ && saved_state_->RestoreFormValues(document_)) ForgetSavedState();
  return !saved_state_;
}

void DocumentForms::CreateChangeThread() {
  DocumentScriptHost& scripts = *DocumentContext(&document_).scripts;
  // A step that still exists is reused, so calls from RestoreFormState and FireRestoredChange do
  // not queue a second one.
  if (change_step_ || IsError(scripts.ConstructScriptEnvironment()) || !scripts.AreScriptsEnabled()) return;
  // The values are restored between the "change" handlers that they set off.
  change_step_ = scripts.QueueScriptStep([this] { return RestoreFormValues(); });
}

// The step is made sure of before the event goes out, so that the handlers can be given its
// thread; if none could be made, they get null. An element without a "change" handler costs no
// step at all.
bool DocumentForms::FireRestoredChange(HtmlElement& element) {
  DocumentEvents& events = DocumentContext(&document_).rendering->GetEvents();
  if (!events.HasEventHandler(&element, nullptr, DomEventType::Change)) return false;
  CreateChangeThread();
  return events.HandleEvent(DomEventType::Change, element, nullptr, {},
                            change_step_ ? change_step_->thread() : nullptr);
}

bool DocumentForms::IsChangeThread(const EsThread* thread) const {
  if (!thread) return false;
  if (change_step_ && DocumentContext(&document_).scripts->IsOrInterrupts(*thread, *change_step_->thread()))
    return true;
  return std::ranges::any_of(
      DocumentContext(&document_).rendering->GetFrameTree().GetDocumentParts(),
      [thread](DocumentParts* frame) { return DocumentContext(frame).forms->IsChangeThread(thread); });
}

void DocumentForms::ResetFormByNumber(int number) {
  const DocumentContext context(&document_);
  if (!context.logical_document) return;
  // An Isindex element matches by its number just as a Form does. When no element has the number,
  // nothing is reset.
  HtmlElement* form = FindElement(ActualSubtree(*context.rendering->GetDocRoot()), [&](const HtmlElement& element) {
    return element.IsAnyOf(ElementType::Form, ElementType::Isindex) && element.GetFormOwnerNumber(&document_) == number;
  });
  if (form) FormReset(document_, *form);
}

void DocumentForms::QueueFormSetup(std::function<void()> task) {
  setup_tasks_.push_back(std::move(task));
  DocumentContext(&document_).loading->PostHousekeeping();
}

void DocumentForms::RunSetupTasks() {
  // The list is emptied before the first task runs, so a task that queues another adds to a fresh
  // list, not to the one being walked.
  for (const auto& task : std::exchange(setup_tasks_, {})) task();
}

void DocumentForms::FocusPendingElement() {
  HtmlElement* element = marks_.autofocus_element;
  PageInteraction* page = DocumentContext(&document_).rendering->GetInteraction();
  // The mark stays while the element has no form object or the page no interaction, so a later
  // call can still focus it.
  if (!element || !element->GetFormObject() || !page) return;
  // Cleared before the focus moves, so that a call coming back here meanwhile finds nothing to do.
  marks_.autofocus_element = nullptr;
  page->FocusElement(element);
}

void DocumentForms::ForgetTree() {
  setup_tasks_.clear();
  // Fresh marks also reset the change counter, the flags and the radio groups, so the document
  // counts as untouched again. The saved state is kept.
  marks_ = {};
}

}  // namespace torvi
