#pragma once

#include <algorithm>
#include <functional>
#include <memory>

#include "display/views/display_window.h"
#include "widgets/widget.h"
#include "widgets/widget_container.h"

namespace torvi {

/// A window over the page that shows one widget in a frame, next to the widget that owns it.
class PopupWidgetWindow : private DisplayWindowListener {
 public:
  /// The anchor must be CanOpenAt. The content is shown at `scale`, in percent. After Close, `closed` is called from
  /// the message loop; it may destroy the popup.
  PopupWidgetWindow(Widget& anchor, std::unique_ptr<Widget> content, int scale, std::function<void()> closed);
  ~PopupWidgetWindow() override;

  static bool CanOpenAt(const Widget& anchor);

  Widget& Content() const { return content_; }
  void SetFrame(CssColor color, int width);
  /// Shows the window, or moves it, with room for content of that size if the screen has it.
  void Place(Size content_size);
  /// The same with the window's size in screen pixels, the frame included.
  void PlaceInPixels(Size size);
  /// Takes effect at the next placing.
  void SetScale(int percent) { scale_ = std::max(percent, 1); }
  int GetScale() const { return scale_; }
  Size GetScreenSize() const;
  void SetHidden(bool hidden) { window_.Show(!hidden && !closing_); }
  /// Hides the window at once, which is safe inside its own event handling.
  void Close();
  bool IsClosing() const { return closing_; }
  Rect GetScreenRect() { return window_.View().GetRect(); }
  /// A point of the anchor's in the content's own units, so that a drag from the anchor can go on in the content.
  Point ContentPointOf(Point anchor_point);

 private:
  void OnActivate(bool active) override;
  void OnClose(bool) override { Close(); }

  Widget& anchor_;
  DisplayWindow window_;
  WidgetContainer container_;
  Widget& content_;
  int frame_width_ = 1;
  int scale_;
  bool closing_ = false;
  Timer close_timer_;
};

/// Where a popup of `size` goes within `area`: below the anchor, or above it when it does not fit and there is more
/// room there. With `fit` it takes all the room on the side that has more, whether or not it would fit below.
Rect ComputePopupRect(const Rect& anchor, Size size, const Rect& area, bool fit);

}  // namespace torvi
