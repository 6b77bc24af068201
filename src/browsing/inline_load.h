#pragma once

#include <cstdint>
#include <memory>

#include "foundation/containers/list.h"
#include "foundation/containers/ref.h"
#include "images/inline_kind.h"
#include "platform/geometry.h"
#include "url/inline_load_listener.h"
#include "url/url.h"

namespace torvi {

class FramesDocument;
class HtmlElement;
class ImageLoader;
class InlineImageRef;

/// Loaded, and not an error page that a server sent in place of the resource.
bool HasArrived(const Url& url);

/// One address that a document loads besides its own, with every element and listener that uses it.
class InlineLoad : public ListElement<InlineLoad> {
 public:
  /// How the load stands in its document's progress.
  enum class Count : uint8_t { None, Loading, Loaded };

  InlineLoad(const Url& url, InlineKind kind);
  ~InlineLoad();

  const Url& GetUrl() const { return url_; }
  /// The last address of the redirection chain.
  Url GetFinalUrl() const { return url_.Final(); }
  /// Holds the address's data in the cache, or lets go of it.
  void SetInUse(bool in_use);
  /// The load keeps the decoded picture alive while elements come and go. Null when it is no picture.
  ImageLoader* GetLoader() const { return loader_.get(); }
  /// Hands new data to the picture's decoder. True when that has told its size.
  bool FeedImage();
  void OnRedirected();

  InlineImageRef& AddRef(HtmlElement& element, InlineKind kind, FramesDocument& document);
  /// Moves a reference here from the load that holds it.
  void TakeRef(InlineImageRef& ref);
  InlineImageRef* FindRef(const HtmlElement& element, InlineKind kind) const;
  bool HasRef(const HtmlElement& element, InlineKind kind) const { return FindRef(element, kind) != nullptr; }
  bool HasRefOfKind(InlineKind kind) const;
  bool HasNoRefs() const;
  void RemoveRef(InlineImageRef& ref);
  const OwningList<InlineImageRef>& GetRefs() const { return *refs_; }

  void AddListener(InlineLoadListener& listener) { listeners_.Append(listener); }
  void NotifyListeners(bool finished);
  bool IsIdle() const { return HasNoRefs() && listeners_.IsEmpty(); }

  Count GetCount() const { return count_; }
  void SetCount(Count count) { count_ = count; }
  void AddProgressTo(InlineCounts& counts) const;
  /// False before the first request, and after one that was stopped and may be made again.
  bool WasRequested() const { return requested_; }
  void SetRequested(bool requested) { requested_ = requested; }

  /// A request went out, so what was decoded from older data is dropped when the answer comes.
  void SetRefreshFlag() { refresh_ = true; }
  void ClearRefreshFlag(bool data_replaced);
  /// While its users are being told, the load must not be deleted.
  bool IsBeingHandled() const { return handling_depth_ > 0; }
  void BeginHandling() { ++handling_depth_; }
  void EndHandling() { --handling_depth_; }

 private:
  Url url_;
  UrlInUse in_use_;
  UrlInUse redirected_;
  std::unique_ptr<OwningList<InlineImageRef>> refs_;
  List<InlineLoadListener> listeners_;
  Ref<ImageLoader> loader_;
  Size image_size_;
  int handling_depth_ = 0;
  Count count_ = Count::None;
  bool requested_ = false;
  bool refresh_ = false;
  bool always_in_use_;
};

}  // namespace torvi
