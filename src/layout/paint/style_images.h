#pragma once

#include "images/image.h"
#include "images/inline_kind.h"

namespace torvi {

class DocumentRendering;
class HtmlElement;
class InlineImageRef;
class LayoutProperties;
struct StyleImage;

/// A background or list marker image, as far as it has been loaded.
struct FoundImage {
  Image image;
  /// Null for an image of the skin.
  InlineImageRef* reference = nullptr;

  ImageListener* Listener() const;
  /// Has the image decoded and repainted as it arrives. `rect` is in document coordinates.
  void NoteDisplayed(DocumentRendering& document, const Rect& rect, bool extend = false) const;
};

/// Starts loading the background image and the list marker image that an element's style names.
void LoadStyleImages(DocumentRendering& document, HtmlElement& element, const LayoutProperties& style);

/// Empty while the document shows no images or the load has not started.
FoundImage FindStyleImage(DocumentRendering& document, const HtmlElement& element, const StyleImage& image,
                          InlineKind kind);

}  // namespace torvi
