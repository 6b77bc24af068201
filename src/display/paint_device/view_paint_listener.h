#pragma once

#include "display/views/content_view.h"

namespace torvi {

class PaintDevice;

/// Paints a device's view: the device's document brings its layout up to date first, then the device paints it.
class ViewPaintListener final : public ContentPaintHandler {
 public:
  explicit ViewPaintListener(PaintDevice& device) : device_(device) {}

  bool PreparePaint() override;
  void Paint(const Rect& rect, Painter& painter, ContentView& view, Point origin) override;

 private:
  PaintDevice& device_;
};

}  // namespace torvi
