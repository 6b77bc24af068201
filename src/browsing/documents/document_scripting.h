#pragma once

#include <memory>
#include <string_view>

#include "browsing/document_script_environment.h"
#include "document/document_script_host.h"
#include "document/link_target.h"
#include "foundation/status.h"
#include "foundation/strings/wide_string.h"

namespace torvi {

class DocumentScriptThreads;
class EsThread;
class FramesDocument;
class Url;

/// The choices of DocumentScripting::MaybeCreateScriptEnvironment.
struct ScriptEnvironmentOptions {
  bool force = false;  ///< Even before the parser has made the root element.
};

/// How DocumentScripting::ExecuteJavascriptUrl reads and runs the address.
struct JavascriptUrlRun {
  bool user_action = false;
  bool force_utf8 = false;  ///< Decode the script as UTF-8 whatever the document's charset.
};

/// The script side of one document: its environment, made only when something needs it, whether scripts keep the
/// document busy, and the document that a script writes in its place.
class DocumentScripting final : public DocumentScriptHost {
 public:
  explicit DocumentScripting(FramesDocument& document);
  DocumentScripting(const DocumentScripting&) = delete;
  DocumentScripting& operator=(const DocumentScripting&) = delete;
  ~DocumentScripting();

  DocumentScriptEnvironment* GetDomEnvironment() const override { return environment_.get(); }
  /// Fails when the window runs no scripts.
  Status ConstructScriptEnvironment() override;
  /// Makes the environment at once when the user's own scripts are to run on every page.
  void MaybeCreateScriptEnvironment(ScriptEnvironmentOptions options);
  /// Without `destroy` only the running and runnable threads go.
  void ReleaseScriptEnvironment(bool destroy);
  bool AreScriptsEnabled() const override;
  bool IsScriptingAllowed() const override;
  bool AllowsDefaultAction() const override;
  /// Null while there is no environment.
  DocumentScriptThreads* GetScriptThreads() const;
  Weak<ScriptStep> QueueScriptStep(std::function<bool()> run) override;
  bool IsOrInterrupts(const EsThread& thread, const EsThread& other) const override;
  HtmlElement* GetChangeEventTarget(const EsThread& thread) const override;
  std::unique_ptr<ScriptElementList> MakeScriptElementList(DocumentProfile& document) const override;
  void PostConsoleMessage(WideView text, WideView more = {}) const override;

  /// Scripts of the document or of its frames run or wait to run, or a document is being written in its place.
  bool IsBusy() const;
  /// Whether scripts of the document or of its frames run or wait to run; with `counting_timeouts`, also timeouts that
  /// are not due yet.
  bool HasScriptWork(bool counting_timeouts) const;
  /// A request that a script of the document or of its frames made, such as an XMLHttpRequest, is still loading, so
  /// that its handlers have yet to run.
  bool HasScriptRequestsLoading() const;
  /// The scheduler has run out of work: reflows put off for the scripts are due now.
  void OnScriptsIdle();
  Status RunScriptText(WideView text);
  Status ExecuteJavascriptUrl(const Url& url, JavascriptUrlRun run, EsThread* thread = nullptr,
                              LinkDisposition disposition = {});

  /// document.open, write and close. A writer of another document waits after open until the new document is shown,
  /// but writes on at once when a write opened it.
  Status OpenScriptDocument(FramesDocument& caller, EsThread* thread, bool replace, std::string_view content_type,
                            bool writes_at_once = false);
  /// STATUS_NO_MEMORY when the text could not be kept or parsed for want of memory; STATUS_ERROR when it went nowhere.
  [[nodiscard]] Status WriteScriptDocument(FramesDocument& caller, EsThread* thread, WideView text, bool close);
  void CloseScriptDocument(EsThread* thread);
  /// The document that a script is writing in place of this one, and the one this one is written in place of.
  FramesDocument* GetReplacedBy() const { return replaced_by_; }
  FramesDocument* GetReplaces() const { return replaces_; }
  void SetReplacedBy(FramesDocument* document);
  void SetReplaces(FramesDocument* document) { replaces_ = document; }

  /// The document is shown again: a document written in its place no longer is, and the scheduler runs again.
  void OnShown();
  /// The document stops being shown: its threads stop, unless they write a document in its place.
  void OnHidden();
  /// The document's address changed, by a redirection or a script.
  void OnUrlChanged();
  /// The element tree goes: the environment lets go of its nodes.
  void OnTreeDeleted();

 private:
  void DiscardEnvironment();

  FramesDocument& document_;
  std::unique_ptr<DocumentScriptEnvironment> environment_;
  FramesDocument* replaced_by_ = nullptr;
  FramesDocument* replaces_ = nullptr;
  bool creating_environment_ = false;
  /// Set while the idle scheduler re-posts the reflows that waited for it, which must not see it as busy.
  bool checking_busy_ = false;
};

}  // namespace torvi
