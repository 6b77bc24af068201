// What plug-ins may ask of the browser.

#include "plugins/npapi/browser_functions.h"

#include <algorithm>
#include <cstring>

#include "browsing/browsing_messages.h"
#include "browsing/frames_document.h"
#include "browsing/tab.h"
#include "browsing/tabs/tab_manager.h"
#include "display/paint_device.h"
#include "document/html_element.h"
#include "dom/core/dom_runtime.h"
#include "dom/dom_environment.h"
#include "dom/nodes/dom_node.h"
#include "dom/origin/security_manager.h"
#include "foundation/strings/ascii.h"
#include "network/upload/upload_element.h"
#include "plugins/npapi/deferred_request.h"
#include "plugins/npapi/np_runtime.h"
#include "plugins/npapi/plugin_instance.h"
#include "plugins/npapi/plugin_memory.h"
#include "plugins/plugin_manager.h"
#include "prefs/collections/doc_prefs.h"
#include "prefs/collections/network_prefs.h"
#include "prefs/collections/script_prefs.h"
#include "prefs/user_agent.h"
#include "url/upload_file.h"
#include "url/url_api.h"
#include "url/viewers/viewer_manager.h"

namespace torvi {

/// Lines up to the first empty one become headers of the request; any byte outside printable ASCII and the line
/// ends leaves the request as it is.
Status NpnSetRequestHeaders(const Url& url, std::string_view text) {
  // The whole text is tested, also what follows the empty line, so one such byte anywhere drops
  // all the headers while the answer stays STATUS_OK.
  if (std::any_of(text.begin(), text.end(), [](char c) {
        const auto byte = static_cast<unsigned char>(c);
        return byte != '\t' && byte != '\r' && byte != '\n' && (byte < 32 || byte > 127);
      }))
    return STATUS_OK;
  // Will point just past the line feed that comes before the empty line. In "A: 1\r\nB: 2\r\n\r\n"
  // the line feed at 5 is followed by "B" and the one at 11 by "\r\n", so the end is 12 and both
  // header lines are kept.
  size_t end = std::string_view::npos;
  for (size_t at = text.find('\n'); at != std::string_view::npos; at = text.find('\n', at + 1)) {
    if (text.substr(at + 1).starts_with("\n") || text.substr(at + 1).starts_with("\r\n")) {
      end = at + 1;
      break;
    }
  }
  // Header lines without an empty line after them add nothing.
  if (end == std::string_view::npos) return STATUS_OK;
  std::string_view lines = text.substr(0, end);
  while (!lines.empty()) {
    const size_t line_end = std::min(lines.find('\n'), lines.size());
    std::string_view line = lines.substr(0, line_end);
    lines.remove_prefix(std::min(line_end + 1, lines.size()));
    if (line.ends_with('\r')) line.remove_suffix(1);
    const size_t colon = line.find(':');
    // A line without a colon is passed over; the lines after it still count.
    if (colon == std::string_view::npos) continue;
    url.AddRequestHeader(TrimAsciiSpace(line.substr(0, colon)), TrimAsciiSpace(line.substr(colon + 1)));
  }
  return STATUS_OK;
}

/// The body of a POST: a leading block of header lines, up to an empty line, goes into the request's headers.
void NpnPostBody(const Url& url, std::string_view body) {
  url.SetHttpMethod(HttpMethod::Post);
  const size_t blank = body.find("\n\n") != std::string_view::npos ? body.find("\n\n") : body.find("\r\n\r\n");
  std::string_view rest = body;
  // A block counts as headers only when it holds a colon. "A: 1\n\nx=2" sends the header A and the
  // body "x=2", while "x=1\n\ny=2" is posted whole.
  if (blank != std::string_view::npos && body.substr(0, blank).find(':') != std::string_view::npos) {
    const size_t skip = body.substr(blank).starts_with("\n\n") ? 2 : 4;
    // Only the block goes through the byte test, so the body behind it may hold any bytes. The cut
    // took the empty line away, and NpnSetRequestHeaders adds nothing without one, hence the two
    // line feeds.
    IgnoreStatus(NpnSetRequestHeaders(url, NarrowString(body.substr(0, blank)) + "\n\n"));
    rest = body.substr(blank + skip);
  }
  url.SetHttpData(NarrowString(rest));
}

// The path is read as Latin-1, each byte one character, and not as UTF-8 like most other texts
// from plug-ins here.
void NpnPostFile(const Url& url, std::string_view path) {
  url.SetHttpMethod(HttpMethod::Post);
  url.SetHttpUploadData(std::make_unique<UploadFile>(FromLatin1(path)));
}

bool IsScriptUrlText(std::string_view text) { return StartsWithIgnoreCase(text, "javascript:"); }

/// Script addresses keep their "#" and lose their line feeds; tabs go from every address.
Url PluginInstance::ResolveUrl(std::string_view text, bool unique) {
  // NpnRequestUrl turns the empty address into NPERR_INVALID_URL, which ends a request from an
  // instance that is stopping.
  if (IsStopping() || !Document()) return {};
  NarrowString copy(text);
  // Tabs go before the scheme is tested, so "java\tscript:a\nb" counts as a script and is resolved
  // as "javascript:ab".
  std::erase(copy, '\t');
  const bool is_script = IsScriptUrlText(copy);
  if (is_script) std::erase(copy, '\n');
  // A script address is made unique even when the caller did not ask for it.
  return UrlApi::GetRelativeUrlNarrow(GetBaseUrl(), copy, unique || is_script);
}

namespace {

constexpr uint16_t kTableVersion = 17;
constexpr uint16_t kTableSize = 200;
/// Plug-ins of this table version and later may ask for pop-ups in their enabled state.
constexpr uint16_t kPopupStateVersion = 16;
// From this version of the plug-in's table on, a script address without a target gives its string
// result to the plug-in as data.
constexpr uint16_t kScriptResultVersion = 14;

constexpr int kPost = kPluginRequestPost;
constexpr int kNotify = kPluginRequestNotify;

// Null when the manager is gone or does not know the handle. A plug-in may call with either, so
// callers test the result before they use it.
PluginInstance* InstanceOf(NPP npp) {
  PluginManager* manager = PluginManager::TryGet();
  return manager ? manager->FindInstance(npp) : nullptr;
}

/// Whether the open counts as the user's own.
bool IsUserInitiated(PluginInstance& instance) {
  // Version 16 passes and 15 does not. When the enabled state already answers, TakeUserGesture is
  // not called.
  if (instance.Functions().version > kPopupStateVersion - 1 && instance.PopupsEnabled()) return true;
  return instance.TakeUserGesture();
}

// The caller must have made sure that the instance has a document.
NPError OpenInTarget(PluginInstance& instance, const Url& url, std::string_view target) {
  FramesDocument& document = *instance.Document();
  OpenUrlSettings settings{.frame_id = document.GetFrameId(), .user_gesture = IsUserInitiated(instance)};
  // These four names match as prefixes in any letter case, so "_newtab" opens a new window too.
  // "_top" and "_parent" must match whole. Any other text becomes a target name, with the
  // document's own frame as the starting point.
  if (StartsWithIgnoreCase(target, "_new") || StartsWithIgnoreCase(target, "_blank")) {
    settings.frame_id = kNewWindowFrameId;
  } else if (StartsWithIgnoreCase(target, "_current") || StartsWithIgnoreCase(target, "_self")) {
    settings.frame_id = document.GetFrameId();
  } else if (EqualsIgnoreCase(target, "_top")) {
    settings.frame_id = kTopFrameId;
  } else if (EqualsIgnoreCase(target, "_parent")) {
    const FramesDocument* parent = document.GetParentDocument();
    // A document without a parent is sent to the top frame.
    settings.frame_id = parent ? parent->GetFrameId() : kTopFrameId;
  } else {
    settings.target_name = FromUtf8(target);
  }
  TabManager* tabs = TabManager::TryGet();
  if (!tabs || !document.GetTab()) return NPERR_GENERIC_ERROR;
  tabs->OpenUrlInWindow(url, document.GetTab(), &document, settings);
  return NPERR_NO_ERROR;
}

// Runs a script address for a plug-in. The environment, the script setting and the origin check
// come before anything else, so a refusal leaves no stream behind. With a target the address is
// simply executed; without one a stream is opened first, so that there is something to carry an
// answer to the plug-in.
NPError RunScriptUrl(PluginInstance& instance, const Url& url, std::string_view text, bool has_target, bool notify,
                     void* notify_data) {
  FramesDocument& document = *instance.Document();
  if (IsError(document.GetScripts().ConstructScriptEnvironment()) || !DomEnvironment::Of(document.GetScripts()))
    return NPERR_GENERIC_ERROR;
  if (!document.GetScripts().AreScriptsEnabled()) return NPERR_GENERIC_ERROR;
  // A plug-in runs script in the page only for the origin that its own data came from.
  const Url* source = instance.FirstHeldUrl();
  SecurityCheckContext target = SecurityCheckContext::FromEnvironment(*DomEnvironment::Of(document.GetScripts()));
  const WideString script_text = FromUtf8(text);
  target.script_text = script_text;
  // A plug-in that holds no address yet is checked with an empty one as its origin.
  if (!CheckSecurity(SecurityCheck::PluginScriptUrl, SecurityCheckContext::FromUrl(source ? *source : Url()), target))
    return NPERR_GENERIC_ERROR;
  if (!has_target) {
    if (IsError(instance.NewUrlStream(url, {.notify = notify, .notify_data = notify_data})))
      return NPERR_OUT_OF_MEMORY_ERROR;
    if (instance.Functions().version >= kScriptResultVersion) {
      // Cuts off the 11 characters of the prefix, so "javascript:1+1" is evaluated as "1+1". This
      // relies on NpnRequestUrl coming here only for addresses of the Javascript scheme.
      const WideString program = url.UniName().substr(std::string_view("javascript:").size());
      EsExportedValue result;
      ScriptBridge bridge(*DomEnvironment::Of(document.GetScripts()));
      if (IsError(bridge.Eval(program, nullptr, true, result))) return NPERR_GENERIC_ERROR;
      // A string answer goes to the plug-in as the stream's data, in UTF-8, and the request ends
      // here.
      if (const WideString* answer = std::get_if<WideString>(&result)) {
        IgnoreStatus(instance.DeliverData(url.Id(), ToUtf8(*answer)));
        return NPERR_NO_ERROR;
      }
    }
    IgnoreStatus(instance.OnUrlHeaders(url.Id(), std::nullopt));
  }
  const Status run = document.GetScripts().ExecuteJavascriptUrl(url, {.user_action = IsUserInitiated(instance)});
  // Only lack of memory is reported. A script that fails in another way still counts as a request
  // that was carried out.
  return RanOutOfMemory(run) ? NPERR_OUT_OF_MEMORY_ERROR : NPERR_NO_ERROR;
}

}  // namespace

// The common path of the entries that get or post an address. It resolves the address, puts the
// body or headers on it, and then goes one of three ways: a script address is run, a target is
// opened in a frame or window, and the rest becomes a stream to the plug-in. Method, body and
// headers must be set before any of these, since each may start the load.
NPError NpnRequestUrl(int flags, NPP npp, const char* url_text, const char* target, uint32_t length, const char* buffer,
                      NPBool file, void* notify_data, const char* headers) {
  if (!url_text) return NPERR_INVALID_URL;
  PluginInstance* instance = InstanceOf(npp);
  // A handle without an instance ends quietly with NPERR_NO_ERROR, while an instance without a
  // document or tab is an error.
  if (!instance) return NPERR_NO_ERROR;
  FramesDocument* document = instance->Document();
  if (!document || !document->GetTab()) return NPERR_GENERIC_ERROR;
  const Url url = instance->ResolveUrl(url_text, (flags & kPluginRequestUniqueUrl) != 0);
  if (url.IsEmpty()) return NPERR_INVALID_URL;
  const bool is_script = url.GetScheme() == SchemeType::Javascript;

  // The headers argument is looked at only when the request is no post; a post brings its headers
  // at the front of its body.
  if (flags & kPost) {
    if (!buffer) return NPERR_GENERIC_ERROR;
    // For a file the buffer holds a path, which ends at the first null byte or at length. A body
    // is taken by length alone, so null bytes in it are sent.
    if (file)
      NpnPostFile(url, std::string_view(buffer, strnlen(buffer, length)));
    else
      NpnPostBody(url, std::string_view(buffer, length));
  } else if (headers) {
    IgnoreStatus(NpnSetRequestHeaders(url, headers));
  }
  if (is_script) return RunScriptUrl(*instance, url, url_text, target != nullptr, (flags & kNotify) != 0, notify_data);
  if (target) {
    const NPError opened = OpenInTarget(*instance, url, target);
    // Without kNotify, opening the target is all there is to do. With it, a stream marked
    // target_only is made to carry notify_data.
    if (opened != NPERR_NO_ERROR || !(flags & kNotify)) return opened;
    return IsOk(instance->NewUrlStream(url, {.notify = true, .notify_data = notify_data, .target_only = true}))
               ? NPERR_NO_ERROR
               : NPERR_OUT_OF_MEMORY_ERROR;
  }
  // The stream is made before headers are reported or a load begins, because OnUrlHeaders is given
  // no more than the id of the address to go by.
  if (IsError(instance->NewUrlStream(url, {.notify = (flags & kNotify) != 0, .notify_data = notify_data})))
    return NPERR_OUT_OF_MEMORY_ERROR;
  // Stored data that can serve go to the plug-in at once; anything else the document loads for the element.
  if (url.IsLoaded() && url.PrepareForViewing() && !(flags & kPost))
    return IsOk(instance->OnUrlHeaders(url.Id(), std::nullopt)) ? NPERR_NO_ERROR : NPERR_OUT_OF_MEMORY_ERROR;
  // The load below is made on behalf of the element, so it cannot start without one.
  if (!instance->Element()) return NPERR_GENERIC_ERROR;
  const InlineLoadResult load =
      document->LoadInline(url, InlineKind::Embed, *instance->Element(), {.load_now = (flags & kPost) != 0});
  // A load that is complete at once is reported here, in the same way as the stored data above.
  if (load == InlineLoadResult::Loaded) IgnoreStatus(instance->OnUrlHeaders(url.Id(), std::nullopt));
  return NPERR_NO_ERROR;
}

namespace {

// The table's entries.

/// Without a disk cache, every address that a plug-in asks for is loaded afresh.
int GetRequestFlags(int flags) {
  return NetworkPrefs::Get().Integer(NetworkPref::DiskCacheSize) == 0 ? flags | kPluginRequestUniqueUrl : flags;
}

NPError NPN_GetURL(NPP npp, const char* url, const char* target) {
  return NpnRequestUrl(GetRequestFlags(0), npp, url, target, 0, nullptr, false, nullptr, nullptr);
}

// A post either runs at once or, when PluginPostWaitsForLeave says so for the document's character
// set, is queued with the same arguments. The queue answers with a negative number when it fails.
NPError NPN_PostURL(NPP npp, const char* url, const char* target, uint32_t length, const char* buffer, NPBool file) {
  if (!url) return NPERR_INVALID_URL;
  PluginInstance* instance = InstanceOf(npp);
  if (!instance || !instance->Document() || instance->IsStopping()) return NPERR_GENERIC_ERROR;
  if (PluginPostWaitsForLeave(instance->Document()->GetUrl().Charset()))
    return instance->QueueRequest(kPost, url, target, length, buffer, file, nullptr) >= 0 ? NPERR_NO_ERROR
                                                                                          : NPERR_GENERIC_ERROR;
  return NpnRequestUrl(kPost, npp, url, target, length, buffer, file, nullptr, nullptr);
}

NPError NPN_RequestRead(NPStream*, void*) { return NPERR_NO_ERROR; }
// Streams from a plug-in to the browser are not served: this entry and NPN_Write fail whatever
// they are given.
NPError NPN_NewStream(NPP, NPMIMEType, const char*, NPStream**) { return NPERR_GENERIC_ERROR; }
int32_t NPN_Write(NPP, NPStream*, int32_t, void*) { return NPERR_GENERIC_ERROR; }

// A null stream fails before the instance is looked up, and an unknown instance has an error code
// of its own.
NPError NPN_DestroyStream(NPP npp, NPStream* stream, NPReason reason) {
  if (!stream) return NPERR_GENERIC_ERROR;
  PluginInstance* instance = InstanceOf(npp);
  if (!instance) return NPERR_INVALID_PLUGIN_ERROR;
  return IsError(instance->DestroyStream(stream, reason)) ? NPERR_GENERIC_ERROR : NPERR_NO_ERROR;
}

void NPN_Status(NPP npp, const char* message) {
  PluginInstance* instance = InstanceOf(npp);
  Tab* tab = instance && instance->Document() ? instance->Document()->GetTab() : nullptr;
  if (!tab || !message) return;
  // The message is taken as Latin-1, one character a byte.
  tab->UpdateStatusText(FromLatin1(message));
}

const char* NPN_UserAgent(NPP) {
  // The text stays the browser's, and the plug-in must not free it. One buffer serves all callers
  // and is written anew by each call; it holds at most 99 characters and the final null, and a
  // longer text is cut.
  static char shared[100];
  const NarrowString text = BuildUserAgentString({}, UserAgentId::Mozilla4);
  if (text.empty()) return nullptr;
  const size_t length = std::min(text.size(), sizeof shared - 1);
  std::memcpy(shared, text.data(), length);
  shared[length] = '\0';
  return shared;
}

void* NPN_MemAlloc(uint32_t size) { return PluginMemAlloc(size); }
// Texts that the browser hands out, as from NPN_UTF8FromIdentifier, come from PluginMemAlloc too,
// so a plug-in frees them through this entry.
void NPN_MemFree(void* block) { PluginMemFree(block); }
uint32_t NPN_MemFlush(uint32_t) { return 0; }

void NPN_ReloadPlugins(NPBool) { ViewerManager::Get().ReloadPluginViewers(); }

void* NPN_GetJavaEnv() { return nullptr; }
void* NPN_GetJavaPeer(NPP) { return nullptr; }

NPError NPN_GetURLNotify(NPP npp, const char* url, const char* target, void* notify_data) {
  return NpnRequestUrl(GetRequestFlags(kNotify), npp, url, target, 0, nullptr, false, notify_data, nullptr);
}

// Works as NPN_PostURL, but also asks for a notification and a unique address. The queued and the
// direct request must carry the same flags, or a post would behave differently once it had waited.
NPError NPN_PostURLNotify(NPP npp, const char* url, const char* target, uint32_t length, const char* buffer,
                          NPBool file, void* notify_data) {
  if (!url) return NPERR_INVALID_URL;
  PluginInstance* instance = InstanceOf(npp);
  if (!instance || !instance->Document() || instance->IsStopping()) return NPERR_GENERIC_ERROR;
  if (PluginPostWaitsForLeave(instance->Document()->GetUrl().Charset()))
    return instance->QueueRequest(kPost | kNotify | kPluginRequestUniqueUrl, url, target, length, buffer, file,
                                  notify_data) >= 0
               ? NPERR_NO_ERROR
               : NPERR_GENERIC_ERROR;
  return NpnRequestUrl(kPost | kNotify | kPluginRequestUniqueUrl, npp, url, target, length, buffer, file, notify_data,
                       nullptr);
}

/// A script object of the instance's document, wrapped for the plug-in.
NPObject* WrapForPlugin(PluginInstance& instance, EsObject* object) {
  FramesDocument* document = instance.Document();
  // The environment must have been built before this, which is why the callers construct it first.
  if (!object || !document || !DomEnvironment::Of(document->GetScripts())) return nullptr;
  return NpRuntime::TryGet()->WrapScriptObject(*object, DomEnvironment::Of(document->GetScripts())->GetRuntime());
}

// The variable decides what `value` points to: a window handle, an NPBool, an NPObject pointer or
// a char pointer. A new case must write exactly the type that plug-ins pass for it, because the
// casts hide a mismatch from the compiler.
NPError NPN_GetValue(NPP npp, int32_t variable, void* value) {
  PluginInstance* instance = InstanceOf(npp);
  if (!instance) return NPERR_INVALID_PLUGIN_ERROR;
  if (!value) return NPERR_GENERIC_ERROR;
  FramesDocument* document = instance->Document();
  switch (variable) {
    case NPNVnetscapeWindow: *static_cast<void**>(value) = instance->Window().window; return NPERR_NO_ERROR;
    case NPNVjavascriptEnabledBool:
      *static_cast<NPBool*>(value) =
          ScriptPrefs::Get().Boolean(ScriptPref::Scripting, instance->GetBaseUrl().UniHostName());
      return NPERR_NO_ERROR;
    case NPNVWindowNPObject: {
      // Stays null, with success as the answer, when the document is gone or its script
      // environment cannot be built.
      NPObject* window = nullptr;
      if (document && IsOk(document->GetScripts().ConstructScriptEnvironment()) &&
          DomEnvironment::Of(document->GetScripts()))
        window = WrapForPlugin(*instance, DomEnvironment::Of(document->GetScripts())->GetWindow().GetEngineObject());
      *static_cast<NPObject**>(value) = window;
      return NPERR_NO_ERROR;
    }
    case NPNVPluginElementNPObject: {
      NPObject* element = nullptr;
      HtmlElement* html = instance->Element();
      if (html && document && IsOk(document->GetScripts().ConstructScriptEnvironment()) &&
          DomEnvironment::Of(document->GetScripts())) {
        DomNode* node = nullptr;
        if (IsOk(DomEnvironment::Of(document->GetScripts())->GetNodeObject(*html, node)) && node) {
          element = WrapForPlugin(*instance, node->GetEngineObject());
          // Remembered so that NPN_HasProperty can recognise the plug-in's own element later.
          instance->SetElementObject(element);
        }
      }
      *static_cast<NPObject**>(value) = element;
      return NPERR_NO_ERROR;
    }
    case NPNVDocumentUrl: {
      if (!document) return NPERR_GENERIC_ERROR;
      const NarrowString text = ToUtf8(document->GetUrl().UniName());
      // The plug-in's pointer is read as well as written, so it must be null or lead to a text
      // from NPN_MemAlloc.
      char*& held = *static_cast<char**>(value);
      // A text at least as long as the address is reused. With an address of 15 characters, a held
      // text of 20 is overwritten, while one of 10 is freed and replaced by a block of 16 bytes,
      // one of them for the final null.
      if (!held || std::strlen(held) < text.size()) {
        PluginMemFree(held);
        held = static_cast<char*>(PluginMemAlloc(text.size() + 1));
        if (!held) return NPERR_OUT_OF_MEMORY_ERROR;
      }
      std::memcpy(held, text.c_str(), text.size() + 1);
      return NPERR_NO_ERROR;
    }
    case 5:
    case 6:
    case 14: *static_cast<NPBool*>(value) = 0; return NPERR_NO_ERROR;
    case 17:
    case 102: *static_cast<NPBool*>(value) = 1; return NPERR_NO_ERROR;
    // A variable that is not listed leaves `value` untouched and still answers success.
    default: return NPERR_NO_ERROR;
  }
}

// The switches arrive in the pointer itself: null is off and anything else is on, and it is never
// followed. Variables other than the three below are accepted and ignored.
NPError NPN_SetValue(NPP npp, int32_t variable, void* value) {
  PluginInstance* instance = InstanceOf(npp);
  if (!instance) return NPERR_INVALID_PLUGIN_ERROR;
  const bool on = value != nullptr;
  // The plug-in says whether it has a window, the instance stores whether it lacks one, so the
  // switch is turned round.
  if (variable == NPPVpluginWindowBool) instance->SetWindowless(!on);
  if (variable == NPPVpluginTransparentBool) instance->SetTransparent(on);
  if (variable == NPPVshowLoadingStatus) instance->SetShowLoadingStatus(on);
  return NPERR_NO_ERROR;
}

void NPN_InvalidateRect(NPP npp, NPRect* rect) {
  PluginInstance* instance = InstanceOf(npp);
  FramesDocument* document = instance ? instance->Document() : nullptr;
  PaintDevice* device = document ? document->GetVisualDevice() : nullptr;
  // A device is found only through an instance, so testing the device first makes the call on the
  // instance valid. A plug-in with a window of its own is ignored here.
  if (!rect || !device || !instance->IsWindowless()) return;
  instance->InvalidateWindowArea(Rect::FromEdges(rect->left, rect->top, rect->right, rect->bottom));
}

void NPN_InvalidateRegion(NPP, void*) {}

void NPN_ForceRedraw(NPP npp) {
  PluginInstance* instance = InstanceOf(npp);
  FramesDocument* document = instance ? instance->Document() : nullptr;
  // Marks the whole device of the document for painting, not just the plug-in's area.
  if (PaintDevice* device = document ? document->GetVisualDevice() : nullptr) device->InvalidateAll();
}

NPIdentifier NPN_GetStringIdentifier(const char* name) {
  NpRuntime* runtime = NpRuntime::TryGet();
  return runtime && name ? runtime->GetStringIdentifier(name) : nullptr;
}

// A null name leaves a null identifier at its index, so the others keep their places. A count of
// zero or less writes nothing.
void NPN_GetStringIdentifiers(const char** names, int32_t count, NPIdentifier* identifiers) {
  if (!names || !identifiers) return;
  for (int32_t i = 0; i < count; ++i) identifiers[i] = NPN_GetStringIdentifier(names[i]);
}

NPIdentifier NPN_GetIntIdentifier(int32_t value) {
  NpRuntime* runtime = NpRuntime::TryGet();
  return runtime ? runtime->GetIntIdentifier(value) : nullptr;
}

bool NPN_IdentifierIsString(NPIdentifier identifier) {
  // A null identifier counts as no string here, and the entries around this one treat it as no
  // name at all.
  return identifier && NpRuntime::FromHandle(identifier)->is_string;
}

char* NPN_UTF8FromIdentifier(NPIdentifier identifier) {
  if (!identifier) return nullptr;
  const NarrowString& name = NpRuntime::FromHandle(identifier)->utf8_name;
  // The copy belongs to the plug-in, which frees it with NPN_MemFree. The extra byte is for the
  // final null, and null is returned when memory runs out.
  auto* copy = static_cast<char*>(PluginMemAlloc(name.size() + 1));
  if (copy) std::memcpy(copy, name.c_str(), name.size() + 1);
  return copy;
}

// A null identifier gives -1, which is also the value of an identifier made from -1, so the answer
// alone does not show a failure.
int32_t NPN_IntFromIdentifier(NPIdentifier identifier) {
  return identifier ? NpRuntime::FromHandle(identifier)->value : -1;
}

NPObject* NPN_CreateObject(NPP npp, NPClass* object_class) {
  PluginManager* manager = PluginManager::TryGet();
  FramesDocument* document = manager ? manager->FindDocument(npp) : nullptr;
  // The script environment is built first, so that an object is made only for a document that can
  // run scripts.
  if (!document || !object_class || IsError(document->GetScripts().ConstructScriptEnvironment())) return nullptr;
  return NpRuntime::TryGet()->CreateObject(npp, *object_class);
}

NPObject* NPN_RetainObject(NPObject* object) {
  // Taking a reference only raises the count. Giving one back goes through the runtime, since the
  // last release has to dispose of the object, and does nothing once the runtime is gone.
  if (object) ++object->referenceCount;
  return object;
}

void NPN_ReleaseObject(NPObject* object) {
  if (NpRuntime* runtime = NpRuntime::TryGet(); runtime && object) runtime->ReleaseObject(object);
}

/// The document, its environment and the script object that an entry works on: the object's own, or the window.
struct ScriptTarget {
  DomEnvironment* environment = nullptr;
  EsObject* object = nullptr;
};

// The first step of the entries below that work on an object. It finds the document of the handle,
// builds its script environment if needed and picks the object; an empty result means that the
// entry must answer false.
std::optional<ScriptTarget> ResolveTarget(NPP npp, NPObject* object) {
  PluginManager* manager = PluginManager::TryGet();
  FramesDocument* document = manager ? manager->FindDocument(npp) : nullptr;
  if (!document || IsError(document->GetScripts().ConstructScriptEnvironment()) ||
      !DomEnvironment::Of(document->GetScripts()))
    return std::nullopt;
  DomEnvironment& environment = *DomEnvironment::Of(document->GetScripts());
  if (!object) return ScriptTarget{&environment, environment.GetWindow().GetEngineObject()};
  NpRuntime& runtime = *NpRuntime::TryGet();
  // A wrapper that the browser made is opened to reach the script object inside. An object of the
  // plug-in's own is wrapped for the script engine instead, and an object known as neither is
  // refused.
  if (EsObject* script_object = runtime.ScriptObjectOf(object)) return ScriptTarget{&environment, script_object};
  if (!runtime.IsPluginObject(object)) return std::nullopt;
  NpPluginObject* wrapper = NpPluginObject::Wrap(environment.GetRuntime(), *object);
  if (!wrapper) return std::nullopt;
  return ScriptTarget{&environment, wrapper->GetEngineObject()};
}

// A plug-in that passes no place for the result does not want it, and the call still succeeds.
bool StoreResult(const ScriptTarget& target, const EsExportedValue& value, NPVariant* result) {
  if (!result) return true;
  return NpRuntime::TryGet()->ScriptToVariant(value, target.environment->GetRuntime(), *result);
}

/// Arguments for a script; false when one cannot be converted.
bool ConvertArguments(const ScriptTarget& target, const NPVariant* arguments, uint32_t count,
                      std::vector<EsExportedValue>& converted) {
  // A null list is accepted when the count is zero. On false the output may be partly filled, so
  // callers must not use it.
  if (!arguments && count > 0) return false;
  converted.resize(count);
  for (uint32_t i = 0; i < count; ++i) {
    if (IsError(NpRuntime::TryGet()->VariantToScript(arguments[i], target.environment->GetRuntime(), converted[i])))
      return false;
  }
  return true;
}

// Calls the method of that name on the object, or on the window when the object is null. False
// covers a bad handle, an argument that cannot be converted, a failed call and a result that
// cannot be converted back; in the last case the script has already run.
bool NPN_Invoke(NPP npp, NPObject* object, NPIdentifier method, const NPVariant* arguments, uint32_t count,
                NPVariant* result) {
  const std::optional<ScriptTarget> target = ResolveTarget(npp, object);
  std::vector<EsExportedValue> converted;
  if (!method || !target || !ConvertArguments(*target, arguments, count, converted)) return false;
  EsExportedValue value;
  ScriptBridge bridge(*target->environment);
  if (IsError(bridge.Call(target->object, nullptr, NpRuntime::FromHandle(method)->name, converted, value)))
    return false;
  return StoreResult(*target, value, result);
}

bool NPN_InvokeDefault(NPP npp, NPObject* object, const NPVariant* arguments, uint32_t count, NPVariant* result) {
  const std::optional<ScriptTarget> target = ResolveTarget(npp, object);
  std::vector<EsExportedValue> converted;
  if (!target || !ConvertArguments(*target, arguments, count, converted)) return false;
  EsExportedValue value;
  ScriptBridge bridge(*target->environment);
  // Here the object is itself the function, so it goes in the second place and the name stays
  // empty, the reverse of NPN_Invoke.
  if (IsError(bridge.Call(nullptr, target->object, {}, converted, value))) return false;
  return StoreResult(*target, value, result);
}

bool NPN_Evaluate(NPP npp, NPObject* object, NPString* script, NPVariant* result) {
  const std::optional<ScriptTarget> target = ResolveTarget(npp, object);
  if (!target || !script || !script->UTF8Characters) return false;
  // The text is taken by its length, so it needs no final null.
  const WideString program = FromUtf8({script->UTF8Characters, script->UTF8Length});
  EsExportedValue value;
  ScriptBridge bridge(*target->environment);
  if (IsError(bridge.Eval(program, target->object, false, value))) return false;
  return StoreResult(*target, value, result);
}

bool NPN_GetProperty(NPP npp, NPObject* object, NPIdentifier name, NPVariant* result) {
  const std::optional<ScriptTarget> target = ResolveTarget(npp, object);
  if (!target || !name) return false;
  EsExportedValue value;
  ScriptBridge bridge(*target->environment);
  if (IsError(bridge.GetProperty(target->object, NpRuntime::FromHandle(name)->name, value))) return false;
  return StoreResult(*target, value, result);
}

bool NPN_SetProperty(NPP npp, NPObject* object, NPIdentifier name, const NPVariant* value) {
  const std::optional<ScriptTarget> target = ResolveTarget(npp, object);
  if (!target || !name || !value) return false;
  EsExportedValue converted;
  // The value is converted before the property is touched, so a failed conversion leaves the
  // property as it was.
  if (IsError(NpRuntime::TryGet()->VariantToScript(*value, target->environment->GetRuntime(), converted))) return false;
  ScriptBridge bridge(*target->environment);
  return IsOk(bridge.SetProperty(target->object, NpRuntime::FromHandle(name)->name, converted));
}

bool NPN_RemoveProperty(NPP npp, NPObject* object, NPIdentifier name) {
  const std::optional<ScriptTarget> target = ResolveTarget(npp, object);
  if (!target || !name) return false;
  ScriptBridge bridge(*target->environment);
  return IsOk(bridge.DeleteProperty(target->object, NpRuntime::FromHandle(name)->name));
}

bool NPN_HasProperty(NPP npp, NPObject* object, NPIdentifier name) {
  if (!name) return false;
  // Its own element's focus handler is the browser's business.
  if (PluginInstance* instance = InstanceOf(npp);
      instance && object && object == instance->ElementObject() && NpRuntime::FromHandle(name)->name == u"onfocus")
    return false;
  const std::optional<ScriptTarget> target = ResolveTarget(npp, object);
  if (!target) return false;
  bool has = false;
  ScriptBridge bridge(*target->environment);
  // A lookup that fails counts as a property that is not there.
  return IsOk(bridge.HasProperty(target->object, NpRuntime::FromHandle(name)->name, has)) && has;
}

// Reads the property and asks whether its value can be called. A value that is no object, or a
// null one, is no method.
bool NPN_HasMethod(NPP npp, NPObject* object, NPIdentifier name) {
  const std::optional<ScriptTarget> target = ResolveTarget(npp, object);
  if (!target || !name) return false;
  EsExportedValue value;
  ScriptBridge bridge(*target->environment);
  if (IsError(bridge.GetProperty(target->object, NpRuntime::FromHandle(name)->name, value))) return false;
  EsObject* const* function = std::get_if<EsObject*>(&value);
  bool callable = false;
  return function && *function && IsOk(bridge.IsFunction(*function, callable)) && callable;
}

void NPN_ReleaseVariantValue(NPVariant* value) {
  if (value) NpRuntime::ReleaseVariant(*value);
}

void NPN_SetException(NPObject* object, const char* message) {
  // The message is UTF-8. Without a runtime, an object or a message the call does nothing.
  if (NpRuntime* runtime = NpRuntime::TryGet(); runtime && object && message)
    runtime->SetException(object, FromUtf8(message));
}

// Each push is meant to be paired with a pop. The state counts in IsUserInitiated, and there only
// for plug-ins from table version 16 on.
void NPN_PushPopupsEnabledState(NPP npp, NPBool enabled) {
  if (PluginInstance* instance = InstanceOf(npp)) instance->PushPopupState(enabled != 0);
}

void NPN_PopPopupsEnabledState(NPP npp) {
  if (PluginInstance* instance = InstanceOf(npp)) instance->PopPopupState();
}

// Closes the window of a plug-in that fills the whole page; one embedded in a page gets
// NPERR_INVALID_PLUGIN_ERROR. A second call while the instance is stopping succeeds and does
// nothing.
NPError NpnCloseWindow(NPP npp) {
  PluginManager* manager = PluginManager::TryGet();
  PluginInstance* instance = manager ? manager->FindInstance(npp, true) : nullptr;
  if (!instance) return NPERR_INVALID_INSTANCE_ERROR;
  if (instance->IsStopping()) return NPERR_NO_ERROR;
  if (!instance->IsFullPage() || !instance->Document()) return NPERR_INVALID_PLUGIN_ERROR;
  // The close is posted as a message, so the window does not go while the plug-in's call is still
  // on the stack. The instance is marked only after the post succeeded, and after a failure the
  // plug-in can ask again.
  if (!PostDelayedMessage(instance->Document()->GetMessageHandler(), MSG_CLOSE_WINDOW_REQUEST))
    return NPERR_OUT_OF_MEMORY_ERROR;
  instance->MarkStopping();
  return NPERR_NO_ERROR;
}

// Copies the cookies of an address into the plug-in's buffer. No cookies at all, or a failure
// while they are read, is NPERR_GENERIC_ERROR and leaves `size` unchanged.
NPError NpnGetCookie(const char* url_text, char* buffer, uint32_t* size) {
  if (!url_text || !size) return NPERR_GENERIC_ERROR;
  const Url url = UrlApi::GetUrl(FromUtf8(url_text));
  NarrowString cookies;
  if (IsError(TrapFrame::Run([&] { cookies = UrlApi::GetCookies(url); })) || cookies.empty())
    return NPERR_GENERIC_ERROR;
  // The room must be read before `size` is overwritten with the bytes needed. For "a=1" that is 4:
  // a buffer of 4 is filled, while one of 3 is made an empty text and the answer is
  // NPERR_OUT_OF_MEMORY_ERROR. A null buffer thus serves to ask for the size.
  const uint32_t room = *size;
  *size = static_cast<uint32_t>(cookies.size() + 1);
  if (buffer && cookies.size() < room) {
    std::memcpy(buffer, cookies.c_str(), cookies.size() + 1);
    return NPERR_NO_ERROR;
  }
  if (buffer && room) buffer[0] = '\0';
  return NPERR_OUT_OF_MEMORY_ERROR;
}

NPError NpnSetCookie(const char* url_text, const char* cookie, uint32_t length) {
  if (!url_text || !cookie || length == 0) return NPERR_GENERIC_ERROR;
  const Url url = UrlApi::GetUrl(FromUtf8(url_text));
  if (url.HostName().empty()) return NPERR_GENERIC_ERROR;
  // Ends at the first null byte or at length, whichever comes first, so the cookie need not end in
  // a null.
  const std::string_view text(cookie, strnlen(cookie, length));
  return IsOk(TrapFrame::Run([&] { UrlApi::SetCookie(url, text); })) ? NPERR_NO_ERROR : NPERR_GENERIC_ERROR;
}

NPError NpnGetUrlNotifyWithHeaders(NPP npp, const char* url, const char* target, void* notify_data,
                                   const char* headers) {
  return NpnRequestUrl(GetRequestFlags(kNotify), npp, url, target, 0, nullptr, false, notify_data, headers);
}

// Resolves an address and returns the bytes it needs, final null included, whether or not it was
// copied. When there is no address, it returns 1 for a buffer that was made an empty text and 0
// without a buffer.
int32_t NpnResolveUrl(NPP npp, const char* url_text, char* buffer, uint32_t size, NPBool use_stream_base) {
  if (!url_text) return 0;
  int32_t result = 0;
  if (buffer && size) {
    buffer[0] = '\0';
    result = 1;
  }
  Url url = UrlApi::GetUrl(FromUtf8(url_text));
  PluginInstance* instance = InstanceOf(npp);
  // An address that is not complete in itself is resolved again, against the first address the
  // plug-in holds if asked for and present, else against the instance's base. Script addresses
  // have no host either, and are left out.
  if ((url.IsEmpty() || url.HostName().empty()) && instance && url.GetScheme() != SchemeType::Javascript) {
    const Url* stream_base = instance->FirstHeldUrl();
    const Url base = use_stream_base && stream_base ? *stream_base : instance->GetBaseUrl();
    url = UrlApi::GetRelativeUrlNarrow(base, url_text);
  }
  if (url.IsEmpty()) return result;
  const NarrowString text = ToUtf8(url.UniName());
  // An address of 9 characters needs 10 bytes. A buffer of 9 keeps its empty text, and the 10
  // returned tells the plug-in what to bring.
  if (buffer && text.size() < size) std::memcpy(buffer, text.c_str(), text.size() + 1);
  return static_cast<int32_t>(text.size() + 1);
}

NPError NpnSetShutdownCallback(int32_t flag, void (*callback)(void*), void* data) {
  // Another flag or a null callback is ignored, and the answer is success all the same.
  if (flag == 0 && callback)
    if (PluginManager* manager = PluginManager::TryGet()) manager->SetShutdownCallback(callback, data);
  return NPERR_NO_ERROR;
}

NPError Reserved() { return NPERR_NO_ERROR; }

// The entries are matched to the table's fields by position alone. NPN_RemoveProperty,
// NPN_HasProperty and NPN_HasMethod share one signature, so swapping them would compile and send
// plug-ins to the wrong function. A function that is not served still needs an entry at its place.
constexpr NPNetscapeFuncs kFunctions{
    kTableSize,
    kTableVersion,
    NPN_GetURL,
    NPN_PostURL,
    NPN_RequestRead,
    NPN_NewStream,
    NPN_Write,
    NPN_DestroyStream,
    NPN_Status,
    NPN_UserAgent,
    NPN_MemAlloc,
    NPN_MemFree,
    NPN_MemFlush,
    NPN_ReloadPlugins,
    NPN_GetJavaEnv,
    NPN_GetJavaPeer,
    NPN_GetURLNotify,
    NPN_PostURLNotify,
    NPN_GetValue,
    NPN_SetValue,
    NPN_InvalidateRect,
    NPN_InvalidateRegion,
    NPN_ForceRedraw,
    NPN_GetStringIdentifier,
    NPN_GetStringIdentifiers,
    NPN_GetIntIdentifier,
    NPN_IdentifierIsString,
    NPN_UTF8FromIdentifier,
    NPN_IntFromIdentifier,
    NPN_CreateObject,
    NPN_RetainObject,
    NPN_ReleaseObject,
    NPN_Invoke,
    NPN_InvokeDefault,
    NPN_Evaluate,
    NPN_GetProperty,
    NPN_SetProperty,
    NPN_RemoveProperty,
    NPN_HasProperty,
    NPN_HasMethod,
    NPN_ReleaseVariantValue,
    NPN_SetException,
    NPN_PushPopupsEnabledState,
    NPN_PopPopupsEnabledState,
    NpnCloseWindow,
    NpnGetCookie,
    NpnSetCookie,
    NpnGetUrlNotifyWithHeaders,
    NpnResolveUrl,
    NpnSetShutdownCallback,
    Reserved,
};

}  // namespace

// The table is constant and lasts as long as the program, so the reference can be kept.
const NPNetscapeFuncs& NpapiBrowserFunctions() { return kFunctions; }

}  // namespace torvi
