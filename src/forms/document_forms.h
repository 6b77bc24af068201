#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "forms/document_form_marks.h"
#include "foundation/containers/weak.h"

namespace torvi {

class EsThread;
class FrameElement;
class DocumentParts;
class HtmlElement;
class SavedDocumentState;
class ScriptStep;

/// The forms of one document: the marks that the controls leave on it, the values that history saved when the
/// document was left and gives back when it is shown again, the setup that waits for the message loop, and the thread
/// that restores values between the "change" handlers they set off.
class DocumentForms {
 public:
  explicit DocumentForms(DocumentParts& document);
  DocumentForms(const DocumentForms&) = delete;
  DocumentForms& operator=(const DocumentForms&) = delete;
  ~DocumentForms();

  DocumentFormMarks& GetMarks() { return marks_; }
  const DocumentFormMarks& GetMarks() const { return marks_; }

  /// Saves what the user did to this document and to the documents of its frames.
  void SaveFormState();
  /// Saves this document's controls, unless they are saved already or untouched. `for_inline_frames` saves them
  /// anyway when the document has inline frames, whose documents are kept with the state.
  void SaveOwnFormState(bool for_inline_frames);
  /// Whether history keeps a state of the page, with which its inline frames are kept too.
  bool HasSavedState() const { return saved_state_ != nullptr; }
  /// The controls hold what the user left in them, so the saved state has served.
  void DropSavedState();

  void RestoreFormState();
  /// The load event has run; a handler that took it may build the very controls that have values waiting, so the
  /// restore then waits for the next script environment's start.
  void RestoreAfterLoadEvent(bool taken_by_script);
  void RestoreDeferredFormState();
  void CancelDeferredRestore() { restore_deferred_ = false; }
  /// Tells scripts of a value that history restored. True when one is now running.
  bool FireRestoredChange(HtmlElement& element);
  /// Whether the thread restores values here or in a frame, or interrupts the one that does.
  bool IsChangeThread(const EsThread* thread) const;

  void ResetFormByNumber(int number);
  /// Runs `task` from the message loop, unless the document's tree has gone by then.
  void QueueFormSetup(std::function<void()> task);
  void RunSetupTasks();
  void FocusPendingElement();
  /// The tree is gone: the marks name none of its elements, and no setup waits for it.
  void ForgetTree();

 private:
  bool RestoreFormValues();
  /// The saved state goes, and the inline frames kept with it.
  void ForgetSavedState();
  void CreateChangeThread();

  DocumentParts& document_;
  DocumentFormMarks marks_;
  std::unique_ptr<SavedDocumentState> saved_state_;
  std::vector<std::function<void()>> setup_tasks_;
  Weak<ScriptStep> change_step_;
  bool restore_deferred_ = false;
};

}  // namespace torvi
