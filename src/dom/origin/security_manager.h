#pragma once

#include <string_view>

#include "url/url.h"

namespace torvi {

class DomEnvironment;

/// One side of an origin check.
struct SecurityCheckContext {
  static SecurityCheckContext FromUrl(const Url& url) { return {.url = url}; }
  static SecurityCheckContext FromUrlAndCharset(const Url& url, std::string_view charset) {
    return {.url = url, .charset = charset};
  }
  /// The document of a script environment: its address, and the origin that its scripts have.
  static SecurityCheckContext FromEnvironment(const DomEnvironment& environment);

  Url url{};
  Url requesting_url{};  ///< Of the target of a load: the document that asks for it.
  std::string_view charset{};
  /// Of the target of a plug-in's script address: the whole "javascript:" text.
  WideView script_text{};
  const DomEnvironment* environment = nullptr;
};

enum class SecurityCheck {
  DomOrigin = 0,           ///< May the source reach into the target's window or document?
  Load = 1,                ///< May the source's scripts read the target address?
  PluginScriptUrl = 2,     ///< May a plug-in of the source run the script address of the target?
  CharsetInheritance = 3,  ///< May the source name the charset of the target?
  StylesheetLoad = 4,      ///< May the source load the target as an XML resource?
  DocumentLoad = 5,
};

/// The engine's one authority on access across origins. True allows it.
bool CheckSecurity(SecurityCheck check, const SecurityCheckContext& source, const SecurityCheckContext& target);

}  // namespace torvi
