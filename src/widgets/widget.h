#pragma once

#include <memory>

#include "display/views/display_view.h"
#include "foundation/containers/list.h"
#include "prefs/input/input_context.h"

namespace torvi {

class PaintDevice;
class WidgetContainer;
class WidgetListener;

/// The base of every control. A widget owns its children.
class Widget : public InputContext, public ListElement<Widget> {
 public:
  Widget();
  ~Widget() override;
  /// Detaches the widget now and frees it from the message loop.
  void Delete();

  static Widget* GetFocusedWidget();
  /// Gives a wheel turn to the widget that claims them all, such as an open list.
  static bool OfferWheelToHook(int delta, bool vertical);

  Widget* Parent() const { return parent_; }
  const List<Widget>& Children() const { return children_; }
  void AddChild(std::unique_ptr<Widget> child);
  void SetListener(WidgetListener* listener);
  WidgetListener* GetListener() const;

  void SetRect(const Rect& rect);
  void SetDocumentPosition(Point position);
  void SetVisible(bool visible);
  bool IsAllVisible() const;
  void SetEnabled(bool enabled);
  bool IsEnabled() const;
  bool IsTabStop() const;
  /// Has the tree show where the focus is, as the keyboard is in use.
  void SetViewModeFlag(bool on);
  void InvalidateAll();

  virtual void SetValue(int /*value*/) {}
  virtual int GetValue() const { return 0; }
  /// Push buttons answer these two.
  virtual bool IsDefaultButton() const { return false; }
  virtual void SetDefaultLook(bool /*on*/) {}

  /// For a widget that a layout box draws by itself: attaches it to the device, places it at `rect` in the coordinates
  /// that the device stands at, and paints it there.
  void PaintAt(PaintDevice& device, const Rect& rect);

  void GenerateOnAdded(PaintDevice* device, WidgetContainer* container);
  void GenerateOnBeforePaint();
  void GenerateOnPaint(const Rect& rect);
  void GenerateOnMouseMove(Point point);
  void GenerateOnMouseLeave();
  void GenerateOnMouseDown(Point point, PointerButton button, int clicks);
  void GenerateOnMouseUp(Point point, PointerButton button, int clicks);
  bool GenerateOnMouseWheel(int delta, bool vertical);
  void GenerateOnSetCursor(Point point);

 private:
  Widget* parent_ = nullptr;
  OwningList<Widget> children_;
};

}  // namespace torvi
