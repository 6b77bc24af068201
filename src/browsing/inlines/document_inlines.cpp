// A document's policy for inline loads, and the operations that reach the loads of all its frames.

#include <algorithm>

#include "browsing/document_manager.h"
#include "browsing/frames/frame_element.h"
#include "browsing/frames/frame_tree.h"
#include "browsing/frames_document.h"
#include "browsing/inlines/inline_loader.h"
#include "browsing/tab.h"
#include "document/logical_document.h"
#include "foundation/arithmetic.h"
#include "images/image_loader.h"
#include "prefs/collections/display_prefs.h"
#include "prefs/collections/doc_prefs.h"
#include "url/url_api.h"

namespace torvi {

InlineLoadResult FramesDocument::LoadInline(const Url& url, InlineKind kind, HtmlElement& element,
                                            InlineLoadOptions options) {
  return inline_loader_->Load(url, kind, element, options);
}

// With Loading the listener hears of the end later; with Loaded its OnFinished has already run
// inside AddListener, so a caller must be ready for that call before this returns. False means
// that the listener was not joined to the load.
bool FramesDocument::StartParserLoad(const Url& url, InlineLoadListener& listener) {
  const InlineLoadResult result = inline_loader_->AddListener(url, listener);
  return result == InlineLoadResult::Loading || result == InlineLoadResult::Loaded;
}

uint32_t FramesDocument::GetConsoleWindowId() const { return static_cast<uint32_t>(GetTab()->GetId()); }

void FramesDocument::RemoveInlineRef(const Url& url, HtmlElement& element, InlineKind kind) {
  inline_loader_->RemoveRef(url, element, kind);
}

bool FramesDocument::HasPendingInlineLoads() const { return inline_loader_->AreStylesBlocking(); }

bool FramesDocument::IsExternalEmbedBlocked(const Url& url) const {
  if (!GetTab()->HasContextContent()) return false;
  const Url& own = GetDocumentUrl();
  if (!DocPrefs::Get().Boolean(DocPref::SuppressExternalEmbeds, own.UniHostName())) return false;
  // An address counts as part of the document when it lies in the document's content context and
  // its data is already loaded. If either is missing it is blocked, unless it is a data address or
  // has a local scheme.
  const bool is_part = url.ContextId() == own.ContentContextId() && url.IsLoaded();
  return !is_part && url.GetScheme() != SchemeType::Data && !UrlApi::IsLocalSchemeType(url.GetScheme());
}

void FramesDocument::ResumeOfflineLoads() {
  const bool online = GetTab()->IsOffline() == OfflineState::Online;
  // Unfinished loads are resumed before CheckLoadComplete runs, so that they already count as
  // loading by then. The event goes out last.
  if (online) inline_loader_->ResumeUnfinished();
  if (FrameElement* root = frames_->GetRoot()) {
    for (FrameElement* frame : root->GetSubtree()) frame->GetDocManager()->RetryAfterOnline();
  }
  loading_->CheckLoadComplete();
  HandleDocumentEvent(online ? DomEventType::Online : DomEventType::Offline);
}

// The document's own level goes to the window first, then those of its inline loads, with true as
// the second argument, then those of its frames by recursion. An Unknown level is passed over and
// leaves the window's state as it was.
void FramesDocument::UpdateSecurityState() {
  Tab& window = *GetTab();
  if (const Url url = GetUrl(); url.GetScheme() == SchemeType::Data) {
    window.SetSecurityState(SecurityLevel::None, false);
  } else if (url.GetSecurityLevel() != SecurityLevel::Unknown) {
    window.SetSecurityState(url.GetSecurityLevel(), false, url.SecurityText());
  }
  for (const InlineLoad& load : inline_loader_->GetLoads()) {
    const Url url = load.GetFinalUrl();
    // A load that was not started or did not succeed has brought nothing to judge, and a data
    // address carries its content in itself.
    if (load.GetCount() == InlineLoad::Count::None || url.GetScheme() == SchemeType::Data) continue;
    // Only the browser's own pages can load files, and those do not come over the network.
    if (url.GetScheme() == SchemeType::File) continue;
    const SecurityLevel level =
        load.GetLoader() ? load.GetLoader()->GetSecurityLevel(load.GetUrl()) : url.GetSecurityLevel();
    if (level != SecurityLevel::Unknown) window.SetSecurityState(level, true, url.SecurityText());
  }
  for (FramesDocument* frame : frames_->GetDocuments()) frame->UpdateSecurityState();
}

// The loads of the document and of the documents in its frames.

bool InlineLoader::MayLoad(const Url& url, InlineKind kind, bool user_action) const {
  if (kind == InlineKind::Embed && !DisplayPrefs::Get().Boolean(DisplayPref::Plugins, document_.GetHostName()))
    return false;
  const Url& own = document_.GetDocumentUrl();
  // An image document loads its own address as its picture, so this comes before the tests on
  // embeds and schemes. The plug-in preference above applies even here.
  if (url == own) return true;

  // The browser's own pages use style sheets and pictures that are installed with it.
  const bool own_page = document_.IsWrapper() || own.HasMark(UrlMark::Generated) || own.IsMessagePage() ||
                        (document_.GetLogicalDocument() && document_.GetLogicalDocument()->CanReparseAsHtml());
  if (!own_page && document_.IsExternalEmbedBlocked(url)) return false;
  switch (url.GetScheme()) {
    case SchemeType::Internal: return own.GetScheme() == SchemeType::Internal || url.IsInternalPage("blank");
    case SchemeType::File:
      // For an ordinary page at an http address, own_page is false and neither scheme matches, so
      // a file is refused unless user_action is set.
      return own_page || user_action || own.GetScheme() == SchemeType::File || own.GetScheme() == SchemeType::Email;
    default: return true;
  }
}

bool InlineLoader::ReloadImages(bool only_unstarted) {
  bool started = document_.GetHtmlDocument() && document_.GetTab()->ShowsImages() && LoadImages(only_unstarted);
  for (FramesDocument* frame : document_.GetFrameTree().GetDocuments()) {
    // The |= does not short-circuit, so each frame is asked even after an earlier one has started
    // something.
    started |= frame->GetInlineLoader().ReloadImages(only_unstarted);
  }
  return started;
}

void InlineLoader::StopImageLoads() {
  if (!document_.IsImageDocument()) StopImages();
  for (FramesDocument* frame : document_.GetFrameTree().GetDocuments()) frame->GetInlineLoader().StopImageLoads();
}

void InlineLoader::SetInlineState(bool in_use) {
  for (InlineLoad& load : loads_) load.SetInUse(in_use);
  for (FramesDocument* frame : document_.GetFrameTree().GetDocuments()) frame->GetInlineLoader().SetInlineState(in_use);
}

void InlineLoader::SumInlineCounts(InlineCounts& counts) {
  AddProgressTo(counts);
  for (FramesDocument* frame : document_.GetFrameTree().GetDocuments())
    frame->GetInlineLoader().SumInlineCounts(counts);
}

void InlineLoader::AddProgressTotals(InlineCounts& totals) {
  // An image document's data is also its inline load, and would be counted twice, here and in
  // AddProgressTo.
  if (const Url url = document_.GetUrl(); !document_.IsImageDocument()) {
    totals.loaded_bytes += SaturateCast<int32_t>(url.GetContentSize());
    // The expected size is never below what has arrived: 300 bytes without a known length count as
    // 300 of 300, and with a length of 1000 as 300 of 1000.
    totals.expected_bytes += SaturateCast<int32_t>(std::max(url.GetContentSize(), url.ContentLength().value_or(0)));
  }
  AddProgressTo(totals);
  for (FramesDocument* frame : document_.GetFrameTree().GetDocuments())
    frame->GetInlineLoader().AddProgressTotals(totals);
}

}  // namespace torvi
