// From the first data of a document to its "load" event.

#include "browsing/documents/document_loading.h"

#include "browsing/document_manager.h"
#include "browsing/document_script_threads.h"
#include "browsing/documents/document_feeder.h"
#include "browsing/frames/frame_element.h"
#include "browsing/frames/frame_tree.h"
#include "browsing/frames_document.h"
#include "browsing/inlines/inline_loader.h"
#include "browsing/tab.h"
#include "document/html_element.h"
#include "document/logical_document.h"
#include "document/scripts/document_scripts.h"
#include "document/scripts/script_element_list.h"
#include "forms/document_forms.h"
#include "forms/form_elements.h"
#include "foundation/core/status_condition.h"
#include "layout/interaction/html_document.h"
#include "layout/layout_workplace.h"
#include "prefs/collections/doc_prefs.h"
#include "url/url_api.h"
#include "url/url_messages.h"

namespace torvi {
namespace {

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

DocumentLoading::DocumentLoading(FramesDocument& document) : document_(document) {}
DocumentLoading::~DocumentLoading() = default;

void DocumentLoading::StartFeeding() {
  feeder_ = std::make_unique<DocumentFeeder>(document_);
  loading_stopped_ = false;
  finish_done_ = false;
}

void DocumentLoading::LoadData(DataEnd end) {
  LogicalDocument* logical = document_.GetLogicalDocument();
  if (!logical || !feeder_) return;
  if (!logical->IsParsed()) feeder_->Feed(*logical, end == DataEnd::Final);

  if (logical->NeedsRedecoding() && !std::exchange(redecoded_, true)) {
    document_.Redecode();
    if (end == DataEnd::Final) LoadData(DataEnd::Final);
    return;
  }
  if (DocumentProfile& profile = logical->profile(); profile.out_of_memory()) {
    profile.SetOutOfMemory(false);
    logical->StopParsing();
  }
  if (logical->NeedsRedecoding()) logical->StopParsing();

  document_.BuildFramesOrBody();
  if (document_.IsParseComplete()) {
    OnParseEnded();
  } else {
    document_.GetReflowRequests().PostReflowMessage();
  }
}

void DocumentLoading::OnParseEnded() {
  DocumentScripting& scripts = document_.GetScripts();
  scripts.MaybeCreateScriptEnvironment({.force = true});
  DocumentProfile& profile = *document_.GetProfile();
  // Scripts that waited for the end of the text run now. One that writes takes the parse back to its own element, so
  // the feeder stays and the parse has ended only when no queued script is left.
  profile.scripts().ResumePendingScripts();
  if (profile.scripts().HasPendingScripts() || !document_.IsParseComplete()) return;
  feeder_.reset();
  if (document_.GetLogicalDocument()->feed_state() == FeedState::Feed) {
    Tab& window = *document_.GetTab();
    window.GetListener().OnFeedDetected(window.GetCommander(), document_.GetUrl().UniName());
  }
  if (scripts.AreScriptsEnabled()) document_.HandleEvent(DomEventType::DomContentLoaded, *document_.GetDocRoot());
  if (FramesDocument* parent = document_.GetParentDocument(); parent && parent->GetScripts().AreScriptsEnabled()) {
    if (HtmlElement* frame = document_.GetFrameElement()->GetElementActual()) {
      parent->HandleEvent(DomEventType::DomFrameContentLoaded, *frame);
    }
  }
  profile.EndWmlCard();
  // Layout finds the images, so the document cannot be complete before it has run.
  document_.GetReflowRequests().PostReflowMessage({.immediate = true});
}

void DocumentLoading::HandleDataMessage(MessageId message, UrlId url_id) {
  if (document_.IsHidden()) return;
  const Url& own = document_.GetDocumentUrl();
  if (url_id != own.Id() && url_id != own.FinalId()) {
    if (FramesDocument* replaced = document_.GetScripts().GetReplaces(); !document_.IsCurrent() && replaced)
      replaced->GetLoadProgress().HandleDataMessage(message, url_id);
    return;
  }
  if (message == MSG_URL_NEXT_PART) {
    LoadData(DataEnd::Final);
  } else if (message == MSG_URL_DATA_REUSED) {
    document_.CheckRefresh();
    if (FrameElement* frameset = document_.GetFrameTree().GetFramesetRoot()) frameset->LoadFrames();
  } else if (message == MSG_URL_DATA_LOADED && !loading_stopped_) {
    if (!document_.GetLogicalDocument()) document_.CreateLogicalDocument();
    LoadData(DataEnd::More);
  }
}

void DocumentLoading::StopLoading(const StopOptions& options) {
  // Destructors come here too, so nothing may be raised.
  RecordStatusCondition(TrapFrame::Run([&] {
    const bool interrupted = feeder_ != nullptr;
    loading_stopped_ = true;
    document_.GetInlineLoader().StopAll();
    if (options.finish_document) LoadData(DataEnd::Final);
    // A document that has left its frame half parsed is about to be freed.
    if (!document_.IsCurrent() && interrupted) return;
    feeder_.reset();
    if (FrameElement* root = document_.GetFrameTree().GetRoot()) root->StopLoading(options.finish_document);
    LogicalDocument* logical = document_.GetLogicalDocument();
    if (!logical) return;
    IgnoreStatus(logical->profile().scripts().elements()->CancelAll());
    if (!logical->IsParsed()) logical->StopParsing();
    if (HtmlDocument* page = document_.GetHtmlDocument()) page->OnLoadStopped();
    if (options.finish_document && interrupted) {
      document_.BuildFramesOrBody();
      document_.GetReflowRequests().PostReflowMessage({.immediate = true});
    }
    finish_done_ = true;
    if (options.finish_document) FinishLoading();
  }));
  loading_stopped_ = options.refuse_inlines;
}

bool DocumentLoading::IsLoaded() const {
  // A frame that has set out for another address is not at rest, whatever it still shows.
  const LoadState state = document_.GetDocManager()->GetLoadState();
  const bool leaving = state == LoadState::Loading || state == LoadState::WaitingForContent;
  return finish_done_ && document_.IsCurrent() && !leaving && document_.IsParseComplete() &&
         document_.GetInlineLoader().AreAllLoaded() && AreFramesLoaded();
}

bool DocumentLoading::AreFramesLoaded() const {
  const FrameElement* root = document_.GetFrameTree().GetRoot();
  return !root || root->AllLoaded();
}

void DocumentLoading::CheckLoadComplete() {
  if (finish_done_ || document_.IsReflowing() || !document_.IsCurrent() || !document_.IsParseComplete()) return;
  InlineLoader& inlines = document_.GetInlineLoader();
  if (!inlines.AreAllLoaded()) return inlines.WatchLoneIcon();
  // A pending reflow may find more to load; its end comes back here.
  ReflowScheduler& reflow = document_.GetReflowRequests();
  if (reflow.IsPosted()) return reflow.PostReflowMessage({.immediate = true});
  OnAllInlinesLoaded();
}

void DocumentLoading::OnAllInlinesLoaded() {
  if (finish_done_) return;
  if (favicon_url_.IsEmpty() && !loading_stopped_ && document_.IsTopDocument()) {
    // The icon is a nicety: when it cannot even be asked for, the page ends without it.
    bool icon_loading = false;
    const Status status =
        TrapFrame::Run([&] { icon_loading = LoadFavicon(DefaultFaviconUrl(document_), *document_.GetDocRoot()); });
    RecordStatusCondition(status);
    if (icon_loading) return document_.GetInlineLoader().WatchLoneIcon();
  }

  DocumentForms& forms = document_.GetForms();
  if (!document_.GetScripts().GetDomEnvironment()) forms.RestoreFormState();
  finish_done_ = true;
  if (document_.IsInlineFrame()) document_.GetLayoutWorkplace()->NotifyFrameElement();
  if (document_.IsTopDocument() && !document_.GetProfile()->body_element()) document_.ReportViewport();
  if (forms.GetMarks().seeding) FormSeedApplyAll(document_);
  document_.CheckRefresh();

  if (HtmlDocument* page = document_.GetHtmlDocument()) page->OnLoadFinished();
  document_.GetDocManager()->EndLoad();
  FinishLoading();
}

void DocumentLoading::FinishLoading() {
  if (!IsLoaded()) return;
  FireLoadEvents();
  if (FrameElement* frame = document_.GetFrameElement()) frame->CheckLoaded();
}

void DocumentLoading::FireLoadEvents() {
  if (std::exchange(load_event_fired_, true)) return;
  const FrameTree& frames = document_.GetFrameTree();
  for (FramesDocument* frame : frames.GetDocuments()) frame->GetLoadProgress().FireLoadEvents();
  if (frames.IsFrameset()) {
    for (const FrameElement* node : frames.GetFramesetRoot()->GetSubtree()) {
      const bool nested_frameset = node->IsFrameset() && node->GetParent();
      if (nested_frameset && node->GetElement()) document_.HandleEvent(DomEventType::Load, *node->GetElement());
    }
  }
  document_.HandleDocumentEvent(DomEventType::Load);
  // Each document runs its threads in slices of its own. The handlers of the frames' load events were queued first,
  // and run first: this document's slice, which may have been asked for before theirs, is asked for again behind them.
  if (DocumentScriptThreads* threads = document_.GetScripts().GetScriptThreads();
      threads && !frames.GetDocuments().empty())
    IgnoreStatus(threads->PostRunMessageLast());
  const LogicalDocument* logical = document_.GetLogicalDocument();
  if (HtmlElement* top = logical ? logical->document_element() : nullptr) {
    document_.NotifySvgEvent(DomEventType::SvgLoad, *top);
  }
  if (HtmlElement* frame = document_.IsTopDocument() ? nullptr : document_.GetFrameElement()->GetElementActual()) {
    frame_load_handled_ = document_.GetParentDocument()->HandleEvent(DomEventType::Load, *frame);
  }
}

void DocumentLoading::ClearLoadEvent() {
  load_event_fired_ = false;
  document_.GetForms().CancelDeferredRestore();
}

void DocumentLoading::OnTreeDeleted() {
  feeder_.reset();
  favicon_url_ = {};
  finish_done_ = false;
}

bool DocumentLoading::LoadFavicon(const Url& url, HtmlElement& element) {
  if (!document_.IsTopDocument() || url.IsEmpty()) return false;
  if (DocPrefs::Get().Integer(DocPref::AlwaysLoadFavicon, document_.GetHostName()) == 0) return false;
  if (url.GetScheme() != SchemeType::Data && url.GetScheme() != document_.GetDocumentUrl().GetScheme()) return false;
  if (url == favicon_url_ && url.GetLoadStatus() != LoadStatus::Unloaded) return false;
  favicon_url_ = url;
  url.SetMark(UrlMark::PageIcon);
  return document_.LoadInline(url, InlineKind::Icon, element, {.no_progress_start = true}) == InlineLoadResult::Loading;
}

}  // namespace torvi
