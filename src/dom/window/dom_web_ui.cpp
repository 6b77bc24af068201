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

/// The commander of the tab that shows the web-UI object's page, if it still shows one.
WindowCommander* CommanderOf(const DomObject& object) {
  const FramesDocument* document = object.GetFramesDocument();
  return document && document->GetTab() ? &document->GetTab()->GetCommander() : nullptr;
}

/// The number that "length" reads, which the pages of the device's interface test for.
constexpr int kWebUiLength = 177;

}  // namespace

DomWebUi::DomWebUi() = default;
DomWebUi::~DomWebUi() = default;

DomResult<EsExportedValue> DomWebUi::getPreference(WideView section, WideView key) {
  std::optional<WideString> value =
      PrefsManager::Get().GetPreferenceByName(NarrowPreferenceName(section), NarrowPreferenceName(key));
  return value ? EsExportedValue(std::move(*value)) : EsExportedValue();
}

DomResult<void> DomWebUi::setPreference(WideView section, WideView key, WideView value) {
  return DomOnlyMemory(
      PrefsManager::Get().WritePreferenceByName(NarrowPreferenceName(section), NarrowPreferenceName(key), value),
      DomPassOver::NothingToDo);
}

DomResult<void> DomWebUi::clearCookies() {
  UrlApi::ClearPrivateData({.all_cookies = true});
  return {};
}

DomResult<void> DomWebUi::clearCache() {
  UrlApi::ClearPrivateData({.cache = true});
  return {};
}

DomResult<void> DomWebUi::clearHistory() {
  if (GlobalHistory* history = GlobalHistory::TryGet()) history->Clear();
  return {};
}

DomResult<WideString> DomWebUi::getUiString(WideView id) {
  WindowCommander* commander = CommanderOf(*this);
  return commander ? commander->GetWebUiListener().GetUiString(*commander, id) : WideString();
}

DomResult<void> DomWebUi::setUiString(WideView id, WideView text) {
  if (WindowCommander* commander = CommanderOf(*this)) commander->GetWebUiListener().SetUiString(*commander, id, text);
  return {};
}

namespace {

constexpr DomMethod kMethods[] = {
    DomBind<&DomWebUi::getPreference, "ss", "ss", DomOrigin::Unchecked>("getPreference"),
    DomBind<&DomWebUi::setPreference, "sss", "sss", DomOrigin::Unchecked, nullptr, nullptr,
            DomCheckRule{.nothing_with_count = 0}>("setPreference"),
    DomBind<&DomWebUi::clearCookies, "", "", DomOrigin::Unchecked>("clearCookies"),
    DomBind<&DomWebUi::clearCache, "", "", DomOrigin::Unchecked>("clearCache"),
    DomBind<&DomWebUi::clearHistory, "", "", DomOrigin::Unchecked>("clearHistory"),
    DomBind<&DomWebUi::getUiString, "s", "s">("getUiString"),
    DomBind<&DomWebUi::setUiString, "ss", "ss">("setUiString"),
};

}  // namespace

void DomWebUi::Initialize(EsHostRuntime&) {
  for (const DomMethod& method : kMethods) DomAddFunction(*this, method.routine, method.name, method.signature);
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
