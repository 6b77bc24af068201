#pragma once

#include <cstdint>

#include "platform/windows/window.h"
#include "platform/windows/window_timer.h"

namespace torvi::platform {

/// A window whose content may be taller than it is, and is dragged, flicked or wheeled.
class ScrollView : public Window {
 public:
  int ScrollOffset() const { return offset_; }
  void ScrollTo(int offset);
  /// Scrolls as little as will show this stretch of the content.
  void Reveal(int top, int bottom);

 protected:
  void SetContentHeight(int height);
  virtual void OnScrolled() {}
  /// Whether the press has become a drag, or began by stopping a flick.
  bool IsDragging() const { return dragging_; }

  void OnPaintOverlay(const DeviceContext& context) override;
  void OnPointerDown(Point point) override;
  void OnPointerMove(Point point) override;
  void OnPointerUp(Point point) override;
  bool TakesDrag(Point) const override { return MaxOffset() > 0; }
  bool OnWheel(Point point, int steps) override;

 private:
  int MaxOffset() const;
  void Coast();

  int content_height_ = 0;
  int offset_ = 0;
  int last_y_ = 0;
  int64_t last_move_ms_ = 0;
  float velocity_ = 0;  // pixels per millisecond
  bool dragging_ = false;
  WindowTimer coast_timer_{[this] { Coast(); }};
};

}  // namespace torvi::platform
