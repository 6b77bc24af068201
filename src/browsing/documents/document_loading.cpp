// From the first data of a document to its "load" event.

#include <algorithm>

#include "browsing/browsing_messages.h"
#include "browsing/document_manager.h"
#include "browsing/documents/document_feeder.h"
#include "browsing/frames/frame_element.h"
#include "browsing/frames/frame_tree.h"
#include "browsing/frames_document.h"
#include "browsing/inlines/inline_loader.h"
#include "browsing/tab.h"
#include "browsing/xml/xslt_run.h"
#include "document/html_element.h"
#include "document/logical_document.h"
#include "document/scripts/document_scripts.h"
#include "document/wml/wml_context.h"
#include "dom/script_element_list.h"
#include "forms/document_forms.h"
#include "forms/form_elements.h"
#include "foundation/core/status_condition.h"
#include "layout/interaction/html_document.h"
#include "layout/layout_workplace.h"
#include "prefs/collections/doc_prefs.h"
#include "prefs/collections/network_prefs.h"
#include "url/url_api.h"
#include "url/url_messages.h"

namespace torvi {
namespace {

/// A page must not bounce the user to a local file faster than the eye.
constexpr int kMinimumFileRefreshSeconds = 2;
constexpr int kMaximumRefreshSeconds = 32767;

void EndWmlCard(const DocumentProfile& profile) {
  if (profile.IsWml() && profile.HasWmlContext()) profile.GetWmlContext()->EndCard();
}

/// Most sites name no icon, but have one in the usual place.
Url DefaultFaviconUrl(const FramesDocument& document) {
  const Url url = document.GetUrl();
  const bool from_web = url.GetScheme() == SchemeType::Http || url.GetScheme() == SchemeType::Https;
  if (!from_web || url.GetContentType() != ContentType::Html || url.HasMark(UrlMark::Generated) ||
      DocPrefs::Get().Integer(DocPref::AlwaysLoadFavicon, document.GetHostName()) != 1) {
    return {};
  }
  return UrlApi::GetRelativeUrl(url, u"/favicon.ico");
}

}  // namespace

bool FramesDocument::StartParsing() {
  if (logical_document_) {
    if (logical_document_->IsParsed()) EndWmlCard(logical_document_->profile());
    return false;
  }
  CreateLogicalDocument();
  ClearLoadEvent();
  scripts_.MaybeCreateScriptEnvironment({});
  display_mode_->CheckLayoutMode(ModeCheck::Always);
  LoadData(false);
  return true;
}

void FramesDocument::CreateLogicalDocument() {
  auto logical = std::make_unique<LogicalDocument>(this);
  logical->CreateLayoutWorkplace();
  is_wrapper_ = plugin_wrapper_ || IsImageDocument() || GetDocumentUrl().GetScheme() == SchemeType::Tv;
  if (is_wrapper_ || force_html_) logical->ForceSyntax(DocumentSyntax::Html);
  feeder_ = std::make_unique<DocumentFeeder>(*this);
  logical_document_ = std::move(logical);
  loading_stopped_ = false;
  finish_done_ = false;
}

void FramesDocument::LoadData(bool final) {
  if (!logical_document_ || !feeder_) return;
  if (!logical_document_->IsParsed()) feeder_->Feed(*logical_document_, final);

  if (logical_document_->NeedsRedecoding() && !std::exchange(redecoded_, true)) {
    // A META has named the charset, which the address now carries.
    const bool force_html = force_html_;
    ResetForReload(GetDocumentUrl(), true);
    force_html_ = force_html;
    StartParsing();
    if (final) LoadData(true);
    return;
  }
  if (DocumentProfile& profile = logical_document_->profile(); profile.out_of_memory()) {
    profile.SetOutOfMemory(false);
    logical_document_->StopParsing();
  }
  if (logical_document_->NeedsRedecoding()) logical_document_->StopParsing();

  BuildFramesOrBody();
  if (IsParseComplete()) {
    OnParseEnded();
  } else {
    reflow_scheduler_.PostReflowMessage();
  }
}

void FramesDocument::OnParseEnded() {
  scripts_.MaybeCreateScriptEnvironment({.force = true});
  DocumentProfile& profile = logical_document_->profile();
  // Scripts that waited for the end of the text run now. One that writes takes the parse back to its own element, so
  // the feeder stays and the parse has ended only when no queued script is left.
  profile.scripts().ResumePendingScripts();
  if (profile.scripts().HasPendingScripts() || !IsParseComplete()) return;
  feeder_.reset();
  if (logical_document_->feed_state() == FeedState::Feed) {
    GetTab()->GetListener().OnFeedDetected(GetTab()->GetCommander(), GetUrl().UniName());
  }
  if (scripts_.AreScriptsEnabled()) HandleEvent(DomEventType::DomContentLoaded, *GetDocRoot());
  if (FramesDocument* parent = GetParentDocument(); parent && parent->GetScripts().AreScriptsEnabled()) {
    if (HtmlElement* frame = GetFrameElement()->GetElementActual()) {
      parent->HandleEvent(DomEventType::DomFrameContentLoaded, *frame);
    }
  }
  EndWmlCard(profile);
  // Layout finds the images, so the document cannot be complete before it has run.
  reflow_scheduler_.PostReflowMessage({.immediate = true});
}

void FramesDocument::HandleDataMessage(MessageId message, UrlId url_id, MessageParam) {
  if (IsHidden()) return;
  if (url_id != GetDocumentUrl().Id() && url_id != GetDocumentUrl().FinalId()) {
    if (FramesDocument* replaced = scripts_.GetReplaces(); !IsCurrent() && replaced)
      replaced->HandleDataMessage(message, url_id, 0);
    return;
  }
  if (message == MSG_URL_NEXT_PART) {
    LoadData(true);
  } else if (message == MSG_URL_DATA_REUSED) {
    CheckRefresh();
    if (FrameElement* frameset = frames_->GetFramesetRoot()) frameset->LoadFrames();
  } else if (message == MSG_URL_DATA_LOADED && !loading_stopped_) {
    if (!logical_document_) CreateLogicalDocument();
    LoadData(false);
  }
}

void FramesDocument::ReparseAsHtml(bool now) {
  if (!IsParseComplete() || !logical_document_->CanReparseAsHtml()) return;
  if (!now) {
    PostDelayedMessage(GetMessageHandler(), MSG_REPARSE_AS_HTML);
    return;
  }
  ResetForReload(GetDocumentUrl(), true);
  force_html_ = true;
  StartParsing();
}

void FramesDocument::StopLoading(const StopOptions& options) {
  // Destructors come here too, so nothing may be raised.
  RecordStatusCondition(TrapFrame::Run([&] {
    const bool interrupted = feeder_ != nullptr;
    loading_stopped_ = true;
    inline_loader_->StopAll();
    if (options.finish_document) LoadData(true);
    // A document that has left its frame half parsed is about to be freed.
    if (!IsCurrent() && interrupted) return;
    feeder_.reset();
    if (FrameElement* root = frames_->GetRoot()) root->StopLoading(options.finish_document);
    if (!logical_document_) return;
    IgnoreStatus(logical_document_->profile().scripts().elements().CancelAll());
    if (!logical_document_->IsParsed()) logical_document_->StopParsing();
    if (html_document_) html_document_->OnLoadStopped();
    if (options.finish_document && interrupted) {
      BuildFramesOrBody();
      reflow_scheduler_.PostReflowMessage({.immediate = true});
    }
    finish_done_ = true;
    if (options.finish_document) FinishLoading();
  }));
  loading_stopped_ = options.refuse_inlines;
}

bool FramesDocument::IsParseComplete() const { return logical_document_ && logical_document_->IsParsed(); }

bool FramesDocument::IsLoaded() const {
  // A frame that has set out for another address is not at rest, whatever it still shows.
  const LoadState state = GetDocManager()->GetLoadState();
  const bool leaving = state == LoadState::Loading || state == LoadState::WaitingForContent;
  return finish_done_ && IsCurrent() && !leaving && IsParseComplete() && inline_loader_->AreAllLoaded() &&
         AreFramesLoaded();
}

bool FramesDocument::AreFramesLoaded() const {
  const FrameElement* root = frames_->GetRoot();
  return !root || root->AllLoaded();
}

void FramesDocument::CheckLoadComplete() {
  if (finish_done_ || reflowing_ || !IsCurrent() || !IsParseComplete()) return;
  if (!inline_loader_->AreAllLoaded()) return inline_loader_->WatchLoneIcon();
  // A pending reflow may find more to load; its end comes back here.
  if (reflow_scheduler_.IsPosted()) return reflow_scheduler_.PostReflowMessage({.immediate = true});
  OnAllInlinesLoaded();
}

void FramesDocument::OnAllInlinesLoaded() {
  if (finish_done_) return;
  if (favicon_url_.IsEmpty() && !loading_stopped_ && IsTopDocument()) {
    // The icon is a nicety: when it cannot even be asked for, the page ends without it.
    bool icon_loading = false;
    const Status status = TrapFrame::Run([&] { icon_loading = LoadFavicon(DefaultFaviconUrl(*this), *GetDocRoot()); });
    RecordStatusCondition(status);
    if (icon_loading) return inline_loader_->WatchLoneIcon();
  }

  if (!scripts_.GetDomEnvironment()) forms_->RestoreFormState();
  finish_done_ = true;
  if (IsInlineFrame()) GetLayoutWorkplace()->NotifyFrameElement();
  if (IsTopDocument() && !GetProfile()->body_element()) ReportViewport();
  if (forms_->GetMarks().seeding) FormSeedApplyAll(*this);
  CheckRefresh();

  if (html_document_) html_document_->OnLoadFinished();
  GetDocManager()->EndLoad();
  FinishLoading();
}

void FramesDocument::FinishLoading() {
  if (!IsLoaded()) return;
  FireLoadEvents();
  if (FrameElement* frame = GetFrameElement()) frame->CheckLoaded();
}

void FramesDocument::FireLoadEvents() {
  if (std::exchange(load_event_fired_, true)) return;
  for (FramesDocument* frame : frames_->GetDocuments()) frame->FireLoadEvents();
  if (frames_->IsFrameset()) {
    for (const FrameElement* node : frames_->GetFramesetRoot()->GetSubtree()) {
      const bool nested_frameset = node->IsFrameset() && node->GetParent();
      if (nested_frameset && node->GetElement()) HandleEvent(DomEventType::Load, *node->GetElement());
    }
  }
  HandleDocumentEvent(DomEventType::Load);
  if (HtmlElement* top = logical_document_ ? logical_document_->document_element() : nullptr) {
    NotifySvgEvent(DomEventType::SvgLoad, *top);
  }
  if (HtmlElement* frame = IsTopDocument() ? nullptr : GetFrameElement()->GetElementActual()) {
    frame_load_handled_ = GetParentDocument()->HandleEvent(DomEventType::Load, *frame);
  }
}

void FramesDocument::ClearLoadEvent() {
  load_event_fired_ = false;
  forms_->CancelDeferredRestore();
}

void FramesDocument::SetRecreateDocument() { GetDocManager()->SetRecreateDocument(); }
WmlContext* FramesDocument::GetWmlContext() const { return GetDocManager()->GetWmlContext(); }
void FramesDocument::CreateWmlContext() { GetDocManager()->CreateWmlContext(); }

std::unique_ptr<DocumentTransformation> FramesDocument::StartTransformation(LogicalDocument& document,
                                                                            const Url& stylesheet,
                                                                            XmlTokenHandler& xml_output,
                                                                            XmlDocumentSourceListener& listener) {
  return XsltRun::Start(document, stylesheet, xml_output, listener);
}

void FramesDocument::CheckRefresh() {
  if (!logical_document_ || !GetProfile()->refresh()) return;
  const auto& [named_url, seconds] = *GetProfile()->refresh();
  const Url url = named_url.IsEmpty() ? GetDocumentUrl() : named_url;
  // Going back to a page that only redirects must not throw the user forward again.
  if (was_undisplayed_ && url != GetUrl()) return;
  if (seconds < 0 || !NetworkPrefs::Get().Boolean(NetworkPref::ClientRefresh, GetHostName())) return;
  const int least = url.GetScheme() == SchemeType::File ? kMinimumFileRefreshSeconds : 0;
  GetDocManager()->SetRefreshTimer(url.Id(), std::clamp(seconds, least, kMaximumRefreshSeconds) * 1000);
}

Url FramesDocument::GetUrlForRepresentation(UrlId id) const {
  if (logical_document_ && GetProfile()->refresh() && GetProfile()->refresh()->url.Id() == id) {
    return GetProfile()->refresh()->url;
  }
  return GetDocumentUrl().Id() == id ? GetDocumentUrl() : Url();
}

void FramesDocument::StartRefresh() {
  CheckRefresh();
  if (html_document_) html_document_->OnLoaded();
  for (FramesDocument* frame : frames_->GetDocuments()) frame->StartRefresh();
}

bool FramesDocument::NeedsReload(ExpirySetting expiry) const {
  if (GetUrl().MustRevalidate() || (feeder_ && GetProfile()->IsWml())) return true;
  const LoadStatus status = GetUrl().GetLoadStatus();
  if (status != LoadStatus::Loaded && status != LoadStatus::NotLoaded) return true;
  return expiry != ExpirySetting::Never && !GetUrl().PrepareForViewing();
}

}  // namespace torvi
