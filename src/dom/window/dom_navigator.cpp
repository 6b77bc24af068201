/*
 * Tells scripts about the browser and the display, and installs the navigator, the screen and the
 * Image constructor on a window. DomInstallNavigator binds the two objects and stores them in the
 * window's private slots. Most navigator answers are worked out on each read, many from
 * preferences looked up for the host of the window's current document, so they may differ from
 * site to site. The plugin and MIME type lists are instead made once and kept in private slots.
 * The screen gives its sizes and depths only while the window has a document, and refuses writes
 * to them.
 */
#include "dom/window/dom_navigator.h"

#include "browsing/frames_document.h"
#include "browsing/tab.h"
#include "dom/core/dom_exception.h"
#include "dom/core/dom_native.h"
#include "dom/core/dom_runtime.h"
#include "dom/dom_environment.h"
#include "dom/html/dom_html_element.h"
#include "dom/nodes/dom_document.h"
#include "dom/nodes/node_values.h"
#include "dom/window/dom_plugin_lists.h"
#include "dom/window/dom_window.h"
#include "platform/display/screen_display.h"
#include "prefs/collections/network_prefs.h"
#include "prefs/collections/script_prefs.h"
#include "prefs/language/language_manager.h"
#include "prefs/user_agent.h"
#include "script/heap/es_heap.h"

namespace torvi {
namespace {

/// The device's frame buffer holds RGB565 pixels, in one plane.
constexpr int kScreenBitsPerPixel = 16;
// Bits per pixel times planes gives colorDepth, so with one plane it equals pixelDepth: 16 times 1
// is 16.
constexpr int kScreenColorPlanes = 1;
/// The longest user-agent text that scripts see.
constexpr size_t kMaxUserAgentLength = 4096;

constexpr std::string_view kPlatformName = "Windows Mobile";

/// The navigator's private slots for its lists.
constexpr DomPrivateSlot kMimeTypesSlot = DomPrivateSlot::MimeTypes;
constexpr DomPrivateSlot kPluginArraySlot = DomPrivateSlot::PluginArray;

// Each byte becomes one unit with no decoding, so the text has to be ASCII.
WideString Widened(std::string_view text) { return WideString(text.begin(), text.end()); }

/// new Image(width, height), which also works as a plain call.
class DomImageConstructor final : public DomObject {
 public:
  explicit DomImageConstructor(DomEnvironment& environment) : environment_(environment) {}

  EsCallResult Call(const EsHostCall& call, EsExportedValue& result) override { return Construct(call, result); }
  EsCallResult Construct(const EsHostCall& call, EsExportedValue& result) override {
    DomNode* image = nullptr;
    if (const auto refused = DomConstructHtmlElement(environment_, u"img", image)) return *refused;
    auto& element = static_cast<DomHTMLElement&>(*image);
    constexpr DomAtom kSizes[] = {DomAtom::Width, DomAtom::Height};
    for (size_t i = 0; i < std::size(kSizes) && i < call.arguments.size(); ++i) {
      // The first argument that is no number ends the loop: Image("x", 5) sets neither size, and
      // Image(10) sets only the width.
      if (!std::holds_alternative<double>(call.arguments[i])) break;
      EsExportedValue size = call.arguments[i];
      // Any outcome but a lack of memory is passed over, and the image is still returned.
      if (element.ReflectPutNumber(*DomAtomGetHtmlAttribute(kSizes[i]), size, DomCallerOf(call.caller)) ==
          EsPutResult::NoMemory)
        return EsCallResult::NoMemory;
    }
    result = image->GetEngineObject();
    return EsCallResult::Value;
  }

 private:
  // Held by reference, so the environment has to outlive the constructor object, which scripts can
  // keep.
  DomEnvironment& environment_;
};

}  // namespace

void DomNavigator::Initialize(EsHostRuntime&) {
  static constexpr DomMethod kJavaEnabled = DomBind<&DomNavigator::javaEnabled, "", "">("javaEnabled");
  // Both functions are put on the object itself, not on its prototype.
  DomAddFunction(*this, kJavaEnabled.routine, kJavaEnabled.name, kJavaEnabled.signature);
  DomAddFunction(
      *this,
      [](const DomCall&, EsExportedValue& result) {
        result = false;
        return EsCallResult::Value;
      },
      "taintEnabled");
}

void DomNavigator::GCTrace(EsHeap& heap) {
  // The answers come from the window's environment, so a script that keeps only the navigator
  // keeps the window's engine object too.
  if (EsObject* window = window_.GetEngineObject()) heap.Mark(window);
}

WideString DomNavigator::GetHost() const {
  const DocumentParts* document = window_.GetDomEnvironment().GetDocumentParts();
  return document ? WideString(document->GetHostName()) : WideString();
}

int DomNavigator::GetIdentity(bool default_step) const {
  const WideString host = GetHost();
  // A preference other than 0 wins. With it at 0, userAgent gets 0 back, while appName asks for
  // the default step and gets the identity used for the host.
  if (const int spoof = ScriptPrefs::Get().Integer(ScriptPref::ScriptSpoof, host)) return spoof;
  if (!default_step) return 0;
  return static_cast<int>(UserAgentIdForServer(host));
}

EsGetResult DomNavigator::GetByAtom(DomAtom atom, EsExportedValue* value, const EsHostAccess& access) {
  const auto user_agent = [&] {
    const int identity = GetIdentity(false);
    // An identity of 0 goes on as nullopt, which leaves the choice to BuildUserAgentString.
    NarrowString text = BuildUserAgentString(
        GetHost(), identity ? std::optional<UserAgentId>(static_cast<UserAgentId>(identity)) : std::nullopt);
    if (text.size() > kMaxUserAgentLength) text.resize(kMaxUserAgentLength);
    return Widened(text);
  };
  switch (atom) {
    case DomAtom::AppCodeName:
      return FoundText(value, ScriptPrefs::Get().String(ScriptStringPref::JavaScriptAppCodeName, GetHost()));
    case DomAtom::AppMinorVersion: return FoundText(value, u"");
    case DomAtom::AppName: {
      // A null `value` only asks whether the property exists, so no preference is read for it.
      if (!value) return EsGetResult::Found;
      const auto identity = static_cast<UserAgentId>(GetIdentity(true));
      // The identify and mask forms of an identity share one name; every identity not listed here
      // gets the last preference.
      const ScriptStringPref pref = identity == UserAgentId::IdentifyAsMozilla || identity == UserAgentId::MaskAsMozilla
                                        ? ScriptStringPref::JavaScriptAppName
                                    : identity == UserAgentId::IdentifyAsMsie || identity == UserAgentId::MaskAsMsie
                                        ? ScriptStringPref::JavaScriptIeAppName
                                        : ScriptStringPref::JavaScriptTorviAppName;
      return FoundText(value, ScriptPrefs::Get().String(pref, GetHost()));
    }
    case DomAtom::AppVersion: {
      if (!value) return EsGetResult::Found;
      // "name/version (details) rest" gives "version (details)".
      const WideString agent = user_agent();
      const size_t slash = agent.find(u'/');
      if (slash == WideString::npos) return FoundText(value, u"");
      const size_t close = agent.find(u')', slash + 1);
      // From "Name/1.0 (X; Y) Rest", with the slash at 4 and the bracket at 14, this takes 10
      // units: "1.0 (X; Y)". Without a closing bracket it takes all after the slash.
      return FoundText(value,
                       WideView(agent).substr(slash + 1, close == WideString::npos ? WideString::npos : close - slash));
    }
    case DomAtom::UserAgent: return value ? FoundText(value, user_agent()) : EsGetResult::Found;
    case DomAtom::BrowserLanguage:
    case DomAtom::Language:
    case DomAtom::UserLanguage: return FoundText(value, LanguageManager::Get().GetLanguage());
    case DomAtom::Platform: return FoundText(value, Widened(kPlatformName));
    case DomAtom::CookieEnabled:
      return FoundBool(value, NetworkPrefs::Get().Integer(NetworkPref::EnableCookies, GetHost()) != 0);
    case DomAtom::OnLine: {
      FramesDocument* document = window_.GetDomEnvironment().GetFramesDocument();
      Tab* tab = document ? document->GetTab() : nullptr;
      // A window with no document or no tab reads as offline.
      return FoundBool(value, tab && tab->IsOffline() == OfflineState::Online);
    }
    case DomAtom::Plugins:
      return GetList<DomPluginArray>(kPluginArraySlot, "PluginArray",
                                     GetDomRuntime()->GetPrototype(DomPrototype::PluginArray), value);
    case DomAtom::MimeTypes:
      return GetList<DomMimeTypes>(kMimeTypesSlot, "MimeTypes",
                                   GetDomRuntime()->GetEngineRuntime().GetPrototype(EsStandardClass::Object), value);
    default: return DomObject::GetByAtom(atom, value, access);
  }
}

// The list is made on the first read and kept in the slot, so that later reads give the same
// object and what a script stored on it is still there.
template <class List>
EsGetResult DomNavigator::GetList(DomPrivateSlot slot, std::string_view class_name, EsObject* prototype,
                                  EsExportedValue* value) {
  if (GetPrivate(slot)) return GetPrivateAsGetResult(slot, value);
  List* list = Bind(std::make_unique<List>(), *GetDomRuntime(), prototype, class_name);
  // Nothing has been stored yet, so the next read tries again.
  if (!list) return EsGetResult::NoMemory;
  PutPrivate(slot, list->GetEngineObject());
  return GetPrivateAsGetResult(slot, value);
}

DomResult<bool> DomNavigator::javaEnabled() { return false; }

void DomScreen::GCTrace(EsHeap& heap) {
  if (EsObject* window = window_.GetEngineObject()) heap.Mark(window);
}

EsGetResult DomScreen::GetByAtom(DomAtom atom, EsExportedValue* value, const EsHostAccess& access) {
  const Size size = platform::ConfiguredScreenSize();
  switch (atom) {
    case DomAtom::Width:
    case DomAtom::AvailWidth:
    case DomAtom::Height:
    case DomAtom::AvailHeight:
    case DomAtom::PixelDepth:
    case DomAtom::ColorDepth: break;
    default: return DomObject::GetByAtom(atom, value, access);
  }
  // Comes after the first switch, so only the screen's own properties are missing without a
  // document; other names have already gone to the base class.
  if (!window_.GetDomEnvironment().GetDocumentParts()) return EsGetResult::NotFound;
  switch (atom) {
    case DomAtom::Width:
    // The available size is the whole screen; nothing is taken off for bars.
    case DomAtom::AvailWidth: return FoundNumber(value, size.width);
    case DomAtom::Height:
    case DomAtom::AvailHeight: return FoundNumber(value, size.height);
    case DomAtom::PixelDepth: return FoundNumber(value, kScreenBitsPerPixel);
    default: return FoundNumber(value, kScreenBitsPerPixel * kScreenColorPlanes);
  }
}

EsPutResult DomScreen::PutByAtom(DomAtom atom, EsExportedValue& value, const EsHostAccess& access) {
  switch (atom) {
    case DomAtom::Width:
    case DomAtom::AvailWidth:
    case DomAtom::Height:
    case DomAtom::AvailHeight:
    case DomAtom::PixelDepth:
    case DomAtom::ColorDepth: return PutThrowDomException(DomExceptionCode::NoModificationAllowed, value);
    default: return DomObject::PutByAtom(atom, value, access);
  }
}

void DomInstallNavigator(DomWindow& window, DomRuntime& runtime) {
  // BindOrRaise gives back a reference, so a failure has to leave by raising, and the screen and
  // Image after it are then not installed.
  DomNavigator& navigator = DomObject::BindOrRaise(std::make_unique<DomNavigator>(window), runtime,
                                                   runtime.GetPrototype(DomPrototype::Navigator), "Navigator");
  DomAddPrivateObject(window, DomPrivateSlot::Navigator, navigator);
  DomScreen& screen =
      DomObject::BindOrRaise(std::make_unique<DomScreen>(window), runtime,
                             runtime.GetEngineRuntime().GetPrototype(EsStandardClass::Object), "Screen");
  DomAddPrivateObject(window, DomPrivateSlot::Screen, screen);
  DomAddFunctionObject(window, "Image", std::make_unique<DomImageConstructor>(window.GetDomEnvironment()), "Image",
                       "nn-", false);
}

}  // namespace torvi
