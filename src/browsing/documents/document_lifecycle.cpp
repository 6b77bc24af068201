// Making a document, showing it, keeping it in history and freeing it.

#include "browsing/browsing_messages.h"
#include "browsing/document_manager.h"
#include "browsing/document_plugins.h"
#include "browsing/document_svg.h"
#include "browsing/documents/document_feeder.h"
#include "browsing/documents/document_memory_manager.h"
#include "browsing/documents/form_submit_confirmation.h"
#include "browsing/frames/frame_element.h"
#include "browsing/frames/frame_tree.h"
#include "browsing/frames_document.h"
#include "browsing/inlines/inline_loader.h"
#include "browsing/tab.h"
#include "display/paint_device.h"
#include "document/document_selection.h"
#include "document/html_element.h"
#include "document/logical_document.h"
#include "forms/document_forms.h"
#include "foundation/console/message_console.h"
#include "foundation/core/status_condition.h"
#include "foundation/scoped_value.h"
#include "layout/interaction/html_document.h"
#include "layout/layout_workplace.h"
#include "layout/paged/page_list.h"
#include "layout/replaced/canvas_store.h"
#include "prefs/collections/doc_prefs.h"
#include "prefs/input/input_manager.h"
#include "url/url_messages.h"
#include "url/url_origin.h"

namespace torvi {
namespace {

/// What a current document listens to on its frame's handler.
constexpr MessageId kDocumentMessages[] = {
    MSG_HEADER_LOADED,      MSG_URL_NEXT_PART, MSG_URL_DATA_REUSED,     MSG_URL_DATA_LOADED, MSG_URL_LOADING_DELAYED,
    MSG_URL_LOADING_FAILED, MSG_URL_MOVED,     MSG_SET_UP_INLINE_FRAME, MSG_REPARSE_AS_HTML, MSG_RUN_DELAYED_EVENTS,
};

}  // namespace

FramesDocument::FramesDocument(DocumentManager& manager, const Url& url, Size view_size, int frame_id,
                               bool plugin_wrapper)
    : Document(manager, url, view_size, frame_id),
      forms_(std::make_unique<DocumentForms>(*this)),
      loading_(std::make_unique<DocumentLoading>(*this)),
      inline_loader_(std::make_unique<InlineLoader>(*this)),
      pages_(std::make_unique<DocumentPages>(*this)),
      frames_(std::make_unique<FrameTree>()),
      selection_(std::make_unique<DocumentSelection>(*this)),
      display_mode_(std::make_unique<DisplayModeSettings>(*this, GetTab()->GetScale())),
      active_frames_(std::make_unique<ActiveFrames>(*this)),
      view_position_(std::make_unique<ViewPosition>(*this)),
      frameset_layout_(std::make_unique<FramesetLayout>(*this)),
      links_(std::make_unique<DocumentLinks>(*this)),
      scripts_(*this),
      reflow_scheduler_(*this),
      plugin_wrapper_(plugin_wrapper) {
  display_mode_->CheckLayoutMode(ModeCheck::Always);
}

FramesDocument::~FramesDocument() {
  teardown_ = Teardown::Deleting;
  RecordStatusCondition(TrapFrame::Run([this] { SetAsCurrentDocument(false); }));
  DropWeakPointers();
  if (DocumentMemoryManager* memory = DocumentMemoryManager::TryGet()) memory->Remove(*this);
  submit_confirmation_.reset();
  forms_->DropSavedState();
  frames_->DeleteAllKept();
  DeleteLogicalDocument();
  scripts_.ReleaseScriptEnvironment(true);
  DeleteFrames();
  GetDocumentUrl().ReleaseUnusedStorage();
}

DocumentProfile* FramesDocument::GetProfile() const {
  return logical_document_ ? &logical_document_->profile() : nullptr;
}
PageInteraction* FramesDocument::GetInteraction() const { return html_document_.get(); }

std::unique_ptr<CanvasBackend> FramesDocument::CreateCanvasBackend(HtmlElement& canvas) {
  return CreateCanvasStore(canvas);
}
HtmlElement* FramesDocument::GetDocRoot() const { return logical_document_ ? logical_document_->root() : nullptr; }
LayoutWorkplace* FramesDocument::GetLayoutWorkplace() const {
  return logical_document_ ? logical_document_->layout_workplace() : nullptr;
}

Url FramesDocument::GetUrl() const { return GetDocumentUrl().Final(); }
WideView FramesDocument::GetHostName() const { return GetDocumentUrl().UniHostName(); }
WideString FramesDocument::GetTitle() const { return logical_document_ ? logical_document_->GetTitle() : WideString(); }
WideString FramesDocument::GetDescription() const {
  return logical_document_ ? GetProfile()->description() : WideString();
}
bool FramesDocument::IsImageDocument() const { return GetUrl().IsImage(); }

void FramesDocument::SetUrl(const Url& url) {
  if (IsAboutBlank(GetUrl()) && !IsAboutBlank(url)) blank_origin_ = true;
  ReplaceUrl(url);
  DocumentManager& manager = *GetDocManager();
  if (manager.GetCurrentDocument() == this) manager.GetCurrentElement()->url = url;
  const LoadState state = manager.GetLoadState();
  if (IsCurrent() && (state == LoadState::Idle || state == LoadState::DocumentLoading)) manager.SetLoadingUrl(url);
  ReportAddress(url);
  scripts_.OnUrlChanged();
}

void FramesDocument::ReportAddress(const Url& url) {
  if (!IsTopDocument()) return;
  Tab& window = *GetTab();
  window.GetLoadingListener().OnAddressChanged(window.GetCommander(), url.UniNameWithRelative(NameForm::Display));
  if (url.GetSecurityLevel() != SecurityLevel::Unknown) {
    window.SetSecurityState(url.GetSecurityLevel(), false, url.SecurityText());
  }
}

void FramesDocument::ReportViewport() {
  ViewportReport report;
  if (const LayoutWorkplace* workplace = GetLayoutWorkplace(); workplace && workplace->viewport().width != 0) {
    const ViewportProperties& viewport = workplace->viewport();
    const auto percent = [](double scale) { return static_cast<int>(scale * 100); };
    report = {percent(viewport.initial_scale), percent(viewport.minimum_scale), percent(viewport.maximum_scale),
              viewport.user_scalable, true};
  }
  GetTab()->NotifyViewportChanged(report);
}

void FramesDocument::SetAsCurrentDocument(bool current) {
  if (current == IsCurrent()) return;
  if (current && deferred_unload_) Free(FreeExtent::Everything);
  const ScopedValue busy(busy_count_, busy_count_ + 1);
  submit_confirmation_.reset();
  if (current) {
    BecomeCurrent();
  } else {
    StopBeingCurrent();
  }
  if (DocumentSvg* svg = DocumentSvg::TryGet()) svg->OnDocumentShown(*this, current);
}

void FramesDocument::BecomeCurrent() {
  Tab& window = *GetTab();
  GetMessageHandler()->SetCallBackList(this, 0, kDocumentMessages);
  SetCurrent(true);
  if (DocumentMemoryManager* memory = DocumentMemoryManager::TryGet()) memory->Remove(*this);
  awaiting_data_ = false;
  deferred_unload_ = false;
  loading_->OnShown();
  display_mode_->ReadImageMode();
  scripts_.OnShown();
  // The controls still hold what the user left in them.
  if (IsParseComplete()) forms_->DropSavedState();

  window.SetCursor(CursorShape::Arrow, true);
  ReportAddress(GetDocManager()->GetCurrentDocument() == this ? GetDocManager()->GetShownUrl() : GetUrl());
  if (IsTopDocument()) ReportViewport();
  if (has_blinking_text_) CountBlinkingText(true);
  if (html_document_) html_document_->SetShown(true);
  view_position_->RestoreView();
  if (FrameElement* root = frames_->GetRoot()) root->SetCurrent(true);

  if (!logical_document_) return;
  if (FrameElement* frameset = frames_->GetFramesetRoot()) frameset->LoadNewFrames();
  inline_loader_->ResumeUnfinished();
  reflow_scheduler_.PostReflowMessage({.immediate = true});
}

void FramesDocument::EndAccessKeyMode() {
  Tab* const window = GetTab();
  if (window && (IsTopDocument() || window->GetActiveFrameDocument() == this)) window->SetAccessKeyMode(false);
}

void FramesDocument::StopBeingCurrent() {
  EndAccessKeyMode();
  scripts_.OnHidden();
  GetDocManager()->SetRefreshTimer(0, 0);
  inline_loader_->StopAll();
  reflow_scheduler_.Cancel();
  for (const MessageId message : kDocumentMessages) GetMessageHandler()->UnsetCallBack(this, message, 0);
  if (has_blinking_text_) CountBlinkingText(false);
  was_undisplayed_ = true;
  SetCurrent(false);
  ReleaseFocusWithin();

  VisitDisplayedContent({});
  if (html_document_) html_document_->SetShown(false);
  if (FrameElement* root = frames_->GetRoot()) root->SetCurrent(false);
  if (IsBeingDeleted()) return;

  if (DocumentMemoryManager* memory = DocumentMemoryManager::TryGet()) memory->Add(*this);
  // Half a page is no use to history: it is parsed anew when it is wanted again.
  if (loading_->IsFeeding() || GetHistoryNavigationMode() == HistoryNavigationMode::Compatible) {
    deferred_unload_ = true;
    PostHousekeeping();
  }
}

/// A control of a page that is no longer shown lets go of the focus now: were it to hand it back when it goes, with
/// the page's boxes, the view that gains it would look at those boxes. A frame's view gives the focus to the view
/// around it; the tab's view stays for the next page.
void FramesDocument::ReleaseFocusWithin() {
  PaintDevice* const device = GetVisualDevice();
  const InputManager* const manager = InputManager::TryGet();
  if (!device || !manager) return;
  InputContext* const view = &device->GetViews().GetInputContext();
  InputContext* focused = manager->GetKeyboardInputContext();
  if (!IsTopDocument()) {
    if (focused == view || view->IsParentOf(focused)) view->ReleaseFocus();
    return;
  }
  if (!view->IsParentOf(focused)) return;
  while (focused->GetParentInputContext() != view) focused = focused->GetParentInputContext();
  focused->ReleaseFocus();
}

HistoryNavigationMode FramesDocument::GetHistoryNavigationMode() const {
  using enum HistoryNavigationMode;
  const auto preferred =
      static_cast<HistoryNavigationMode>(DocPrefs::Get().Integer(DocPref::HistoryNavigationMode, GetHostName()));
  for (const HistoryNavigationMode mode :
       {history_mode_requests_.user_script, preferred, history_mode_requests_.page}) {
    if (mode != Automatic) return mode;
  }
  return loading_->WasFrameLoadHandled() ? Compatible : Fast;
}

bool FramesDocument::Free(FreeExtent extent) {
  // A document that is not shown keeps its timeouts for when it is shown again, but they do not keep it from being
  // freed: a page with a timer that repeats would stay in memory for good.
  if (busy_count_ > 0 || scripts_.HasScriptWork(/*counting_timeouts=*/IsCurrent())) return false;
  const ScopedValue freeing(teardown_, Teardown::Freeing);
  if (GetHistoryNavigationMode() == HistoryNavigationMode::Compatible) extent = FreeExtent::Everything;
  const bool layout_only = extent == FreeExtent::Layout;

  // Freeing is how memory is won back, so it goes on even when there is none to save the state in.
  RecordStatusCondition(TrapFrame::Run([&] { forms_->SaveOwnFormState(!layout_only); }));
  if (FrameElement* root = frames_->GetRoot()) root->FreeCachedData(extent);
  loading_->ForgetFinish();

  if (layout_only) {
    if (html_document_) html_document_->Free();
    inline_loader_->ReleaseLayoutRefs();
    if (logical_document_) logical_document_->ReflowAll();
    return true;
  }
  if (forms_->HasSavedState()) RecordStatusCondition(TrapFrame::Run([this] { frames_->SaveInlineFrames(); }));
  DeleteLogicalDocument();
  // What the user did in the view is in the saved state; the view itself is made anew with the tree.
  DeleteHtmlDocument();
  frames_->DeleteInlineFrames();
  scripts_.ReleaseScriptEnvironment(true);
  return true;
}

void FramesDocument::DeleteLogicalDocument() {
  const ScopedValue tearing_down(teardown_, Teardown::Deleting);
  scripts_.OnTreeDeleted();
  if (html_document_) html_document_->Free();
  inline_loader_->Clear();
  pages_->Clear();
  if (FrameElement* root = frames_->GetRoot()) {
    for (FrameElement* frame : root->GetSubtree()) frame->SetElement(nullptr);
  }
  if (LayoutWorkplace* workplace = GetLayoutWorkplace()) workplace->ResetLists();
  // Cleaned while the document can still be reached through this one.
  if (HtmlElement* root = GetDocRoot()) root->ForgetSubtree(this);
  logical_document_.reset();
  forms_->ForgetTree();
  SetHasBlinkingText(false);
  loading_->OnTreeDeleted();
}

void FramesDocument::DeleteFrames() {
  if (busy_count_ > 0) return;
  frames_->DeleteFrameset();
  html_document_.reset();
  frames_->DeleteInlineFrames();
}

void FramesDocument::DeleteHtmlDocument() {
  if (html_document_) html_document_->Free();
  html_document_.reset();
}

void FramesDocument::ResetForReload(const Url& url) {
  const Url address = url;
  EndAccessKeyMode();
  forms_->SaveOwnFormState(false);
  DeleteLogicalDocument();
  DeleteFrames();
  was_undisplayed_ = false;
  force_html_ = false;
  awaiting_data_ = false;
  loading_->OnReset();
  display_mode_->SetMinimumWidth(0);
  ReplaceUrl(address);
  if (DocumentManager& manager = *GetDocManager(); manager.GetCurrentDocument() == this) {
    manager.GetCurrentElement()->url = address;
  }
  if (IsCurrent()) view_position_->RestoreView();
  scripts_.ReleaseScriptEnvironment(true);
  loading_->ClearLoadEvent();
  scripts_.MaybeCreateScriptEnvironment({});
}

void FramesDocument::HandleCallback(MessageId message, MessageParam par1, MessageParam) {
  if (message == MSG_DOCUMENT_HOUSEKEEPING) return RunHousekeeping();
  if (IsHidden() || !IsCurrent()) return;

  if (message == MSG_SET_UP_INLINE_FRAME) {
    SetUpInlineFrame(static_cast<int>(par1));
  } else if (message == MSG_REPARSE_AS_HTML) {
    ReparseAsHtml(Reparse::Now);
  } else if (message == MSG_RUN_DELAYED_EVENTS) {
    if (html_document_) html_document_->MouseEventDone();
  } else if (message == MSG_URL_MOVED && par1 == GetDocumentUrl().Id() && !IsParseComplete()) {
    ReportAddress(GetUrl());
    scripts_.OnUrlChanged();
  } else {
    inline_loader_->HandleMessage(message, par1);
  }
}

void FramesDocument::PostHousekeeping() {
  if (housekeeping_posted_) return;
  // The frame's handler is shared by every document in its history.
  GetMessageHandler()->SetCallBack(this, MSG_DOCUMENT_HOUSEKEEPING, ToMessageParam(this));
  housekeeping_posted_ = PostDelayedMessage(GetMessageHandler(), MSG_DOCUMENT_HOUSEKEEPING, ToMessageParam(this));
}

void FramesDocument::RunHousekeeping() {
  housekeeping_posted_ = false;
  frames_->DeleteKept([](const FrameElement& frame) {
    const FramesDocument* document = frame.GetCurrentDocument();
    return !document || !document->GetScripts().IsBusy();
  });
  forms_->RunSetupTasks();
  // A frame that has gone may have been the last one loading.
  loading_->FinishLoading();
  if (deferred_unload_ && !IsCurrent() && Free(FreeExtent::Everything)) deferred_unload_ = false;
}

void FramesDocument::OnElementRemoved(HtmlElement& element) {
  if (IsBeingDeleted()) return;
  inline_loader_->RemoveRefsOf(element);
  forms_->GetMarks().Forget(element);
  if (element.HasAttr(InternalAttr::FrameId)) RemoveFrameOf(element);
}

void FramesDocument::OnElementLayoutRemoved(HtmlElement& element) {
  if (html_document_ && !IsBeingDeleted()) html_document_->OnElementLayoutRemoved(element);
}

void FramesDocument::UpdateVisitedLinks(const Url& url) {
  for (FramesDocument* frame : frames_->GetDocuments()) frame->UpdateVisitedLinks(url);
  if (html_document_ && logical_document_ && !HasPendingInlineLoads()) GetDocRoot()->MarkLinksToUrl(this, url);
}

void FramesDocument::NotifyPlugins() {
  if (DocumentPlugins* plugins = DocumentPlugins::TryGet()) plugins->OnDocumentNavigated(*this);
}

}  // namespace torvi
