/*
 * Declares the scrollbars that are built from widgets, and the maker that returns them as plain
 * DeviceScrollbars. The listener and owner roles are inherited privately, so users of the class
 * cannot reach them.
 */
#pragma once

#include "display/device_scrollbars.h"
#include "widgets/forms/scrollbar_widget.h"
#include "widgets/widget_container.h"
#include "widgets/widget_listener.h"

namespace torvi {

/// The scrollbars of a document view as widgets, in a container of their own along the view's edges.
class ViewScrollbars final : public DeviceScrollbars, private WidgetListener, private ResizeCornerOwner {
 public:
  ViewScrollbars(ContentView& view, InputContext& parent, ScrollbarMaker::MoveCallback moved,
                 ScrollbarMaker::ResizeCallback resized);

  int Thickness() const override;
  void Update(const State& state) override;
  void SetColors(const StyleScrollbarColors& colors) override;
  void InvalidateAll() override;
  void SmoothScrollVerticallyTo(int y) override;

 private:
  void OnScroll(Widget& widget, int old_value, int new_value, bool by_user) override;
  Point GetViewOffset() const override { return container_.View().OffsetInContainer(); }
  void ResizeTo(Size window_size) override { resized_(window_size); }

  // Receives whether the bar is the horizontal one, its new value, and whether the user moved it.
  ScrollbarMaker::MoveCallback moved_;
  ScrollbarMaker::ResizeCallback resized_;
  bool updating_ = false;
  WidgetContainer container_;
  // The container's tree owns these three. They must stay declared after container_, because their
  // initialisers add the widgets to its root.
  ScrollbarWidget* vertical_;
  ScrollbarWidget* horizontal_;
  ResizeCorner* corner_;
};

/// Gives the document views their scrollbars.
class ViewScrollbarMaker final : public ScrollbarMaker {
 public:
  std::unique_ptr<DeviceScrollbars> MakeScrollbars(ContentView& view, InputContext& parent, MoveCallback moved,
                                                   ResizeCallback resized) override;
};

}  // namespace torvi
