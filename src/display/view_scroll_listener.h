#pragma once

namespace torvi {

class PaintDevice;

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
