#pragma once

#include "display/painter/rect_list.h"
#include "display/views/invalid_area.h"
#include "foundation/containers/list.h"
#include "foundation/containers/weak.h"
#include "images/pixels/software_bitmap_data.h"

namespace torvi {

class DisplayScreen;

/// The numbers are those that documents see; the embedding API's are one higher.
enum class PointerButton : uint8_t { Left = 0, Right = 1, Middle = 2 };

enum class Stacking { Top, Bottom };

/// A rectangle in the engine's own window system. Children lie above their parent, later ones above earlier ones.
/// The tree only borrows its views: one that is destroyed leaves its parent and lets go of its children.
class DisplayView : public ListElement<DisplayView>, public WeakTarget {
 public:
  DisplayView() = default;
  virtual ~DisplayView();

  DisplayView* Parent() const { return parent_; }
  const List<DisplayView>& Children() const { return children_; }
  /// Null while the view is not in a screen's tree.
  DisplayScreen* Screen() const { return screen_; }
  void AddChild(DisplayView& child, Stacking stacking = Stacking::Bottom);
  void RemoveChild(DisplayView& child);
  void SetStacking(Stacking stacking);

  /// In the parent's coordinates.
  const Rect& GetRect() const { return rect_; }
  Rect Bounds() const { return {0, 0, rect_.width, rect_.height}; }
  void SetRect(const Rect& rect, bool invalidate = true);
  Point ToScreen(Point point) const;
  Point FromScreen(Point point) const { return point - ToScreen({}); }

  void SetVisible(bool visible);
  bool IsVisible() const { return visible_; }
  /// Whether the view and all its ancestors are visible.
  bool IsShown() const;
  /// A transparent view hides nothing, and is painted over whatever lies below it.
  void SetTransparent(bool transparent);
  /// What shows through the transparent views inside an opaque paint root is painted from the root, and not from
  /// the whole screen: nothing below the root can show through it.
  void SetPaintRoot(bool on);
  bool IsPaintRoot() const { return paint_root_; }

  void Invalidate(const Rect& rect, bool with_children = true);
  /// While locked, the view is neither painted nor scrolled by moving pixels. Locks nest.
  void LockUpdates(bool lock);
  /// Moves the content of `rect` by `delta`, and invalidates what that uncovers.
  void Scroll(const Rect& rect, Point delta, bool move_children);
  /// Paints what is invalid into the screen's buffer.
  void Update(bool with_children = true);
  bool IsUpdatePending() const { return update_pending_; }

  /// A view that passes the pointer on gets no pointer input: what lies under it does.
  void SetPassesPointer(bool passes) { passes_pointer_ = passes; }
  /// The topmost child under a point of this view, or with `deep` its innermost descendant there.
  DisplayView* GetChildAt(Point point, bool deep) const;

  virtual bool HitTest(Point point) const { return Bounds().Contains(point); }
  virtual void OnPointerDown(Point, PointerButton, int /*clicks*/) {}
  virtual void OnPointerUp(Point, PointerButton) {}
  virtual void OnPointerMove(Point) {}
  virtual void OnPointerLeave() {}
  virtual bool OnWheel(int /*delta*/, bool /*vertical*/) { return false; }
  /// Nonzero when the view takes the key; the answer goes back to whoever sent it.
  virtual int OnKey(int /*key*/, bool /*down*/) { return 0; }

 protected:
  /// Returning false postpones the painting.
  virtual bool PreparePaint() { return true; }
  /// The surface has the view's coordinates and is clipped to `rect`.
  virtual void Paint(const Rect& rect, const SoftwareBitmapData& surface);
  virtual void OnResized(Size /*old_size*/) {}
  virtual void OnUpdateRequested() {}

 private:
  friend class DisplayScreen;
  friend class DisplaySprite;

  void SetScreen(DisplayScreen* screen);
  void ScheduleUpdate();
  void InvalidateSubtree(const Rect& rect, bool with_children);
  const DisplayView* OutermostTransparent() const;
  /// Where painting starts for what shows through this view's transparent ancestors.
  DisplayView& ShowThroughStart();
  void MoveChildren(Point delta);
  void MovePixels(const Rect& rect, Point delta, bool move_children);

  void MarkRegionsStale();
  Rect UnclippedScreenRect() const { return Rect::At(ToScreen({}), rect_.GetSize()); }
  template <class Visitor>
  void ForEachViewAbove(bool with_children, Visitor visit) const;
  RectList ComputeVisibleRegion(bool subtract_children) const;
  const RectList& VisibleRegion();
  bool IsUnderTransparentView() const;

  void PaintTree(bool with_children);
  void PaintInvalidArea();
  void PaintTransparent(const SoftwareBitmapData& screen_surface);

  DisplayView* parent_ = nullptr;
  DisplayScreen* screen_ = nullptr;
  List<DisplayView> children_;
  Rect rect_;
  InvalidArea invalid_;
  RectList visible_region_;  ///< In screen coordinates.
  int lock_count_ = 0;
  bool visible_ = true;
  bool transparent_ = false;
  bool passes_pointer_ = false;
  bool paint_root_ = false;
  bool update_pending_ = false;
  bool region_stale_ = true;
  bool painting_ = false;
};

}  // namespace torvi
