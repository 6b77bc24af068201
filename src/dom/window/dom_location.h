// The window's Location: the address of its document, which a script reads and sets to navigate.
#pragma once

#include "dom/core/dom_binding.h"
#include "dom/core/dom_object.h"
#include "url/url.h"

namespace torvi {

struct DomPrototypeMethods;

class DomWindow;
class EsThread;
class DocumentParts;
class FramesDocument;

class DomLocation final : public DomObject {
 public:
  explicit DomLocation(DomWindow& window) : window_(window) {}

  bool IsA(DomKind kind) const override { return kind == kKind || DomObject::IsA(kind); }
  EsPutResult PutName(WideView name, EsExportedValue& value, const EsHostAccess& access) override;
  EsGetResult GetByAtom(DomAtom atom, EsExportedValue* value, const EsHostAccess& access) override;
  EsPutResult PutByAtom(DomAtom atom, EsExportedValue& value, const EsHostAccess& access) override;
  bool AllowOverride(WideView name) override;
  /// Another page may set the address of a window, and read it only while the window shows a blank page.
  bool CheckPropertyAccess(DomAtom atom, const EsExportedValue* value, DomRuntime* caller) override;
  void GCTrace(EsHeap& heap) override;

  DomWindow& GetWindow() const { return window_; }
  /// The address that the location shows; empty without a document.
  Url GetCurrentUrl() const;
  /// `text` resolved as the links of `document` are; against nothing without a document.
  static Url ResolveAddress(const DocumentParts* document, WideView text);

  // The methods. assign, replace and the window's navigate write the address as href is written, with its checks.
  DomResult<void> assign(const DomCall& call, WideView url);
  DomResult<void> replace(const DomCall& call, WideView url);
  static DomResult<void> NavigateWindow(DomWindow& window, const DomCall& call, WideView url);
  /// A page that reloads itself without an action of the user is held to the user's choice about refreshes.
  DomResult<void> reload(const DomCall& call, std::optional<bool> force);
  DomResult<WideString> toString();

  static constexpr DomKind kKind = DomKind::Location;

 private:
  FramesDocument* GetDocument() const;
  /// Where the caller's relative addresses start from.
  Url GetBaseUrl(DomRuntime* caller) const;
  /// Whether the caller may send the window to `url`.
  bool MayNavigate(DomRuntime* caller, const Url& url) const;
  Status DecideNavigation(const Url& url, const Url& base, EsThread* thread, bool hash_write);
  struct LocationChange {
    bool reload = false;
    bool replace = false;  ///< The new page takes the current step of the history.
  };
  Status Navigate(const Url& url, const Url& referrer, LocationChange change, EsThread* thread);
  DomResult<void> ChangeHref(const DomCall& call, WideView url, bool replace);

  DomWindow& window_;
  /// Set by assign and replace for the href write they make; every write's decision clears them.
  bool method_call_ = false;
  bool replace_ = false;
};

/// The natives of the Location prototype.
DomPrototypeMethods DomLocationPrototypeMethods();

/// The window's location object; null when it could not be made.
DomLocation* DomLocationOf(DomWindow& window);

}  // namespace torvi
