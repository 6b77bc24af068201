#include "dom/environment/script_engine_module.h"

#include <algorithm>

#include "browsing/documents/document_memory_manager.h"
#include "dom/dom_environment.h"
#include "dom/dom_messages.h"
#include "dom/environment/dom_module.h"
#include "dom/scripts/script_element_list_impl.h"
#include "dom/userjs/user_js_manager.h"
#include "foundation/messages/message_handler.h"
#include "foundation/scoped_value.h"
#include "prefs/collections/network_prefs.h"
#include "prefs/collections/script_prefs.h"
#include "script/es_engine.h"

namespace torvi {
namespace {

/// Below this the memory check never acts, however small the preferences make the share.
constexpr size_t kMinimumCheckedHeap = 300 * 1024;
/// The part of the documents kept in history that a check gives up.
constexpr size_t kTrimmedShare = 6;

}  // namespace

std::optional<size_t> EsScriptMemoryLimit() {
  const bool automatic = NetworkPrefs::Get().Boolean(NetworkPref::AutomaticRamCache);
  const int kilobytes = ScriptPrefs::Get().Integer(ScriptPref::EcmaScriptCacheSize);
  if (!automatic && kilobytes == 0) return std::nullopt;
  if (automatic) {
    const DocumentMemoryManager* documents = DocumentMemoryManager::TryGet();
    return documents ? documents->GetLimit() : 0;
  }
  return static_cast<size_t>(std::max(kilobytes, 0)) * 1024;
}

EsEngineManager::EsEngineManager() {
  MessageHandler* handler = MainMessageHandler();
  if (!handler) RaiseError(STATUS_ERROR);
  handler->SetCallBack(this, MSG_ES_COLLECT);
}

EsEngineManager::~EsEngineManager() {
  UserJsScriptList::DeleteAll();
  UserJsHttpsQuestion::Forget();
  if (engine_started_) EsEngine::Shutdown();
  DomModule::Shutdown();
  engine_started_ = false;
}

Status EsEngineManager::EnsureEngineStarted() {
  if (engine_started_) return STATUS_OK;
  RETURN_IF_ERROR(EsEngine::Startup());
  if (const Status status = EsGlobalExtras::Register(); status != STATUS_OK) {
    DomModule::Shutdown();
    EsEngine::Shutdown();
    return status;
  }
  engine_started_ = true;
  return STATUS_OK;
}

size_t EsEngineManager::GetEngineBytesInUse() const { return engine_started_ ? EsEngine::Get().heap.BytesInUse() : 0; }

void EsEngineManager::CollectIfOverThreshold() {
  if (engine_started_ && !collection_scheduled_) EsEngine::Get().CollectIfOverThreshold();
}

void EsEngineManager::ScheduleCollection(uint32_t delay_ms) {
  if (!engine_started_) return;
  collection_scheduled_ = true;
  if (!PostDelayedMessage(MainMessageHandler(), MSG_ES_COLLECT, 1, 0, delay_ms)) collection_scheduled_ = false;
}

void EsEngineManager::Collect() {
  collection_scheduled_ = false;
  if (engine_started_) EsEngine::Get().MaybeCollect();
}

bool EsEngineManager::CollectAll() {
  if (!engine_started_) return false;
  collection_scheduled_ = false;
  const size_t before = GetEngineBytesInUse();
  EsEngine::Get().RunCollection();
  // What is freed to make room for other pages should not wait in the collector's pool for cells of its own.
  EsEngine::Get().heap.ReleasePool();
  return GetEngineBytesInUse() < before;
}

void EsEngineManager::CheckEngineMemory() {
  if (!engine_started_ || checking_memory_) return;
  const std::optional<size_t> limit = EsScriptMemoryLimit();
  if (!limit || GetEngineBytesInUse() <= std::max(*limit, kMinimumCheckedHeap)) return;
  const ScopedValue checking(checking_memory_, true);
  Collect();
  if (DocumentMemoryManager* documents = DocumentMemoryManager::TryGet())
    documents->Trim(documents->GetTotal() / kTrimmedShare);
}

std::unique_ptr<DocumentScriptEnvironment> EsEngineManager::MakeEnvironment(FramesDocument& document) {
  return DomEnvironment::Create(document);
}

std::unique_ptr<ScriptElementList> EsEngineManager::MakeScriptElementList(DocumentProfile& document) {
  return std::make_unique<ScriptElementListImpl>(document);
}

void EsEngineManager::HandleCallback(MessageId message, MessageParam par1, MessageParam) {
  if (message != MSG_ES_COLLECT) return;
  // A request made ahead may have been overtaken by a collection that ran meanwhile.
  if (par1 != 0 && !collection_scheduled_) return;
  Collect();
}

bool ScriptEngineModule::FreeCachedData(bool top_level) {
  // Below the top level a script may be on the stack, and the collector would not run anyway.
  return top_level && manager_.CollectAll();
}

}  // namespace torvi
