// The window's Location: the address of its document, which a script reads and sets to navigate.
#pragma once

#include "dom/core/dom_object.h"

namespace torvi {

class DomWindow;

class DomLocation final : public DomObject {
 public:
  explicit DomLocation(DomWindow& window) : window_(window) {}

  bool IsA(int kind) const override { return kind == kKind || DomObject::IsA(kind); }
  void Initialize(EsHostRuntime& runtime) override;
  EsGetResult GetByAtom(DomAtom atom, EsExportedValue* value, const EsHostAccess& access) override;
  EsPutResult PutByAtom(DomAtom atom, EsExportedValue& value, const EsHostAccess& access) override;
  /// Another page may set the address of a window, but may read nothing of it.
  bool CheckPropertyAccess(DomAtom atom, const EsExportedValue* value, DomRuntime* caller) override;
  void GCTrace(EsHeap& heap) override;

  DomWindow& GetWindow() const { return window_; }
  /// Leads the window's document to `text`, resolved against the caller's document, on behalf of the calling script.
  Status Navigate(WideView text, DomRuntime* caller, bool replace);

  static constexpr int kKind = 1088;

 private:
  DomWindow& window_;
};

/// The window's location object; null when it could not be made.
DomLocation* DomLocationOf(DomWindow& window);

}  // namespace torvi
