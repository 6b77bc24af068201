/*
 * Keeps a suspended call's state alive through garbage collection: the nested call's state is
 * marked first, then the nodes that the concrete state names in its Trace.
 */
#include "dom/nodes/restart_state.h"

#include "dom/core/dom_runtime.h"
#include "dom/nodes/dom_character_data.h"
#include "dom/nodes/dom_node.h"
#include "dom/nodes/node_values.h"
#include "script/heap/es_heap.h"

namespace torvi {

void DomRestartState::GCTrace(EsHeap& heap) {
  heap.Mark(nested_);
  Trace(heap);
}

// An answer that holds no object clears the field.
void DomRestartState::KeepNested(const EsExportedValue& answer) { nested_ = AsObject(answer); }

void DomRestartState::Mark(EsHeap& heap, const DomNode* node) {
  if (node) heap.Mark(node->GetEngineObject());
}

DomRuntime* DomRestartState::CallerOf(const DomCall& call) { return call.Caller(); }

const DomNode* AsNode(const DomText* text) { return text; }

}  // namespace torvi
