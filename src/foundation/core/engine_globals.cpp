/*
 * Holds the engine's core together: it starts the modules in table order, runs the message queue
 * one message at a time and passes requests to free memory on to the modules. `dispatch_depth_`
 * and `in_nested_loop_` record how deep the engine is in its own calls, and they decide when the
 * listener is asked for a run and when a cleanup counts as top-level. Calls out to the listener,
 * the modules' cleanup and the nested loop go through a trap, so a raise there comes back as a
 * status.
 */
#include "foundation/core/engine_globals.h"

#include <utility>

#include "foundation/core/status_condition.h"
#include "foundation/memory/allocator.h"
#include "foundation/memory/memory_manager.h"

namespace torvi {

EngineGlobals::EngineGlobals(EngineStartupParameters parameters) : parameters_(std::move(parameters)) {
  // Discards conditions recorded before this engine existed, so they are not reported as its own.
  TakeConditions();
}

EngineGlobals::~EngineGlobals() {
  // Modules save their state as they go, which must not fail for want of memory.
  const UnlimitedAllocationScope unlimited;
  // From here on `RequestRun` does nothing, even if a module posts messages while it is being
  // destroyed.
  listener_ = nullptr;
  memory_manager_.reset();
  while (!modules_.empty()) {
    // The module leaves the vector before its destructor runs, so a cleanup requested from there
    // reaches just the modules that are still whole.
    const auto module = std::move(modules_.back());
    modules_.pop_back();
  }
}

void EngineGlobals::InitModules(std::span<const ModuleFactory> table) {
  modules_.reserve(table.size());
  for (ModuleFactory make_module : table) modules_.push_back(make_module());
  memory_manager_ = std::make_unique<MemoryManager>();
}

int EngineGlobals::RunMessages() {
  ++dispatch_depth_;
  if (memory_manager_) memory_manager_->ReportConditions();
  const int wait = queue_.DispatchNext();
  --dispatch_depth_;
  return wait;
}

void EngineGlobals::RequestRun(uint32_t delay_ms) {
  // In a plain dispatch the caller learns the next due time from the result of `RunMessages`. In a
  // nested loop that outer call has not returned yet, so the listener has to be told.
  if (listener_ && (!IsInDispatch() || in_nested_loop_))
    IgnoreStatus(TrapFrame::Run([&] { listener_->OnRunRequested(delay_ms); }));
}

Status EngineGlobals::RunNestedLoop() {
  if (!nested_loop_runner_) return STATUS_ERROR;
  // The former value is restored afterwards, so an inner nested loop that ends does not clear the
  // flag for the outer one.
  const bool was_nested = std::exchange(in_nested_loop_, true);
  const Status status = TrapFrame::Run(nested_loop_runner_);
  in_nested_loop_ = was_nested;
  return status;
}

bool EngineGlobals::FreeCachedData(bool top_level) {
  // A depth of 1 is the message being delivered now. At 2, `RunMessages` was entered again from
  // inside a message, so engine code is waiting further up the stack.
  top_level = top_level && dispatch_depth_ <= 1 && !in_nested_loop_;
  bool freed = false;
  for (size_t i = modules_.size(); i-- > 0;)
    IgnoreStatus(TrapFrame::Run([&] { freed |= modules_[i]->FreeCachedData(top_level); }));
  return freed;
}

void EngineGlobals::FreeCacheFiles() {
  for (const auto& module : modules_) IgnoreStatus(TrapFrame::Run([&] { module->FreeCacheFiles(); }));
}

}  // namespace torvi
