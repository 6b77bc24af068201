#pragma once

#include "display/paint_device.h"

namespace torvi {

class Widget;

/// Gives the widget's font to its device, or to one for measuring, for a scope; `font_percent` of its size.
class ScopedWidgetFont {
 public:
  explicit ScopedWidgetFont(const Widget& widget, int font_percent = 100);
  ScopedWidgetFont(const ScopedWidgetFont&) = delete;
  ScopedWidgetFont& operator=(const ScopedWidgetFont&) = delete;
  ~ScopedWidgetFont() { device_.SetDrawState(saved_); }

  PaintDevice& operator*() const { return device_; }
  PaintDevice* operator->() const { return &device_; }

 private:
  PaintDevice& device_;
  PaintDevice::DrawState saved_;
};

}  // namespace torvi
