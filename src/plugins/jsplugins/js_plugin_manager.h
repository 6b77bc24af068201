// Script plug-in libraries: which are loaded, and which documents each may serve.
#pragma once

#include <memory>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "dom/jsplugins/jsplugin_interface.h"
#include "foundation/core/engine_module.h"
#include "foundation/singleton.h"
#include "foundation/status.h"
#include "foundation/strings/wide_string.h"
#include "network/url_types.h"

namespace torvi {

class DomEnvironment;
class DomObject;
class JsPluginRegistry;

/// One line of "jsplugins.ini": the documents that a library may serve, or that the library decides itself.
struct JsPluginAccessRule {
  NarrowString library;
  SchemeType scheme = SchemeType::Unknown;
  /// Missing when the port lies outside 0 to 65535, so that the rule matches nothing.
  std::optional<NarrowString> host;
  int port = 0;
  bool ask_library = false;
};

/// The origin of a document, as the access rules see it.
struct JsPluginOrigin {
  NarrowString scheme_name;
  SchemeType scheme = SchemeType::Unknown;
  WideString host;
  int port = 0;
};

/// Whether a rule for the library allows the origin. A CALLBACK rule asks the library.
bool JsPluginRulesAllow(std::span<const JsPluginAccessRule> rules, std::string_view library,
                        const JspCapabilities& capabilities, const JsPluginOrigin& origin);

/// Every library listed in "jsplugins.ini" of the plug-in folder, loaded once at start-up.
class JsPluginManager final : public Singleton<JsPluginManager> {
 public:
  struct Library {
    NarrowString name;
    const JspCapabilities* capabilities;
  };

  /// Loads the libraries. A missing file means no plug-ins; a library that cannot be loaded or declines is skipped.
  JsPluginManager();
  ~JsPluginManager();

  /// "library: scheme, host, port" or "library: CALLBACK" lines; "#" starts a comment.
  static std::vector<JsPluginAccessRule> ReadRules(std::string_view text);

  const std::vector<Library>& Libraries() const { return libraries_; }
  const std::vector<JsPluginAccessRule>& Rules() const { return rules_; }

  bool IsAllowed(const Library& library, const JsPluginOrigin& origin) const {
    return JsPluginRulesAllow(rules_, library.name, *library.capabilities, origin);
  }
  /// Gives each allowed library a global object in the window; null when none is allowed or plug-ins are off.
  std::unique_ptr<JsPluginRegistry> AttachToDocument(DomEnvironment& environment, DomObject& window) const;

  /// Runs a library's script text, each byte a character, in the document of `reference`; `done` hears its end.
  static int EvalForPlugin(JspObject* reference, const char* script, JspEvalDone done);

 private:
  void Load();

  std::vector<JsPluginAccessRule> rules_;
  std::vector<Library> libraries_;
};

/// The libraries' place in the module table.
class JsPluginModule final : public EngineModule {
 private:
  JsPluginManager manager_;
};

}  // namespace torvi
