#pragma once

#include "document/layout_mode.h"

namespace torvi {

enum class RenderingSetting;

/// Whether a check of the layout mode works everything out again, or only when the view's width has changed.
enum class ModeCheck { IfWidthChanged, Always };

/// How a document is shown: the layout mode that it has settled on with that mode's rules, its site's rendering
/// settings in that mode, and whether it loads and shows images. Layout, style and painting read it; the parser and
/// the style sheets ask for the mode to be checked again.
class DocumentDisplayMode {
 public:
  /// The layout mode and its rules, as the last check settled them.
  const DocumentMode& GetMode() const { return mode_; }
  /// A setting of the document's rendering mode, as the site's own preferences may override it.
  virtual int GetRenderingSetting(RenderingSetting setting) const = 0;
  /// Layout found the narrowest width that the page fits.
  void SetMinimumWidth(int width) { mode_.minimum_width = width; }
  /// The width to which paragraphs are limited, or -1.
  virtual int GetTextColumnWidth() const = 0;
  /// The page's own layout mode may have changed, through its style sheets' media or its viewport.
  virtual void CheckLayoutMode(ModeCheck check) = 0;
  /// The tab loads every image, rather than only those it has already.
  virtual bool LoadsImages() const = 0;
  virtual bool ShowsImages() const = 0;

 protected:
  ~DocumentDisplayMode() = default;

  DocumentMode mode_;
};

}  // namespace torvi
