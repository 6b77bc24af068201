/*
 * Loads the script plug-in libraries named in a rules file and decides which documents each may
 * serve. Start-up reads the rules, loads each named library once and keeps the capabilities it
 * hands back. For a document, the origin is tested against the rules, and each library that passes
 * gets a global object entered in the document's registry. Libraries call back through one shared
 * table, and their scripts run asynchronously, with a callback object that reports the end and
 * deletes itself.
 */
#include "plugins/jsplugins/js_plugin_manager.h"

#include <charconv>

#include "dom/core/dom_runtime.h"
#include "dom/dom_environment.h"
#include "dom/jsplugins/js_plugin_registry.h"
#include "dom/threads/es_async_interface.h"
#include "foundation/core/status_condition.h"
#include "foundation/files/file_object.h"
#include "foundation/strings/ascii.h"
#include "network/names/scheme_table.h"
#include "platform/kernel/dynamic_library.h"
#include "prefs/collections/display_prefs.h"
#include "url/url.h"

namespace torvi {
namespace {

constexpr WideView kRulesFile = u"jsplugins.ini";
constexpr std::string_view kAllHostsPrefix = "[ALL].";
/// Where the window keeps the object that keeps the libraries' global objects alive.
constexpr DomPrivateSlot kHolderSlot = DomPrivateSlot::PluginHolder;

// Each library is given the address of this one table, so it must stay in place as long as the
// libraries are loaded.
JspCallbacks kCallbacks = {JsPluginCreateFunction, JsPluginCreateObject, JsPluginManager::EvalForPlugin};

/// Keeps, in its private slots, what a document's libraries must keep alive.
class JsPluginHolder final : public DomObject {};

// The whole text must be a number that fits an int: "80" gives 80, while "80a", an empty text and
// an overflow give nothing. "-1" parses, so the caller checks the range.
std::optional<int> ParsePort(std::string_view text) {
  int port = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), port);
  if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return port;
}

bool HostMatches(std::string_view pattern, WideView host) {
  if (pattern.size() >= 7 && pattern.starts_with(kAllHostsPrefix)) {
    const std::string_view domain = pattern.substr(kAllHostsPrefix.size() - 1);  // keeps the dot
    return host.size() > domain.size() && EndsWithIgnoreCase(host, domain);
  }
  // Unit by unit: a host beyond Latin-1 never equals an 8-bit pattern.
  return EqualsIgnoreCase(host, pattern);
}

JsPluginOrigin OriginOf(const DomEnvironment& environment) {
  const Url& url = environment.GetOriginUrl();
  JsPluginOrigin origin;
  origin.scheme_name = NarrowString(url.SchemeName());
  origin.scheme = url.GetScheme();
  origin.port = url.Port();
  origin.host = WideString(environment.GetDomain());
  // The environment's domain goes first; the host of the address serves only when that is empty.
  // Scheme and port come from the address either way.
  if (origin.host.empty()) origin.host = WideString(url.UniHostName());
  return origin;
}

/// Delivers the end of a library's evaluation, once, and goes.
class PluginEvalCallback final : public EsAsyncResultCallback {
 public:
  PluginEvalCallback(std::shared_ptr<JspObject> record, JspEvalDone done) : record_(std::move(record)), done_(done) {}

  Status HandleResult(Source, Outcome outcome, const EsExportedValue& value) override {
    // Takes ownership of itself, so that it is deleted on each return, also when there is no one
    // to tell.
    std::unique_ptr<PluginEvalCallback> self(this);
    if (!done_) return STATUS_OK;
    // The record is shared and can outlast its script object. When the object is gone, the library
    // hears JSP_EVAL_FAILED with an undefined value.
    JsPluginObject* object = JsPluginObject::FromRecord(record_.get());
    // Lives until done_ has returned, for the texts of the value given to it. A deque does not
    // move its elements when it grows at the end.
    std::deque<std::string> texts;
    JspValue result{};
    result.type = JSP_TYPE_UNDEFINED;
    const bool finished = outcome == Outcome::Finished && object;
    if (finished) result = JsPluginGetValue(value, object->Library(), texts);
    done_(record_.get(), finished ? JSP_EVAL_STARTED : JSP_EVAL_FAILED, &result);
    return STATUS_OK;
  }

 private:
  std::shared_ptr<JspObject> record_;
  JspEvalDone done_;
};

/// A library stays loaded until the process ends, declined ones too: script objects of its own may outlive the
/// engine's modules, and their last hooks run as the script engine stops.
void KeepLoaded(std::unique_ptr<platform::DynamicLibrary> library) {
  // The vector is made on the heap and never deleted, so no destructor unloads the libraries at
  // exit.
  static auto* const kept = new std::vector<std::unique_ptr<platform::DynamicLibrary>>;
  kept->push_back(std::move(library));
}

}  // namespace

std::vector<JsPluginAccessRule> JsPluginManager::ReadRules(std::string_view text) {
  std::vector<JsPluginAccessRule> rules;
  while (!text.empty()) {
    const size_t end = std::min(text.find_first_of("\r\n"), text.size());
    const std::string_view line = TrimAsciiSpace(text.substr(0, end));
    // The last line may have no line end; then end is the size of the text, and end + 1 would
    // reach past it. "\r\n" yields an empty line between the two characters, which is skipped.
    text.remove_prefix(std::min(end + 1, text.size()));
    const size_t colon = line.find(':');
    if (line.empty() || line.starts_with('#') || colon == line.npos) continue;

    JsPluginAccessRule rule;
    rule.library = NarrowString(TrimAsciiSpace(line.substr(0, colon)));
    std::string_view rest = TrimAsciiSpace(line.substr(colon + 1));
    if (rule.library.empty()) continue;
    if (rest == "CALLBACK") {
      rule.ask_library = true;
      rules.push_back(std::move(rule));
      continue;
    }
    std::string_view fields[3];
    size_t count = 0;
    for (; count < 3 && !rest.empty(); ++count) {
      // The third field takes all that is left. "lib: http, host, 80, 90" gives the port text "80,
      // 90", which is no number, so the rule gets no host and matches nothing. "lib: http, host"
      // has two fields and is dropped.
      const size_t comma = count < 2 ? rest.find(',') : rest.npos;
      fields[count] = TrimAsciiSpace(rest.substr(0, comma));
      rest = comma == rest.npos ? std::string_view() : rest.substr(comma + 1);
    }
    if (count < 3 || fields[0].empty()) continue;
    NarrowString scheme_name(fields[0]);
    for (char& c : scheme_name) c = ToLowerAscii(c);
    const SchemeInfo* scheme = FindBuiltInScheme(scheme_name);
    rule.scheme = scheme ? scheme->type : SchemeType::Unknown;
    const std::optional<int> port = ParsePort(fields[2]);
    rule.port = port.value_or(-1);
    if (port && *port >= 0 && *port <= 65535) rule.host = NarrowString(fields[1]);
    rules.push_back(std::move(rule));
  }
  return rules;
}

// The browser starts whatever happens to the plug-ins: what memory did not allow is left out, and the user is told.
JsPluginManager::JsPluginManager() {
  if (const Status status = TrapFrame::Run([this] { Load(); }); RanOutOfMemory(status)) RecordStatusCondition(status);
}

JsPluginManager::~JsPluginManager() = default;

void JsPluginManager::Load() {
  FileObject file(kRulesFile, Folder::JsPlugins);
  NarrowString text;
  if (!file.Exists() || IsError(file.ReadAll(text))) return;
  rules_ = ReadRules(text);

  // Several rules may name one library, which is still loaded only once.
  std::vector<NarrowString> names;
  for (const JsPluginAccessRule& rule : rules_)
    if (std::ranges::find(names, rule.library) == names.end()) names.push_back(rule.library);

  for (const NarrowString& name : names) {
    const FileObject library_file(FromUtf8(name), Folder::JsPlugins);
    auto library = std::make_unique<platform::DynamicLibrary>();
    if (!library_file.HasPath() || IsError(library->Load(ToUtf8(library_file.GetFullPath())))) continue;
    auto capabilities_export = reinterpret_cast<JspCapabilitiesExport>(library->GetSymbol(kJspCapabilitiesExport));
    // A library without the export is let go at the end of this round. Once its export has been
    // called it is kept, whatever it answered, so the capabilities pointer stays valid.
    if (!capabilities_export) continue;
    JspCapabilities* capabilities = nullptr;
    const int answer = capabilities_export(&capabilities, &kCallbacks);
    if (answer == 0 && capabilities) libraries_.push_back({name, capabilities});
    KeepLoaded(std::move(library));
  }
}

bool JsPluginRulesAllow(std::span<const JsPluginAccessRule> rules, std::string_view library,
                        const JspCapabilities& capabilities, const JsPluginOrigin& origin) {
  // Rules only grant. A rule that does not match, or a library that declines when asked, leaves
  // the decision to the next rule, and an origin that no rule grants is refused.
  for (const JsPluginAccessRule& rule : rules) {
    if (!EqualsIgnoreCase(rule.library, library)) continue;
    if (rule.ask_library) {
      const JspAccessHook ask = capabilities.allow_access;
      const NarrowString host = ToUtf8(origin.host);
      if (ask && ask(origin.scheme_name.c_str(), host.c_str(), origin.port, &capabilities) != 0) return true;
      continue;
    }
    if (rule.scheme == origin.scheme && rule.port == origin.port && rule.host && HostMatches(*rule.host, origin.host))
      return true;
  }
  return false;
}

std::unique_ptr<JsPluginRegistry> JsPluginManager::AttachToDocument(DomEnvironment& environment,
                                                                    DomObject& window) const {
  if (libraries_.empty()) return nullptr;
  const JsPluginOrigin origin = OriginOf(environment);
  if (!DisplayPrefs::Get().Boolean(DisplayPref::Plugins, origin.host)) return nullptr;

  DomRuntime& runtime = environment.GetRuntime();
  auto registry = std::make_unique<JsPluginRegistry>();
  JsPluginHolder* holder = nullptr;
  int slot = 0;
  for (const Library& library : libraries_) {
    if (!IsAllowed(library, origin)) continue;
    // Made for the first allowed library, so a document that none may serve gets no holder.
    if (!holder) {
      holder = DomObject::BindPlain(std::make_unique<JsPluginHolder>(), runtime);
      if (!holder) return nullptr;
      // The window keeps the holder and the holder keeps each global object, numbered from slot 1.
      // Without this chain the script engine could collect a global that the registry still uses.
      window.PutPrivate(kHolderSlot, holder->GetEngineObject());
    }
    const JspCapabilities& capabilities = *library.capabilities;
    JsPluginObject* global = JsPluginObject::Make(
        runtime, capabilities, {capabilities.global_get, capabilities.global_put, nullptr, nullptr, nullptr}, false);
    if (!global) return nullptr;
    holder->PutPrivate(++slot, global->GetEngineObject());
    // A failure gives up the whole registry, so a document never gets only some of its allowed
    // libraries.
    if (IsError(registry->Add(*global, capabilities))) return nullptr;
  }
  return registry->IsEmpty() ? nullptr : std::move(registry);
}

int JsPluginManager::EvalForPlugin(JspObject* reference, const char* script, JspEvalDone done) {
  JsPluginObject* object = JsPluginObject::FromRecord(reference);
  DomEnvironment* environment = object ? object->GetEnvironment() : nullptr;
  if (!environment || !script || !environment->IsEnabled()) return JSP_EVAL_FAILED;
  // Each byte is one character.
  WideString text;
  // The cast keeps bytes above 127 from turning negative: 0xE9 becomes the character U+00E9.
  for (const char* byte = script; *byte; ++byte) text.push_back(static_cast<unsigned char>(*byte));
  auto callback = std::make_unique<PluginEvalCallback>(object->SharedRecord(), done);
  // On an error the callback is still owned here and is deleted, so `done` stays silent and the
  // returned code is the only answer.
  const Status status = environment->GetAsyncInterface().Evaluate(text, callback.get(), nullptr);
  if (status == STATUS_NO_MEMORY) return JSP_EVAL_NOMEM;
  if (IsError(status)) return JSP_EVAL_FAILED;
  callback.release();  // it deletes itself when the result comes
  return JSP_EVAL_STARTED;
}

}  // namespace torvi
