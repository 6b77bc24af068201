#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>

#include "browsing/document_script_environment.h"
#include "browsing/script_engine_memory.h"
#include "foundation/core/engine_module.h"
#include "foundation/messages/message_object.h"
#include "foundation/singleton.h"
#include "foundation/status.h"

namespace torvi {

/// Starts the script engine for the first document that needs it, stops it at exit, decides when the collector runs
/// outside scripts, and makes the documents' script environments.
class EsEngineManager final : public MessageObject,
                              public Singleton<EsEngineManager>,
                              public ScriptEngineMemory,
                              public DocumentScriptMaker {
 public:
  /// Raises when it cannot listen for collection requests.
  EsEngineManager();
  ~EsEngineManager() override;
  using Singleton<EsEngineManager>::Get;
  using Singleton<EsEngineManager>::TryGet;

  /// Before every new document runtime.
  [[nodiscard]] Status EnsureEngineStarted();
  size_t GetEngineBytesInUse() const;

  /// A runtime has gone: collects if the heap has grown past its threshold, unless a collection is on its way.
  void CollectIfOverThreshold();
  /// Collects after `delay_ms`, if enough has been allocated by then.
  void ScheduleCollection(uint32_t delay_ms);
  /// Collects now, if enough has been allocated to make it worth while.
  void Collect();
  /// Collects everything that is unreachable, however little that is. True when the heap shrank.
  bool CollectAll();
  void CheckEngineMemory() override;
  std::unique_ptr<DocumentScriptEnvironment> MakeEnvironment(FramesDocument& document) override;
  std::unique_ptr<ScriptElementList> MakeScriptElementList(DocumentProfile& document) override;

  void HandleCallback(MessageId message, MessageParam par1, MessageParam par2) override;

 private:
  bool engine_started_ = false;
  bool collection_scheduled_ = false;
  bool checking_memory_ = false;
};

/// The share of memory that the script engine may use before the memory check acts; nullopt when the preferences
/// leave it no limit.
std::optional<size_t> EsScriptMemoryLimit();

/// The script engine's place in the module table.
class ScriptEngineModule final : public EngineModule {
 public:
  bool FreeCachedData(bool top_level) override;

 private:
  EsEngineManager manager_;
};

}  // namespace torvi
