#pragma once

#include <memory>

#include "document/attributes/attr_value.h"
#include "foundation/strings/wide_string.h"
#include "platform/geometry.h"
#include "platform/status_codes.h"

namespace torvi {

class Bitmap;
class CanvasContext2D;
class HtmlElement;
class LogicalDocument;
class PaintDevice;

inline constexpr Size kDefaultCanvasSize{300, 150};

/// The backing store of a CANVAS, as the element keeps it in an attribute and as scripts and layout draw with it. The
/// element's document makes it (DocumentParts::CreateCanvasBackend), of layout's class. A clone has the same size and
/// no drawing.
class CanvasBackend : public AttrObject {
 public:
  virtual Size GetSize() const = 0;
  /// Clears the pixels, and the context's state and path; out of memory keeps the old store, and its size.
  [[nodiscard]] virtual Status Resize(Size size) = 0;
  /// Draws the whole store scaled into `rect`.
  virtual void Paint(PaintDevice& device, const Rect& rect) = 0;
  /// Null before the first resize. Holds the drawing as of the last `Invalidate` or paint.
  virtual const Bitmap* GetBitmap() = 0;
  /// Made on first use and kept; the caller takes its own reference. Null when there is no memory for it.
  virtual CanvasContext2D* GetContext2D() = 0;
  /// The element whose attribute holds this store, for a store copied with its element.
  virtual void BindTo(HtmlElement& element) = 0;
  /// Brings the painted bitmap up to date with the drawing and, unless updates are locked, asks `device` to repaint
  /// the element's box when the element lies in `document`'s tree.
  virtual void Invalidate(LogicalDocument* document, PaintDevice* device) = 0;
  /// The store as a "data:image/png;base64," address, made at its current size when nothing was drawn yet.
  /// The caller refuses this for a store that is not origin clean.
  [[nodiscard]] virtual Status ExportDataUrl(WideString* text) = 0;

  void SetUpdatesLocked(bool locked) { updates_locked_ = locked; }
  bool GetUpdatesLocked() const { return updates_locked_; }

  /// Cleared once an image from another origin is drawn: export and pixel reading are then refused.
  bool IsOriginClean() const { return origin_clean_; }
  void SetOriginClean(bool clean) { origin_clean_ = clean; }

 private:
  bool origin_clean_ = true;
  bool updates_locked_ = false;
};

}  // namespace torvi
