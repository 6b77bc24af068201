#pragma once

#include <map>
#include <utility>
#include <vector>

#include "foundation/containers/ref.h"
#include "foundation/core/engine_module.h"
#include "foundation/singleton.h"
#include "foundation/strings/wide_string.h"
#include "style/css_declaration.h"

namespace torvi {

class StyleSheet;
struct StyleSettings;

/// Holds the sheets that belong to no document: the default styles, browser.css, wml.css, user.css and the enabled
/// local sheets. Each file is read when a document first needs it.
class StyleManager : public Singleton<StyleManager> {
 public:
  StyleManager();
  ~StyleManager();

  /// The browser's and the user's sheets, in cascade order.
  std::vector<Ref<StyleSheet>> GetSheets(const StyleSettings& settings);

  /// The "Reload stylesheets" action: forgets the files, so that the next full restyle reads them again.
  void ReloadStyleSheets();

 private:
  using Sheets = std::vector<Ref<StyleSheet>>;

  Ref<StyleSheet> GetBuiltIn(WideView text);
  void AppendFile(const WideString& path, StyleOrigin origin, Sheets& sheets);

  std::map<WideString, Ref<StyleSheet>, std::less<>> built_in_by_text_;
  /// Null for a file that cannot be read.
  std::map<std::pair<WideString, StyleOrigin>, Ref<StyleSheet>> files_;
};

/// Owns the StyleManager.
class StyleModule : public EngineModule {
 private:
  StyleManager manager_;
};

}  // namespace torvi
