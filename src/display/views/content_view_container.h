#pragma once

#include <memory>

#include "display/views/content_view.h"
#include "display/views/content_view_window.h"

namespace torvi {

class DisplayWindow;

/// A content view with a window of its own, into which it paints the views below it and whose input it routes to them.
class ContentViewContainer : public ContentView, private ContentViewWindow::Listener {
 public:
  explicit ContentViewContainer(DisplayWindow& window);
  /// The parent must lie in a container.
  explicit ContentViewContainer(ContentView& parent);
  ~ContentViewContainer() override;

  ContentViewContainer* GetContainer() override { return this; }
  ContentViewWindow& Window() { return window_; }
  void Invalidate(const Rect& rect) override { window_.Invalidate(rect, false); }
  void LockUpdates(bool lock) override { window_.LockUpdates(lock); }

  /// In between, ContentView::Update does nothing. The pairs nest.
  void BeginDeferredUpdate() { ++deferred_updates_; }
  void EndDeferredUpdate() { --deferred_updates_; }
  bool CanUpdate() const { return deferred_updates_ == 0 && !preparing_ && !window_.IsPainting(); }

  ContentView* CapturedView() const { return captured_; }
  ContentView* HoveredView() const { return hovered_; }
  /// Drops the capture and the hover if they lie in `view`.
  void ForgetView(const ContentView& view);
  /// Repeats the last pointer move, for content that has moved under a still pointer.
  void RefreshHover() { OnPointerMove(pointer_); }

 protected:
  bool HasOwnWindow() const override { return true; }
  void OnPlacementChanged() override;

 private:
  bool PreparePaint() override;
  void Paint(const Rect& rect, Painter& painter) override { PaintTree(rect, painter, {}); }
  void OnPointerMove(Point point) override;
  void OnPointerDown(Point point, PointerButton button, int clicks) override;
  void OnPointerUp(Point point, PointerButton button) override;
  void OnPointerLeave() override;
  bool OnWheel(int delta, bool vertical) override;
  ContentView& PointerTarget() { return captured_ ? *captured_ : HitTestDeep(pointer_); }

  ContentViewWindow window_;
  int deferred_updates_ = 0;
  bool preparing_ = false;
  ContentView* hovered_ = nullptr;
  ContentView* captured_ = nullptr;
  PointerButton captured_button_ = PointerButton::Left;
  Point pointer_;
};

}  // namespace torvi
