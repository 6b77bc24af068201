// Starting a document's parse, and starting it again, and the refresh that its markup asks for.

#include <algorithm>

#include "browsing/browsing_messages.h"
#include "browsing/document_manager.h"
#include "browsing/frames/frame_tree.h"
#include "browsing/frames_document.h"
#include "browsing/xml/xslt_run.h"
#include "document/logical_document.h"
#include "layout/interaction/html_document.h"
#include "layout/layout_workplace.h"
#include "prefs/collections/network_prefs.h"

namespace torvi {
namespace {

/// A page must not bounce the user to a local file faster than the eye.
constexpr int kMinimumFileRefreshSeconds = 2;
// Caps what the markup may ask for: times 1000 in CheckRefresh this is 32,767,000, which still
// fits a 32-bit int.
constexpr int kMaximumRefreshSeconds = 32767;

}  // namespace

// Returns true only when this call made the logical document. If one exists already, parsed or
// not, nothing is started again, so a caller that wants a new parse has to reset the document
// first.
bool FramesDocument::StartParsing() {
  if (logical_document_) {
    if (logical_document_->IsParsed()) logical_document_->profile().EndWmlCard();
    return false;
  }
  CreateLogicalDocument();
  loading_->ClearLoadEvent();
  // Without `force` this makes an environment only if the user's scripts are wanted everywhere and
  // the new logical document already has a root element.
  scripts_.MaybeCreateScriptEnvironment({});
  display_mode_->CheckLayoutMode(ModeCheck::Always);
  loading_->LoadData(DataEnd::More);
  return true;
}

void FramesDocument::CreateLogicalDocument() {
  auto logical = std::make_unique<LogicalDocument>(this);
  logical->CreateLayoutWorkplace<LayoutWorkplace>();
  // Such a document has no markup of its own to choose a syntax from, so the next line forces HTML
  // on it.
  is_wrapper_ = plugin_wrapper_ || IsImageDocument() || GetDocumentUrl().GetScheme() == SchemeType::Tv;
  if (is_wrapper_ || force_html_) logical->ForceSyntax(DocumentSyntax::Html);
  logical_document_ = std::move(logical);
  loading_->StartFeeding();
}

// Does nothing unless the parse has finished and the logical document agrees. From the message
// loop it only posts a message and leaves the document as it is.
void FramesDocument::ReparseAsHtml(Reparse when) {
  if (!IsParseComplete() || !logical_document_->CanReparseAsHtml()) return;
  if (when == Reparse::FromMessageLoop) {
    PostDelayedMessage(GetMessageHandler(), MSG_REPARSE_AS_HTML);
    return;
  }
  ResetForReload(GetDocumentUrl());
  // Must be set before StartParsing, as CreateLogicalDocument reads it to force the syntax.
  force_html_ = true;
  StartParsing();
}

void FramesDocument::Redecode() {
  // Carried over the reset by hand, so that a document already forced to HTML is parsed as HTML
  // again.
  const bool force_html = force_html_;
  ResetForReload(GetDocumentUrl());
  force_html_ = force_html;
  StartParsing();
}

bool FramesDocument::IsParseComplete() const { return logical_document_ && logical_document_->IsParsed(); }

void FramesDocument::SetRecreateDocument() { GetDocManager()->SetRecreateDocument(); }
WmlContext* FramesDocument::GetWmlContext() const { return GetDocManager()->GetWmlContext(); }
void FramesDocument::CreateWmlContext() { GetDocManager()->CreateWmlContext(); }

std::unique_ptr<DocumentTransformation> FramesDocument::StartTransformation(LogicalDocument& document,
                                                                            const Url& stylesheet,
                                                                            XmlTokenHandler& xml_output,
                                                                            XmlDocumentSourceListener& listener) {
  return XsltRun::Start(document, stylesheet, xml_output, listener);
}

// Sets the timer in milliseconds. A refresh of 0 seconds gives 0 for a web address but 2000 for a
// file, and one of 100000 seconds is cut to 32,767,000.
void FramesDocument::CheckRefresh() {
  if (!logical_document_ || !GetProfile()->refresh()) return;
  const auto& [named_url, seconds] = *GetProfile()->refresh();
  const Url url = named_url.IsEmpty() ? GetDocumentUrl() : named_url;
  // Going back to a page that only redirects must not throw the user forward again.
  if (was_undisplayed_ && url != GetUrl()) return;
  // The preference is looked up for the host of this document, not for the host that the refresh
  // leads to.
  if (seconds < 0 || !NetworkPrefs::Get().Boolean(NetworkPref::ClientRefresh, GetHostName())) return;
  const int least = url.GetScheme() == SchemeType::File ? kMinimumFileRefreshSeconds : 0;
  GetDocManager()->SetRefreshTimer(url.Id(), std::clamp(seconds, least, kMaximumRefreshSeconds) * 1000);
}

// Turns an id, such as the one CheckRefresh gives the timer, back into an address. A refresh
// without an address is found through the document's own, and an unknown id gives an empty Url.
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
  if (GetUrl().MustRevalidate() || (loading_->IsFeeding() && GetProfile()->IsWml())) return true;
  // Being loaded or never loaded is no reason to reload by itself; a load in any other state is.
  const LoadStatus status = GetUrl().GetLoadStatus();
  if (status != LoadStatus::Loaded && status != LoadStatus::NotLoaded) return true;
  // With ExpirySetting::Never the left side is false, so PrepareForViewing is not called at all.
  return expiry != ExpirySetting::Never && !GetUrl().PrepareForViewing();
}

}  // namespace torvi
