#pragma once

#include <memory>

#include "display/paint_device.h"
#include "display/views/content_view.h"
#include "prefs/prefs_listener.h"
#include "widgets/widget_ptr.h"

namespace torvi {

class DisplayWindow;
class Widget;

/// Shows a tree of widgets in a content view, and moves the keyboard focus among them.
class WidgetContainer final : public InputContext,
                              private ContentPaintHandler,
                              private ContentInputHandler,
                              private PrefsListener {
 public:
  /// In a view of its own, at `rect` in the window.
  WidgetContainer(DisplayWindow& window, const Rect& rect);
  /// In a view that the caller keeps, below that view's children.
  explicit WidgetContainer(ContentView& view);
  ~WidgetContainer() override;

  Widget& Root() const { return *root_; }
  ContentView& View() const { return view_; }
  PaintDevice& Device() { return device_; }
  /// In pixels.
  void SetSize(Size size);
  /// Without one, whatever lies under the widgets shows between them.
  void SetBackground(std::optional<CssColor> color);

  /// The next stop of the keyboard after `from`, without wrapping; the root stands for the start and the end.
  Widget* NextFocusable(Widget& from, bool forward) const;
  /// Gives the default look to the focused push button, or else to the one that is marked as default.
  void UpdateDefaultButton();

  WideView GetInputContextName() const override { return u"Widget Container"; }
  bool OnInputAction(InputAction& action) override;

 private:
  WidgetContainer(std::unique_ptr<ContentView> owned_view, ContentView* view);

  bool PreparePaint() override;
  void Paint(const Rect& rect, Painter& painter, ContentView& view, Point origin) override;
  void OnPointerMove(Point point, ContentView& view) override;
  void OnPointerDown(Point point, PointerButton button, int clicks, ContentView& view) override;
  void OnPointerUp(Point point, PointerButton button, ContentView& view) override;
  void OnPointerLeave() override;
  bool OnWheel(int delta, bool vertical, ContentView& view) override;
  void IntegerPrefChanged(PrefId pref, int value) override;

  Widget* FocusedWidget() const;
  void MoveFocus(bool forward);
  bool MoveRadioFocus(bool forward);

  std::unique_ptr<ContentView> owned_view_;
  ContentView& view_;
  PaintDevice device_;
  WidgetPtr<Widget> root_;
  std::optional<CssColor> background_;
  int clicks_ = 1;
  bool tracks_default_button_ = true;
};

}  // namespace torvi
