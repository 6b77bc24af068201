#pragma once

#include <memory>

#include "document/attributes/attr_value.h"
#include "platform/geometry.h"

namespace torvi {

class CanvasContext2D;
class HtmlElement;
class PaintDevice;

inline constexpr Size kDefaultCanvasSize{300, 150};

/// The backing store of a CANVAS. A clone has the same size and no drawing.
class CanvasBackend : public AttrObject {
 public:
  /// Null when canvases cannot be drawn.
  static std::unique_ptr<CanvasBackend> Create(HtmlElement& canvas);

  virtual Size GetSize() const = 0;
  /// Clears the pixels, and the context's state and path; out of memory keeps the old store.
  virtual void Resize(Size size) = 0;
  /// Draws the whole store scaled into `rect`.
  virtual void Paint(PaintDevice& device, const Rect& rect) = 0;
  /// Made on first use and kept; the caller takes its own reference. Null when there is no memory for it.
  virtual CanvasContext2D* GetContext2D() = 0;
  /// The element whose attribute holds this store, for a store copied with its element.
  virtual void BindTo(HtmlElement& element) = 0;

  /// Cleared once an image from another origin is drawn: export and pixel reading are then refused.
  bool IsOriginClean() const { return origin_clean_; }
  void SetOriginClean(bool clean) { origin_clean_ = clean; }

 private:
  bool origin_clean_ = true;
};

}  // namespace torvi
