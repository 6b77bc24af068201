#pragma once

#include "platform/windows/window.h"

namespace torvi {

/// Shows, over the edge of the page, which part of it is in view. It takes no input.
class SkinnedScrollBar : public platform::Window {
 public:
  enum class Orientation { Vertical, Horizontal };

  explicit SkinnedScrollBar(Orientation orientation);

  int Thickness() const;
  /// In any one unit. Nothing is drawn while all is in view.
  void SetPosition(int position, int page_size, int total_size);

 protected:
  void OnPaint(const platform::DeviceContext& context) override;
  bool HitTest(Point) const override { return false; }

 private:
  /// Empty while all is in view.
  Rect KnobRect() const;

  Orientation orientation_;
  int position_ = 0;
  int page_size_ = 0;
  int total_size_ = 0;
};

}  // namespace torvi
