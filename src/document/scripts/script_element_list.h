#pragma once

#include <span>
#include <string_view>

#include "foundation/status.h"
#include "foundation/strings/wide_string.h"

namespace torvi {

class EsThread;
class HtmlElement;

/// Whether a script element's code was handed to the scheduler.
enum class ScriptStart { NotStarted, Started, NoMemory };

/// The SCRIPT elements of one document that are registered and not yet finished, and the text that running scripts
/// write into the document. It decides the order in which scripts run, holds the parser while a script is pending,
/// hands it the written text at the parse position, and blocks a writing script until its text has been parsed.
///
/// The DOM keeps the list, since it drives the scripts' threads; the document's script host makes it for each
/// document that a frame shows.
class ScriptElementList {
 public:
  virtual ~ScriptElementList() = default;

  /// Registers an element that the parser has finished. `writer` is the thread whose written text held it.
  virtual Status AddScriptElement(HtmlElement& script, bool external, EsThread* writer) = 0;
  /// The element will not run.
  virtual Status RemoveScriptElement(HtmlElement& script) = 0;
  /// Whether the element is registered: it is running, loading or waiting, or its thread has not ended.
  virtual bool HoldsScriptElement(const HtmlElement& script) const = 0;
  /// The thread in front of which the user-script events for the element run.
  virtual EsThread* FindInterruptTarget(HtmlElement& script) const = 0;
  /// Compiles the source pieces and starts the element's thread.
  virtual ScriptStart CompileAndRun(HtmlElement& script, std::span<const WideView> pieces, bool want_exceptions) = 0;
  /// Reads a precompiled script file and starts the element's thread with its program. A file that is malformed or
  /// was made for another engine runs nothing and is reported to the message console.
  virtual ScriptStart RunPrecompiled(HtmlElement& script, std::string_view file) = 0;

  // Written text.
  /// A script wrote text, with a line break after it when `newline`.
  virtual Status Write(EsThread* thread, WideView text, bool newline) = 0;
  /// The parser took `count` characters of the text that TakeWrittenText handed it; `finished` when none is left.
  virtual Status TextConsumed(size_t count, bool& finished) = 0;
  /// Hands the parser what has been written since the last call.
  virtual WideString TakeWrittenText() = 0;
  /// Where the parser puts the text just taken: this many characters after the parse position, behind what the same
  /// script wrote before and the parser has not read.
  virtual size_t GetWrittenTextOffset() const = 0;

  /// The window's stop command, given by `thread`: a script of the list that stops its own page's load runs to its
  /// end first, and no later script starts; without one the load stops at once.
  virtual void Stop(EsThread* thread) = 0;
  virtual Status CancelAll() = 0;
  virtual bool IsIdle() const = 0;
  virtual bool IsRunningOrPending() const = 0;
  /// The element that the parser must wait for, if any.
  virtual HtmlElement* GetBlockingScript() const = 0;
  /// Whether the parser waits for a script that runs now, so that what any script writes goes in where it stands.
  virtual bool IsScriptRunning() const = 0;

  /// A document that a script has opened takes its text from here until it is closed. A script's result that
  /// replaces the page opens, writes and closes its document in the same way, so no writer waits for one to be made.
  virtual void Open() = 0;
  virtual bool IsOpen() const = 0;
  /// Whether a script opened the document, closed or not.
  virtual bool WasOpened() const = 0;
  virtual void Close(EsThread* thread) = 0;
};

}  // namespace torvi
