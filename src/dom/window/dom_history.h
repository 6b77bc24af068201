// The window's History: how far back it can go, and steps through the window's history.
#pragma once

#include "dom/core/dom_binding.h"
#include "dom/core/dom_object.h"

namespace torvi {

class DomWindow;
struct DomPrototypeMethods;

class DomHistory final : public DomObject {
 public:
  explicit DomHistory(DomWindow& window) : window_(window) {}

  bool IsA(DomKind kind) const override { return kind == kKind || DomObject::IsA(kind); }
  EsGetResult GetByAtom(DomAtom atom, EsExportedValue* value, const EsHostAccess& access) override;
  EsPutResult PutByAtom(DomAtom atom, EsExportedValue& value, const EsHostAccess& access) override;
  void GCTrace(EsHeap& heap) override;

  /// back, forward and go: queued, so that the running scripts and the unload handlers end first. They step the
  /// history of the window of any history or window they are called on, and do nothing for other objects.
  static DomResult<void> back(DomIfKind<DomObject> self, const DomCall& call);
  static DomResult<void> forward(DomIfKind<DomObject> self, const DomCall& call);
  /// go() and go(0) reload the page; an argument that is no number steps nowhere.
  static DomResult<void> go(DomIfKind<DomObject> self, const DomCall& call, const EsExportedValue& delta);

  static constexpr DomKind kKind = DomKind::History;

 private:
  static DomResult<void> Step(DomObject* self, const DomCall& call, std::optional<int> delta);

  DomWindow& window_;
};

/// The natives of the History prototype.
DomPrototypeMethods DomHistoryPrototypeMethods();

}  // namespace torvi
