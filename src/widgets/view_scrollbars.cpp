/*
 * Builds two scrollbars and a resize corner as hidden children of one container root, then lays
 * them out along a view's edges whenever Update receives a state. Positions flow from the caller
 * to the bars through Update, and movements of the bars flow back through OnScroll to the callback
 * given at construction. The updating_ flag keeps the two directions apart, so that values set by
 * Update are not reported as scrolling.
 */
#include "widgets/view_scrollbars.h"

#include "widgets/forms/scrollbar_widget.h"

namespace torvi {
namespace {

constexpr int kLineStep = 30;
constexpr int kPageOverlap = 20;

template <class Child>
Child* AddTo(Widget& parent, std::unique_ptr<Child> child) {
  // Taken before the move, as the parent's tree owns the child from then on and this pointer only
  // borrows it.
  Child* const added = child.get();
  added->SetVisible(false);
  parent.AddChild(std::move(child));
  return added;
}

void SetRange(ScrollbarWidget& bar, int start, int end, int visible, int value) {
  // The upper limit is the last start position, not the end of the content: start 0, end 1000 and
  // visible 300 give a range of 0 to 700 and a page step of 280.
  bar.SetLimit(start, end - visible, visible);
  bar.SetSteps(kLineStep, std::max(visible - kPageOverlap, 1));
  bar.SetValue(value);
}

}  // namespace

ViewScrollbars::ViewScrollbars(ContentView& view, InputContext& parent, ScrollbarMaker::MoveCallback moved,
                               ScrollbarMaker::ResizeCallback resized)
    : moved_(std::move(moved)),
      resized_(std::move(resized)),
      container_(view),
      vertical_(AddTo(container_.Root(), std::make_unique<ScrollbarWidget>(false))),
      horizontal_(AddTo(container_.Root(), std::make_unique<ScrollbarWidget>(true))),
      corner_(AddTo(container_.Root(), std::make_unique<ResizeCorner>())) {
  container_.SetParentInputContext(&parent);
  vertical_->SetListener(this);
  horizontal_->SetListener(this);
  corner_->SetOwner(this);
}

int ViewScrollbars::Thickness() const { return vertical_->GetThickness(); }

void ViewScrollbars::Update(const State& state) {
  updating_ = true;
  const auto [width, height] = container_.View().GetSize();
  const int thickness = Thickness();
  const int bar_x = state.on_left ? 0 : width - thickness;
  // A hidden bar takes no room. In a view 800 wide with bars 16 thick, the horizontal bar is 784
  // wide beside a vertical one, else 800.
  const int taken_width = state.vertical ? thickness : 0;
  container_.SetSize({width, height});
  vertical_->SetRect({bar_x, 0, thickness, height - (state.horizontal ? thickness : 0)});
  horizontal_->SetRect({state.on_left ? taken_width : 0, height - thickness, width - taken_width, thickness});
  corner_->SetRect({bar_x, height - thickness, thickness, thickness});
  vertical_->SetVisible(state.vertical);
  horizontal_->SetVisible(state.horizontal);
  corner_->SetVisible(state.vertical && state.horizontal);
  corner_->SetActive(state.at_window_corner);
  SetRange(*vertical_, state.scrollable.y, state.scrollable.Bottom(), state.visible.height, state.position.y);
  SetRange(*horizontal_, state.scrollable.x, state.scrollable.Right(), state.visible.width, state.position.x);
  updating_ = false;
}

void ViewScrollbars::SetColors(const StyleScrollbarColors& colors) {
  vertical_->SetScrollbarColors(colors);
  horizontal_->SetScrollbarColors(colors);
  corner_->SetScrollbarColors(colors);
}

void ViewScrollbars::InvalidateAll() {
  vertical_->InvalidateAll();
  horizontal_->InvalidateAll();
  corner_->InvalidateAll();
}

void ViewScrollbars::SmoothScrollVerticallyTo(int y) { vertical_->SmoothScrollTo(y); }

void ViewScrollbars::OnScroll(Widget& widget, int, int new_value, bool by_user) {
  // Only the two bars report here, so a widget that is not the horizontal bar is the vertical one.
  if (!updating_) moved_(&widget == horizontal_, new_value, by_user);
}

std::unique_ptr<DeviceScrollbars> ViewScrollbarMaker::MakeScrollbars(ContentView& view, InputContext& parent,
                                                                     MoveCallback moved, ResizeCallback resized) {
  return std::make_unique<ViewScrollbars>(view, parent, std::move(moved), std::move(resized));
}

}  // namespace torvi
