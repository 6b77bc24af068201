#pragma once

#include <memory>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "browsing/inline_load.h"
#include "browsing/inlines/style_waiter.h"
#include "document/attributes/attr_key.h"
#include "foundation/messages/message_id.h"

namespace torvi {

/// The internal attribute through which an element knows its reference to a picture.
constexpr InternalAttr ImageRecordOf(InlineKind kind) {
  return kind == InlineKind::Image ? InternalAttr::ImageLoad : InternalAttr::SecondaryLoad;
}

/// The inline loads of one document: one for each address, however many elements use it. It starts them, serves their
/// users as data arrives, counts them, and knows which style sheets hold layout back.
class InlineLoader {
 public:
  explicit InlineLoader(FramesDocument& document) : document_(document) {}
  ~InlineLoader();

  InlineLoadResult Load(const Url& url, InlineKind kind, HtmlElement& element, InlineLoadOptions options);
  InlineLoadResult AddListener(const Url& url, InlineLoadListener& listener);
  void RemoveListener(const Url& url, InlineLoadListener& listener);
  void RemoveRef(const Url& url, const HtmlElement& element, InlineKind kind);
  void RemoveRefsOf(const HtmlElement& element);
  /// Drops the references that layout makes, so that it can ask anew under other settings.
  void ReleaseLayoutRefs();
  void Clear();

  InlineLoad* Find(UrlId id) const;
  const OwningList<InlineLoad>& GetLoads() const { return loads_; }
  bool AreAllLoaded() const { return loading_count_ == 0; }
  void AddProgressTo(InlineCounts& counts) const;
  /// Whether the document may load `url` as `kind` at all: plug-in data when plug-ins are on, the browser's own and
  /// local addresses only from pages that may use them.
  bool MayLoad(const Url& url, InlineKind kind, bool user_action = false) const;

  // The loads of the document and of the documents in its frames.

  /// True when a load was started.
  bool ReloadImages(bool only_unstarted);
  void StopImageLoads();
  void SetInlineState(bool in_use);
  void SumInlineCounts(InlineCounts& counts);
  /// As SumInlineCounts, with the documents' own bytes too.
  void AddProgressTotals(InlineCounts& totals);

  void HandleMessage(MessageId message, UrlId id);
  /// Gives up one load, as if it had failed.
  void Abandon(UrlId id);
  /// Sets a time limit when only the page icon keeps the document from being complete.
  void WatchLoneIcon();
  void StopAll();
  void StopImages();
  /// Loads the images that the image mode kept back. True when a load started.
  bool LoadImages(bool only_unstarted);
  /// Asks again for whatever was stopped, or could not be had offline.
  void ResumeUnfinished();

  bool AreStylesBlocking() const { return tables_ && !tables_->blocking_sheets.empty(); }
  /// From now on no style sheet holds layout back.
  void StopBlockingStyles();
  void AddStyleWaiter(StyleWaiter& waiter) { style_waiters_.Append(waiter); }

 private:
  void HandleLoadMessage(MessageId message, UrlId id);
  InlineLoad& FindOrAdd(const Url& url, InlineKind kind);
  InlineImageRef* FindRef(InlineLoad& load, const HtmlElement& element, InlineKind kind) const;
  InlineImageRef& Attach(InlineLoad& load, HtmlElement& element, InlineKind kind);
  bool IsHeldBack(const Url& url, InlineKind kind, const HtmlElement& element, InlineLoadOptions options) const;
  bool IsForeignImage(const Url& url) const;
  InlineLoadResult Start(InlineLoad& load, InlineLoadOptions options);
  void Request(InlineLoad& load, bool load_now);
  /// The address would not even start to load.
  void OnRefused(InlineLoad& load);
  void SetCount(InlineLoad& load, InlineLoad::Count count);
  void Stop(InlineLoad& load);
  void DeleteRef(InlineLoad& load, InlineImageRef& ref);
  void Delete(InlineLoad& load);
  void DeleteIfIdle(InlineLoad& load);
  void TrimIdleLoads();
  /// For walks during which loads may come and go.
  std::vector<UrlId> GetLoadIds() const;

  void Deliver(InlineLoad& load, InlineImageRef* only);
  void Serve(InlineImageRef& ref, const Url& url, bool ended, bool size_changed);
  void ServeImage(InlineImageRef& ref, const Url& url, bool ended, bool size_changed);
  void ServeStyleSheet(HtmlElement& element, const Url& url);
  void OnLoadEnded();
  void BlockOn(const HtmlElement& sheet);
  void Unblock(const HtmlElement& sheet);
  void OnStylesArrived();

  /// How loads and their users are found. Made with the first load, and dropped by Clear, since most documents that
  /// are kept are freed steps of the history, which have no loads.
  struct Tables {
    std::unordered_map<UrlId, InlineLoad*> by_id;
    std::unordered_set<InlineLoad*> redirected;
    /// The loads in which an element has, or has had, a reference.
    std::unordered_multimap<const HtmlElement*, UrlId> uses;
    std::unordered_set<const HtmlElement*> blocking_sheets;
  };

  FramesDocument& document_;
  OwningList<InlineLoad> loads_;
  /// There whenever a load is.
  std::unique_ptr<Tables> tables_;
  List<StyleWaiter> style_waiters_;
  int loading_count_ = 0;
  int image_load_count_ = 0;
  unsigned ref_changes_ = 0;  ///< Tells a walk over references that one may have gone.
  bool styles_may_block_ = true;
};

}  // namespace torvi
