#include "document/scripts/document_scripts.h"

#include <algorithm>

#include "document/attributes/attr_objects.h"
#include "document/document_context.h"
#include "document/document_events.h"
#include "document/document_frame_tree.h"
#include "document/document_rendering.h"
#include "document/document_script_host.h"
#include "document/document_string_ids.h"
#include "document/element_script_environment.h"
#include "document/form_support.h"
#include "document/logical_document.h"
#include "document/named_elements.h"
#include "document/scripts/script_element_list.h"
#include "document/scripts/script_source.h"
#include "document/tree/element_range.h"
#include "foundation/console/message_console.h"
#include "foundation/core/status_condition.h"
#include "network/http/http_response_reader.h"
#include "prefs/collections/script_prefs.h"
#include "prefs/language/language_manager.h"
#include "url/url_data_descriptor.h"

namespace torvi {
namespace {

using RunResult = DocumentScripts::RunResult;

constexpr int kFirstHttpError = kHttpBadRequest;

bool HasSource(const HtmlElement& script) { return script.HasAttr(InternalAttr::SourceText); }

/// Whether all of a subtree was parsed ahead, or was implied or generated around what was.
bool IsProvisionalSubtree(const HtmlElement& top) {
  return std::ranges::none_of(Subtree(top), [](const HtmlElement& node) {
    return node.insertion_kind() == InsertionKind::Markup || node.insertion_kind() == InsertionKind::Secondary;
  });
}

}  // namespace

DocumentScripts::DocumentScripts(DocumentProfile& profile) : profile_(profile) {
  if (DocumentScriptHost* scripts = DocumentContext(&profile_).scripts)
    elements_ = scripts->MakeScriptElementList(profile);
}

DocumentScripts::~DocumentScripts() {
  if (elements_) IgnoreStatus(elements_->CancelAll());
}

bool DocumentScripts::IsBlockingParser() const { return elements_ && elements_->GetBlockingScript() != nullptr; }

ElementScriptEnvironment* DocumentScripts::EnabledEnvironment() const {
  DocumentScriptHost* scripts = DocumentContext(&profile_).scripts;
  if (!scripts || IsError(scripts->ConstructScriptEnvironment())) return nullptr;
  ElementScriptEnvironment* environment = DocumentContext(&profile_).environment;
  return environment && environment->IsEnabled() ? environment : nullptr;
}

bool DocumentScripts::ScriptsAreDelayed() const {
  // What a script writes into a document it opened is read as the script expects, its scripts run as they come.
  return !delay_ended_ && !IsBlockingParser() && !(elements_ && elements_->WasOpened()) &&
         ScriptPrefs::Get().Boolean(ScriptPref::DelayedScriptExecution, profile_.GetHostName());
}

RunResult DocumentScripts::RunScript(HtmlElement& script, EsThread* thread) {
  if (script.GetBoolAttr(InternalAttr::ScriptStarted) || !elements_ || !EnabledEnvironment()) return RunResult::NotRun;
  const bool external = !GetScriptUrl(script).IsEmpty();
  if (IsError(elements_->AddScriptElement(script, external, thread))) return RunResult::NotRun;
  return external && !HasSource(script) ? LoadExternalScript(script) : RunSource(script);
}

RunResult DocumentScripts::RunInsertedScript(HtmlElement& script) {
  const ElementScriptEnvironment* environment = DocumentContext(&profile_).environment;
  // A script of another document, or one that inserts an external script, does not wait for it.
  EsThread* inserter = environment && GetScriptUrl(script).IsEmpty() ? environment->GetInsertingScript() : nullptr;
  const RunResult result = RunScript(script, inserter);
  // One without an address that did not start, and that nothing holds, would not start if it entered again as it is.
  const bool declined = result == RunResult::NotRun && !script.GetBoolAttr(InternalAttr::ScriptStarted) &&
                        GetScriptUrl(script).IsEmpty() && !(elements_ && elements_->HoldsScriptElement(script)) &&
                        std::ranges::find(pending_, &script, &PendingScript::element) == pending_.end();
  if (declined)
    script.SetFlag(ElementFlag::ScriptDeclined);
  else
    script.ClearFlag(ElementFlag::ScriptDeclined);
  return result;
}

void DocumentScripts::RunParsedScript(HtmlElement& script, size_t text_offset) {
  if (!EnabledEnvironment()) return;
  if (!ScriptsAreDelayed()) {
    RunScript(script);
    return;
  }
  if (script.HasAttr(HtmlAttr::Declare)) return;
  const bool external = !GetScriptUrl(script).IsEmpty();
  pending_.push_back({&script, !external, profile_.content_seen(), text_offset, profile_.form_numbering()});
  if (external && LoadExternalScript(script) == RunResult::NotRun) ScriptDone(script);
}

void DocumentScripts::ReportNotLoaded(const Url& url) {
  // What was parsed ahead of a script that writes is parsed again, and its scripts asked for again.
  if (!unloaded_urls_.insert(url).second) return;
  PostConsoleMessage({.source = ConsoleSource::JavaScript,
                      .url = url.UniName(),
                      .message = GetLanguageString(kStringScriptNotLoaded)});
}

RunResult DocumentScripts::Decline(HtmlElement& script) {
  if (elements_) IgnoreStatus(elements_->RemoveScriptElement(script));
  return RunResult::NotRun;
}

RunResult DocumentScripts::RunSource(HtmlElement& script) {
  ElementScriptEnvironment* environment = EnabledEnvironment();
  if (!environment || script.HasAttr(HtmlAttr::Declare)) return Decline(script);
  if (!environment->MayRunScript(script)) return RunResult::Running;
  bool precompiled = false;
  const ScriptLanguage language = RecognizeScriptType(script, &precompiled);
  script_skipped_ = language == ScriptLanguage::Other;
  const ScriptStart start = script_skipped_ ? ScriptStart::NotStarted
                            : precompiled   ? RunPrecompiledSource(script)
                                            : CompileSource(script, language == ScriptLanguage::VbScript);
  // The page goes on without the script, and the user hears why.
  if (start == ScriptStart::NoMemory) RecordStatusCondition(STATUS_NO_MEMORY);
  if (start == ScriptStart::Started) script.SetAttr(InternalAttr::ScriptStarted, AttrValue::Bool(true));
  // An external script's load event follows its run, whatever came of it; the event waits behind the script. One
  // whose address gave no script gets an error event instead.
  if (const auto* loaded = script.GetObjectAttr<SourceTextValue>(InternalAttr::SourceText);
      loaded && !GetScriptUrl(script).IsEmpty()) {
    const DomEventType event = loaded->fetch_failed ? DomEventType::Error : DomEventType::Load;
    script.FireLoadOrError(event, *profile_.document_parts());
  }
  if (start != ScriptStart::Started) return Decline(script);
  return RunResult::Running;
}

ScriptStart DocumentScripts::CompileSource(HtmlElement& script, bool vbscript) {
  // A large external script is compiled from the text that the element keeps, rather than from a copy of it.
  WideString copy;
  WideView source = GetScriptSource(script, copy);
  if (source.empty()) return ScriptStart::NotStarted;
  // VBScript goes to the engine's bridge, which hands back what it cannot run.
  if (vbscript) {
    copy = WrapVbScript(std::span<const WideView>({source}));
    source = copy;
  }
  const WideView pieces[] = {source};
  return elements_->CompileAndRun(script, pieces, vbscript);
}

ScriptStart DocumentScripts::RunPrecompiledSource(HtmlElement& script) {
  const std::optional<NarrowString> file = GetPrecompiledScriptData(script);
  // Nothing to read is passed over as an empty script is; a load that failed has been reported.
  if (file && file->empty()) return ScriptStart::NotStarted;
  // Text that no file can be is refused as a damaged file is.
  return elements_->RunPrecompiled(script, file.value_or(NarrowString()));
}

RunResult DocumentScripts::LoadExternalScript(HtmlElement& script) {
  DocumentParts& document = *profile_.document_parts();
  DocumentRendering& rendering = *profile_.rendering();
  if (!DocumentContext(&document).environment->MayLoadScript(script)) return RunResult::Running;
  const Url url = GetScriptUrl(script);
  if (std::ranges::find(script_urls_, url) == script_urls_.end()) script_urls_.push_back(url);

  const InlineLoadResult result = rendering.LoadInline(url, InlineKind::Script, script);
  rendering.GetEvents().HandleEvent(DomEventType::ReadyStateChange, script);
  if (result == InlineLoadResult::Refused || result == InlineLoadResult::NotLoaded) {
    ReportNotLoaded(url);
    script.FireLoadOrError(DomEventType::Error, document);
    return Decline(script);
  }
  if (result == InlineLoadResult::Loaded && !HasSource(script)) ScriptLoaded(script);
  return RunResult::Running;
}

void DocumentScripts::ReadScriptSource(HtmlElement& script) {
  const Url url = GetScriptUrl(script).Final();
  const int response = url.HttpResponseCode();
  auto source = std::make_unique<SourceTextValue>();
  bool precompiled = false;
  const bool javascript = RecognizeScriptType(script, &precompiled) == ScriptLanguage::JavaScript;
  // A precompiled file is bytes, kept a byte to a character.
  source->fetch_failed = !IsResourceResponse(response);
  if (!source->fetch_failed)
    source->text = javascript && precompiled ? FromLatin1(ReadUrlBytes(url)) : ReadUrlText(url, ContentType::Script);
  if (response >= kFirstHttpError) ReportNotLoaded(url);
  script.SetAttr(InternalAttr::SourceText, AttrValue::Object(std::move(source)));
}

void DocumentScripts::ScriptLoaded(HtmlElement& script) {
  if (HasSource(script)) return;
  ReadScriptSource(script);
  const auto queued = std::ranges::find(pending_, &script, &PendingScript::element);
  if (queued == pending_.end()) {
    if (RunSource(script) == RunResult::NotRun) profile_.logical_document().ContinueLoading();
    return;
  }
  queued->ready = true;
  if (delay_ended_) RunPendingScripts();
}

void DocumentScripts::ResumePendingScripts() {
  if (pending_.empty()) return;
  delay_ended_ = true;
  RunPendingScripts();
}

void DocumentScripts::RunPendingScripts() {
  if (running_pending_ || pending_.empty()) return;
  while (!pending_.empty() && pending_.front().ready) {
    HtmlElement& script = *pending_.front().element;
    running_pending_ = true;
    if (RunScript(script) == RunResult::Running) return;
    // A script that will not run may already have been taken off the queue, and the queue run on from there.
    if (pending_.empty() || pending_.front().element != &script) return;
    running_pending_ = false;
    Dequeue(script);
  }
  if (pending_.empty()) profile_.logical_document().ContinueLoading();
}

void DocumentScripts::ScriptDone(HtmlElement& script) {
  if (!pending_.empty() && pending_.front().element == &script) running_pending_ = false;
  Dequeue(script);
  if (!delay_ended_) return;
  if (pending_.empty()) profile_.logical_document().ContinueLoading();
  RunPendingScripts();
}

Status DocumentScripts::CancelScript(HtmlElement& script) {
  if (elements_ && elements_->HoldsScriptElement(script)) return elements_->RemoveScriptElement(script);
  // An external script parsed ahead waits only in the queue while it loads; leaving it lets the queue move on.
  if (std::ranges::find(pending_, &script, &PendingScript::element) != pending_.end()) ScriptDone(script);
  return STATUS_OK;
}

/// What was parsed between the first script and the next becomes part of the document when that script leaves.
void DocumentScripts::Dequeue(HtmlElement& script) {
  const bool was_first = !pending_.empty() && pending_.front().element == &script;
  pending_.remove_if([&script](const PendingScript& pending) { return pending.element == &script; });
  if (was_first)
    FinishProvisionalElements(script, pending_.empty() ? nullptr : pending_.front().element->NextSibling());
}

void DocumentScripts::ClearPendingScripts() {
  delay_ended_ = true;
  running_pending_ = false;
  if (pending_.empty()) return;
  HtmlElement& first = *pending_.front().element;
  pending_.clear();
  FinishProvisionalElements(first, nullptr);
}

void DocumentScripts::FinishProvisionalElements(HtmlElement& first, const HtmlElement* stop) {
  std::vector<HtmlElement*> lists_with_new_options;
  for (HtmlElement& node : ElementRange<&HtmlElement::Next>(&first, stop)) {
    if (node.insertion_kind() != InsertionKind::Provisional) continue;
    node.set_insertion_kind(InsertionKind::Markup);
    profile_.logical_document().named_elements().Add(node);
    // A radio joins its group now, which it left alone while it was read ahead.
    if (DocumentParts* parts = profile_.document_parts();
        parts && node.IsMatchingType(ElementType::Input) && node.GetInputType() == InputType::Radio)
      FormSupport::Get().ElementInserted(*parts, node);
    if (node.IsMatchingType(ElementType::Iframe)) LoadDeferredFrame(node);
    if (node.IsMatchingType(ElementType::Option))
      if (HtmlElement* select = node.FindAncestor(ElementType::Select);
          select && std::ranges::find(lists_with_new_options, select) == lists_with_new_options.end())
        lists_with_new_options.push_back(select);
    for (const auto& [deferred, event] : {std::pair(InternalAttr::DeferredLoad, DomEventType::Load),
                                          std::pair(InternalAttr::DeferredError, DomEventType::Error)}) {
      if (!node.GetBoolAttr(deferred)) continue;
      node.RemoveAttr(deferred);
      profile_.rendering()->GetEvents().HandleEvent(event, node);
    }
  }
  for (HtmlElement* select : lists_with_new_options) ResettleSelect(*select);
}

/// A SELECT that ended while its options were parsed ahead saw none of them, so it is settled again once they count.
void DocumentScripts::ResettleSelect(HtmlElement& select) {
  if (!select.IsClosed()) return;
  FormSupport::Get().SettleSelection(select);
  select.MarkPropsDirty(profile_.rendering());
}

void DocumentScripts::LoadDeferredFrame(const HtmlElement& iframe) {
  if (const DocumentRendering* document = profile_.rendering()) document->GetFrameTree().LoadNewFramesOf(iframe);
}

void DocumentScripts::ResumeAfterScript() {
  if (!running_pending_) return;
  const PendingScript writer = pending_.front();
  pending_.clear();
  running_pending_ = false;
  RemoveProvisionalElements(*writer.element);
  profile_.form_numbering() = writer.forms;
  profile_.set_content_seen(writer.content_seen);
  profile_.set_parse_position(writer.element->ParentActual());
  profile_.logical_document().RewindParser(writer.text_offset);
  profile_.logical_document().ContinueLoading();
}

void DocumentScripts::RemoveProvisionalElements(const HtmlElement& script) {
  for (HtmlElement* node = script.NextSibling(); node;) {
    if (!IsProvisionalSubtree(*node)) {
      node = node->Next();
      continue;
    }
    node->parent()->MarkPropsDirty(profile_.rendering());
    std::exchange(node, node->NextSibling())->RemoveAndFree(&profile_);
  }
}

bool DocumentScripts::IsSettled(const HtmlElement& script) const {
  if (script.HasFlag(ElementFlag::ScriptDeclined)) return true;
  return script.GetBoolAttr(InternalAttr::ScriptStarted) && !(elements_ && elements_->HoldsScriptElement(script)) &&
         std::ranges::find(pending_, &script, &PendingScript::element) == pending_.end();
}

void DocumentScripts::ElementRemoved(HtmlElement& script) {
  if (elements_) IgnoreStatus(elements_->RemoveScriptElement(script));
  if (std::ranges::find(pending_, &script, &PendingScript::element) == pending_.end()) return;
  // The script's place in the tree is gone, so all that waits is settled as it was parsed.
  if (pending_.front().element == &script) running_pending_ = false;
  pending_.remove_if([&script](const PendingScript& pending) { return pending.element == &script; });
  if (HtmlElement* root = profile_.GetRootElement()) {
    FinishProvisionalElements(*root, pending_.empty() ? nullptr : pending_.front().element->NextSibling());
    if (delay_ended_) RunPendingScripts();
  }
}

}  // namespace torvi
