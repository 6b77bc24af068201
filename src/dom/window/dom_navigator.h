// What scripts learn of the browser and the device: the navigator, the screen, and the Image constructor.
#pragma once

#include "dom/core/dom_binding.h"
#include "dom/core/dom_object.h"

namespace torvi {

class DomWindow;

class DomNavigator final : public DomObject {
 public:
  explicit DomNavigator(DomWindow& window) : window_(window) {}

  bool IsA(DomKind kind) const override { return kind == kKind || DomObject::IsA(kind); }
  void Initialize(EsHostRuntime& runtime) override;
  EsGetResult GetByAtom(DomAtom atom, EsExportedValue* value, const EsHostAccess& access) override;
  void GCTrace(EsHeap& heap) override;

  /// No Java runs here.
  DomResult<bool> javaEnabled();

  static constexpr DomKind kKind = DomKind::Navigator;

 private:
  /// Whom the browser claims to be for the document's host; with `default_step` also when no host decides it.
  int GetIdentity(bool default_step) const;
  WideString GetHost() const;
  /// The list kept in `slot`, made on the first read.
  template <class List>
  EsGetResult GetList(DomPrivateSlot slot, std::string_view class_name, EsObject* prototype, EsExportedValue* value);

  DomWindow& window_;
};

class DomScreen final : public DomObject {
 public:
  explicit DomScreen(DomWindow& window) : window_(window) {}

  EsGetResult GetByAtom(DomAtom atom, EsExportedValue* value, const EsHostAccess& access) override;
  EsPutResult PutByAtom(DomAtom atom, EsExportedValue& value, const EsHostAccess& access) override;
  void GCTrace(EsHeap& heap) override;

 private:
  DomWindow& window_;
};

/// Makes the window's navigator and screen and defines "Image". May raise.
void DomInstallNavigator(DomWindow& window, DomRuntime& runtime);

}  // namespace torvi
