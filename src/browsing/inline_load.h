#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "browsing/inlines/inline_kind.h"
#include "foundation/containers/list.h"
#include "url/url.h"

namespace torvi {

class FramesDocument;
class HtmlElement;
class ImageLoader;
class InlineImageRef;

/// A user of an inline load that is not an element. Destroying it detaches it.
class InlineLoadListener : public ListElement<InlineLoadListener> {
 public:
  virtual ~InlineLoadListener() = default;

  /// More data has arrived and more will come.
  virtual void OnProgress(const Url& /*url*/) {}
  /// The load has ended, well or badly. The listener is detached first.
  virtual void OnFinished(const Url& url) = 0;
  /// Answer false to give the load up.
  virtual bool OnRedirected(const Url& /*url*/, const Url& /*target*/) { return true; }
};

/// One address that a document loads besides its own, with every element and listener that uses it.
class InlineLoad : public ListElement<InlineLoad> {
 public:
  /// How the load stands in its document's progress.
  enum class Count : uint8_t { None, Loading, Loaded };

  InlineLoad(const Url& url, InlineKind kind);
  ~InlineLoad();

  const Url& GetUrl() const { return url_; }
  /// The last address of the redirection chain.
  Url GetFinalUrl() const;
  /// True for the load's own address and for the one it was last redirected to.
  bool IsForRepresentation(UrlId id) const;
  /// Holds the address's data in the cache, or lets go of it.
  void SetInUse(bool in_use);
  /// Keeps the decoded picture alive while elements come and go.
  void SetLoader(ImageLoader* loader);
  ImageLoader* GetLoader() const { return loader_; }
  void OnRedirected();

  InlineImageRef& AddRef(HtmlElement& element, InlineKind kind, FramesDocument& document);
  /// Moves a reference here from the load that holds it.
  void TakeRef(InlineImageRef& ref);
  InlineImageRef* FindRef(const HtmlElement& element, InlineKind kind) const;
  bool HasRef(const HtmlElement& element, InlineKind kind) const { return FindRef(element, kind) != nullptr; }
  bool HasRefOfKind(InlineKind kind) const;
  bool HasNoRefs() const;
  bool RemoveRef(const HtmlElement& element, InlineKind kind);
  void RemoveRefsOf(const HtmlElement& element);
  const OwningList<InlineImageRef>& GetRefs() const { return *refs_; }

  void AddListener(InlineLoadListener& listener);
  bool RemoveListener(InlineLoadListener& listener);
  void NotifyListeners(bool finished);
  bool IsIdle() const;

  Count GetCount() const { return count_; }
  void SetCount(Count count);
  /// The byte counts as last read, and fresh ones from the address.
  int64_t GetLoadedBytes() const { return loaded_bytes_; }
  int64_t GetExpectedBytes() const { return expected_bytes_; }
  int64_t ReadLoadedBytes();
  int64_t ReadExpectedBytes();

  /// A request went out, so what was decoded from older data is dropped when the answer comes.
  void SetRefreshFlag() { refresh_ = true; }
  void ClearRefreshFlag();
  /// While its users are being told, the load must not be deleted.
  bool IsBeingHandled() const { return handling_depth_ > 0; }
  void BeginHandling() { ++handling_depth_; }
  void EndHandling() { --handling_depth_; }

 private:
  Url url_;
  UrlInUse in_use_;
  UrlInUse redirected_;
  UrlInUse loading_;
  std::unique_ptr<OwningList<InlineImageRef>> refs_;
  List<InlineLoadListener> listeners_;
  ImageLoader* loader_ = nullptr;
  int64_t loaded_bytes_ = 0;
  int64_t expected_bytes_ = 0;
  int handling_depth_ = 0;
  Count count_ = Count::None;
  bool refresh_ = false;
  bool always_in_use_;
};

}  // namespace torvi
