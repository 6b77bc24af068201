#pragma once

#include <functional>
#include <memory>
#include <span>
#include <vector>

#include "foundation/core/engine_module.h"
#include "foundation/files/folder_manager.h"
#include "foundation/messages/message_handler.h"
#include "foundation/messages/message_queue.h"
#include "foundation/services/generic_family.h"
#include "foundation/singleton.h"
#include "foundation/status.h"

namespace torvi {

class MemoryManager;

/// What the embedder decides before the modules start.
struct EngineStartupParameters {
  FolderPaths folders = DefaultFolderPaths();
  /// In `Folder::Language`; empty for the file of the device's language, when the folder has one.
  WideString language_file;
  /// Serif, sans-serif, fantasy, cursive and monospace; an empty one is the device's own.
  GenericFamilyFaces default_faces{};
  /// The face that stands in for a serif face that is not installed; without it, `default_faces` are not taken.
  WideString default_face;
};

using ModuleFactory = std::unique_ptr<EngineModule> (*)();

template <class Module>
std::unique_ptr<EngineModule> MakeModule() {
  return std::make_unique<Module>();
}

/// What the engine's core has to tell the embedder.
class EngineListener {
 public:
  virtual ~EngineListener() = default;
  /// A message was posted from outside `RunMessages` and is due in `delay_ms`, sooner than all others.
  virtual void OnRunRequested(uint32_t /*delay_ms*/) {}
  /// Memory or disk space ran out.
  virtual void ReportStatusToUi(Status /*status*/) {}
  /// Memory is about to run out.
  virtual void OnLowMemory() {}
};

/// The engine's core: the message queue, the global handlers and the modules. Engine thread only.
class EngineGlobals : public Singleton<EngineGlobals> {
 public:
  explicit EngineGlobals(EngineStartupParameters parameters = {});
  /// Destroys the modules, last first.
  ~EngineGlobals();

  /// Starts the modules in order, then the memory manager. Raises the first failure; those before it stay started.
  void InitModules(std::span<const ModuleFactory> table);
  const EngineStartupParameters& GetStartupParameters() const { return parameters_; }

  MessageHandler& GetMainHandler() { return main_handler_; }
  MessageHandler& GetTimerHandler() { return timer_handler_; }

  /// Reports recorded conditions and delivers at most one message. Returns the milliseconds until the next is due, or
  /// `MessageQueue::kEmpty`.
  int RunMessages();
  bool IsInDispatch() const { return dispatch_depth_ > 0; }
  void RequestRun(uint32_t delay_ms);
  /// One pass of the embedder's message loop, for a caller that has to wait; fails when there is none.
  Status RunNestedLoop();

  /// Asks every module, last first, so that documents let go of images and URLs before those are looked at.
  bool FreeCachedData(bool top_level);
  void FreeCacheFiles();

  EngineListener* GetListener() const { return listener_; }
  void SetListener(EngineListener* listener) { listener_ = listener; }
  UiRequestRunner* GetUiRequestRunner() const { return ui_request_runner_; }
  void SetUiRequestRunner(UiRequestRunner* runner) { ui_request_runner_ = runner; }
  void SetNestedLoopRunner(std::function<Status()> runner) { nested_loop_runner_ = std::move(runner); }
  bool HasNestedLoopRunner() const { return static_cast<bool>(nested_loop_runner_); }

 private:
  EngineStartupParameters parameters_;
  MessageQueue queue_;
  MessageHandler main_handler_;
  MessageHandler timer_handler_;
  std::vector<std::unique_ptr<EngineModule>> modules_;
  std::unique_ptr<MemoryManager> memory_manager_;
  EngineListener* listener_ = nullptr;
  UiRequestRunner* ui_request_runner_ = nullptr;
  std::function<Status()> nested_loop_runner_;
  int dispatch_depth_ = 0;
  bool in_nested_loop_ = false;
};

}  // namespace torvi
