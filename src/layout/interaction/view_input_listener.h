#pragma once

#include "display/views/content_view.h"

namespace torvi {

class DocumentRendering;
class DocumentParts;
class PaintDevice;
struct PointerEvent;

/// Turns the pointer input of a view into pointer actions of its document.
class ViewInputListener final : public ContentInputHandler {
 public:
  explicit ViewInputListener(PaintDevice& device) : device_(device) {}

  void OnPointerMove(Point point, ContentView& view) override;
  void OnPointerDown(Point point, PointerButton button, int clicks, ContentView& view) override;
  void OnPointerUp(Point point, PointerButton button, ContentView& view) override;
  void OnPointerLeave() override;
  bool OnWheel(int delta, bool vertical, ContentView& view) override;
  /// A frame or plug-in gets the pointer only where nothing of the page lies over it.
  ContentView* HitTest(Point point, ContentView& view) override;

 private:
  PointerEvent MakeEvent(PointerButton button) const;
  void PressRightButton(DocumentRendering& document);
  void ReleaseRightButton(DocumentRendering& document);

  PaintDevice& device_;
  /// In pixels of the view.
  Point position_;
  int click_counts_[3] = {1, 1, 1};
  bool left_down_ = false;
  /// The two buttons together are a gesture, not a wish for the context menu.
  bool left_during_right_ = false;
};

}  // namespace torvi
