// The window's History: how far back it can go, and steps through the window's history.
#pragma once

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

  /// back, forward and go: queued, so that the running scripts and the unload handlers end first.
  enum class HistoryStep { Back, Forward, Go };
  static EsCallResult Step(const DomCall& call, EsExportedValue& result, HistoryStep step);

  static constexpr DomKind kKind = DomKind::History;

 private:
  DomWindow& window_;
};

/// The natives of the History prototype.
DomPrototypeMethods DomHistoryPrototypeMethods();

}  // namespace torvi
