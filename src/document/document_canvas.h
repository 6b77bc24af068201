#pragma once

#include "platform/geometry.h"

namespace torvi {

class InputContext;

/// The drawing device of a document's view as the element tree reaches it: it repaints areas, draws the outline of a
/// highlighted image-map area, knows how far the view has scrolled and takes the view's input actions. Positions are
/// in document units. The paint device implements it.
class DocumentCanvas {
 public:
  /// Asks for the area to be painted again; `from_content` for a change of the document's own content.
  virtual void Invalidate(const Rect& rect, bool from_content = false) = 0;
  virtual Point GetViewScrollPosition() const = 0;
  /// Where actions that the view itself handles, such as scrolls, are sent.
  virtual InputContext& GetViewInputContext() = 0;

  virtual void DrawRect(const Rect& rect) = 0;
  virtual void DrawEllipse(const Rect& rect) = 0;
  /// `width` is in document units, so the line grows with the zoom as rectangles do.
  virtual void DrawLineBetween(Point from, Point to, int width = 1) = 0;

 protected:
  ~DocumentCanvas() = default;
};

}  // namespace torvi
