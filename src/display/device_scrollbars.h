#pragma once

#include <functional>
#include <memory>

#include "foundation/singleton.h"
#include "platform/geometry.h"

namespace torvi {

class ContentView;
class InputContext;
struct StyleScrollbarColors;

/// The two scrollbars of a document view and the corner between them. The widgets draw them; the view's scroller
/// reaches them only through this.
class DeviceScrollbars {
 public:
  /// What the bars show. The first three are in document units.
  struct State {
    Rect scrollable;
    Size visible;
    Point position;
    bool vertical = false;
    bool horizontal = false;
    bool on_left = false;
    /// The corner lies at the corner of the window that shows the view, and dragging it resizes that window.
    bool at_window_corner = false;
  };

  virtual ~DeviceScrollbars() = default;

  virtual int Thickness() const = 0;
  /// Does not call back.
  virtual void Update(const State& state) = 0;
  virtual void SetColors(const StyleScrollbarColors& colors) = 0;
  virtual void InvalidateAll() = 0;
  /// Glides the vertical bar to `y`, which moves the view as the user's drag would.
  virtual void SmoothScrollVerticallyTo(int y) = 0;
};

/// Makes the scrollbars of the document views; the widgets module implements it. Without it, views have no bars.
class ScrollbarMaker : public Singleton<ScrollbarMaker> {
 public:
  /// Hears of every move of a bar but those that DeviceScrollbars::Update makes.
  using MoveCallback = std::function<void(bool horizontal, int value, bool by_user)>;
  /// Asks for the window's new size, in pixels, as the user drags the corner.
  using ResizeCallback = std::function<void(Size window_size)>;

  /// The bars lie along the edges of `view`; the input they leave goes to `parent`.
  virtual std::unique_ptr<DeviceScrollbars> MakeScrollbars(ContentView& view, InputContext& parent, MoveCallback moved,
                                                           ResizeCallback resized) = 0;

 protected:
  ~ScrollbarMaker() = default;
};

}  // namespace torvi
