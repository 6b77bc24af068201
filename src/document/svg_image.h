#pragma once

#include <memory>
#include <optional>

#include "platform/geometry.h"

namespace torvi {

class Bitmap;
class DocumentRendering;
class HtmlElement;
class PaintDevice;

/// An SVG document as layout sees it. The document's context owns it.
class SvgImage {
 public:
  virtual ~SvgImage() = default;

  /// A side is absent when the root gives it as a percentage, and the ratio empty without a view box or both sides.
  /// The percentages of the sides that the root does not give in lengths: 100 for a side that it leaves out.
  struct Dimensions {
    std::optional<int> width;
    std::optional<int> height;
    Size ratio;
    std::optional<int> width_percent;
    std::optional<int> height_percent;
  };

  /// The outermost svg element that it shows.
  virtual HtmlElement& GetRootElement() = 0;
  virtual Dimensions GetDimensions() = 0;
  virtual void OnViewportChanged() = 0;
  virtual void OnZoomChanged() = 0;
  /// Draws the part of the picture in `area`, when all of it fills `viewport`.
  virtual void Paint(PaintDevice& device, const Rect& viewport, const Rect& area) = 0;
  /// Draws what changed again where the picture is shown; the document's repaint timer calls it.
  virtual void Repaint() = 0;
  /// The whole picture in a new bitmap of `size`, or null. A side below 0 follows from the other and the picture's
  /// proportions, and both below 0 give the picture's own size.
  virtual std::unique_ptr<Bitmap> RenderToBitmap(Size size) = 0;
  /// False when the picture draws an image of another origin, so that scripts may not read back what it draws.
  virtual bool IsOriginClean() = 0;
};

/// Whether the element is the root of a drawing that a picture or an object shows, which fills its frame whatever
/// size the root asks for.
bool DrawingFillsFrame(const DocumentRendering& document, const HtmlElement& element);

}  // namespace torvi
