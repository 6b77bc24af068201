// Making the document for arrived content, and the WML state that goes with it.
#include "browsing/document_manager.h"
#include "browsing/document_script_threads.h"
#include "browsing/documents/document_memory_manager.h"
#include "browsing/frames/frame_element.h"
#include "browsing/frames_document.h"
#include "browsing/tab.h"
#include "display/paint_device.h"
#include "document/document_string_ids.h"
#include "document/wml/wml_context.h"
#include "forms/document_forms.h"
#include "forms/form_elements.h"
#include "images/image_loader.h"
#include "prefs/collections/display_prefs.h"
#include "prefs/language/language_manager.h"

namespace torvi {

std::unique_ptr<FramesDocument> DocumentManager::MakeDocument(const Url& url, bool plugin_wrapper) {
  // Without a view the size keeps its default value.
  Size size;
  if (paint_device_)
    size = {paint_device_->GetGeometry().GetRenderingViewportWidth(),
            paint_device_->GetGeometry().GetRenderingViewportHeight()};
  return std::make_unique<FramesDocument>(*this, url, size, GetFrameId(), plugin_wrapper);
}

HistoryElement& DocumentManager::AddStep(std::unique_ptr<FramesDocument> document, bool replace) {
  // This must come before the caller moves `current_`, while the shown document is still the one
  // to save. A freed document has no logical document and is passed over.
  if (FramesDocument* shown = GetCurrentDocument(); shown && shown->GetLogicalDocument())
    shown->GetViewPosition().SaveViewState();
  auto step = std::make_unique<HistoryElement>(loading_url_, std::move(document), 0);
  step->referrer = referrer_;
  step->send_referrer = send_referrer_;
  // Replaces the 0 given to the constructor. The new step is in the history after this method, but
  // the caller has to make it current.
  step->number = GetNewHistoryNumber(replace);
  step->replaceable = replace;
  return InsertHistoryElement(std::move(step));
}

void DocumentManager::LeaveDocument(FramesDocument& document) {
  // Form state is saved while the document is still the current one.
  document.GetForms().SaveFormState();
  document.SetAsCurrentDocument(false);
}

void DocumentManager::ApplyForcedEncoding(const Url& url) {
  // The preference is looked up by host, so an address without one leaves the window's encoding
  // alone, as does a frame.
  if (frame_ || url.UniHostName().empty()) return;
  window_.SetForcedEncoding(DisplayPrefs::Get().Latin1(DisplayStringPref::ForceEncoding, url.UniHostName()), true);
}

void DocumentManager::CreateDocument(DocumentRole role) {
  const LoadStatus status = loading_url_.GetLoadStatus();
  // Without data there is nothing to show, and the load ends with the old document in place. A
  // ScriptRuntime document may be made without data.
  if (role != DocumentRole::ScriptRuntime && (status == LoadStatus::NotLoaded || status == LoadStatus::Unloaded)) {
    return EndLoadWithoutDocument();
  }
  if (!frame_) window_.SetContentContext(loading_url_.ContentContextId());
  // Taken before `current_` moves on, because PruneSecureHistory needs the address that is being
  // left.
  const Url previous_url = GetShownUrl();
  // The wish to replace is used up here, so a later document of the same load gets a step of its
  // own kind.
  HistoryElement& step =
      AddStep(MakeDocument(loading_url_, role == DocumentRole::PluginWrapper), std::exchange(replace_current_, false));
  if (!step.replaceable) ApplyForcedEncoding(loading_url_);

  const bool is_later_step = current_ != nullptr;
  // `current_` still points to the old step here, so this finds the document to leave. Swapping
  // this with the assignment below would leave the new one instead.
  if (FramesDocument* previous = GetCurrentDocument()) LeaveDocument(*previous);
  current_ = &step;
  PruneSecureHistory(previous_url);
  window_.ApplyHistoryLimit();
  DocumentMemoryManager::Get().ApplyLimit();
  step.document->SetAsCurrentDocument(true);
  // The first document of a frame does not bring it into view; a later one does, where frames are
  // stacked.
  if (is_later_step && frame_ && parent_document_->GetDisplayMode().GetMode().AreFramesStacked()) {
    frame_->GetOwnerFramesetTop()->GetActiveFrames().SetFrameToReveal(frame_);
  }
  // A document that is made ahead of its data starts when they come.
  if (!AwaitsContent()) StartDocument(*step.document);
}

void DocumentManager::ReshowDocument(bool plugin_wrapper) {
  FramesDocument* document = GetCurrentDocument();
  if (!document || loading_url_.GetLoadStatus() == LoadStatus::Unloaded) return;
  if (loading_url_.GetLoadStatus() == LoadStatus::NotLoaded) return EndLoadWithoutDocument();
  if (loading_url_.IsImage()) ImageLoader::ResetForUrl(loading_url_.FinalId());
  // On a move through history the view state already kept is not overwritten.
  if (history_direction_ == HistoryDirection::None && document->GetLogicalDocument())
    document->GetViewPosition().SaveViewState();
  // Set before StartDocument, since ApplyWmlCardFlags does nothing in another state.
  SetLoadState(LoadState::DocumentLoading);

  // Whether a document wraps a plug-in is fixed when it is made, so a change needs a new document
  // in the same step. The old one stops being current before SetDocument replaces it.
  if (plugin_wrapper != document->IsPluginWrapper()) {
    std::unique_ptr<FramesDocument> replacement = MakeDocument(loading_url_, plugin_wrapper);
    document->SetAsCurrentDocument(false);
    current_->SetDocument(std::move(replacement));
    document = current_->document;
    document->SetAsCurrentDocument(true);
  } else if (document->GetLogicalDocument()) {
    document->ResetForReload(loading_url_);
  } else {
    // A freed document has kept its frames, with their history.
    document->SetUrl(Url(loading_url_));
  }
  StartDocument(*document);
}

void DocumentManager::RecreateDocument() {
  recreate_document_ = false;
  // StartDocument will begin the card again, so the context first goes back to the card before.
  // Otherwise one card would be begun twice.
  if (wml_context_) wml_context_->ResetToPreviousCard();
  ReshowDocument(false);
}

// The WML context has to be ready before parsing, as the parser sets its flags. ApplyWmlCardFlags
// comes last because it can remove the step that holds `document`, which must not be used
// afterwards.
void DocumentManager::StartDocument(FramesDocument& document) {
  PrepareWmlContext(document);
  document.StartParsing();
  document.ResetView(false);
  if (!frame_) window_.UpdateTitle(true);
  ApplyWmlCardFlags();
}

// Adds a step under the caller's number without making it current or starting its document. The
// history owns the result, which is null when the address is not loaded.
FramesDocument* DocumentManager::AddDocumentForUrl(const Url& url, bool plugin_wrapper, int number, WideView title) {
  if (url.GetLoadStatus() == LoadStatus::NotLoaded) return nullptr;
  auto step = std::make_unique<HistoryElement>(url, MakeDocument(url, plugin_wrapper), number);
  step->referrer = referrer_;
  step->title = title;
  if (number == window_.GetCurrentHistoryNumber()) ApplyForcedEncoding(url);
  return InsertHistoryElement(std::move(step)).document;
}

void DocumentManager::CreateScriptDocument(EsThread* thread, bool replace, bool writes_at_once) {
  FramesDocument* shown = GetCurrentDocument();
  if (!shown) return;
  SetOriginInfo(InfoOf(thread));
  std::unique_ptr<FramesDocument> made = MakeDocument(loading_url_, false);
  FramesDocument& written = *made;
  written.GetScripts().MaybeCreateScriptEnvironment({});
  written.CreateLogicalDocument();
  // Set before AddStep, which copies the referrer into the step. A page from a javascript address
  // passes on the referrer of its own step instead of that address.
  referrer_ = shown->GetUrl().GetScheme() == SchemeType::Javascript ? current_->referrer : shown->GetUrl();
  send_referrer_ = true;
  HistoryElement& step = AddStep(std::move(made), replace);
  step.script_document = true;

  // LeaveDocument is not used, because the shown document stays current until ShowWrittenDocument
  // makes the switch. The links set next are how that method finds the new document.
  shown->GetForms().SaveFormState();
  shown->GetScripts().SetReplacedBy(&written);
  written.GetScripts().SetReplaces(shown);
  current_ = &step;
  SetLoadState(LoadState::DocumentLoading);
  SwitchToWrittenDocument(*shown, thread, !writes_at_once);
}

/// A script of the shown document goes on at once in the document it writes. A writer of another document waits,
/// blocked, until the threads that the shown document queued before the switch have run.
void DocumentManager::SwitchToWrittenDocument(FramesDocument& shown, EsThread* writer, bool may_wait) {
  DocumentScriptThreads* scheduler = shown.GetScripts().GetScriptThreads();
  // A thread that the shown document's own scheduler runs must not wait, since it would be waiting
  // for itself.
  const bool writer_waits = may_wait && writer && scheduler && !scheduler->Runs(*writer);
  // The switch is still queued below. When it runs, ShowWrittenDocument finds that the shown
  // document is no longer current and does nothing.
  if (!writer_waits) ShowWrittenDocument(shown);
  if (!scheduler) return;
  const bool still_waits =
      scheduler->QueueDocumentSwitch([this, &shown] { ShowWrittenDocument(shown); }, writer_waits ? writer : nullptr);
  // A scheduler that refused the switch has already let the writer go, and the documents change now.
  if (writer_waits && !still_waits) ShowWrittenDocument(shown);
}

/// Nothing happens when the user has left the written document, or come back to the one it replaced, meanwhile.
void DocumentManager::ShowWrittenDocument(FramesDocument& shown) {
  FramesDocument* written = shown.GetScripts().GetReplacedBy();
  if (!written || !shown.IsCurrent() || GetCurrentDocument() != written) return;
  shown.SetAsCurrentDocument(false);
  written->SetAsCurrentDocument(true);
}

// WML.

WmlContext* DocumentManager::GetWmlContext() const { return wml_context_.get(); }

DocumentParts* DocumentManager::GetCurrentDocumentParts() const { return GetCurrentDocument(); }

void DocumentManager::SubmitGoTask(DocumentParts& document, HtmlElement& go) {
  FormSubmitFromElement(document.GetFramesDocument(), go, nullptr, {}, {}, nullptr);
}

void DocumentManager::CreateWmlContext() {
  if (wml_context_) return;
  wml_context_ = MakeRef<WmlContext>(this);
  wml_context_->BeginCard();
  if (current_) current_->SetWmlContext(wml_context_.get());
}

void DocumentManager::CopyWmlContext(WmlContext& source) {
  const Ref<WmlContext> copy = MakeRef<WmlContext>(this);
  copy->CopyFrom(source);
  wml_context_ = copy;
}

/// A deck that another window has opened here goes on with that window's variables.
void DocumentManager::InheritWmlContext() {
  if (wml_context_) {
    // This just sets the flag; ApplyWmlCardFlags acts on it once parsing has started.
    if (window_.WantsNewWmlContext()) wml_context_->SetFlag(WmlCardFlag::NewContext);
    return;
  }
  if (referrer_.GetContentType() != ContentType::Wml) return;
  for (const Tab* neighbour : {window_.Next(), window_.Previous()}) {
    WmlContext* context = neighbour ? neighbour->GetDocManager()->GetWmlContext() : nullptr;
    // A neighbour counts if it still shows the page that referred here. The next window is tried
    // before the previous one.
    if (context && neighbour->GetCurrentUrl() == referrer_) return CopyWmlContext(*context);
  }
}

void DocumentManager::PrepareWmlContext(const FramesDocument& document) {
  if (loading_url_.GetContentType() != ContentType::Wml || document.IsPluginWrapper()) {
    // The history is trimmed before the context is dropped, because RemoveWmlHistory reads the
    // start number from it. A move through history keeps the WML steps, as the user may go on to
    // them.
    if (wml_context_ && history_direction_ == HistoryDirection::None) RemoveWmlHistory(false);
    wml_context_ = {};
    return;
  }
  // CreateWmlContext begins the card itself, so either way it is begun once.
  wml_context_ ? wml_context_->BeginCard() : CreateWmlContext();
  wml_context_->SetFlag(WmlCardFlag::MovedBackwards, history_direction_ == HistoryDirection::Back);
  current_->SetWmlContext(wml_context_.get());
}

/// Acts on what the parser has found out about the deck so far.
void DocumentManager::ApplyWmlCardFlags() {
  if (!wml_context_ || !current_ || load_state_ != LoadState::DocumentLoading) return;
  // Stopping the load or moving through history may replace the member, so this reference keeps
  // the context alive to the end.
  const Ref<WmlContext> context = wml_context_;
  if (context->HasFlag(WmlCardFlag::AccessDenied)) {
    StopLoading({.finish_document = true});
    context->ShowError();
    window_.GetListener().OnWmlError(window_.GetCommander(), GetLanguageString(kStringWmlAccessDenied));
    HistoryElement& refused = *current_;
    // With no earlier step, or one that shares this number, there is no previous number to go back
    // to.
    if (!refused.Previous() || refused.Previous()->number == refused.number) return;
    // A refused step 5 sends the window to number 4. The step is removed if that really moved
    // `current_` elsewhere, so `current_` is not left pointing to a removed step.
    window_.SetCurrentHistoryNumber(refused.number - 1, true);
    if (&refused != current_) RemoveHistoryElement(refused);
    window_.MarkHistoryRangeDirty();
    return;
  }
  const bool starts_anew = context->HasFlag(WmlCardFlag::NewContext);
  // This must run before the start number changes. With start 3 and current step 7, the WML steps
  // 4 to 6 go, and then 7 becomes the start.
  if (starts_anew) RemoveWmlHistory(false);
  if (starts_anew || context->start_number() < 0) context->set_start_number(current_->number);
  // Cleared so that a later call for the same deck does not start anew again.
  context->SetFlag(WmlCardFlag::NewContext, false);
}

void DocumentManager::RemoveWmlHistory(bool all) {
  // A negative start means that no deck has set one, and then just a call with `all` removes
  // steps.
  const int start = wml_context_ ? wml_context_->start_number() : -1;
  if (!all && start < 0) return;
  for (HistoryElement* step = history_.Last(); step;) {
    // The walk moves on before the candidate can be removed, as its link to the previous step goes
    // with it.
    HistoryElement& candidate = *std::exchange(step, step->Previous());
    if (&candidate == current_) continue;
    // The walk from the newest step ends at the first one without WML, or at the start number
    // unless `all` is set. Older WML steps beyond that point stay.
    if (!candidate.wml_context || (!all && candidate.number <= start)) return;
    RemoveHistoryElement(candidate);
    window_.MarkHistoryRangeDirty();
  }
}

}  // namespace torvi
