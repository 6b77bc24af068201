#pragma once

#include <memory>

#include "document/dom_event_type.h"
#include "layout/content/container.h"
#include "prefs/input/input_context.h"
#include "widgets/widget_listener.h"

namespace torvi {

class ScrollbarWidget;

/// A container whose overflow is not visible. It clips its content, scrolls it and shows the scrollbars that the style
/// asks for. The scroll position is kept on the element, so that it outlives the box.
class ScrollableContainer final : public Container, public InputContext, private WidgetListener {
 public:
  ScrollableContainer();
  ~ScrollableContainer() override;

  MinMaxWidths ComputeMinMaxWidths(LayoutContext& context) override;
  void Layout(LayoutContext& context) override;
  void Traverse(TraversalObject& traversal) override;
  ScrollableContainer* GetScrollableContainer() override { return this; }
  void OnNeedsLayout() override;
  Point GetScrollOffset() const override;
  BoxEdges GetScrollbarWidths() const override;
  void ClearPositionedBounds() override { positioned_bounds_ = {}; }
  void AddPositionedBounds(const Rect& bounds) override { positioned_bounds_ = positioned_bounds_.Union(bounds); }

  /// All that can be scrolled to, in the box's own coordinates; at least the box's overflow clip.
  Rect GetScrollableRect() const;
  bool HasVerticalScrollbar() const;
  bool HasHorizontalScrollbar() const;
  /// Scrolls as near to `offset` as there is content. True if anything moved; `notify` then sends "scroll".
  bool ScrollTo(Point offset, bool notify = true);

  /// The device stands at the box.
  void PaintScrollbars(PaintDevice& device);
  /// Gives a press or a move, at a point of the box, to the scrollbar there. False if there is none.
  bool HandleMouse(DomEventType type, Point point);

  WideView GetInputContextName() const override { return u"Scrollable Container"; }
  bool OnInputAction(InputAction& action) override;
  /// What is visible of the content, relative to the view; nothing without scrollbars.
  std::optional<Rect> GetBoundingRect() const override;

 private:
  struct Bars {
    bool vertical = false;
    bool horizontal = false;

    bool operator==(const Bars&) const = default;
  };

  void OnScroll(Widget& widget, int old_value, int new_value, bool by_user) override;
  Bars GetNeededBars() const;
  ScrollbarWidget& GetBar(bool horizontal) const;
  Rect GetBarRect(bool horizontal) const;
  ScrollbarWidget& PrepareBar(bool horizontal);
  Point ClampOffset(Point offset) const;
  void FindParentInputContext(PaintDevice& device);

  DocumentRendering* document_ = nullptr;
  mutable std::unique_ptr<ScrollbarWidget> bars_[2];
  /// What the flow covers with the padding after it, and what positioned boxes cover.
  Rect flow_bounds_;
  Rect positioned_bounds_;
  Point offset_;
  /// The scrollbars that layout has left room for.
  Bars reserved_;
  bool is_updating_bars_ = false;
};

}  // namespace torvi
