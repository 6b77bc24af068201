// The plug-in module: the manager, the libraries of the plug-in folder and the queue of calls into plug-ins.

#include "plugins/plugin_manager.h"

#include <algorithm>

#include "browsing/frames_document.h"
#include "document/html_element.h"
#include "foundation/core/status_condition.h"
#include "foundation/messages/message_handler.h"
#include "foundation/strings/ascii.h"
#include "platform/kernel/dynamic_library.h"
#include "plugins/npapi/browser_functions.h"
#include "plugins/npapi/embed_content.h"
#include "plugins/npapi/np_runtime.h"
#include "plugins/npapi/plugin_instance.h"
#include "plugins/npapi/plugin_memory.h"
#include "url/url.h"
#include "url/url_messages.h"

namespace torvi {

constexpr MessageId MSG_URL_STORAGE_EVENT{83};
constexpr MessageId MSG_URL_REDIRECTED{130};

// Instances keep a reference to `functions`, so an entry must not move; the manager holds each by
// pointer, and adding a library leaves the others where they are. `users` counts the instances
// that hold it.
struct PluginLibrary {
  WideString name;
  platform::DynamicLibrary library;
  NPPluginFuncs functions{};
  NPSavedData* saved_data = nullptr;
  int users = 0;
};

// One queued call. `npp` serves only to be compared with the addresses of live instances and is
// not followed, since its instance may be gone when the call comes up. `instance_id` tells apart a
// later instance that was given the same address.
struct PluginManager::CallRecord {
  PluginCallKind kind;
  NPP_t* npp;
  uint32_t instance_id;
  uint32_t stream_id;
  void* data;
};

namespace {

/// Case is ignored, as the device's file system does.
bool SameLibraryName(WideView a, WideView b) { return EqualsIgnoreCase(a, b); }

}  // namespace

PluginManager::PluginManager() : embeds_(std::make_unique<PluginEmbeds>()) {
  MainMessageHandler()->SetCallBackList(this, 0, {MSG_PLUGIN_CALL});
  NpRuntime::Create();
}

PluginManager::~PluginManager() {
  // No queued call may arrive while the instances and libraries below are taken down.
  if (MessageHandler* handler = MainMessageHandler()) handler->UnsetCallBacks(this);
  // Instances go first: their libraries and the script objects that they made are still there for NPP_Destroy.
  while (!instances_.empty()) {
    PluginInstance& instance = *instances_.back();
    // Stop runs while the instance is still in the list, so FindInstance can resolve what the
    // plug-in asks for from inside NPP_Destroy.
    IgnoreStatus(instance.Stop());
    instances_.pop_back();
  }
  if (shutdown_callback_) shutdown_callback_(shutdown_data_);
  pending_calls_.clear();
  // Deleting the last instance of a library has already shut that library down and dropped it;
  // this loop takes those that remain.
  for (const std::unique_ptr<PluginLibrary>& entry : libraries_) {
    if (const auto shutdown = reinterpret_cast<NP_ShutdownFunc>(entry->library.GetSymbol("NP_Shutdown"))) shutdown();
  }
  // The runtime and the plug-in memory are torn down after the libraries, so both still exist
  // while NP_Shutdown runs.
  libraries_.clear();
  NpRuntime::Destroy();
  PluginMemorySet::DestroyShared();
}

// Libraries.

const NPPluginFuncs* PluginManager::AcquireLibrary(WideView name) {
  if (name.empty()) return nullptr;
  const auto known = std::find_if(libraries_.begin(), libraries_.end(),
                                  [&](const auto& entry) { return SameLibraryName(entry->name, name); });
  if (known != libraries_.end()) {
    // NP_Initialize is not called again: all instances of a library share one table.
    ++(*known)->users;
    return &(*known)->functions;
  }
  auto entry = std::make_unique<PluginLibrary>();
  entry->name = WideString(name);
  if (IsError(entry->library.Load(ToUtf8(name)))) return nullptr;
  const auto initialize = reinterpret_cast<NP_InitializeFunc>(entry->library.GetSymbol("NP_Initialize"));
  if (!initialize) return nullptr;
  // Tells the plug-in how much room the table has, so it has to be set before NP_Initialize fills
  // it.
  entry->functions.size = sizeof(NPPluginFuncs);
  if (initialize(&NpapiBrowserFunctions(), &entry->functions) != NPERR_NO_ERROR) return nullptr;
  entry->users = 1;
  // The entry joins the list only after it has started, so a failed library leaves no trace and
  // the next request tries to load it anew.
  return &libraries_.emplace_back(std::move(entry))->functions;
}

void PluginManager::ReleaseLibrary(WideView name) {
  const auto known = std::find_if(libraries_.begin(), libraries_.end(),
                                  [&](const auto& entry) { return SameLibraryName(entry->name, name); });
  // With two instances the first release takes the count from 2 to 1 and stops here; the second
  // takes it to 0 and goes on. A name that is not in the list is ignored.
  if (known == libraries_.end() || --(*known)->users > 0) return;
  // The function lies in the library, so it is called before the entry is erased. From then on,
  // table pointers from AcquireLibrary are invalid.
  if (const auto shutdown = reinterpret_cast<NP_ShutdownFunc>((*known)->library.GetSymbol("NP_Shutdown"))) shutdown();
  libraries_.erase(known);
}

NPSavedData* PluginManager::GetSavedData(WideView name) const {
  const auto known = std::find_if(libraries_.begin(), libraries_.end(),
                                  [&](const auto& entry) { return SameLibraryName(entry->name, name); });
  return known == libraries_.end() ? nullptr : (*known)->saved_data;
}

void PluginManager::SetShutdownCallback(void (*callback)(void*), void* data) {
  shutdown_callback_ = callback;
  shutdown_data_ = data;
}

// Instances.

PluginInstance* PluginManager::CreateInstance(FramesDocument& document, HtmlElement& element, const Url& url,
                                              const PluginRequest& request) {
  // Ids are not reused until the counter wraps, which is what lets a queued call recognise its own
  // instance. The 0 of a wrap is refused below.
  const uint32_t id = ++instance_counter_;
  const WideString name(TrimAsciiSpace(WideView(request.plugin_name)));
  const NPPluginFuncs* functions = AcquireLibrary(name);
  if (!functions || id == 0) return nullptr;
  auto made = std::make_unique<PluginInstance>(*this, id, name, *functions, GetSavedData(name));
  // The instance now carries the library's user count and returns it when it is deleted, so the
  // failure path below needs no ReleaseLibrary.
  PluginInstance& instance = *instances_.emplace_back(std::move(made));
  if (IsOk(instance.Start(document, element, url, request))) return &instance;
  // Stop goes before deletion here too, though NPP_New is only queued by Start and the plug-in has
  // not run yet.
  IgnoreStatus(instance.Stop());
  DeleteInstance(instance);
  return nullptr;
}

// Runs the destructor, which may unload the library, so no code of this plug-in may be on the
// stack.
void PluginManager::DeleteInstance(PluginInstance& instance) {
  std::erase_if(instances_, [&](const auto& held) { return held.get() == &instance; });
}

void PluginManager::DestroyInstance(PluginInstance* instance) {
  if (!instance) return;
  IgnoreStatus(instance->Stop());
  // A call of the plug-in is still running, so Stop has only marked the instance. It stays in the
  // list, and RunPluginCall deletes it when the call returns; until then it must not move a window
  // that its owner may have given up.
  if (instance->IsInCall()) return instance->ForgetWindow();
  DeleteInstance(*instance);
}

PluginInstance* PluginManager::FindInstance(const NPP_t* npp, bool include_stopping) const {
  if (!npp) return nullptr;
  for (const auto& instance : instances_) {
    // Only addresses are compared, so a stale or made-up `npp` gives null and is not read.
    if (instance->Npp() == npp) return include_stopping || !instance->IsStopping() ? instance.get() : nullptr;
  }
  return nullptr;
}

FramesDocument* PluginManager::FindDocument(const NPP_t* npp) const {
  PluginInstance* instance = FindInstance(npp, true);
  // An instance that failed, stops or waits to be destroyed is still found above but has no
  // document to offer, so requests made in its name end here.
  if (!instance || instance->HasFailedStart() || instance->IsStopping() || instance->IsDestroyPending()) return nullptr;
  return instance->Document();
}

Status PluginManager::GetPluginFormValue(const HtmlElement& object, WideString& value) {
  for (const auto& instance : instances_)
    if (instance->Element() == &object && instance->HasStarted() && !instance->IsStopping())
      return instance->GetFormValue(value);
  return STATUS_ERROR;
}

int PluginManager::OnUrlEvent(MessageId message, UrlId url_id) {
  // A redirect is accepted as a known message, but no instance is told of it.
  if (message != MSG_HEADER_LOADED && message != MSG_URL_STORAGE_EVENT && message != MSG_URL_DATA_LOADED &&
      message != MSG_URL_LOADING_FAILED && message != MSG_URL_REDIRECTED)
    return STATUS_ERROR;
  int result = 0;
  // An instance may go while it is told: walk a copy.
  std::vector<PluginInstance*> instances;
  for (const auto& instance : instances_) instances.push_back(instance.get());
  for (PluginInstance* instance : instances) {
    if (!FindInstance(instance->Npp(), true)) continue;
    if (message == MSG_HEADER_LOADED || message == MSG_URL_STORAGE_EVENT)
      result = instance->OnUrlHeaders(url_id, std::nullopt);
    else if (message == MSG_URL_DATA_LOADED)
      result = instance->OnUrlData(url_id);
    else if (message == MSG_URL_LOADING_FAILED)
      instance->OnUrlFailed(url_id);
  }
  return result;
}

void PluginManager::OnDocumentNavigated(FramesDocument& document) {
  for (const auto& instance : instances_)
    if (instance->Document() == &document) instance->NotifyVisibility();
}

// The call queue.

Status PluginManager::PostPluginCall(PluginCallKind kind, NPP_t* npp, uint32_t instance_id, uint32_t stream_id,
                                     void* data, uint32_t delay_ms) {
  auto record = std::make_unique<CallRecord>(CallRecord{kind, npp, instance_id, stream_id, data});
  // The record's address is the message's parameter, by which HandleCallback finds it again. The
  // list owns the record, so it is added before the message goes out and taken off again if
  // posting fails.
  const MessageParam par1 = ToMessageParam(record.get());
  pending_calls_.push_back(std::move(record));
  if (!PostDelayedMessage(MainMessageHandler(), MSG_PLUGIN_CALL, par1, 0, delay_ms)) {
    pending_calls_.pop_back();
    return STATUS_NO_MEMORY;
  }
  return STATUS_OK;
}

void PluginManager::HandleCallback(MessageId message, MessageParam par1, MessageParam) {
  if (message != MSG_PLUGIN_CALL) return;
  const auto held = std::find_if(pending_calls_.begin(), pending_calls_.end(),
                                 [&](const auto& record) { return ToMessageParam(record.get()) == par1; });
  // The parameter is compared, not followed, so a message whose record has been dropped does
  // nothing.
  if (held == pending_calls_.end()) return;
  CallRecord& record = **held;
  // The call waits for the plug-in's own script call, and for another call of the same instance, to end.
  PluginInstance* instance = FindInstance(record.npp, true);
  // A plug-in can run a message loop inside a call, and the queue is then handled in the middle of
  // it. A failed instance is let through, because its fallback does not enter the plug-in.
  const bool busy = instance && !instance->HasFailedStart() && (instance->IsInCall() || instance->IsInEvent());
  if (script_call_running || busy) {
    // The same record is posted again and keeps its place in the list. If that fails it is
    // dropped, as no message would come for it any more.
    if (!PostDelayedMessage(MainMessageHandler(), MSG_PLUGIN_CALL, par1)) pending_calls_.erase(held);
    return;
  }
  // Taken off the list before it runs: the plug-in may post further calls from inside, which
  // changes the list and could leave `held` invalid.
  std::unique_ptr<CallRecord> taken = std::move(*held);
  pending_calls_.erase(held);
  const Status status = RunPluginCall(*taken);
  if (IsError(status)) RecordStatusCondition(status);
}

Status PluginManager::RunPluginCall(CallRecord& record) {
  PluginInstance* instance = FindInstance(record.npp, true);
  if (!instance) return STATUS_OK;
  // Comes before the look at the kind, so whichever call is next for a failed instance leads to
  // the fallback, and none of them enters the plug-in.
  if (instance->HasFailedStart()) {
    ShowFallback(*instance);
    return STATUS_OK;
  }
  // A different id means that a newer instance sits at the address of the one that the call was
  // meant for.
  if (instance->IsDestroyPending() || instance->Id() != record.instance_id) return STATUS_OK;

  // From here to LeaveCall a Stop is only noted. If a script run by the plug-in removes the
  // element, DestroyInstance sets the mark and returns, and the instance lives until the count
  // goes from 1 back to 0.
  instance->EnterCall();
  Status status = STATUS_OK;
  // Depends on the order of PluginCallKind: the kinds between these two go to a stream, the rest
  // to the instance. A call whose stream is gone is dropped without an error.
  if (record.kind >= PluginCallKind::NewStream && record.kind <= PluginCallKind::UrlNotify) {
    if (PluginStream* stream = instance->FindStream(record.stream_id)) {
      bool retry = false;
      status = stream->RunCall(record.kind, retry);
      // A fresh record is queued after a pause of 10 ms, since this one ends with the function.
      if (retry) status = PostPluginCall(record.kind, record.npp, record.instance_id, record.stream_id, nullptr, 10);
    }
  } else {
    status = instance->RunCall(record.kind);
  }
  // True once the outermost call has ended and a Stop is waiting. That Stop now goes through to
  // NPP_Destroy, and `instance` must not be used after DeleteInstance.
  if (instance->LeaveCall()) {
    IgnoreStatus(instance->Stop());
    DeleteInstance(*instance);
  }
  return status;
}

void PluginManager::ShowFallback(PluginInstance& instance) {
  FramesDocument* document = instance.Document();
  HtmlElement* element = instance.Element();
  if (!element || !document || instance.IsStopping()) return;
  // The plug-in will never read its data, so the page's load does not wait for it.
  instance.ReleaseLoadRefs();
  // The element shows what it holds for browsers without the plug-in.
  element->DocumentStyleChanged(document);
}

}  // namespace torvi
