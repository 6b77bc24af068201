#include "dom/environment/script_engine_module.h"

#include "dom/dom_messages.h"
#include "dom/userjs/user_js_manager.h"
#include "foundation/messages/message_handler.h"
#include "script/es_engine.h"

namespace torvi {

EsEngineManager::EsEngineManager() {
  MessageHandler* handler = MainMessageHandler();
  if (!handler) RaiseError(STATUS_ERROR);
  handler->SetCallBack(this, MSG_ES_COLLECT);
}

EsEngineManager::~EsEngineManager() {
  UserJsScriptList::DeleteAll();
  UserJsHttpsQuestion::Forget();
  if (engine_started_) EsEngine::Shutdown();
  engine_started_ = false;
}

Status EsEngineManager::EnsureEngineStarted() {
  if (engine_started_) return STATUS_OK;
  RETURN_IF_ERROR(EsEngine::Startup());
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
  return GetEngineBytesInUse() < before;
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
