#pragma once

namespace torvi {

class HtmlElement;
class Url;

/// How far a document has come from its first data to its "load" event, as the tree, the forms and the DOM ask it:
/// whether the end-of-load work has run and whether everything is loaded. The page's icon loads with it.
class DocumentLoadProgress {
 public:
  /// Parsed, with every inline load and every frame.
  virtual bool IsLoaded() const = 0;
  /// The end-of-load work has run: parse, layout and inline loads are all complete.
  virtual bool IsFinishDone() const = 0;
  /// True when the icon has started to load.
  virtual bool LoadFavicon(const Url& url, HtmlElement& element) = 0;

 protected:
  ~DocumentLoadProgress() = default;
};

}  // namespace torvi
