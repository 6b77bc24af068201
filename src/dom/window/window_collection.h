// window.frames: the window's frames by index and by name, which a page may also call as frames("name").
#pragma once

#include "dom/core/dom_binding.h"
#include "dom/core/dom_object.h"

namespace torvi {

class DomWindow;

/// Every lookup is the window's, so the window's rules on who may reach its frames hold here as well.
class WindowCollection final : public DomObject {
 public:
  explicit WindowCollection(DomWindow& window) : window_(window) {}

  /// Bound as a callable object of one text, kept by the window. Raises its failure.
  static WindowCollection& Make(DomWindow& window, DomRuntime& runtime);

  void Initialize(EsHostRuntime& runtime) override;
  bool CanAccess(EsHostRuntime&) override { return true; }
  bool TypeofIsObject() const override { return true; }
  EsGetResult GetName(WideView name, EsExportedValue* value, const EsHostAccess& access) override;
  EsGetResult GetIndex(uint32_t index, EsExportedValue* value, const EsHostAccess& access) override;
  EsPutResult PutName(WideView name, EsExportedValue& value, const EsHostAccess& access) override;
  std::vector<uint32_t> GetIndexes(EsHostRuntime& caller) override;
  EsCallResult Call(const EsHostCall& call, EsExportedValue& result) override;
  void GCTrace(EsHeap& heap) override;

 private:
  static EsCallResult toString(const DomCall& call, EsExportedValue& result);
  /// frames("name") and frames("2"): the frame, or undefined.
  DomResult<EsExportedValue> Frame(const DomCall& call, WideView name_or_index);

  DomWindow& window_;
};

}  // namespace torvi
