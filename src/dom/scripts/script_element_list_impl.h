#pragma once

#include <memory>
#include <span>
#include <string_view>
#include <vector>

#include "document/scripts/script_element_list.h"
#include "foundation/containers/list.h"
#include "foundation/status.h"
#include "foundation/strings/wide_string.h"

namespace torvi {

class DocumentProfile;
class EsProgram;
class EsThread;
class HtmlElement;
class ScriptElementEntry;

/// The DOM's list of a document's script elements, which runs them as script threads of the document's scheduler.
class ScriptElementListImpl final : public ScriptElementList {
 public:
  explicit ScriptElementListImpl(DocumentProfile& profile);
  ~ScriptElementListImpl() override;

  DocumentProfile& profile() const { return profile_; }

  Status AddScriptElement(HtmlElement& script, bool external, EsThread* writer) override;
  Status RemoveScriptElement(HtmlElement& script) override;
  bool HoldsScriptElement(const HtmlElement& script) const override { return FindEntry(script) != nullptr; }
  EsThread* FindInterruptTarget(HtmlElement& script) const override;
  ScriptStart CompileAndRun(HtmlElement& script, std::span<const WideView> pieces, bool want_exceptions) override;
  ScriptStart RunPrecompiled(HtmlElement& script, std::string_view file) override;
  ScriptStart StartScript(HtmlElement& script, std::unique_ptr<EsProgram> program, bool want_exceptions);

  Status Write(EsThread* thread, WideView text, bool newline) override;
  Status TextConsumed(size_t count, bool& finished) override;
  WideString TakeWrittenText() override;
  size_t GetWrittenTextOffset() const override { return written_text_offset_; }

  /// No new script is compiled, and the load stops when the last entry goes.
  void Stop(EsThread* thread) override;
  Status CancelAll() override;
  void ClearAll();

  bool IsIdle() const override;
  bool IsRunningOrPending() const override;
  /// The parser must not go on.
  bool MustWait() const;
  bool ParserBlockedByFirst() const;
  HtmlElement* GetBlockingScript() const override;
  bool IsScriptRunning() const override;

  void Open() override;
  bool IsOpen() const override;
  bool WasOpened() const override { return open_ || closed_; }
  /// True when the list was closed and no script remains.
  bool IsFinished() const;
  void Close(EsThread* thread) override;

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
