// What a node method that waits for mutation listeners keeps until it is called again.
#pragma once

#include <array>
#include <optional>

#include "dom/core/dom_object.h"

namespace torvi {

class DomNode;
class EsHeap;

/// A plain object in the call's result while the call is suspended. The nodes it names stay alive with it, and so
/// does the state of the nested call that suspended it, which is resumed first.
class NodeRestartState final : public DomObject {
 public:
  /// Null when memory runs out.
  static NodeRestartState* Make(DomRuntime& runtime);

  void GCTrace(EsHeap& heap) override;

  int step = 0;
  std::array<DomNode*, 4> nodes{};
  /// The nested call's state; null when that call has nothing to resume.
  EsObject* nested = nullptr;
  /// What the call returns once it is done.
  EsExportedValue saved;
  size_t offset = 0;
  WideString text;
  /// Set while the textContent setter waits in a removal rather than an insertion.
  bool in_removal = false;
};

}  // namespace torvi
