#pragma once

#include <functional>
#include <memory>

#include "document/document_tab.h"
#include "foundation/containers/weak.h"
#include "foundation/status.h"
#include "foundation/strings/wide_string.h"

namespace torvi {

class DocumentProfile;
class ElementScriptEnvironment;
class EsThread;
class ScriptElementList;
class ScriptStep;

/// The document as its tree, attributes and scripts reach the script environment: made when the first script or
/// handler needs it, unless the tab runs no scripts, and the message console that their failures are written to.
class DocumentScriptHost {
 public:
  /// Messages and archives come from anybody: what they hold is shown, never run.
  static bool ScriptingAllowed(const DocumentTab& window) { return !window.HasContextContent(); }

  /// Null until the environment has been made.
  virtual ElementScriptEnvironment* GetDomEnvironment() const = 0;
  /// Fails when the tab runs no scripts.
  virtual Status ConstructScriptEnvironment() = 0;
  virtual bool AreScriptsEnabled() const = 0;
  /// Whether scripts may run in the document at all: its address, its tab and its host's preferences allow them.
  virtual bool IsScriptingAllowed() const = 0;
  /// Queues `run` as a script step of the document, behind the threads queued already. Empty when the document has
  /// no scheduler, or once the step has ended.
  virtual Weak<ScriptStep> QueueScriptStep(std::function<bool()> run) = 0;
  /// Whether `thread` is `other`, or runs in front of it, directly or in front of a thread that does.
  virtual bool IsOrInterrupts(const EsThread& thread, const EsThread& other) const = 0;
  /// The element whose change event `thread` carries, or that a thread it runs in front of carries; null when none.
  virtual HtmlElement* GetChangeEventTarget(const EsThread& thread) const = 0;
  /// Whether a link may be followed or a form submitted now: not while the scripts have queued an action that would
  /// end the document.
  virtual bool AllowsDefaultAction() const = 0;
  /// The list that queues and runs the SCRIPT elements of a document of this frame and takes what its scripts write.
  virtual std::unique_ptr<ScriptElementList> MakeScriptElementList(DocumentProfile& document) const = 0;
  /// Writes to the message console, under the document's address.
  virtual void PostConsoleMessage(WideView text, WideView more = {}) const = 0;

 protected:
  ~DocumentScriptHost() = default;
};

}  // namespace torvi
