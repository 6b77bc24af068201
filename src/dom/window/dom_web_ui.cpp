#include "dom/window/dom_web_ui.h"

#include "browsing/frames_document.h"
#include "browsing/stores/global_history.h"
#include "browsing/tab.h"
#include "browsing/tabs/window_commander.h"
#include "dom/core/dom_exception.h"
#include "dom/core/dom_native.h"
#include "dom/core/dom_runtime.h"
#include "dom/dom_environment.h"
#include "dom/events/dom_event_target.h"
#include "dom/events/event_natives.h"
#include "dom/events/event_thread.h"
#include "dom/window/browser_script_object.h"
#include "dom/window/dom_window.h"
#include "prefs/prefs_manager.h"
#include "url/url_api.h"

namespace torvi {
namespace {

const WideString& Text(const DomCall& call, size_t index) { return std::get<WideString>(call.Argument(index)); }

EsCallResult GetPreference(const DomCall& call, EsExportedValue& result) {
  if (auto refused = DomCheckArguments(call, "ss", result)) return *refused;
  std::optional<WideString> value =
      PrefsManager::Get().GetPreferenceByName(NarrowPreferenceName(Text(call, 0)), NarrowPreferenceName(Text(call, 1)));
  if (!value) return DomReturnUndefined(result);
  result = std::move(*value);
  return EsCallResult::Value;
}

EsCallResult SetPreference(const DomCall& call, EsExportedValue& result) {
  if (call.Count() == 0) return DomReturnUndefined(result);
  if (auto refused = DomCheckArguments(call, "sss", result)) return *refused;
  // A name that no collection knows, or a value it refuses, changes nothing.
  (void)PrefsManager::Get().WritePreferenceByName(NarrowPreferenceName(Text(call, 0)),
                                                  NarrowPreferenceName(Text(call, 1)), Text(call, 2));
  return DomReturnUndefined(result);
}

EsCallResult ClearCookies(const DomCall&, EsExportedValue& result) {
  UrlApi::ClearPrivateData({.all_cookies = true});
  return DomReturnUndefined(result);
}

EsCallResult ClearCache(const DomCall&, EsExportedValue& result) {
  UrlApi::ClearPrivateData({.cache = true});
  return DomReturnUndefined(result);
}

EsCallResult ClearHistory(const DomCall&, EsExportedValue& result) {
  if (GlobalHistory* history = GlobalHistory::TryGet()) history->Clear();
  return DomReturnUndefined(result);
}

/// The commander of the tab that shows the web-UI object's page, if it still shows one.
WindowCommander* CommanderOf(const DomCall& call) {
  const FramesDocument* document = call.This() ? call.This()->GetFramesDocument() : nullptr;
  return document && document->GetTab() ? &document->GetTab()->GetCommander() : nullptr;
}

EsCallResult GetUiString(const DomCall& call, EsExportedValue& result) {
  if (auto refused = DomCheckThis(call, DomKind::WebUi, result)) return *refused;
  if (auto refused = DomCheckArguments(call, "s", result)) return *refused;
  WindowCommander* commander = CommanderOf(call);
  result = commander ? commander->GetWebUiListener().GetUiString(*commander, Text(call, 0)) : WideString();
  return EsCallResult::Value;
}

EsCallResult SetUiString(const DomCall& call, EsExportedValue& result) {
  if (auto refused = DomCheckThis(call, DomKind::WebUi, result)) return *refused;
  if (auto refused = DomCheckArguments(call, "ss", result)) return *refused;
  if (WindowCommander* commander = CommanderOf(call))
    commander->GetWebUiListener().SetUiString(*commander, Text(call, 0), Text(call, 1));
  return DomReturnUndefined(result);
}

/// The number that "length" reads, which the pages of the device's interface test for.
constexpr int kWebUiLength = 177;

}  // namespace

DomWebUi::DomWebUi() = default;
DomWebUi::~DomWebUi() = default;

void DomWebUi::Initialize(EsHostRuntime&) {
  DomAddFunction(*this, GetPreference, "getPreference", "ss");
  DomAddFunction(*this, SetPreference, "setPreference", "sss");
  DomAddFunction(*this, ClearCookies, "clearCookies");
  DomAddFunction(*this, ClearCache, "clearCache");
  DomAddFunction(*this, ClearHistory, "clearHistory");
  DomAddFunction(*this, GetUiString, "getUiString", "s");
  DomAddFunction(*this, SetUiString, "setUiString", "ss");
  for (const DomMethod& method : kDomEventTargetMethods)
    DomAddFunction(*this, method.routine, method.name, method.signature);
}

EsGetResult DomWebUi::GetByAtom(DomAtom atom, EsExportedValue* value, const EsHostAccess&) {
  if (atom != DomAtom::Length) return EsGetResult::NotFound;
  if (value) *value = static_cast<double>(kWebUiLength);
  return EsGetResult::Found;
}

void DomWebUi::GCTrace(EsHeap& heap) {
  if (event_target_) event_target_->GCTrace(heap);
}

Status DomWebUi::CreateEventTarget() {
  if (!event_target_) event_target_ = std::make_unique<DomEventTarget>(*this);
  return STATUS_OK;
}

EsGetResult DomPlatformEvent::GetByAtom(DomAtom atom, EsExportedValue* value, const EsHostAccess& access) {
  if (atom != DomAtom::Value) return DomEvent::GetByAtom(atom, value, access);
  if (value) *value = value_;
  return EsGetResult::Found;
}

Status DomSendPlatformEvent(DomEnvironment& environment, WideView name, WideView value) {
  auto& window = static_cast<DomWindow&>(environment.GetWindow());
  const std::optional<EsExportedValue> slot = window.GetPrivate(DomPrivateSlot::WebUi);
  EsObject* const* object = slot ? std::get_if<EsObject*>(&*slot) : nullptr;
  DomObject* ui = object ? DomObject::FromEngineObject(*object) : nullptr;
  if (!ui) return STATUS_ERROR;
  auto* event = DomEvent::Make<DomPlatformEvent>(environment.GetRuntime(), DomPrototype::Event, "PlatformEvent");
  if (!event) return STATUS_NO_MEMORY;
  event->InitType(DomEventType::Custom, ui);
  event->SetCustomName(name);
  event->SetValue(value);
  return SendEvent(environment, *event, nullptr);
}

void DomInstallBrowserObject(DomObject& window, DomRuntime& runtime, bool web_ui) {
  EsObject* object_prototype = runtime.GetEngineRuntime().GetPrototype(EsStandardClass::Object);
  BrowserScriptObject& browser =
      DomObject::BindOrRaise(std::make_unique<BrowserScriptObject>(), runtime, object_prototype, "Torvi");
  DomAddConstant(window, "torvi", browser.GetEngineObject());
  DomAddPrivateObject(window, DomPrivateSlot::BrowserObject, browser);
  if (!web_ui) return;
  DomWebUi& ui = DomObject::BindOrRaise(std::make_unique<DomWebUi>(), runtime, object_prototype, "WebUi");
  DomAddConstant(browser, "webUi", ui.GetEngineObject());
  DomAddPrivateObject(window, DomPrivateSlot::WebUi, ui);
}

}  // namespace torvi
