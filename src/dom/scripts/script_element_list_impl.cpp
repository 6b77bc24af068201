#include "dom/scripts/script_element_list_impl.h"

#include <algorithm>

#include "browsing/document_manager.h"
#include "browsing/frames_document.h"
#include "document/document_profile.h"
#include "document/html_element.h"
#include "document/logical_document.h"
#include "document/scripts/document_scripts.h"
#include "document/scripts/script_source.h"
#include "dom/core/dom_runtime.h"
#include "dom/dom_environment.h"
#include "dom/threads/script_scheduler.h"
#include "dom/threads/script_threads.h"
#include "foundation/console/message_console.h"
#include "prefs/collections/script_prefs.h"
#include "script/bytecode/es_precompiled_program.h"
#include "script/es_context.h"

namespace torvi {
namespace {

constexpr WideView kRefusedPrecompiledScript =
    u"The precompiled script is damaged or was not made for this browser, so it was not run.";

/// Why a script of the page did not start.
void ReportNotStarted(const Url& url, WideView message) {
  PostConsoleMessage({.source = ConsoleSource::JavaScript,
                      .url = url.UniName(),
                      .context = WideString(u"while loading"),
                      .message = WideString(message)});
}

}  // namespace

/// One registered SCRIPT element, or a thread that writes into the document.
class ScriptElementEntry final : public ListElement<ScriptElementEntry> {
 public:
  enum class State {
    Registered = 0,  ///< An inline script, not started.
    Loading = 1,     ///< An external script whose source is on its way.
    Writing = 2,     ///< The thread's written text waits for the parser.
    WaitingForWrittenScripts = 4,
    Running = 5,
  };

  EsThread* thread = nullptr;
  EsThreadListener* listener = nullptr;  ///< Owned by the thread.
  WideString text;                       ///< Written by the thread, not yet handed to the parser.
  HtmlElement* element = nullptr;
  bool external = false;
  bool foreign_writer = false;  ///< The thread runs in another document.
  bool want_exceptions = false;
  State state = State::Registered;
  ScriptElementEntry* parent = nullptr;  ///< The entry of the thread that wrote this element.
  int child_count = 0;
};

using State = ScriptElementEntry::State;

/// Tells the list when a script's thread has ended.
class ScriptElementListImpl::ThreadListener final : public EsThreadListener {
 public:
  ThreadListener(ScriptElementListImpl& list, ScriptElementEntry& entry) : list_(list), entry_(&entry) {}
  /// The listener goes with the thread's end or with the thread, so the entry no longer knows the thread.
  ~ThreadListener() override {
    if (!entry_) return;
    entry_->listener = nullptr;
    entry_->thread = nullptr;
  }
  void Forget() { entry_ = nullptr; }

  Status OnSignal(EsThread& thread, int signal) override {
    if (signal == static_cast<int>(EsThread::Signal::Notice) || !entry_) return STATUS_OK;
    return list_.ScriptFinished(*entry_, thread);
  }

 private:
  ScriptElementListImpl& list_;
  ScriptElementEntry* entry_;
};

ScriptElementListImpl::ScriptElementListImpl(DocumentProfile& profile) : profile_(profile) {}

ScriptElementListImpl::~ScriptElementListImpl() { ClearAll(); }

ScriptElementEntry* ScriptElementListImpl::FindEntry(const HtmlElement& script) const {
  for (ScriptElementEntry& entry : entries_) {
    if (entry.element == &script) return &entry;
  }
  return nullptr;
}

ScriptElementEntry* ScriptElementListImpl::FindOrMakeEntry(EsThread& thread, EntryLookup lookup) {
  for (ScriptElementEntry& entry : entries_) {
    if (!entry.thread || !thread.IsOrInterrupts(entry.thread)) continue;
    if (entry.thread == &thread || lookup.any) return &entry;
    break;
  }
  if (!lookup.make) return nullptr;
  auto entry = std::make_unique<ScriptElementEntry>();
  entry->thread = &thread;
  entry->state = State::Running;
  const FramesDocument* document = profile_.frames_document();
  entry->foreign_writer = !document || thread.GetScheduler() != ScriptScheduler::Of(document->GetScripts());
  auto listener = std::make_unique<ThreadListener>(*this, *entry);
  thread.AddListener(*listener);
  entry->listener = listener.release();
  return entry.release();
}

void ScriptElementListImpl::Insert(ScriptElementEntry& entry) {
  if (entry.parent) ++entry.parent->child_count;
  if (!entry.thread) {
    // An element that a script wrote runs before the script goes on.
    entries_.InsertBefore(entry, entry.parent ? entry.parent : entries_.First());
    return;
  }
  ScriptElementEntry* position = nullptr;
  for (ScriptElementEntry& each : entries_) {
    const bool same_chain = each.thread && entry.thread->IsOrInterrupts(each.thread);
    const bool before_foreign = each.foreign_writer && !entry.foreign_writer;
    const bool before_unstarted_writer =
        !each.foreign_writer && !entry.foreign_writer && !each.thread && each.state == State::Writing;
    if (same_chain || before_foreign || before_unstarted_writer) {
      position = &each;
      break;
    }
  }
  entries_.InsertBefore(entry, position);
}

void ScriptElementListImpl::Unlink(ScriptElementEntry& entry) {
  // The elements that a script wrote stand before it, and one still on its way may outlast it.
  for (ScriptElementEntry* other = entries_.First(); other && entry.child_count > 0; other = other->Next()) {
    if (other->parent != &entry) continue;
    other->parent = nullptr;
    --entry.child_count;
  }
  entry.ListElement<ScriptElementEntry>::Unlink();
  if (entry.parent) --entry.parent->child_count;
  entry.parent = nullptr;
}

void ScriptElementListImpl::Delete(ScriptElementEntry& entry) {
  Unlink(entry);
  // What the parser still holds of the entry's text is counted off as it is read, for nobody.
  for (HandedText& handed : handed_) {
    if (handed.entry == &entry) handed.entry = nullptr;
  }
  if (entry.listener) {
    auto* listener = static_cast<ThreadListener*>(entry.listener);
    listener->Forget();
    if (entry.thread) entry.thread->RemoveListener(*listener);
    delete listener;
  }
  delete &entry;
}

bool ScriptElementListImpl::HasEarlierBlocker(const ScriptElementEntry& entry) const {
  // An external script that is still on its way holds the parser, not the scripts after it: a writer goes on while
  // the parser waits for the script that it wrote.
  for (const ScriptElementEntry* earlier = entry.Previous(); earlier; earlier = earlier->Previous())
    if (earlier->state != State::Loading) return true;
  return false;
}

bool ScriptElementListImpl::HasHandedText(const ScriptElementEntry& entry) const {
  return std::ranges::any_of(handed_, [&entry](const HandedText& handed) { return handed.entry == &entry; });
}

Status ScriptElementListImpl::AddScriptElement(HtmlElement& script, bool external, EsThread* writer) {
  if (FindEntry(script)) return STATUS_OK;
  auto entry = std::make_unique<ScriptElementEntry>();
  entry->element = &script;
  entry->external = external;
  entry->state = external ? State::Loading : State::Registered;
  // What the parser reads while a script's text is being parsed, that script wrote.
  ScriptElementEntry* first = entries_.First();
  const FramesDocument* document = profile_.frames_document();
  // A script of another frame wrote it when the parser is reading that script's text.
  if (!writer && first && first->state == State::Writing && first->thread && document &&
      (first->thread->GetScheduler() == ScriptScheduler::Of(document->GetScripts()) || HasHandedText(*first)))
    writer = first->thread;
  ScriptElementEntry* writer_entry = nullptr;
  if (writer) {
    writer_entry = FindOrMakeEntry(*writer, {.make = true});
    if (!writer_entry) return STATUS_NO_MEMORY;
    if (writer_entry->state == State::Running) {
      writer_entry->state = State::WaitingForWrittenScripts;
      writer->Block(EsThread::BlockType::WrittenScripts);
    }
    if (!writer_entry->InList()) Insert(*writer_entry);
  }
  entry->parent = writer_entry;
  Insert(*entry.release());
  return STATUS_OK;
}

EsThread* ScriptElementListImpl::FindInterruptTarget(HtmlElement& script) const {
  const ScriptElementEntry* entry = FindEntry(script);
  if (!entry) return nullptr;
  if (entry->thread && entry->thread->GetBlockType() == EsThread::BlockType::WrittenExternalScript)
    return entry->thread;
  return entry->parent ? entry->parent->thread : nullptr;
}

ScriptStart ScriptElementListImpl::CompileAndRun(HtmlElement& script, std::span<const WideView> pieces,
                                                 bool want_exceptions) {
  FramesDocument* document = profile_.frames_document();
  DomEnvironment* environment = document ? DomEnvironment::Of(document->GetScripts()) : nullptr;
  if (!environment || stopped_) {
    IgnoreStatus(RemoveScriptElement(script));
    return ScriptStart::NotStarted;
  }
  const Url source_url = GetScriptUrl(script);
  // A script that another script wrote is named for that.
  const ScriptElementEntry* entry = FindEntry(script);
  const std::string_view description = !source_url.IsEmpty()    ? "linked"
                                       : entry && entry->parent ? "generated"
                                                                : "inline";
  const Url document_url = document->GetUrl();
  WideString error;
  int line = 0;
  std::unique_ptr<EsProgram> program;
  const Status status =
      environment->GetRuntime().CompileProgram({.source_pieces = pieces,
                                                .options = {.mark_code = !source_url.IsEmpty()},
                                                .source_url = source_url.IsEmpty() ? &document_url : &source_url,
                                                .description = description,
                                                .error_text = &error,
                                                .error_line = &line},
                                               program);
  if (status == STATUS_NO_MEMORY) return ScriptStart::NoMemory;
  if (IsError(status) || !program) {
    // A script that does not compile is passed over, and the console says where it went wrong.
    if (IsError(status))
      ReportNotStarted(source_url.IsEmpty() ? document_url : source_url,
                       Concat(error, u" at line ", ToWideString(line)));
    IgnoreStatus(RemoveScriptElement(script));
    return ScriptStart::NotStarted;
  }
  return StartScript(script, std::move(program), want_exceptions);
}

ScriptStart ScriptElementListImpl::RunPrecompiled(HtmlElement& script, std::string_view file) {
  FramesDocument* document = profile_.frames_document();
  DomEnvironment* environment = document ? DomEnvironment::Of(document->GetScripts()) : nullptr;
  if (!environment || !environment->GetRuntime().IsReady() || stopped_) {
    IgnoreStatus(RemoveScriptElement(script));
    return ScriptStart::NotStarted;
  }
  std::unique_ptr<EsProgram> program;
  const Status status =
      EsLoadPrecompiledProgram(file, ScriptPrefs::Get().Latin1(ScriptStringPref::PrecompiledScriptPrefix), program);
  if (RanOutOfMemory(status)) return ScriptStart::NoMemory;
  if (!program) {
    const Url source_url = GetScriptUrl(script);
    ReportNotStarted(source_url.IsEmpty() ? document->GetUrl() : source_url, kRefusedPrecompiledScript);
    IgnoreStatus(RemoveScriptElement(script));
    return ScriptStart::NotStarted;
  }
  return StartScript(script, std::move(program), false);
}

ScriptStart ScriptElementListImpl::StartScript(HtmlElement& script, std::unique_ptr<EsProgram> program,
                                               bool want_exceptions) {
  ScriptElementEntry* entry = FindEntry(script);
  FramesDocument* document = profile_.frames_document();
  DomEnvironment* environment = document ? DomEnvironment::Of(document->GetScripts()) : nullptr;
  if (!entry || !environment) return ScriptStart::NotStarted;
  EsThread* interrupted = entry->parent ? entry->parent->thread : nullptr;
  first_script_ = false;

  std::unique_ptr<EsContext> context = environment->GetRuntime().CreateContext(nullptr);
  if (!context) {
    Delete(*entry);
    return ScriptStart::NoMemory;
  }
  auto thread = std::make_unique<EsInlineScriptThread>(std::move(context), std::move(program));
  if (want_exceptions) thread->SetWantExceptions(true);
  EsThread& started = *thread;
  auto listener = std::make_unique<ThreadListener>(*this, *entry);
  started.AddListener(*listener);
  entry->listener = listener.release();
  entry->thread = &started;
  entry->state = State::Running;
  entry->foreign_writer = false;
  entry->want_exceptions = want_exceptions;

  ScriptScheduler& scheduler = environment->GetScheduler();
  const Status status = scheduler.AddRunnable(std::move(thread), interrupted);
  if (status == STATUS_SCRIPT_QUEUED) return ScriptStart::Started;
  if (entry->listener) {
    // Queued, but its slice could not be asked for: cancelling it tells the listener, which removes the entry.
    IgnoreStatus(scheduler.CancelThread(*entry->thread));
  } else {
    // A refused thread is gone, and its listener with it.
    entry->thread = nullptr;
    IgnoreStatus(RemoveScriptElement(script));
  }
  return RanOutOfMemory(status) ? ScriptStart::NoMemory : ScriptStart::NotStarted;
}

void ScriptElementListImpl::ContinueParsing(HtmlElement* finished) {
  DocumentScripts& scripts = profile_.scripts();
  if (scripts.running_pending() && finished) return scripts.ScriptDone(*finished);
  profile_.logical_document().ContinueLoading();
}

Status ScriptElementListImpl::ScriptFinished(ScriptElementEntry& finished, EsThread& thread) {
  ScriptElementEntry* entry = &finished;
  // The thread deletes its listener after this call, when the entry is gone.
  if (entry->listener) static_cast<ThreadListener*>(std::exchange(entry->listener, nullptr))->Forget();
  Status status = STATUS_OK;
  HtmlElement* element = entry->element;
  FramesDocument* document = profile_.frames_document();
  DomEnvironment* environment = document ? DomEnvironment::Of(document->GetScripts()) : nullptr;
  if (element && environment && element->ParentActual()) status = environment->AfterScript(*element, &thread);
  if (element && thread.IsFailed() && entry->want_exceptions) profile_.scripts().set_script_skipped(true);

  // Text that the thread wrote and the parser has not taken yet goes to the next entry's account.
  ScriptElementEntry* next = entry->Next();
  if (!cancelling_ && !entry->text.empty()) {
    if (next) {
      next->text.insert(0, entry->text);
    } else {
      entry->state = State::Writing;
      entry->thread = nullptr;
      profile_.logical_document().ContinueLoading();
      return IsError(status) ? status : STATUS_OK;
    }
  }
  ScriptElementEntry* parent = entry->parent;
  Delete(*entry);
  if (parent && parent->child_count == 0 && parent->state == State::WaitingForWrittenScripts) {
    if (parent->element) {
      parent->state = State::Running;
      IgnoreStatus(parent->thread->Unblock(EsThread::BlockType::WrittenScripts));
    } else {
      if (parent == next) next = parent->Next();
      IgnoreStatus(parent->thread->Unblock(EsThread::BlockType::WrittenScripts));
      Delete(*parent);
    }
  }
  if (cancelling_) return STATUS_OK;
  if (!next && stopped_) {
    stopped_ = false;
    if (document) document->GetDocManager()->StopLoading();
    return STATUS_OK;
  }
  // A writer whose text has all been read goes on; one with text left waits while the parser reads it.
  if (next && next->state == State::Writing && next->text.empty() && !HasHandedText(*next) && next->thread) {
    next->state = State::Running;
    return next->thread->Unblock(EsThread::BlockType::DocumentWrite);
  }
  ContinueParsing(element);
  return IsError(status) ? status : STATUS_OK;
}

Status ScriptElementListImpl::RemoveScriptElement(HtmlElement& script) {
  ScriptElementEntry* entry = FindEntry(script);
  if (!entry) return STATUS_OK;
  ScriptElementEntry* next = entry->Next();
  ScriptElementEntry* parent = entry->parent;
  if (entry->thread && entry->thread->GetBlockType() != EsThread::BlockType::Unblocked)
    IgnoreStatus(entry->thread->Unblock(EsThread::BlockType::WrittenExternalScript));
  Delete(*entry);
  if (next && next->thread && next->state == State::Writing && next->text.empty() && !HasHandedText(*next)) {
    next->state = State::Running;
    return next->thread->Unblock(EsThread::BlockType::DocumentWrite);
  }
  if (parent && parent->thread && parent->child_count == 0 && parent->state == State::WaitingForWrittenScripts) {
    parent->state = State::Running;
    return parent->thread->Unblock(EsThread::BlockType::WrittenScripts);
  }
  ContinueParsing(&script);
  return STATUS_OK;
}

Status ScriptElementListImpl::Write(EsThread* thread, WideView text, bool newline) {
  ScriptElementEntry* entry = nullptr;
  if (thread) {
    entry = FindOrMakeEntry(*thread, {.make = true});
  } else {
    entry = new ScriptElementEntry;
  }
  if (!entry) return STATUS_NO_MEMORY;
  if (!entry->InList()) Insert(*entry);
  const State before = entry->state;
  RETURN_IF_ERROR(TrapFrame::Run([&] {
    entry->text += text;
    if (newline) entry->text += u'\n';
  }));
  // Text of nobody's thread needs no waiting writer: its entry goes as soon as the parser has read the text, which
  // may be before the parse below returns, so the entry is not touched after it.
  if (!thread && entry->text.empty() && !HasHandedText(*entry)) {
    Delete(*entry);
    return STATUS_OK;
  }
  entry->state = State::Writing;
  if (!HasEarlierBlocker(*entry)) profile_.logical_document().ParseWrittenText();
  if (!thread) return STATUS_OK;
  // A SCRIPT in the text, or one before the writer, runs first; the writer waits for it and for the parser to read
  // the rest of its text. Text that only ends in the middle of a tag does not hold the writer.
  if (!HasEarlierBlocker(*entry)) {
    entry->state = before == State::Writing ? State::Running : before;
    return STATUS_OK;
  }
  if (before == State::Running) thread->Block(EsThread::BlockType::DocumentWrite);
  return STATUS_OK;
}

WideString ScriptElementListImpl::TakeWrittenText() {
  for (ScriptElementEntry& entry : entries_) {
    if (entry.text.empty()) continue;
    if (HasEarlierBlocker(entry) && entry.Previous()->state != State::Writing) return {};
    WideString text = std::move(entry.text);
    entry.text.clear();
    // A script's text follows what it wrote before and the parser has not read, and comes before what the scripts
    // that wrote it did: the innermost writer's text is read first.
    const auto last_own = std::find_if(handed_.rbegin(), handed_.rend(),
                                       [&entry](const HandedText& handed) { return handed.entry == &entry; });
    const auto position = last_own == handed_.rend() ? handed_.begin() : last_own.base();
    written_text_offset_ = 0;
    for (auto each = handed_.begin(); each != position; ++each) written_text_offset_ += each->remaining;
    handed_.insert(position, {&entry, text.size()});
    return text;
  }
  return {};
}

Status ScriptElementListImpl::TextConsumed(size_t count, bool& finished) {
  finished = false;
  while (count > 0 && !handed_.empty()) {
    HandedText& front = handed_.front();
    const size_t taken = std::min(count, front.remaining);
    front.remaining -= taken;
    count -= taken;
    if (front.remaining > 0) break;
    ScriptElementEntry* entry = front.entry;
    handed_.erase(handed_.begin());
    if (!entry || entry->state != State::Writing || !entry->text.empty() || HasHandedText(*entry)) continue;
    if (!entry->thread) {
      Delete(*entry);
      continue;
    }
    if (HasEarlierBlocker(*entry)) continue;
    entry->state = State::Running;
    if (entry->thread->GetBlockType() == EsThread::BlockType::DocumentWrite)
      RETURN_IF_ERROR(entry->thread->Unblock(EsThread::BlockType::DocumentWrite));
  }
  finished = handed_.empty();
  return STATUS_OK;
}

void ScriptElementListImpl::Stop(EsThread* thread) {
  if (thread && FindOrMakeEntry(*thread, {.any = true})) {
    stopped_ = true;
    return;
  }
  stopped_ = false;
  if (FramesDocument* document = profile_.frames_document())
    document->GetDocManager()->StopLoading({.finish_document = true});
}

Status ScriptElementListImpl::CancelAll() {
  cancelling_ = true;
  bool out_of_memory = false;
  while (ScriptElementEntry* entry = entries_.First()) {
    EsThread* thread = entry->thread;
    ScriptScheduler* scheduler = thread ? thread->GetScheduler() : nullptr;
    if (thread && !entry->foreign_writer && scheduler && entry->listener) {
      // Cancelling the thread tells the listener, which removes the entry.
      out_of_memory |= RanOutOfMemory(scheduler->CancelThread(*thread));
      if (entries_.First() == entry) Delete(*entry);
      continue;
    }
    if (thread && entry->state != State::Running && thread->GetBlockType() != EsThread::BlockType::Unblocked)
      IgnoreStatus(thread->Unblock(EsThread::BlockType::DocumentWrite));
    Delete(*entry);
  }
  handed_.clear();
  cancelling_ = false;
  return out_of_memory ? STATUS_NO_MEMORY : STATUS_OK;
}

void ScriptElementListImpl::ClearAll() {
  while (ScriptElementEntry* entry = entries_.First()) Delete(*entry);
  handed_.clear();
}

bool ScriptElementListImpl::IsIdle() const { return entries_.IsEmpty(); }

bool ScriptElementListImpl::IsRunningOrPending() const {
  const ScriptElementEntry* first = entries_.First();
  return first &&
         (first->state == State::Registered || first->state == State::Loading || first->state == State::Running);
}

bool ScriptElementListImpl::ParserBlockedByFirst() const {
  const ScriptElementEntry* first = entries_.First();
  return first && (first->thread || first->state == State::Loading);
}

bool ScriptElementListImpl::MustWait() const { return ParserBlockedByFirst(); }

HtmlElement* ScriptElementListImpl::GetBlockingScript() const {
  for (const ScriptElementEntry& entry : entries_) {
    if (entry.element && (entry.thread || entry.state == State::Loading)) return entry.element;
    if (!entry.element && entry.thread && !entry.foreign_writer) continue;
    return nullptr;
  }
  return nullptr;
}

bool ScriptElementListImpl::IsScriptRunning() const {
  const HtmlElement* blocking = GetBlockingScript();
  const ScriptElementEntry* entry = blocking ? FindEntry(*blocking) : nullptr;
  return entry && entry->thread;
}

void ScriptElementListImpl::Open() {
  open_ = true;
  closed_ = false;
}

bool ScriptElementListImpl::IsOpen() const { return open_; }

bool ScriptElementListImpl::IsFinished() const { return closed_ && entries_.IsEmpty(); }

void ScriptElementListImpl::Close(EsThread* thread) {
  if (!open_) return;
  open_ = false;
  closed_ = true;
  // The closing thread writes no more, and what it wrote needs nobody to wait for it: the parse ends before close
  // returns unless a script in that text still has to run.
  ScriptElementEntry* writer = thread ? FindOrMakeEntry(*thread, {}) : nullptr;
  if (writer && !writer->element && writer->state == State::Running && writer->text.empty() && writer->child_count == 0)
    Delete(*writer);
  if (FramesDocument* document = profile_.frames_document(); document && !MustWait())
    document->GetLoadProgress().LoadData(DataEnd::More);
  profile_.logical_document().ContinueLoading();
}

}  // namespace torvi
