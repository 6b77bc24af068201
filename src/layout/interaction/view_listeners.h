// The three objects through which a paint device's view reaches the document that it shows.
#pragma once

#include "display/views/content_view.h"

namespace torvi {

class PaintDevice;

/// Lays the document out before its view is painted, and paints it.
class ViewPaintListener final : public ContentPaintHandler {
 public:
  explicit ViewPaintListener(PaintDevice& device) : device_(device) {}

  bool PreparePaint() override;
  void Paint(const Rect& rect, Painter& painter, ContentView& view, Point origin) override;

 private:
  PaintDevice& device_;
};

/// Turns the pointer input of a view into pointer actions of its document.
class ViewInputListener final : public ContentInputHandler {
 public:
  explicit ViewInputListener(PaintDevice& device) : device_(device) {}

 private:
  PaintDevice& device_;
};

/// Keeps a view, its scrollbars and its document at the same scroll position.
class ViewScrollListener {
 public:
  explicit ViewScrollListener(PaintDevice& device) : device_(device) {}

  void OnScrollPositionChanged();
  void OnScrollbarMoved(bool horizontal, int value, bool by_user);

 private:
  PaintDevice& device_;
};

}  // namespace torvi
