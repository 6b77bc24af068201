#pragma once

#include <functional>
#include <optional>

#include "display/views/display_view.h"
#include "display/views/plugin_window.h"
#include "document/cursor_shape.h"

namespace torvi {

/// Hears what happens to a DisplayWindow.
class DisplayWindowListener {
 public:
  virtual ~DisplayWindowListener() = default;
  virtual void OnResized(Size) {}
  virtual void OnActivate(bool /*active*/) {}
  virtual void OnClose(bool /*by_user*/) {}
  virtual void OnShow(bool /*shown*/) {}
};

/// The embedder's pannable viewport over the main document of a window.
class PlatformView {
 public:
  virtual ~PlatformView() = default;
  /// Returns true to take the scroll over; the engine then stays where it is.
  virtual bool OfferScroll(Point document_position) = 0;
  /// The part of the window that the user sees, in its pixels.
  virtual Rect VisibleRect() const = 0;
  /// The size for which a document is laid out, whatever the zoom, if the view has a wish.
  virtual std::optional<Size> LayoutSize() const { return std::nullopt; }
  /// The width to which paragraphs are best limited, in document units, if the view has a wish.
  virtual std::optional<int> TextColumnWidth() const { return std::nullopt; }
  /// The document has a new size, or is another one, and wants to stay where the engine stands.
  virtual void OnDocumentLaidOut() {}
  /// A scroll changed the position without moving a pixel.
  virtual void OnPositionChanged() = 0;
};

enum class DisplayWindowType { Child = 1, Popup = 2, Transparent = 13 };

/// The window of a tab or a popup: a view with size limits, a listener and a pointer shape.
class DisplayWindow {
 public:
  using PointerShapeCallback = std::function<void(CursorShape shape, DisplayScreen*)>;

  /// Placed on top of its siblings. A popup goes to the root of the parent's screen.
  DisplayWindow(DisplayWindowType type, DisplayWindow& parent);
  DisplayWindow(DisplayWindowType type, DisplayScreen& screen);

  DisplayWindowType GetType() const { return type_; }
  DisplayView& View() { return view_; }
  DisplayScreen* Screen() const { return view_.Screen(); }
  void SetListener(DisplayWindowListener* listener) { listener_ = listener; }
  void SetPlatformView(PlatformView* view) { platform_view_ = view; }
  PlatformView* GetPlatformView() const { return platform_view_; }

  /// Ignored by popups.
  void SetParent(DisplayWindow& parent);
  void MoveToScreen(DisplayScreen& screen);
  void Show(bool show);
  void Activate(bool active);
  void Close(bool by_user);
  void Raise() { view_.SetStacking(Stacking::Top); }
  void Lower() { view_.SetStacking(Stacking::Bottom); }
  void InvalidateAll() { view_.Invalidate(view_.Bounds()); }

  Size GetSize() const { return view_.GetRect().GetSize(); }
  /// Kept within the limits; the maximum starts as the size of the parent.
  void SetSize(Size size);
  void SetMinimumSize(Size size) { minimum_size_ = size; }
  void SetMaximumSize(Size size) { maximum_size_ = size; }
  Point GetPosition() const { return view_.GetRect().Origin(); }
  void SetPosition(Point position);
  Point GetScreenPosition() const { return view_.ToScreen({}); }
  /// The size of the part of the window that its screen can show.
  Size GetClipSize() const;

  CursorShape GetPointerShape() const { return pointer_shape_; }
  void SetPointerShape(CursorShape shape);
  void SetPointerShapeCallback(PointerShapeCallback callback) { pointer_shape_changed_ = std::move(callback); }

  /// From now on the hosted window follows this one's position and activation.
  void AddPluginWindow(PluginWindow& window);
  /// Each plug-in window reports its place again, as when the window moves.
  void ReportPluginPositions();
  const List<PluginWindow>& PluginWindows() const { return plugin_windows_; }
  void NotifyAdaptiveZoom(bool running);

 private:
  DisplayWindow(DisplayWindowType type, DisplayView& parent);
  void PlaceIn(DisplayView& parent, Stacking stacking);

  DisplayWindowType type_;
  DisplayView view_;
  DisplayWindowListener* listener_ = nullptr;
  PlatformView* platform_view_ = nullptr;
  Size minimum_size_;
  Size maximum_size_;
  CursorShape pointer_shape_ = CursorShape::Arrow;
  PointerShapeCallback pointer_shape_changed_;
  List<PluginWindow> plugin_windows_;
};

}  // namespace torvi
