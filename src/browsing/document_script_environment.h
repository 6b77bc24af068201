#pragma once

#include <memory>

#include "document/dom_event_data.h"
#include "document/element_script_environment.h"
#include "document/link_target.h"
#include "foundation/singleton.h"
#include "foundation/status.h"
#include "foundation/strings/wide_string.h"

namespace torvi {

class DocumentProfile;
class DocumentScriptThreads;
class EsThread;
class FramesDocument;
class ScriptElementList;
class Url;

/// How a javascript: address is run.
struct JavascriptUrlOptions {
  bool writes_document = true;  ///< A result replaces the document.
  bool user_action = false;
  LinkDisposition disposition{};
};

/// The script environment of a document as the document itself drives it: its threads, its events, the javascript:
/// addresses and the text it runs, and the origin that its scripts have. The DOM's environment implements it; the
/// document's scripting makes it through DocumentScriptMaker and lets it go by Discard.
class DocumentScriptEnvironment : public ElementScriptEnvironment {
 public:
  virtual ~DocumentScriptEnvironment() = default;

  /// The document lets go of the environment when it is unloaded: its threads are removed and its runtime is marked
  /// closed, which deletes the environment once the collector frees it.
  virtual void Discard() = 0;
  /// Stops the loads and transformations that scripts started: the document stops or goes.
  virtual void BeforeUnload() = 0;
  /// A request that a script made, such as an XMLHttpRequest, is still loading.
  virtual bool HasRunningLoads() const = 0;
  virtual DocumentScriptThreads& GetScriptThreads() = 0;
  /// Lets go of every node and listener, before the tree is deleted.
  virtual void ReleaseNodes() = 0;
  virtual void OnUrlChanged() = 0;
  /// The address that gives the document's scripts their origin, and the host as document.domain has left it.
  virtual const Url& GetOriginUrl() const = 0;
  virtual WideView GetDomain() const = 0;

  /// True when a script took the event; the default action then runs when the script is done.
  virtual bool HandleEvent(const DomEventData& event, EsThread* interrupted = nullptr) = 0;
  /// Whether a page at `source` may run a javascript: address in this document.
  virtual bool MayRunJavascriptUrl(const Url& source) const = 0;
  virtual Status RunJavascriptUrl(WideView text, const Url& url, JavascriptUrlOptions options,
                                  EsThread* interrupted) = 0;
  virtual Status Evaluate(WideView text) = 0;
};

/// Makes the script side of a frames document: its environment, and the list that runs its SCRIPT elements. The DOM's
/// manager of the script engine implements it while the engine's module runs.
class DocumentScriptMaker : public Singleton<DocumentScriptMaker> {
 public:
  /// Null when scripts may not run in the document, or memory ran out.
  virtual std::unique_ptr<DocumentScriptEnvironment> MakeEnvironment(FramesDocument& document) = 0;
  virtual std::unique_ptr<ScriptElementList> MakeScriptElementList(DocumentProfile& document) = 0;

 protected:
  DocumentScriptMaker() = default;
  ~DocumentScriptMaker() = default;
};

}  // namespace torvi
