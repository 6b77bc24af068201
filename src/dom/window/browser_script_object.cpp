/*
 * Implements the object through which scripts post to the console, reach preferences, override the
 * history navigation mode and define magic functions and variables. Initialize installs the
 * methods, while GetName answers the feed store and the reflow figures on each read. Two gates
 * guard the calls: preferences answer only on the configuration page, and the history and magic
 * methods act only for a user script's thread. A caller that fails its gate gets undefined rather
 * than an exception. What the methods change lives elsewhere, in the preferences, the document's
 * history requests and the window's magic names.
 */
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

struct HistoryModeName {
  WideView name;
  HistoryNavigationMode mode;
};
// Only the setter reads this table. The getter spells the names out itself, so a new mode has to
// be added in both places.
constexpr HistoryModeName kHistoryModeNames[] = {{u"automatic", HistoryNavigationMode::Automatic},
                                                 {u"compatible", HistoryNavigationMode::Compatible},
                                                 {u"fast", HistoryNavigationMode::Fast}};

bool IsOnConfigurationPage(const DomObject& object) {
  const DocumentParts* document = DomEnvironment::DocumentPartsOf(object);
  // The whole address has to equal the page's name, and an object without a document never
  // qualifies.
  return document && document->GetUrl().UniName(NameForm::WithoutPassword) == kConfigurationPage;
}

bool IsCalledByUserScript(const DomObject& object, const DomCall& call) {
  const DomEnvironment* environment = object.GetEnvironment();
  const UserJsManager* manager = environment ? environment->GetUserJsManager() : nullptr;
  // The manager is that of this object's document, while the thread is the one now running in the
  // caller's runtime. A document without user scripts has no manager, so the answer there is
  // false.
  return manager && call.Caller() && manager->IsUserJsThread(call.Caller()->GetCurrentThread());
}

/// -1 while the document has no reflow driver.
double ReflowFigure(const DomObject& object, bool time) {
  const DocumentParts* document = DomEnvironment::DocumentPartsOf(object);
  const LayoutWorkplace* workplace = document ? document->GetLayoutWorkplace() : nullptr;
  if (!workplace) return -1;
  return time ? workplace->total_reflow_ms() : workplace->reflow_count();
}

}  // namespace

NarrowString NarrowPreferenceName(WideView text) {
  NarrowString narrow(text.size(), '\0');
  // Only the low byte of each code unit is kept: ASCII names pass unchanged, while U+0141 would
  // turn into 0x41, "A".
  for (size_t index = 0; index < text.size(); ++index) narrow[index] = static_cast<char>(text[index] & 0xFF);
  return narrow;
}

// The methods.

DomResult<void> BrowserScriptObject::postError(const DomCall& call, WideView text) {
  // The running script is the caller's, whatever object the method was borrowed by.
  DomEnvironment* environment = call.Caller() ? call.Caller()->GetEnvironment() : nullptr;
  // A call without a calling environment is still posted, under a fixed context text.
  ConsoleMessage message{.source = ConsoleSource::JavaScript,
                         .severity = ConsoleSeverity::Information,
                         .context = environment ? environment->GetScheduler().GetThreadContextDescription()
                                                : WideString(u"Unknown context"),
                         .message = WideString(text)};
  MessageConsole::Get().PostMessage(std::move(message));
  return {};
}

DomResult<EsExportedValue> BrowserScriptObject::ReadPreference(WideView section, WideView key, bool default_value) {
  // Anywhere but on the configuration page the preferences are not there, and nothing says why.
  if (!IsOnConfigurationPage(*this)) return EsExportedValue();
  std::optional<WideString> value =
      PrefsManager::Get().GetPreferenceByName(NarrowPreferenceName(section), NarrowPreferenceName(key), default_value);
  // Null tells a script on the configuration page that the lookup gave no value, as distinct from
  // the undefined that other pages get.
  return value ? EsExportedValue(std::move(*value)) : EsExportedValue(nullptr);
}

DomResult<EsExportedValue> BrowserScriptObject::getPreference(WideView section, WideView key) {
  return ReadPreference(section, key, false);
}

DomResult<EsExportedValue> BrowserScriptObject::getPreferenceDefault(WideView section, WideView key) {
  return ReadPreference(section, key, true);
}

// True when written, false for a name that no collection knows, undefined for a value that was refused.
DomResult<EsExportedValue> BrowserScriptObject::setPreference(WideView section, WideView key, WideView value) {
  // Undefined is also the answer for a refused value, so a script cannot tell the two cases apart
  // by the result.
  if (!IsOnConfigurationPage(*this)) return EsExportedValue();
  const Status status =
      PrefsManager::Get().WritePreferenceByName(NarrowPreferenceName(section), NarrowPreferenceName(key), value);
  // Lack of memory is the one failure that becomes an exception; it has to be picked out before
  // the last line turns the remaining errors into undefined.
  if (status == STATUS_NO_MEMORY) return DomFailure::NoMemory();
  if (status == STATUS_NOT_FOUND) return EsExportedValue(false);
  return IsOk(status) ? EsExportedValue(true) : EsExportedValue();
}

DomResult<EsExportedValue> BrowserScriptObject::getOverrideHistoryNavigationMode(const DomCall& call) {
  FramesDocument* document = GetFramesDocument();
  // This check comes before the one on the caller, so without a document page scripts get the
  // exception as well.
  if (!document) return DomFailure::Internal(InternalExceptionIndex::ResourceUnavailable);
  if (!IsCalledByUserScript(*this, call)) return EsExportedValue();
  // This is the user script's own request, the same field that the setter writes. A mode other
  // than automatic or compatible reads as "fast".
  const HistoryNavigationMode mode = document->GetHistoryModeRequests().user_script;
  return EsExportedValue(WideString(mode == HistoryNavigationMode::Automatic    ? u"automatic"
                                    : mode == HistoryNavigationMode::Compatible ? u"compatible"
                                                                                : u"fast"));
}

DomResult<EsExportedValue> BrowserScriptObject::setOverrideHistoryNavigationMode(const DomCall& call, WideView name) {
  FramesDocument* document = GetFramesDocument();
  if (!document) return DomFailure::Internal(InternalExceptionIndex::ResourceUnavailable);
  if (!IsCalledByUserScript(*this, call)) return EsExportedValue();
  // The result tells whether the mode changed, as std::exchange stores the new mode and returns
  // the old one. With automatic in force, "FAST" stores Fast and gives true; the same call again
  // gives false. An unknown name stores nothing and ends in the exception below.
  for (const auto& [known, mode] : kHistoryModeNames)
    if (EqualsIgnoreCase(name, known))
      return EsExportedValue(std::exchange(document->GetHistoryModeRequests().user_script, mode) != mode);
  return DomFailure::Internal(InternalExceptionIndex::WrongArguments);
}

DomResult<void> BrowserScriptObject::defineMagicFunction(const DomCall& call, WideView name, EsObject& function) {
  if (!IsCalledByUserScript(*this, call)) return {};
  // No null check is needed: IsCalledByUserScript has already answered false for an object without
  // an environment.
  DomEnvironment* environment = GetEnvironment();
  DomMagicFunction* made = DomMagicFunction::Make(environment->GetRuntime(), name, function);
  if (!made) return DomFailure::NoMemory();
  // The cast relies on the environment's window being a DomWindow. The function was made in that
  // environment's runtime, not in the caller's.
  static_cast<DomWindow&>(environment->GetWindow()).magic_names().AddFunction(*made);
  return {};
}

DomResult<void> BrowserScriptObject::defineMagicVariable(const DomCall& call, WideView name, EsObject* getter,
                                                         EsObject* setter) {
  if (!IsCalledByUserScript(*this, call)) return {};
  DomEnvironment* environment = GetEnvironment();
  // Getter and setter are pointers passed on as they came, so a null one reaches Make unchanged.
  DomMagicVariable* made = DomMagicVariable::Make(environment->GetRuntime(), name, getter, setter);
  if (!made) return DomFailure::NoMemory();
  static_cast<DomWindow&>(environment->GetWindow()).magic_names().AddVariable(*made);
  return {};
}

namespace {

using Browser = BrowserScriptObject;

// The methods are split into two tables because Initialize adds the feed constructors and the
// listener methods between them. Here postError alone is bound with DomOrigin::Unchecked.
constexpr DomMethod kBeforeListeners[] = {
    DomBind<&Browser::postError, "s", "s", DomOrigin::Unchecked>("postError"),
};
constexpr DomMethod kAfterListeners[] = {
    DomBind<&Browser::defineMagicFunction, "s-", "so">("defineMagicFunction"),
    DomBind<&Browser::defineMagicVariable, "s-", "sOO">("defineMagicVariable"),
    DomBind<&Browser::getOverrideHistoryNavigationMode, "", "">("getOverrideHistoryNavigationMode"),
    DomBind<&Browser::setOverrideHistoryNavigationMode, "s-", "s">("setOverrideHistoryNavigationMode"),
    DomBind<&Browser::getPreference, "ss-", "ss">("getPreference"),
    DomBind<&Browser::getPreferenceDefault, "ss-", "ss">("getPreferenceDefault"),
    DomBind<&Browser::setPreference, "sss-", "sss">("setPreference"),
};

void AddMethods(DomObject& object, std::span<const DomMethod> methods) {
  for (const DomMethod& method : methods) DomAddFunction(object, method.routine, method.name, method.signature);
}

}  // namespace

BrowserScriptObject::BrowserScriptObject() = default;
BrowserScriptObject::~BrowserScriptObject() = default;

void BrowserScriptObject::Initialize(EsHostRuntime&) {
  AddMethods(*this, kBeforeListeners);
  DomAddFeedConstructors(*this);
  // Takes the second and third entries of the shared event target table by position, so reordering
  // that table changes which methods this object gets.
  AddMethods(*this, std::span(kDomEventTargetMethods).subspan(1, 2));
  AddMethods(*this, kAfterListeners);
  // The global functions of every module list are put on this object too.
  for (int list = 0; list < DomModule::kGlobalFunctionLists; ++list) DomModule::InstallGlobalFunctions(list, *this);
}

EsGetResult BrowserScriptObject::GetName(WideView name, EsExportedValue* value, const EsHostAccess& access) {
  if (name == u"feeds") {
    // Only the browser's own pages and local files reach the feed store.
    const DocumentParts* document = DomEnvironment::DocumentPartsOf(*this);
    const SchemeType scheme = document ? document->GetUrl().GetScheme() : SchemeType::Unknown;
    // A query without `value` only asks whether the name exists. It goes to the base class, so
    // that merely asking does not create the feed store.
    if ((scheme != SchemeType::Internal && scheme != SchemeType::File) || !value)
      return DomObject::GetName(name, value, access);
    // Later reads return the object kept in the slot, so a script sees the same one each time.
    if (const std::optional<EsExportedValue> held = GetPrivate(kFeedsSlot)) return FoundValue(value, *held);
    // A missing runtime and a failed Make both leave null and are reported alike as lack of
    // memory.
    DomWebFeeds* feeds = GetDomRuntime() ? DomWebFeeds::Make(*GetDomRuntime()) : nullptr;
    if (!feeds) return EsGetResult::NoMemory;
    // Without this step the next read would find the slot empty and make a second store object.
    PutPrivate(kFeedsSlot, feeds->GetEngineObject());
    return FoundObject(value, feeds->GetEngineObject());
  }
  if (name == u"reflowCount" || name == u"reflowTime") {
    // Unlike "feeds", these names are reported as found even when no value is asked for. The
    // figure is taken anew on each read.
    if (value) *value = ReflowFigure(*this, name == u"reflowTime");
    return EsGetResult::Found;
  }
  return DomObject::GetName(name, value, access);
}

void BrowserScriptObject::GCTrace(EsHeap& heap) {
  // The event target is held through a unique_ptr, so this object has to pass the trace on to it.
  // Until CreateEventTarget has run there is nothing to trace.
  if (event_target_) event_target_->GCTrace(heap);
}

Status BrowserScriptObject::CreateEventTarget() {
  // Repeated calls keep the existing target, and with it the listeners it already holds.
  if (!event_target_) event_target_ = std::make_unique<DomEventTarget>(*this);
  return STATUS_OK;
}

}  // namespace torvi
