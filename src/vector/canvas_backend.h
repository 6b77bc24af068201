#pragma once

#include <memory>

#include "document/attributes/attr_value.h"
#include "platform/geometry.h"

namespace torvi {

class HtmlElement;
class PaintDevice;

inline constexpr Size kDefaultCanvasSize{300, 150};

/// The backing store of a CANVAS. A clone has the same size and no drawing.
class CanvasBackend : public AttrObject {
 public:
  /// Null when canvases cannot be drawn.
  static std::unique_ptr<CanvasBackend> Create(HtmlElement& canvas);

  virtual Size GetSize() const = 0;
  virtual void Resize(Size size) = 0;
  /// Draws the whole store scaled into `rect`.
  virtual void Paint(PaintDevice& device, const Rect& rect) = 0;
};

}  // namespace torvi
