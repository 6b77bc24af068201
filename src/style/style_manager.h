#pragma once

#include <span>
#include <vector>

#include "foundation/containers/ref.h"
#include "foundation/singleton.h"
#include "foundation/strings/wide_string.h"

namespace torvi {

class StyleSheet;

/// Holds the sheets that belong to no document: the default styles, browser.css, wml.css, user.css and the enabled
/// local sheets. Each file is read when a document first needs it.
class StyleManager : public Singleton<StyleManager> {
 public:
  /// Which of the sheets a document takes.
  struct Selection {
    WideString host;
    bool quirks = false;
    bool wml = false;
    bool user_sheets = true;
    bool user_link_settings = true;

    friend bool operator==(const Selection&, const Selection&) = default;
  };

  StyleManager();
  ~StyleManager();

  /// The browser's and the user's sheets, in cascade order.
  std::vector<Ref<StyleSheet>> GetSheets(const Selection& selection);

  /// The "Reload stylesheets" action: forgets the files, so that the next full restyle reads them again.
  void ReloadStyleSheets();

 private:
  /// A sheet with the path or the text that it was made from.
  struct Entry {
    WideString source;
    std::vector<Ref<StyleSheet>> sheets;
  };

  std::vector<Entry> entries_;
};

}  // namespace torvi
