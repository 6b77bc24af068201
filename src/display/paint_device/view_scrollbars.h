#pragma once

#include <functional>

#include "display/views/widget_container.h"
#include "widgets/widget_listener.h"

namespace torvi {

class ResizeCorner;
class ScrollbarWidget;
struct StyleScrollbarColors;

/// The two scrollbars of a document view and the corner between them.
class ViewScrollbars final : private WidgetListener {
 public:
  using MoveCallback = std::function<void(bool horizontal, int value, bool by_user)>;

  /// What the bars show. The first three are in document units.
  struct State {
    Rect scrollable;
    Size visible;
    Point position;
    bool vertical = false;
    bool horizontal = false;
    bool on_left = false;
  };

  /// The bars lie along the edges of `view`.
  ViewScrollbars(ContentView& view, InputContext& parent, MoveCallback moved);

  int Thickness() const;
  ScrollbarWidget& Vertical() const { return *vertical_; }
  ScrollbarWidget& Horizontal() const { return *horizontal_; }
  /// Does not call back.
  void Update(const State& state);
  void SetColors(const StyleScrollbarColors& colors);
  void InvalidateAll();

 private:
  void OnScroll(Widget& widget, int old_value, int new_value, bool by_user) override;

  MoveCallback moved_;
  bool updating_ = false;
  WidgetContainer container_;
  ScrollbarWidget* vertical_;
  ScrollbarWidget* horizontal_;
  ResizeCorner* corner_;
};

}  // namespace torvi
