/*
 * Keeps one address together with its references and listeners, and holds its data in the cache
 * while they need it. A reference joins through AddRef or TakeRef, which also picks up the
 * reference's image loader; FeedImage then passes arriving data to that loader, and
 * NotifyListeners tells the listeners. When a new answer arrives, ClearRefreshFlag has to run
 * before FeedImage, so that a picture decoded from older data is dropped first.
 */
#include "browsing/inline_load.h"

#include <algorithm>

#include "browsing/frames_document.h"
#include "document/tree/inline_image_ref.h"
#include "foundation/arithmetic.h"
#include "network/http/http_response_reader.h"

namespace torvi {

bool HasArrived(const Url& url) {
  if (!url.IsLoaded()) return false;
  return IsResourceResponse(url.Final().HttpResponseCode());
}

InlineLoad::InlineLoad(const Url& url, InlineKind kind)
    : url_(url), refs_(std::make_unique<OwningList<InlineImageRef>>()), always_in_use_(kind == InlineKind::Wml) {
  SetInUse(true);
}

InlineLoad::~InlineLoad() = default;

void InlineLoad::SetInUse(bool in_use) {
  const bool hold = in_use || always_in_use_;
  in_use_.Set(hold ? url_ : Url());
  redirected_.Set(hold ? url_.Final() : Url());
}

void InlineLoad::OnRedirected() {
  SetInUse(true);
  if (loader_) ImageLoader::OnUrlMoved(url_);
  for (InlineLoadListener& listener : listeners_) {
    if (!listener.OnRedirected(url_, url_.Final())) listener.Unlink();
  }
}

InlineImageRef& InlineLoad::AddRef(HtmlElement& element, InlineKind kind, FramesDocument& document) {
  InlineImageRef& ref = refs_->Append(std::make_unique<InlineImageRef>(element, kind, &document));
  TakeRef(ref);
  return ref;
}

void InlineLoad::TakeRef(InlineImageRef& ref) {
  // The base list's Append relinks the reference without making a new one, so AddRef can pass one
  // that this list already holds.
  refs_->List::Append(ref);
  SetInUse(true);
  ref.SetApplied(false);
  ref.SetUrl(url_);
  if (ref.GetLoader()) loader_ = ref.GetLoader();
}

InlineImageRef* InlineLoad::FindRef(const HtmlElement& element, InlineKind kind) const {
  for (InlineImageRef& ref : *refs_) {
    if (&ref.Element() == &element && ref.Kind() == kind) return &ref;
  }
  return nullptr;
}

bool InlineLoad::HasRefOfKind(InlineKind kind) const {
  return std::any_of(refs_->begin(), refs_->end(), [kind](const InlineImageRef& ref) { return ref.Kind() == kind; });
}

bool InlineLoad::HasNoRefs() const { return refs_->IsEmpty(); }

void InlineLoad::RemoveRef(InlineImageRef& ref) { refs_->Remove(ref); }

void InlineLoad::NotifyListeners(bool finished) {
  // A listener may delete any other, so they are taken one at a time from a list of their own.
  List<InlineLoadListener> waiting;
  waiting.AppendAll(listeners_);
  while (InlineLoadListener* listener = waiting.First()) {
    if (finished) {
      listener->Unlink();
      listener->OnFinished(url_);
    } else {
      // The listener is put back before the call, since OnProgress may unlink or delete it, and it
      // is not touched afterwards.
      listeners_.Append(*listener);
      listener->OnProgress(url_);
    }
  }
}

void InlineLoad::AddProgressTo(InlineCounts& counts) const {
  if (count_ == Count::None) return;
  const Url url = url_.Final();
  const uint64_t loaded = url.GetContentSize();
  ++counts.started;
  counts.finished += count_ == Count::Loaded;
  counts.loaded_bytes += SaturateCast<int32_t>(loaded);
  counts.expected_bytes += SaturateCast<int32_t>(std::max(loaded, url.ContentLength().value_or(0)));
}

void InlineLoad::ClearRefreshFlag(bool data_replaced) {
  // The first message after a request clears the flag, so later pieces of the same answer do not
  // start the decoder afresh. Reused data clears it too, but keeps the decoded picture.
  if (std::exchange(refresh_, false) && data_replaced && loader_) ImageLoader::ResetForUrl(url_.FinalId());
}

bool InlineLoad::FeedImage() {
  if (!loader_) return false;
  loader_->OnDataArrived();
  const Image& image = loader_->GetImage();
  image.PeekSize();
  // std::exchange yields the old size: going from 0 by 0 to 640 by 480 gives true, and the next
  // call at 640 by 480 gives false.
  return std::exchange(image_size_, image.GetSize()) != image.GetSize();
}

}  // namespace torvi
