// Asking for inline loads, and keeping their references.

#include "browsing/inlines/inline_loader.h"

#include <algorithm>

#include "browsing/document_manager.h"
#include "browsing/frames_document.h"
#include "browsing/tab.h"
#include "document/html_element.h"
#include "document/logical_document.h"
#include "document/tree/inline_image_ref.h"
#include "prefs/collections/display_prefs.h"
#include "prefs/collections/doc_prefs.h"
#include "url/url_api.h"
#include "url/viewers/viewer_manager.h"

namespace torvi {
namespace {

using Count = InlineLoad::Count;

/// How many images a layout mode with "isi" 1 loads by itself.
constexpr int kSparseImageLimit = 5;
/// Loads without users stay, for scripts that swap images, while they are few.
constexpr size_t kIdleLoadsKept = 10;

InlineLoadResult ResultOf(const InlineLoad& load) {
  switch (load.GetCount()) {
    case Count::Loading: return InlineLoadResult::Loading;
    case Count::Loaded: return InlineLoadResult::Loaded;
    case Count::None: break;
  }
  return InlineLoadResult::NotLoaded;
}

// The type of the received data wins over the element's type attribute, which counts only while
// the former is undetermined. An object declared as image/png is thus treated as an image before
// its first data, and no longer if the answer turns out to be HTML.
bool HoldsImage(const Url& url, const HtmlElement& element) {
  const ContentType type = url.Final().GetContentType();
  return IsImageContentType(type != ContentType::Undetermined
                                ? type
                                : ContentTypeFromMimeString(ToLatin1(element.GetTextAttr(HtmlAttr::Type))));
}

/// Plug-in data of a declared type that nothing can show is not worth fetching.
bool HasViewer(const Url& url, const HtmlElement& element) {
  const std::optional<WideView> type = element.FindTextAttr(HtmlAttr::Type);
  if (!type) return true;
  const ViewerDecision decision = ViewerManager::Get().GetActionForContentType(url, ToLatin1(*type));
  return decision.action == ViewerAction::Show || !decision.application.empty();
}

ReloadPolicy ChoosePolicy(const FramesDocument& document, const Url& url, bool load_now) {
  // Request adds each address it loads to this set, so during a reload a second use of the same
  // address takes the data just fetched instead of asking the server again.
  if (document.GetTab()->IsInRequestedSet(url) && url.Final().IsLoaded()) return ReloadPolicy::UseStored;
  const ReloadParameters& reload = document.GetDocManager()->GetReloadParameters();
  if (reload.reloading && reload.reload_inlines) {
    return reload.conditional ? ReloadPolicy::Conditional : ReloadPolicy::LoadAnew;
  }
  return load_now ? ReloadPolicy::Conditional : ReloadPolicy::CheckExpiry;
}

}  // namespace

InlineLoader::~InlineLoader() = default;

// Finds or makes the load for the address, attaches the element to it, starts a request if one is
// wanted, and serves what is already there. An element can stay attached without a request, which
// lets LoadImages or ResumeUnfinished start the load later.
InlineLoadResult InlineLoader::Load(const Url& url, InlineKind kind, HtmlElement& element, InlineLoadOptions options) {
  if (url.IsEmpty() || (document_.GetLoadProgress().IsLoadingStopped() && !url.Final().IsLoaded()))
    return InlineLoadResult::NotLoaded;
  if (!MayLoad(url, kind)) return InlineLoadResult::Refused;
  if (kind == InlineKind::Embed) {
    url.SetMark(UrlMark::PluginData);
    if (!HasViewer(url, element)) return InlineLoadResult::NotLoaded;
  }

  InlineLoad& load = FindOrAdd(url, kind);
  // The cache may have let go of the data of a load that once finished, so a count of Loaded alone
  // does not prove that there is anything to show.
  const bool data_dropped = load.GetCount() == Count::Loaded && !load.GetFinalUrl().IsLoaded();
  const bool wanted =
      options.load_now || ((!load.WasRequested() || data_dropped) && !IsHeldBack(url, kind, element, options));
  InlineImageRef* ref = FindRef(load, element, kind);
  // A repeated call with nothing to start ends here, so that an element that asks again, as a box
  // does during reflow, is not served again.
  if (ref && !wanted) return ResultOf(load);
  if (!ref) ref = &Attach(load, element, kind);

  if (wanted) {
    if (kind == InlineKind::Image && IsForeignImage(url)) return InlineLoadResult::Refused;
    // This feeds the limit in IsHeldBack: with "isi" at 1, counts 0 to 4 let an image through, and
    // from 5 on it is held back. Background images are not counted.
    image_load_count_ += kind == InlineKind::Image;
    Start(load, options);
  }
  // Blocking has to begin before any later delivery can end it through Unblock. A sheet that is
  // already loaded never blocks.
  if (load.GetCount() == Count::Loading && kind == InlineKind::StyleSheet) BlockOn(element);
  // With images off, those in the cache are still shown.
  if (load.WasRequested() || load.GetFinalUrl().IsLoaded()) Deliver(load, wanted ? nullptr : ref);
  return ResultOf(load);
}

InlineLoadResult InlineLoader::AddListener(const Url& url, InlineLoadListener& listener) {
  const Url target = url.Final();
  // The load is kept under the last address of the chain, so the listener must first agree to the
  // redirection. If it declines, nothing is created.
  if (target != url && !listener.OnRedirected(url, target)) return InlineLoadResult::NotLoaded;
  if (url.IsEmpty() || (document_.GetLoadProgress().IsLoadingStopped() && !target.IsLoaded()))
    return InlineLoadResult::NotLoaded;
  if (!MayLoad(target, InlineKind::Generic)) return InlineLoadResult::Refused;

  InlineLoad& load = FindOrAdd(target, InlineKind::Generic);
  // A load that has finished is requested again, and ChoosePolicy decides whether the stored data
  // will do. A load still on its way is simply joined.
  const InlineLoadResult result = load.GetCount() == Count::Loading ? InlineLoadResult::Loading : Start(load, {});
  if (result == InlineLoadResult::Loading) load.AddListener(listener);
  if (result == InlineLoadResult::Loaded) listener.OnFinished(target);
  return result;
}

bool InlineLoader::IsHeldBack(const Url& url, InlineKind kind, const HtmlElement& element,
                              InlineLoadOptions options) const {
  if (options.force_images || url == document_.GetDocumentUrl()) return false;
  if (!IsImageKind(kind) && !(kind == InlineKind::Generic && HoldsImage(url, element))) return false;
  const Tab& window = *document_.GetTab();
  // With image loading off, a file is still let through if the window shows images; pictures with
  // other schemes wait.
  if (!window.LoadsImages()) return url.GetScheme() != SchemeType::File || !window.ShowsImages();
  // Normal layout follows the keys of the fourth mode, this one among them.
  return image_load_count_ >= kSparseImageLimit &&
         document_.GetDisplayMode().GetRenderingSetting(RenderingSetting::Isi) == 1;
}

bool InlineLoader::IsForeignImage(const Url& url) const {
  // The page's base address decides which server is its own, and the names must be equal: a
  // picture from another host of the same domain is foreign too.
  return IsSmallScreenMode(document_.GetDisplayMode().GetMode().layout) &&
         !DocPrefs::Get().Boolean(DocPref::ExternalImage, document_.GetHostName()) &&
         url.GetServerName() != document_.GetProfile()->base_url().GetServerName();
}

InlineLoadResult InlineLoader::Start(InlineLoad& load, InlineLoadOptions options) {
  // This has to be read before Request, which may raise the number of running loads. Only the step
  // from none to some reopens the document's progress.
  const bool was_idle = AreAllLoaded();
  Request(load, options.load_now);
  if (was_idle && !AreAllLoaded() && document_.GetLoadProgress().ReopenLoading() && !options.no_progress_start) {
    document_.GetTab()->OnLoadingStarted();
    document_.GetTab()->SetLoadingState(WindowLoadingState::BusyWithDocument);
  }
  return ResultOf(load);
}

void InlineLoader::Request(InlineLoad& load, bool load_now) {
  const Url& url = load.GetUrl();
  // Set before the script case returns, so that a javascript address is not run again for each
  // element that asks. Its count stays None, and callers get NotLoaded.
  load.SetRequested(true);
  if (url.GetScheme() == SchemeType::Javascript) {
    IgnoreStatus(document_.GetScripts().ExecuteJavascriptUrl(url, {}));
    return;
  }

  // The image of an image document is the document's own data, which its frame is loading already.
  const bool was_loading = url.Final().IsLoading();
  if (url != document_.GetDocumentUrl() || !(was_loading || url.Final().IsLoaded())) {
    const LoadOptions options{
        .from_history = document_.GetDocManager()->GetHistoryDirection() != HistoryDirection::None,
        .policy = ChoosePolicy(document_, url, load_now),
        .is_inline = true};
    const bool started = url.Load(document_.GetMessageHandler(), document_.GetUrl(), options);
    document_.GetTab()->AddToRequestedSet(url);
    if (!started) return OnRefused(load);
    // Only a transfer that began with this call makes older decoded data stale. Joining one that
    // was already running must not reset a picture that is being decoded from it.
    if (!was_loading && url.Final().IsLoading()) load.SetRefreshFlag();
  }

  const Url target = url.Final();
  // Messages for a redirected load can carry the id of its last address, which by_id does not
  // know; HandleLoadMessage finds such loads through this set.
  if (target != url) tables_->redirected.insert(&load);
  load.SetInUse(true);
  SetCount(load, target.IsLoading() ? Count::Loading : target.IsLoaded() ? Count::Loaded : Count::None);
}

void InlineLoader::OnRefused(InlineLoad& load) {
  SetCount(load, Count::None);
  // Offline, what is not stored fails at once. An element's load waits to be asked for again once the window is
  // online, which the user is asked to let it be; a listener hears of the failure.
  Tab& window = *document_.GetTab();
  const bool needs_network = !UrlApi::IsLocalSchemeType(load.GetUrl().GetScheme());
  if (load.GetRefs().IsEmpty() || !needs_network || window.IsOffline() == OfflineState::Online) return;
  // ResumeUnfinished picks up the loads whose flag is false.
  load.SetRequested(false);
  window.AskGoOnline(load.GetUrl());
}

void InlineLoader::SetCount(InlineLoad& load, Count count) {
  // The two comparisons count as 0 or 1: None to Loading adds 1, Loading to Loaded subtracts 1,
  // and Loading to Loading changes nothing. Setting the count on the load directly would leave
  // loading_count_ wrong.
  loading_count_ += (count == Count::Loading) - (load.GetCount() == Count::Loading);
  load.SetCount(count);
}

InlineLoad* InlineLoader::Find(UrlId id) const {
  if (!tables_) return nullptr;
  const auto found = tables_->by_id.find(id);
  return found != tables_->by_id.end() ? found->second : nullptr;
}

// The kind matters only when the load is made; a later user of another kind shares the load as it
// stands. The list owns the load, and by_id holds a plain pointer that Delete must erase.
InlineLoad& InlineLoader::FindOrAdd(const Url& url, InlineKind kind) {
  if (InlineLoad* load = Find(url.Id())) return *load;
  if (!tables_) tables_ = std::make_unique<Tables>();
  auto load = std::make_unique<InlineLoad>(url, kind);
  tables_->by_id.emplace(url.Id(), load.get());
  return loads_.Append(std::move(load));
}

// Callers walk this copy and look up each id again, because serving a load can add or delete
// others.
std::vector<UrlId> InlineLoader::GetLoadIds() const {
  std::vector<UrlId> ids;
  for (const InlineLoad& load : loads_) ids.push_back(load.GetUrl().Id());
  return ids;
}

InlineImageRef* InlineLoader::FindRef(InlineLoad& load, const HtmlElement& element, InlineKind kind) const {
  if (!IsImageKind(kind)) return load.FindRef(element, kind);
  // One spacer image can have thousands of users.
  InlineImageRef* ref = element.GetLoadRecord(ImageRecordOf(kind));
  // The element's record may belong to another load, after its source changed for example, so it
  // counts only if this load holds it.
  return ref && load.GetRefs().Contains(*ref) ? ref : nullptr;
}

InlineImageRef& InlineLoader::Attach(InlineLoad& load, HtmlElement& element, InlineKind kind) {
  // The element's removal must reach it to let go of the load.
  element.NoteDocumentState();
  const UrlId id = load.GetUrl().Id();
  auto& uses = tables_->uses;
  const auto [first, last] = uses.equal_range(&element);
  // An element is noted once per address: one that uses the same address as image and as
  // background has two references but one entry, and RemoveRefsOf deletes both references through
  // it.
  if (std::none_of(first, last, [id](const auto& use) { return use.second == id; })) uses.emplace(&element, id);

  InlineImageRef* own = IsImageKind(kind) ? element.GetLoadRecord(ImageRecordOf(kind)) : nullptr;
  if (!own) return load.AddRef(element, kind, document_);
  // An image reference moves from its old load to this one instead of being made anew. Raising
  // ref_changes_ tells a Deliver in progress to check its list of users against the load's
  // references.
  ++ref_changes_;
  own->Hide();
  load.TakeRef(*own);
  TrimIdleLoads();
  return *own;
}

void InlineLoader::DeleteRef(InlineLoad& load, InlineImageRef& ref) {
  // The element and kind are read first because RemoveRef takes the reference out of the list that
  // owns it. The load itself stays, even if idle, so callers can go on walking its references.
  const HtmlElement& element = ref.Element();
  const bool is_sheet = ref.Kind() == InlineKind::StyleSheet;
  ++ref_changes_;
  load.RemoveRef(ref);
  if (load.IsIdle()) load.SetInUse(false);
  if (is_sheet) Unblock(element);
}

void InlineLoader::RemoveListener(const Url& url, InlineLoadListener& listener) {
  listener.Unlink();
  if (InlineLoad* load = Find(url.Id())) DeleteIfIdle(*load);
}

void InlineLoader::RemoveRef(const Url& url, const HtmlElement& element, InlineKind kind) {
  InlineLoad* load = Find(url.Id());
  InlineImageRef* ref = load ? FindRef(*load, element, kind) : nullptr;
  if (!ref) return;
  DeleteRef(*load, *ref);
  DeleteIfIdle(*load);
}

void InlineLoader::RemoveRefsOf(const HtmlElement& element) {
  if (!tables_) return;
  auto& uses = tables_->uses;
  // The search starts afresh each time, since DeleteRef can unblock style waiters that change the
  // table, and no iterator is kept across it.
  for (auto use = uses.find(&element); use != uses.end(); use = uses.find(&element)) {
    InlineLoad* load = Find(use->second);
    uses.erase(use);
    // RemoveRef leaves the entry in uses behind, so the load it names may be gone.
    if (!load) continue;
    for (InlineImageRef& ref : load->GetRefs()) {
      if (&ref.Element() == &element) DeleteRef(*load, ref);
    }
  }
}

void InlineLoader::ReleaseLayoutRefs() {
  for (InlineLoad& load : loads_) {
    for (InlineImageRef& ref : load.GetRefs()) {
      const bool from_layout =
          IsImageKind(ref.Kind()) || ref.Kind() == InlineKind::Embed || ref.Kind() == InlineKind::Generic;
      // Scripts, style sheets, icons and form seeds do not come from layout and stay, as do the
      // references of SVG elements.
      if (from_layout && !ref.Element().IsSvg()) DeleteRef(load, ref);
    }
  }
}

void InlineLoader::Stop(InlineLoad& load) {
  if (load.GetCount() != Count::Loading) return;
  // The count is dropped before StopLoading, so a message that still comes for this address is
  // ignored by HandleLoadMessage, which serves only loads that count as Loading.
  SetCount(load, Count::None);
  load.SetRequested(false);
  // The frame itself may be loading the address: an image document's own, or an image that the user has opened.
  const Url target = load.GetFinalUrl();
  if (target != document_.GetDocManager()->GetLoadingUrl().Final()) target.StopLoading(document_.GetMessageHandler());
}

void InlineLoader::Delete(InlineLoad& load) {
  // Stop keeps loading_count_ right, and the tables are cleared of the load before Remove, since
  // both lookups need it alive.
  Stop(load);
  tables_->by_id.erase(load.GetUrl().Id());
  tables_->redirected.erase(&load);
  loads_.Remove(load);
}

void InlineLoader::DeleteIfIdle(InlineLoad& load) {
  if (!load.IsIdle() || load.IsBeingHandled()) return;
  const bool was_loading = load.GetCount() == Count::Loading;
  Delete(load);
  // Layout may have been waiting for this last load, and no further message will come for it to
  // trigger the reflow.
  if (was_loading && AreAllLoaded()) document_.GetReflowRequests().PostReflowMessage({.immediate = true});
}

void InlineLoader::TrimIdleLoads() {
  const auto is_spare = [](const InlineLoad& load) {
    return load.IsIdle() && !load.IsBeingHandled() && load.GetCount() != Count::Loading;
  };
  auto idle = static_cast<size_t>(std::count_if(loads_.begin(), loads_.end(), is_spare));
  for (InlineLoad& load : loads_) {
    // Trimming needs more than ten spare loads that also make up more than half of all. With 12 of
    // 20, two are deleted, leaving 10 of 18; with 12 of 30, none is, as 24 is not above 30.
    if (idle <= kIdleLoadsKept || 2 * idle <= tables_->by_id.size()) return;
    if (!is_spare(load)) continue;
    Delete(load);
    --idle;
  }
}

void InlineLoader::Clear() {
  ++ref_changes_;
  while (InlineLoad* load = loads_.First()) Delete(*load);
  // Emptied hash tables keep their buckets, and a freed document is to keep nothing of its loads.
  tables_.reset();
  image_load_count_ = 0;
  styles_may_block_ = true;
  // Waiters are released last, when the loads and tables are gone, so what they start finds an
  // empty loader.
  OnStylesArrived();
}

void InlineLoader::StopAll() {
  for (InlineLoad& load : loads_) Stop(load);
  StopBlockingStyles();
}

void InlineLoader::StopImages() {
  for (InlineLoad& load : loads_) {
    if (load.HasRefOfKind(InlineKind::Image) || load.HasRefOfKind(InlineKind::BackgroundImage)) Stop(load);
  }
  // Runs even if nothing was stopped, to bring the progress counts up to date and let a finished
  // document reflow.
  OnLoadEnded();
}

bool InlineLoader::LoadImages(bool only_unstarted) {
  bool started = false;
  for (const UrlId id : GetLoadIds()) {
    InlineLoad* load = Find(id);
    if (!load || load->GetCount() != Count::None) continue;
    const auto& refs = load->GetRefs();
    if (std::none_of(refs.begin(), refs.end(), [&](const InlineImageRef& ref) {
          // With only_unstarted, an image counts only if its element has a box, and the loop ends
          // after the first load that starts. Start is called directly, so IsHeldBack has no say
          // here.
          return IsImageKind(ref.Kind()) && (!only_unstarted || ref.Element().element_box());
        })) {
      continue;
    }
    started |= Start(*load, {}) == InlineLoadResult::Loading;
    Deliver(*load, nullptr);
    if (started && only_unstarted) break;
  }
  return started;
}

void InlineLoader::ResumeUnfinished() {
  for (const UrlId id : GetLoadIds()) {
    InlineLoad* load = Find(id);
    // One reference is enough, because a load that Load starts is delivered to all its users.
    // Images that were held back come through here too, and Load applies the same test to them
    // again.
    InlineImageRef* ref = load && !load->WasRequested() ? load->GetRefs().First() : nullptr;
    if (ref) Load(Url(load->GetUrl()), ref->Kind(), ref->Element(), {});
  }
}

void InlineLoader::AddProgressTo(InlineCounts& counts) const {
  for (const InlineLoad& load : loads_) load.AddProgressTo(counts);
}

}  // namespace torvi
