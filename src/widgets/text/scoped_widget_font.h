#pragma once

#include "display/paint_device.h"

namespace torvi {

class Widget;

/// Gives the widget's font to its device, or to one for measuring, for a scope.
class ScopedWidgetFont {
 public:
  explicit ScopedWidgetFont(const Widget& widget);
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
