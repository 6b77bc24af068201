// Serving the users of inline loads as data arrives, and holding layout back for style sheets.

#include <algorithm>

#include "browsing/browsing_messages.h"
#include "browsing/document_svg.h"
#include "browsing/frames_document.h"
#include "browsing/inlines/inline_loader.h"
#include "browsing/tab.h"
#include "display/paint_device.h"
#include "document/html_element.h"
#include "document/logical_document.h"
#include "document/scripts/document_scripts.h"
#include "document/tree/inline_image_ref.h"
#include "forms/form_elements.h"
#include "foundation/core/status_condition.h"
#include "layout/boxes/layout_box.h"
#include "url/url_messages.h"

namespace torvi {
namespace {

using Count = InlineLoad::Count;

constexpr uint32_t kStyleWaitMs = 2000;
constexpr uint32_t kIconWaitMs = 3000;

}  // namespace

void InlineLoader::HandleMessage(MessageId message, UrlId id) {
  const Status status = TrapFrame::Run([&] { HandleLoadMessage(message, id); });
  if (IsOk(status)) return;
  // What could not be handled may have been the load's end: the load is given up rather than waited for for ever.
  if (message != MSG_URL_MOVED) IgnoreStatus(TrapFrame::Run([&] { Abandon(id); }));
  RaiseError(status);
}

void InlineLoader::HandleLoadMessage(MessageId message, UrlId id) {
  if (!tables_) return;
  std::vector<UrlId> addressed;
  if (Find(id)) addressed.push_back(id);
  for (const InlineLoad* load : tables_->redirected) {
    // The message of a further redirection carries the id of a link in the middle of the chain.
    if (message == MSG_URL_MOVED || load->GetUrl().FinalId() == id) addressed.push_back(load->GetUrl().Id());
  }

  bool ended = false;
  for (const UrlId load_id : addressed) {
    InlineLoad* load = Find(load_id);
    if (!load || load->GetCount() != Count::Loading) continue;
    if (message == MSG_URL_MOVED) {
      tables_->redirected.insert(load);
      load->OnRedirected();
      continue;
    }
    if (message == MSG_URL_LOADING_DELAYED) {
      // The parser would wait for a script for as long as its server cares to.
      if (load->HasRefOfKind(InlineKind::Script)) Abandon(load_id);
      continue;
    }
    if (message == MSG_URL_NEXT_PART) load->SetRefreshFlag();
    load->ClearRefreshFlag(message != MSG_URL_DATA_REUSED);
    Deliver(*load, nullptr);
    if (load->GetCount() == Count::Loading) continue;
    ended = true;
    DeleteIfIdle(*load);
  }
  if (ended) OnLoadEnded();
}

void InlineLoader::Abandon(UrlId id) {
  InlineLoad* load = Find(id);
  if (!load || load->GetCount() != Count::Loading) return;
  Stop(*load);
  load->SetRequested(true);
  Deliver(*load, nullptr);
  OnLoadEnded();
}

void InlineLoader::OnLoadEnded() {
  InlineCounts counts;
  document_.GetTopFrameDocument()->GetInlineLoader().SumInlineCounts(counts);
  document_.GetTab()->SetProgressCounts(counts.finished, counts.started);
  if (!document_.IsParseComplete()) return;
  if (AreAllLoaded()) document_.GetReflowRequests().PostReflowMessage({.immediate = true});
  WatchLoneIcon();
}

void InlineLoader::WatchLoneIcon() {
  const InlineLoad* icon = Find(document_.GetLoadProgress().GetFaviconUrl().Id());
  if (loading_count_ != 1 || !icon || icon->GetCount() != Count::Loading || !icon->HasRefOfKind(InlineKind::Icon))
    return;
  PostDelayedMessage(document_.GetMessageHandler(), MSG_INLINE_LOAD_TIMEOUT, icon->GetUrl().Id(), 0, kIconWaitMs);
}

void InlineLoader::Deliver(InlineLoad& load, InlineImageRef* only) {
  const Url url = load.GetFinalUrl();
  if (url.IsLoaded()) {
    SetCount(load, Count::Loaded);
  } else if (!url.IsLoading()) {
    const bool was_loading = load.GetCount() == Count::Loading;
    SetCount(load, Count::None);
    if (Tab& window = *document_.GetTab(); was_loading && window.IsOffline() != OfflineState::Online) {
      load.SetRequested(false);
      window.AskGoOnline(url);
    }
  }

  // Serving one reference can add and remove others: a style sheet has imports, a script changes the tree.
  load.BeginHandling();
  RecordStatusCondition(TrapFrame::Run([&] {
    const bool size_changed = load.FeedImage();
    const OwningList<InlineImageRef>& refs = load.GetRefs();
    std::vector<InlineImageRef*> users;
    if (only && !size_changed) {
      users.push_back(only);
    } else {
      for (InlineImageRef& ref : refs) users.push_back(&ref);
    }
    const unsigned changes = ref_changes_;
    for (InlineImageRef* ref : users) {
      const auto is_ref = [ref](const InlineImageRef& each) { return &each == ref; };
      if (changes != ref_changes_ && std::none_of(refs.begin(), refs.end(), is_ref)) continue;
      Serve(*ref, url, load.GetCount() != Count::Loading, size_changed || only);
    }
    if (!only) load.NotifyListeners(load.GetCount() != Count::Loading);
  }));
  load.EndHandling();
}

void InlineLoader::Serve(InlineImageRef& ref, const Url& url, bool ended, bool size_changed) {
  if (IsImageKind(ref.Kind())) return ServeImage(ref, url, ended, size_changed);

  // An object's box can be chosen as soon as its type is known; the others need all their data.
  const bool needs_only_type = ref.Kind() == InlineKind::Generic || ref.Kind() == InlineKind::Embed;
  const bool ready = ended || (needs_only_type && url.GetContentType() != ContentType::Undetermined);
  if (!ready || ref.IsApplied()) return;
  HtmlElement& element = ref.Element();
  ref.SetApplied(needs_only_type ? ended : url.IsLoaded());

  switch (ref.Kind()) {
    case InlineKind::Embed:
      if (element.layout_box() && !document_.IsReflowing()) element.layout_box()->MarkContentDirty(document_);
      break;
    case InlineKind::Generic:
      ref.SetApplied(true);
      if (!document_.IsReflowing()) element.MarkPropsDirty(&document_);
      break;
    case InlineKind::Script: document_.GetProfile()->scripts().ScriptLoaded(element); break;
    case InlineKind::StyleSheet: ServeStyleSheet(element, url); break;
    case InlineKind::Icon:
      url.SetMark(UrlMark::PageIcon, false);
      if (url.IsLoaded()) document_.GetTab()->SetFavicon(ref.GetUrl());
      break;
    case InlineKind::FormSeed: FormSeedOnLoaded(document_, element, ref.GetUrl()); break;
    default: break;
  }
}

void InlineLoader::ServeImage(InlineImageRef& ref, const Url& url, bool ended, bool size_changed) {
  HtmlElement& element = ref.Element();
  // A picture element shows an SVG file in a frame of its own; a style sheet's SVG is drawn into the image.
  const bool is_style_image = ref.Kind() == InlineKind::BackgroundImage || !element.IsMatchingType(ElementType::Img);
  DocumentSvg* svg = DocumentSvg::TryGet();
  if (svg && ended && is_style_image && url.GetContentType() == ContentType::Svg && ref.GetLoader())
    size_changed |= svg->ServeCssPicture(*ref.GetLoader(), document_);
  const bool has_size = !ref.GetImage().GetSize().IsEmpty();
  const bool first_end = ended && !ref.IsApplied();
  ref.SetApplied(ended);

  // During a reflow it is the box itself that asks.
  if (LayoutBox* box = element.layout_box();
      box && !document_.IsReflowing() && (size_changed || (first_end && !has_size))) {
    if (ref.Kind() == InlineKind::BackgroundImage) {
      // The background of the root or the body covers the whole view.
      PaintDevice* device = document_.GetVisualDevice();
      const bool on_canvas = element.IsAnyOf(ElementType::Body) || !element.parent() || element.parent()->IsRoot();
      on_canvas&& device ? device->InvalidateAll() : box->Invalidate(document_);
    } else if (url.GetContentType() == ContentType::Svg) {
      element.MarkPropsDirty(&document_);
    } else {
      box->MarkContentDirty(document_);
    }
  }
  if (!first_end) return;
  const bool is_broken = ref.GetImage().IsFailed() && url.GetContentType() != ContentType::Svg;
  if (url.IsLoaded() && !is_broken) {
    // A picture that a script preloads, or one that is hidden, is decoded for an element that waits to hear that it
    // loaded, as a shown one is for being painted.
    if (element.HasEventHandlerOnPath(&document_, DomEventType::Load, true)) ref.DecodeUnshown();
    ref.SendLoadEventIfDecoded();
  } else {
    ref.OnError(STATUS_ERROR);
  }
}

void InlineLoader::ServeStyleSheet(HtmlElement& element, const Url& url) {
  // The sheet's imports start to block before the sheet itself stops.
  const Status status = TrapFrame::Run([&] {
    if (HasArrived(url) && document_.GetProfile()->LoadImportedStyleSheet(element)) {
      document_.HandleEvent(DomEventType::Load, element);
    }
  });
  Unblock(element);
  RaiseIfError(status);
}

void InlineLoader::BlockOn(const HtmlElement& sheet) {
  // Once there is a body, a late sheet restyles what is shown instead of hiding it.
  if (!styles_may_block_ || (!AreStylesBlocking() && document_.GetProfile()->body_element())) return;
  if (!AreStylesBlocking()) {
    PostDelayedMessage(document_.GetMessageHandler(), MSG_STYLE_WAIT_TIMEOUT, document_.GetFrameId(), 0, kStyleWaitMs);
  }
  tables_->blocking_sheets.insert(&sheet);
}

void InlineLoader::Unblock(const HtmlElement& sheet) {
  if (tables_ && tables_->blocking_sheets.erase(&sheet) > 0 && !AreStylesBlocking()) OnStylesArrived();
}

void InlineLoader::StopBlockingStyles() {
  styles_may_block_ = false;
  if (!AreStylesBlocking()) return;
  tables_->blocking_sheets.clear();
  OnStylesArrived();
}

void InlineLoader::OnStylesArrived() {
  if (document_.IsCurrent()) {
    RemoveDelayedMessage(document_.GetMessageHandler(), MSG_STYLE_WAIT_TIMEOUT, document_.GetFrameId());
    document_.GetReflowRequests().PostReflowMessage({.immediate = true});
    if (PaintDevice* device = document_.GetVisualDevice()) device->InvalidateAll();
  }
  while (StyleWaiter* waiter = style_waiters_.First()) {
    waiter->Unlink();
    waiter->OnStylesArrived();
  }
}

}  // namespace torvi
