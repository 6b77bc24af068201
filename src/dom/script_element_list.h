#pragma once

#include <memory>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "document/scripts/script_types.h"
#include "foundation/containers/list.h"
#include "foundation/status.h"
#include "foundation/strings/wide_string.h"

namespace torvi {

class DocumentProfile;
class EsProgram;
class EsThread;
class HtmlElement;
class ScriptElementEntry;

/// Whether a script element's code was handed to the scheduler.
enum class ScriptStart { NotStarted, Started, NoMemory };

/// The SCRIPT elements of one document that are registered and not yet finished, and the text that running scripts
/// write into the document. It decides the order in which scripts run, holds the parser while a script is pending,
/// hands it the written text at the parse position, and blocks a writing script until its text has been parsed.
class ScriptElementList {
 public:
  explicit ScriptElementList(DocumentProfile& profile);
  ~ScriptElementList();

  DocumentProfile& profile() const { return profile_; }

  /// Registers an element that the parser has finished. `writer` is the thread whose written text held it.
  Status AddScriptElement(HtmlElement& script, bool external, EsThread* writer);
  /// The element will not run.
  Status RemoveScriptElement(HtmlElement& script);
  /// The thread in front of which the user-script events for the element run.
  EsThread* FindInterruptTarget(HtmlElement& script) const;
  /// Compiles the source pieces and starts the element's thread.
  ScriptStart CompileAndRun(HtmlElement& script, std::span<const WideView> pieces, bool want_exceptions);
  /// Reads a precompiled script file and starts the element's thread with its program. A file that is malformed or
  /// was made for another engine runs nothing and is reported to the message console.
  ScriptStart RunPrecompiled(HtmlElement& script, std::string_view file);
  ScriptStart StartScript(HtmlElement& script, std::unique_ptr<EsProgram> program, bool want_exceptions);

  // Written text.
  /// A script wrote text, with a line break after it when `newline`.
  Status Write(EsThread* thread, WideView text, bool newline);
  /// The parser took `count` characters of the text that TakeWrittenText handed it; `finished` when none is left.
  Status TextConsumed(size_t count, bool& finished);

  /// The window's stop command: no new script is compiled, and the load stops when the last entry goes.
  void Stop(EsThread* thread);
  Status CancelAll();
  void ClearAll();

  bool IsIdle() const;
  bool IsRunningOrPending() const;
  /// The parser must not go on.
  bool MustWait() const;
  bool ParserBlockedByFirst() const;

  /// The element that the parser must wait for, if any.
  HtmlElement* GetBlockingScript() const;

  /// A document that a script has opened takes its text from here until it is closed. A script's result that
  /// replaces the page opens, writes and closes its document in the same way, so no writer waits for one to be made.
  void Open();
  bool IsOpen() const;
  /// Whether a script opened the document, closed or not.
  bool WasOpened() const { return open_ || closed_; }
  /// True when the list was closed and no script remains.
  bool IsFinished() const;
  void Close(EsThread* thread);
  /// Hands the parser what has been written since the last call.
  WideString TakeWrittenText();
  /// Where the parser puts the text just taken: this many characters after the parse position, behind what the same
  /// script wrote before and the parser has not read.
  size_t GetWrittenTextOffset() const { return written_text_offset_; }

 private:
  class ThreadListener;
  /// Written text that the parser has been given and has not read yet: its writer waits until it has.
  struct HandedText {
    ScriptElementEntry* entry;
    size_t remaining;
  };

  /// The end of the thread of one entry.
  Status ScriptFinished(ScriptElementEntry& entry, EsThread& thread);
  ScriptElementEntry* FindEntry(const HtmlElement& script) const;
  struct EntryLookup {
    bool make = false;  ///< Make an entry for the thread when it has none.
    bool any = false;   ///< An entry of a thread that this one interrupts does too.
  };
  ScriptElementEntry* FindOrMakeEntry(EsThread& thread, EntryLookup lookup);
  void Insert(ScriptElementEntry& entry);
  void Unlink(ScriptElementEntry& entry);
  void Delete(ScriptElementEntry& entry);
  bool HasEarlierBlocker(const ScriptElementEntry& entry) const;
  bool HasHandedText(const ScriptElementEntry& entry) const;
  /// The parser goes on, now if it is running the queued scripts, else from the message loop.
  void ContinueParsing(HtmlElement* finished);

  DocumentProfile& profile_;
  List<ScriptElementEntry> entries_;
  std::vector<HandedText> handed_;  ///< The text read next first.
  bool cancelling_ = false;
  bool stopped_ = false;
  bool first_script_ = true;
  bool open_ = false;
  bool closed_ = false;
  size_t written_text_offset_ = 0;
};

}  // namespace torvi
