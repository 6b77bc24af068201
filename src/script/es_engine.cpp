/*
 * Starts and ends the one engine of the process and decides when its heap is collected. Startup
 * makes the names before it compiles the library. During a collection Roots::Trace marks the
 * atoms, compiled code and eval texts that the engine's tables hold.
 */
#include "script/es_engine.h"

#include "script/bytecode/es_function_code.h"
#include "script/library/es_library.h"

namespace torvi {
namespace {

constexpr size_t kMinBytesToCollect = 0x8000;

std::unique_ptr<EsEngine> g_engine;

}  // namespace

Status EsEngine::Startup() {
  const Status status = TrapFrame::Run([] {
    g_engine.reset(new EsEngine);
    const EsNames& names = g_engine->names.emplace();
    for (EsAtom* lazy : {names.arguments, names.length, names.prototype, names.left_context, names.right_context})
      lazy->names_lazy = true;
    g_engine->library = EsCompileLibrary();
  });
  // A failure may come after the engine was made, so the unfinished one is removed.
  if (IsError(status)) Shutdown();
  return status;
}

void EsEngine::Shutdown() { g_engine.reset(); }

// This runs before the members are destroyed, so the atom table still exists while the heap shuts
// down.
EsEngine::~EsEngine() { heap.Shutdown(); }

void EsEngine::MaybeCollect() {
  if (heap.BytesSinceCollection() >= kMinBytesToCollect) RunCollection();
}

void EsEngine::CollectIfOverThreshold() {
  if (heap.IsOverThreshold()) RunCollection();
}

void EsEngine::RunCollection() {
  if (running) return;
  heap.Collect();
  ShrinkAtomTable();
}

void EsEngine::ShrinkAtomTable() {
  constexpr size_t kKeptBuckets = 4096;
  constexpr size_t kSpareBucketsPerName = 4;
  // With 1000 names left, a table of up to 8096 buckets stays as it is.
  if (atom_table.Capacity() <= kKeptBuckets + kSpareBucketsPerName * atom_table.Size()) return;
  // Without room for a new table the old one serves as well.
  IgnoreStatus(TrapFrame::Run([this] { atom_table.Shrink(); }));
}

void EsEngine::Roots::Trace(EsHeap& heap) {
  const EsEngine& engine = Get();
#define ES_NAME(member, text) heap.Mark(engine.names->member);
#include "script/es_names.inc"
#undef ES_NAME
  // Places not yet filled are null, and Mark is given those as well.
  for (EsAtom* atom : engine.single_units) heap.Mark(atom);
  for (EsAtom* atom : engine.small_integers) heap.Mark(atom);
  for (EsFunctionCode* code : engine.library) heap.Mark(code);
  for (EsFunctionCode* code : engine.call_stubs) heap.Mark(code);
  for (const auto& [text, code] : engine.eval_codes) {
    heap.Mark(text);
    heap.Mark(code);
  }
}

}  // namespace torvi
