#include "dom/nodes/restart_state.h"

#include "dom/core/dom_runtime.h"
#include "dom/nodes/dom_node.h"
#include "script/heap/es_heap.h"

namespace torvi {

NodeRestartState* NodeRestartState::Make(DomRuntime& runtime) {
  return DomObject::BindPlain(std::make_unique<NodeRestartState>(), runtime);
}

void NodeRestartState::GCTrace(EsHeap& heap) {
  for (DomNode* node : nodes)
    if (node) heap.Mark(node->GetEngineObject());
  heap.Mark(nested);
  if (EsObject* const* object = std::get_if<EsObject*>(&saved)) heap.Mark(*object);
}

}  // namespace torvi
