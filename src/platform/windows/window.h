#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/gdi/device_context.h"
#include "platform/geometry.h"
#include "platform/windows/input_events.h"

namespace torvi::platform {

class TopLevelWindow;
class Window;

/// A pointer to a window that becomes null when the window is destroyed.
class WindowRef {
 public:
  WindowRef(Window* window = nullptr);  // NOLINT(google-explicit-constructor)

  Window* Get() const { return target_ ? *target_ : nullptr; }
  Window* operator->() const { return Get(); }
  explicit operator bool() const { return Get() != nullptr; }

 private:
  std::shared_ptr<Window*> target_;
};

/// A rectangle of the screen that paints itself and takes input. It shows while it and all its ancestors are visible
/// and the uppermost is a `TopLevelWindow`. Windows belong to the thread of the `WindowManager`. Handlers get points
/// in the window's own coordinates, and may run dialogs or destroy windows.
class Window {
 public:
  Window() = default;
  Window(const Window&) = delete;
  Window& operator=(const Window&) = delete;
  virtual ~Window();

  /// Borrows `child` and puts it in front of the others. Either may be destroyed first.
  void AddChild(Window& child);
  /// Makes a child that this window owns.
  template <class T, class... Arguments>
  T& MakeChild(Arguments&&... arguments) {
    auto child = std::make_unique<T>(std::forward<Arguments>(arguments)...);
    T& made = *child;
    owned_.push_back(std::move(child));
    AddChild(made);
    return made;
  }
  void RemoveFromParent();
  void BringToFront();
  Window* Parent() const { return parent_; }
  /// From back to front.
  const std::vector<Window*>& Children() const { return children_; }
  virtual TopLevelWindow* TopLevel();
  /// Whether `window` is this one or lies below it.
  bool Contains(const Window* window) const;
  /// The frontmost visible window at `point`, this one included.
  Window* WindowAt(Point point);

  /// In the parent's coordinates.
  const Rect& Bounds() const { return bounds_; }
  void SetBounds(const Rect& bounds);
  Rect ClientRect() const { return Rect::At({}, bounds_.GetSize()); }
  Rect ScreenRect() const { return Rect::At(ToScreen({}), bounds_.GetSize()); }
  int Width() const { return bounds_.width; }
  int Height() const { return bounds_.height; }
  Point ToScreen(Point point) const;
  Point FromScreen(Point point) const { return point - ToScreen({}); }
  /// What a layout should give it.
  virtual int PreferredWidth() const { return 0; }
  virtual int PreferredHeight(int /*width*/) const { return 0; }
  /// Has `OnLayout` run on this window and its ancestors before the next paint. Showing or hiding a window does so.
  void RequestLayout();
  /// Runs what `RequestLayout` has put off, here and below.
  void LayOutIfNeeded();

  bool IsVisible() const { return visible_; }
  void SetVisible(bool visible);
  /// A disabled window and its children take no input.
  bool IsEnabled() const { return enabled_; }
  void SetEnabled(bool enabled);
  /// Whether it and all its ancestors are visible and enabled.
  bool TakesInput() const;
  /// Fades the window with its children.
  void SetOpacity(uint8_t opacity);
  /// What it shows or, if it shows no text, what it is called.
  const std::u16string& Text() const { return text_; }
  virtual void SetText(std::u16string_view text);

  /// A focusable window gets the focus from the Tab and arrow keys in a dialog.
  bool IsFocusable() const { return focusable_; }
  void SetFocusable(bool focusable) { focusable_ = focusable; }
  /// Each top-level window remembers its own focus; that of the active one gets the keys.
  void SetFocus();
  bool HasFocus() const;

  /// Painting happens when the thread has nothing else to do. Whatever lies behind is painted first.
  void Invalidate() { Invalidate(ClientRect()); }
  void Invalidate(const Rect& area);
  /// Paints this window and its children; the origin of `context` is the parent's.
  void PaintTree(const DeviceContext& context);

 protected:
  virtual void OnPaint(const DeviceContext&) {}
  /// Paints over the children.
  virtual void OnPaintOverlay(const DeviceContext&) {}
  /// Places the children: called when the size has changed, and after `RequestLayout`.
  virtual void OnLayout() {}
  /// Whether the pen lands on this window at `point`, rather than on what is behind it.
  virtual bool HitTest(Point) const { return true; }

  // The window on which the pen goes down has it until `OnPointerUp` or `OnPointerCancel`, wherever it moves.
  virtual void OnPointerDown(Point) {}
  virtual void OnPointerMove(Point) {}
  virtual void OnPointerUp(Point) {}
  /// A menu, a dialog, a hold or a scrolling ancestor has taken the pen away.
  virtual void OnPointerCancel() {}
  /// Asked of the pressed window and then its ancestors when a press becomes a drag; the first to agree gets the pen.
  virtual bool TakesDrag(Point /*movement*/) const { return false; }

  // These pass on to the parent for as long as the answer is false.
  /// Tap-and-hold, or the right mouse button.
  virtual bool OnHold(Point) { return false; }
  /// Positive steps go towards the end of the content.
  virtual bool OnWheel(Point, int /*steps*/) { return false; }
  virtual bool OnKeyDown(const KeyEvent&) { return false; }
  virtual bool OnKeyUp(const KeyEvent&) { return false; }
  /// Typed text, never a control character.
  virtual bool OnCharacter(char16_t) { return false; }
  /// What an input method is composing; empty when it has finished. The result arrives as characters.
  virtual bool OnComposition(std::u16string_view) { return false; }

  /// `other` is the window that loses or gains the focus in return, if there is one.
  virtual void OnFocusChanged(bool /*gained*/, Window* /*other*/) {}
  /// `descendant` has gained the focus.
  virtual void OnFocusWithin(Window& /*descendant*/) {}

 private:
  friend class InputRouter;
  friend class TopLevelWindow;
  friend class WindowManager;
  friend class WindowRef;

  void GiveUpInput();

  std::shared_ptr<Window*> self_ = std::make_shared<Window*>(this);
  Window* parent_ = nullptr;
  std::vector<Window*> children_;
  std::vector<std::unique_ptr<Window>> owned_;
  Rect bounds_;
  std::u16string text_;
  uint8_t opacity_ = 255;
  bool visible_ = true;
  bool enabled_ = true;
  bool focusable_ = false;
  bool needs_layout_ = true;
};

}  // namespace torvi::platform
