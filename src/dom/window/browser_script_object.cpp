#include "dom/window/browser_script_object.h"

#include <utility>

#include "browsing/frames_document.h"
#include "dom/core/dom_exception.h"
#include "dom/core/dom_native.h"
#include "dom/dom_environment.h"
#include "dom/environment/dom_module.h"
#include "dom/events/dom_event_target.h"
#include "dom/events/event_natives.h"
#include "dom/feeds/dom_feeds.h"
#include "dom/nodes/node_values.h"
#include "dom/threads/script_scheduler.h"
#include "dom/userjs/user_js_manager.h"
#include "dom/window/dom_window.h"
#include "dom/window/magic_names.h"
#include "foundation/console/message_console.h"
#include "layout/layout_workplace.h"
#include "prefs/prefs_manager.h"

namespace torvi {
namespace {

/// Where the object keeps the feed store's object once made.
constexpr DomPrivateSlot kFeedsSlot = DomPrivateSlot::Feeds;

/// The only page whose scripts may read and change the preferences.
constexpr WideView kConfigurationPage = u"torvi:config";

enum class PreferenceAccess { Get = 0, GetDefault = 1, Set = 2 };
enum class HistoryModeAccess { Get = 0, Set = 1 };

struct HistoryModeName {
  WideView name;
  HistoryNavigationMode mode;
};
constexpr HistoryModeName kHistoryModeNames[] = {{u"automatic", HistoryNavigationMode::Automatic},
                                                 {u"compatible", HistoryNavigationMode::Compatible},
                                                 {u"fast", HistoryNavigationMode::Fast}};

const WideString& Text(const DomCall& call, size_t index) { return std::get<WideString>(call.Argument(index)); }

bool IsOnConfigurationPage(const DomObject& object) {
  const FramesDocument* document = object.GetFramesDocument();
  return document && document->GetUrl().UniName(NameForm::WithoutPassword) == kConfigurationPage;
}

EsCallResult PostError(const DomCall& call, EsExportedValue& result) {
  if (auto refused = DomCheckArguments(call, "s", result)) return *refused;
  DomEnvironment* environment = call.This() ? call.This()->GetEnvironment() : nullptr;
  ConsoleMessage message{.source = ConsoleSource::JavaScript,
                         .severity = ConsoleSeverity::Information,
                         .context = environment ? environment->GetScheduler().GetThreadContextDescription()
                                                : WideString(u"Unknown context"),
                         .message = Text(call, 0)};
  MessageConsole::Get().PostMessage(std::move(message));
  return DomReturnUndefined(result);
}

EsCallResult AccessPreference(const DomCall& call, EsExportedValue& result, PreferenceAccess access) {
  if (auto refused = DomCheckThis(call, DomKind::BrowserObject, result)) return *refused;
  if (auto refused = DomCheckArguments(call, access == PreferenceAccess::Set ? "sss" : "ss", result)) return *refused;
  // Anywhere but on the configuration page the preferences are not there, and nothing says why.
  if (!IsOnConfigurationPage(*call.This())) return DomReturnUndefined(result);
  const NarrowString section = NarrowPreferenceName(Text(call, 0));
  const NarrowString key = NarrowPreferenceName(Text(call, 1));
  PrefsManager& preferences = PrefsManager::Get();
  if (access == PreferenceAccess::Set) {
    const Status status = preferences.WritePreferenceByName(section, key, Text(call, 2));
    if (status == STATUS_NO_MEMORY) return EsCallResult::NoMemory;
    if (status == STATUS_NOT_FOUND) {
      result = false;
    } else if (IsOk(status)) {
      result = true;
    } else {
      result = std::monostate();
    }
    return EsCallResult::Value;
  }
  std::optional<WideString> value =
      preferences.GetPreferenceByName(section, key, access == PreferenceAccess::GetDefault);
  if (value) {
    result = std::move(*value);
  } else {
    result = nullptr;
  }
  return EsCallResult::Value;
}

/// What only user scripts may call; from any other script such a call does nothing.
bool IsCalledByUserScript(const DomCall& call) {
  const DomEnvironment* environment = call.This()->GetEnvironment();
  const UserJsManager* manager = environment ? environment->GetUserJsManager() : nullptr;
  return manager && call.Caller() && manager->IsUserJsThread(call.Caller()->GetCurrentThread());
}

EsCallResult AccessHistoryModeOverride(const DomCall& call, EsExportedValue& result, HistoryModeAccess access) {
  if (auto refused = DomCheckThis(call, DomKind::BrowserObject, result)) return *refused;
  if (access == HistoryModeAccess::Set)
    if (auto refused = DomCheckArguments(call, "s", result)) return *refused;
  FramesDocument* document = call.This()->GetFramesDocument();
  if (!document) return call.This()->CallThrowInternalException(InternalExceptionIndex::ResourceUnavailable, result);
  if (!IsCalledByUserScript(call)) return DomReturnUndefined(result);
  if (access == HistoryModeAccess::Get) {
    const HistoryNavigationMode mode = document->GetHistoryModeRequests().user_script;
    result = WideString(mode == HistoryNavigationMode::Automatic    ? u"automatic"
                        : mode == HistoryNavigationMode::Compatible ? u"compatible"
                                                                    : u"fast");
    return EsCallResult::Value;
  }
  for (const auto& [name, mode] : kHistoryModeNames) {
    if (!EqualsIgnoreCase(Text(call, 0), name)) continue;
    result = std::exchange(document->GetHistoryModeRequests().user_script, mode) != mode;
    return EsCallResult::Value;
  }
  return call.This()->CallThrowInternalException(InternalExceptionIndex::WrongArguments, result);
}

EsObject* ObjectArgument(const DomCall& call, size_t index) {
  EsObject* const* object = std::get_if<EsObject*>(&call.Argument(index));
  return object ? *object : nullptr;
}

EsCallResult DefineMagicFunction(const DomCall& call, EsExportedValue& result) {
  if (auto refused = DomCheckThis(call, DomKind::BrowserObject, result)) return *refused;
  if (auto refused = DomCheckArguments(call, "so", result)) return *refused;
  if (!IsCalledByUserScript(call)) return DomReturnUndefined(result);
  DomEnvironment* environment = call.This()->GetEnvironment();
  DomMagicFunction* function =
      DomMagicFunction::Make(environment->GetRuntime(), Text(call, 0), *ObjectArgument(call, 1));
  if (!function) return EsCallResult::NoMemory;
  static_cast<DomWindow&>(environment->GetWindow()).magic_names().AddFunction(*function);
  return DomReturnUndefined(result);
}

EsCallResult DefineMagicVariable(const DomCall& call, EsExportedValue& result) {
  if (auto refused = DomCheckThis(call, DomKind::BrowserObject, result)) return *refused;
  if (auto refused = DomCheckArguments(call, "sOO", result)) return *refused;
  if (!IsCalledByUserScript(call)) return DomReturnUndefined(result);
  DomEnvironment* environment = call.This()->GetEnvironment();
  DomMagicVariable* variable = DomMagicVariable::Make(environment->GetRuntime(), Text(call, 0), ObjectArgument(call, 1),
                                                      ObjectArgument(call, 2));
  if (!variable) return EsCallResult::NoMemory;
  static_cast<DomWindow&>(environment->GetWindow()).magic_names().AddVariable(*variable);
  return DomReturnUndefined(result);
}

/// -1 while the document has no reflow driver.
double ReflowFigure(const DomObject& object, bool time) {
  const FramesDocument* document = object.GetFramesDocument();
  const LayoutWorkplace* workplace = document ? document->GetLayoutWorkplace() : nullptr;
  if (!workplace) return -1;
  return time ? workplace->total_reflow_ms() : workplace->reflow_count();
}

}  // namespace

NarrowString NarrowPreferenceName(WideView text) {
  NarrowString narrow(text.size(), '\0');
  for (size_t index = 0; index < text.size(); ++index) narrow[index] = static_cast<char>(text[index] & 0xFF);
  return narrow;
}

BrowserScriptObject::BrowserScriptObject() = default;
BrowserScriptObject::~BrowserScriptObject() = default;

void BrowserScriptObject::Initialize(EsHostRuntime&) {
  DomAddFunction(*this, PostError, "postError", "s");
  DomAddFeedConstructors(*this);
  for (const DomMethod& method : std::span(kDomEventTargetMethods).subspan(1, 2))
    DomAddFunction(*this, method.routine, method.name, method.signature);
  DomAddFunction(*this, DefineMagicFunction, "defineMagicFunction", "s-");
  DomAddFunction(*this, DefineMagicVariable, "defineMagicVariable", "s-");
  DomAddSelectedFunction<AccessHistoryModeOverride>(*this, HistoryModeAccess::Get, "getOverrideHistoryNavigationMode");
  DomAddSelectedFunction<AccessHistoryModeOverride>(*this, HistoryModeAccess::Set, "setOverrideHistoryNavigationMode",
                                                    "s-");
  DomAddSelectedFunction<AccessPreference>(*this, PreferenceAccess::Get, "getPreference", "ss-");
  DomAddSelectedFunction<AccessPreference>(*this, PreferenceAccess::GetDefault, "getPreferenceDefault", "ss-");
  DomAddSelectedFunction<AccessPreference>(*this, PreferenceAccess::Set, "setPreference", "sss-");
  for (int list = 0; list < DomModule::kGlobalFunctionLists; ++list) DomModule::InstallGlobalFunctions(list, *this);
}

EsGetResult BrowserScriptObject::GetName(WideView name, EsExportedValue* value, const EsHostAccess& access) {
  if (name == u"feeds") {
    // Only the browser's own pages and local files reach the feed store.
    const FramesDocument* document = GetFramesDocument();
    const SchemeType scheme = document ? document->GetUrl().GetScheme() : SchemeType::Unknown;
    if ((scheme != SchemeType::Internal && scheme != SchemeType::File) || !value)
      return DomObject::GetName(name, value, access);
    if (const std::optional<EsExportedValue> held = GetPrivate(kFeedsSlot)) return FoundValue(value, *held);
    DomWebFeeds* feeds = GetDomRuntime() ? DomWebFeeds::Make(*GetDomRuntime()) : nullptr;
    if (!feeds) return EsGetResult::NoMemory;
    PutPrivate(kFeedsSlot, feeds->GetEngineObject());
    return FoundObject(value, feeds->GetEngineObject());
  }
  if (name == u"reflowCount" || name == u"reflowTime") {
    if (value) *value = ReflowFigure(*this, name == u"reflowTime");
    return EsGetResult::Found;
  }
  return DomObject::GetName(name, value, access);
}

void BrowserScriptObject::GCTrace(EsHeap& heap) {
  if (event_target_) event_target_->GCTrace(heap);
}

Status BrowserScriptObject::CreateEventTarget() {
  if (!event_target_) event_target_ = std::make_unique<DomEventTarget>(*this);
  return STATUS_OK;
}

}  // namespace torvi
