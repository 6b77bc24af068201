#pragma once

#include "display/views/display_view.h"
#include "foundation/containers/list.h"
#include "prefs/input/input_context.h"

namespace torvi {

class ContentView;
class ContentViewContainer;
class ContentViewWindow;
class Painter;

/// Paints the content of a ContentView.
class ContentPaintHandler {
 public:
  virtual ~ContentPaintHandler() = default;
  /// Returning false postpones the painting.
  virtual bool PreparePaint() { return true; }
  /// `rect` is in the view's coordinates. The painter is clipped to the view, whose corner is at `origin` in it.
  virtual void Paint(const Rect& rect, Painter& painter, ContentView& view, Point origin) = 0;
};

/// Receives the pointer input of a ContentView, in the view's coordinates.
class ContentInputHandler {
 public:
  virtual ~ContentInputHandler() = default;
  virtual void OnPointerMove(Point, ContentView&) {}
  virtual void OnPointerDown(Point, PointerButton, int /*clicks*/, ContentView&) {}
  virtual void OnPointerUp(Point, PointerButton, ContentView&) {}
  virtual void OnPointerEnter() {}
  virtual void OnPointerLeave() {}
  virtual bool OnWheel(int /*delta*/, bool /*vertical*/, ContentView&) { return false; }
  /// The child that should get a point where some child lies; null keeps it for the view.
  virtual ContentView* HitTest(Point point, ContentView& view);
  virtual void OnSubtreeNotify(ContentView&) {}
};

/// A rectangle that shows a document, a frame or widgets, drawn into the window of the nearest container above it.
/// It starts hidden. The tree only borrows its views.
class ContentView : public InputContext, public ListElement<ContentView> {
 public:
  /// Lies above the parent's other children.
  explicit ContentView(ContentView* parent);
  ~ContentView() override;

  ContentView* ParentView() const { return parent_; }
  const List<ContentView>& Children() const { return children_; }
  /// The nearest container, which may be this view; null once that is gone.
  virtual ContentViewContainer* GetContainer();
  ContentViewWindow* GetWindow();
  /// Whether `view` is this one or lies inside it.
  bool Encloses(const ContentView* view) const;

  void SetPaintHandler(ContentPaintHandler* handler) { paint_handler_ = handler; }
  void SetInputHandler(ContentInputHandler* handler) { input_handler_ = handler; }
  ContentInputHandler* GetInputHandler() const { return input_handler_; }

  /// A fixed view stays where it is when its parent scrolls.
  void SetFixed(bool fixed) { fixed_ = fixed; }
  bool IsFixed() const { return fixed_; }
  /// When false, painting the parent skips this view; the document that embeds it paints it in its turn.
  void SetPaintedByContainer(bool painted) { painted_by_container_ = painted; }
  /// For a view that other content may overlap, whose pixels are therefore not all its own to move.
  void SetRepaintsOnScroll(bool repaints) { repaints_on_scroll_ = repaints; }

  /// A view that is not hit-testable leaves the pointer to its parent.
  void SetHitTestable(bool hit_testable) { hit_testable_ = hit_testable; }
  void SetVisible(bool visible);
  bool IsVisible() const { return visible_; }
  /// In the parent's coordinates.
  const Rect& GetRect() const { return rect_; }
  Rect Bounds() const { return {0, 0, rect_.width, rect_.height}; }
  Point GetPosition() const { return rect_.Origin(); }
  Size GetSize() const { return rect_.GetSize(); }
  void SetPosition(Point position, bool invalidate = true);
  void SetSize(Size size);

  /// Where the view's corner lies in the nearest container.
  Point OffsetInContainer() const;
  /// The part of the view that no ancestor cuts off, in the nearest container's coordinates.
  Rect VisibleRectInContainer() const;
  Point ToScreen(Point point);
  Point GetPointerPosition();
  bool IsButtonDown(PointerButton button);

  virtual void Invalidate(const Rect& rect);
  /// Moves the content of `rect`; children stay where they are.
  void Scroll(const Rect& rect, Point delta);
  /// Moves all the content, and the children that are not fixed.
  void ScrollAll(Point delta);
  void MoveChildren(Point delta);
  /// Paints what is invalid now, unless the container is busy.
  void Update();
  virtual void LockUpdates(bool /*lock*/) {}

  ContentView* ChildAt(Point point) const;
  ContentView& HitTestDeep(Point point);
  /// Paints `rect` of this view and its children; `origin` is where the view's corner lies in the painter.
  void PaintTree(const Rect& rect, Painter& painter, Point origin, bool include_containers = false);
  bool PrepareSubtree();
  void NotifySubtree();

 protected:
  virtual bool HasOwnWindow() const { return false; }
  /// The view, or an ancestor within the same window, was moved, resized, shown or hidden.
  virtual void OnPlacementChanged();
  /// Whether this view and its ancestors within the enclosing window are all visible.
  bool IsVisibleInEnclosingWindow() const;

 private:
  ContentView* parent_;
  List<ContentView> children_;
  Rect rect_;
  ContentPaintHandler* paint_handler_ = nullptr;
  ContentInputHandler* input_handler_ = nullptr;
  bool visible_ = false;
  bool fixed_ = false;
  bool painted_by_container_ = true;
  bool hit_testable_ = true;
  bool repaints_on_scroll_ = false;
};

}  // namespace torvi
