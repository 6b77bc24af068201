#pragma once

#include <map>
#include <utility>
#include <vector>

#include "document/style_engine.h"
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

/// What the document tier asks of style: its sheets, and the style and media attributes parsed.
class DocumentStyleEngine final : public StyleEngine {
 public:
  std::unique_ptr<AuthorStyleSheets> CreateAuthorStyleSheets() override;
  Ref<AuthorStyleSheet> ParseAuthorStyleSheet(HtmlElement& owner, WideView text, const Url& base,
                                              const DocumentProfile* profile) override;
  std::unique_ptr<AttrObject> ParseStyleAttr(WideView text, DocumentProfile& profile) override;
  std::unique_ptr<AttrObject> ParseMediaAttr(WideView text) override;
  MediaTypeBits GetMediaAttrTypes(const HtmlElement& element) override;
};

/// Serves the document tier. It holds nothing, so it starts with the modules that documents outside the browser need,
/// before the rest of style.
class StyleParsingModule : public EngineModule {
 private:
  DocumentStyleEngine engine_;
};

/// Owns the StyleManager.
class StyleModule : public EngineModule {
 private:
  StyleManager manager_;
};

}  // namespace torvi
