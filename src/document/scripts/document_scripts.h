#pragma once

#include <list>
#include <memory>
#include <unordered_set>
#include <vector>

#include "document/document_profile.h"

namespace torvi {

class ElementScriptEnvironment;
class EsThread;
class ScriptElementList;
enum class ScriptStart;

/// Runs the SCRIPT elements of one document in order, and tells the parser when to wait for them.
///
/// With "Delayed Script Execution" the parser does not wait: scripts are queued, what follows them is inserted
/// provisionally, and a script that writes makes the parser take that back and go on from the script.
class DocumentScripts {
 public:
  enum class RunResult { NotRun, Running };

  explicit DocumentScripts(DocumentProfile& profile);
  ~DocumentScripts();

  /// Null for a document that no frame shows, which runs no scripts.
  ScriptElementList* elements() const { return elements_.get(); }
  /// Whether the parser must wait for a script.
  bool IsBlockingParser() const;
  bool HasPendingScripts() const { return !pending_.empty(); }
  /// Whether what the parser inserts now is provisional.
  bool IsParsingAhead() const { return HasPendingScripts(); }
  bool running_pending() const { return running_pending_; }
  /// Whether the last script was of a type that cannot be run, so that NOSCRIPT content is shown.
  bool script_skipped() const { return script_skipped_; }
  void set_script_skipped(bool skipped) { script_skipped_ = skipped; }

  /// Runs a complete SCRIPT, or starts to load it. `thread` is the script that inserted it, if any.
  RunResult RunScript(HtmlElement& script, EsThread* thread = nullptr);
  /// The same for a SCRIPT that has entered the tree, or has been given its text there. When a script of this
  /// document put it there, an inline one runs before that script goes on, as a written one does.
  RunResult RunInsertedScript(HtmlElement& script);
  /// The same for the HTML parser, which has read `text_offset` characters; this may queue the script.
  void RunParsedScript(HtmlElement& script, size_t text_offset);
  /// The source of an external script has arrived.
  void ScriptLoaded(HtmlElement& script);
  /// A queued script has ended, or will not run.
  void ScriptDone(HtmlElement& script);
  /// The user's script held the element back before it ran or loaded: it never will, and the page goes on past it.
  [[nodiscard]] Status CancelScript(HtmlElement& script);
  /// The document has been loaded: runs the queued scripts.
  void ResumePendingScripts();
  void RunPendingScripts();
  void ClearPendingScripts();
  /// The running queued script has written text: takes back what was parsed after it.
  void ResumeAfterScript();
  void ElementRemoved(HtmlElement& script);
  /// Whether the SCRIPT has started and is done with, neither running nor waiting, or was declined as it entered and
  /// has not changed since, so that it leaving the tree and entering it again changes nothing.
  bool IsSettled(const HtmlElement& script) const;

 private:
  /// A queued script, and the state of the parse when it was met.
  struct PendingScript {
    HtmlElement* element;
    bool ready;
    bool content_seen;
    size_t text_offset;
    DocumentProfile::FormNumbering forms;
  };

  bool ScriptsAreDelayed() const;
  ElementScriptEnvironment* EnabledEnvironment() const;
  RunResult Decline(HtmlElement& script);
  /// Once for each address in a document.
  void ReportNotLoaded(const Url& url);
  void Dequeue(HtmlElement& script);
  RunResult RunSource(HtmlElement& script);
  ScriptStart CompileSource(HtmlElement& script, bool vbscript);
  ScriptStart RunPrecompiledSource(HtmlElement& script);
  RunResult LoadExternalScript(HtmlElement& script);
  void ReadScriptSource(HtmlElement& script);
  void FinishProvisionalElements(HtmlElement& first, const HtmlElement* stop);
  void RemoveProvisionalElements(const HtmlElement& script);
  /// An inline frame parsed ahead waits with its load until it is part of the document.
  void LoadDeferredFrame(const HtmlElement& iframe);
  void ResettleSelect(HtmlElement& select);

  DocumentProfile& profile_;
  std::unique_ptr<ScriptElementList> elements_;
  std::list<PendingScript> pending_;
  std::vector<Url> script_urls_;
  std::unordered_set<Url> unloaded_urls_;
  bool delay_ended_ = false;
  bool running_pending_ = false;
  bool script_skipped_ = false;
};

}  // namespace torvi
