#pragma once

#include <functional>
#include <optional>

#include "embedding/api/events.h"
#include "embedding/api/screens.h"
#include "platform/gdi/surface.h"
#include "platform/windows/window.h"
#include "platform/windows/window_timer.h"
#include "shell/chrome/skinned_scroll_bar.h"
#include "shell/page/access_key_prompt.h"
#include "shell/page/kinetic_scroll.h"
#include "shell/page/load_progress_bar.h"

namespace torvi {

/// Shows the current tab and turns the pen and the keys into pans, zooms and input for it.
///
/// The engine paints a part of the document that is larger than the screen into a buffer. This window draws from its
/// own copy of that, so it follows the pen without ever waiting for the engine.
class PageView : public platform::Window {
 public:
  /// Raises when the engine cannot make the buffer.
  PageView();
  /// After the tabs have gone.
  ~PageView() override;

  ZupoScreen GetScreen() const { return screen_.screen; }
  /// The rectangle that each tab has in the buffer.
  Rect BufferBounds() const { return Rect::At({}, screen_.pixels.size); }
  /// The part of this window that the page is laid out and zoomed for: all of it less a little more than the scroll
  /// bars along its right and bottom edges, so that a bar never covers what the page keeps at an edge.
  Rect GetViewRect() const;
  /// Sets its bounds so that the page stands still when a bar comes or goes above it.
  void Place(const Rect& bounds);
  void ShowTab(ZupoWindow window);
  /// The current tab's loading paces the paints.
  void SetLoading(bool loading) {
    loading_ = loading;
    WakePump();
  }
  LoadProgressBar& Progress() { return progress_; }
  /// True for the events that are about painting and text input.
  bool HandleEvent(const ZupoEvent& event);
  /// Where a pixel of the buffer is on the device's screen.
  Point BufferToScreen(Point point) const;
  /// Frames the boxes of a link, in buffer pixels, while its menu is open; an empty list takes the frame away.
  void SetHeldLink(std::vector<Rect> boxes);

  /// Whether the page is being panned, glides or zooms.
  bool IsMoving() const { return pen_ == Pen::Panning || kinetic_.IsGliding() || zooming_; }
  bool IsEditing() const { return editing_; }
  /// While this is on, a drag goes to the page instead of panning it.
  void SetPenSelectsText(bool on) { pen_selects_text_ = on; }
  bool PenSelectsText() const { return pen_selects_text_; }
  /// Without it a tap is a click at once, because no second one can make it a zoom.
  void SetDoubleTapZooms(bool on) { double_tap_zooms_ = on; }
  /// Delivers a tap that still waits to see whether a second one follows, so that a command given now comes after it.
  void FinishTap();
  void ZoomIn();
  void ZoomOut();

  std::function<void()> on_pan_start;
  /// The Backspace key was pressed outside a text field.
  std::function<void()> on_back_key;
  /// A list or another pop-up of the page has opened or closed.
  std::function<void()> on_popup_changed;
  bool HasPopup() const { return !popup_.IsEmpty(); }

 protected:
  void OnLayout() override;
  void OnPaint(const platform::DeviceContext& context) override;
  void OnPointerDown(Point point) override;
  void OnPointerMove(Point point) override;
  void OnPointerUp(Point point) override;
  void OnPointerCancel() override;
  bool OnHold(Point point) override;
  bool OnWheel(Point point, int steps) override;
  bool OnKeyDown(const platform::KeyEvent& event) override;
  bool OnKeyUp(const platform::KeyEvent& event) override;
  bool OnCharacter(char16_t character) override;
  bool OnComposition(std::u16string_view text) override;

 private:
  enum class Pen {
    Up,
    Pressed,  ///< It may yet become a tap, a hold or a pan.
    Panning,
    InPage,  ///< The page has it.
  };

  /// Moves whatever is moving, and asks the engine to paint when that is due.
  void Pump();
  /// Runs the pump soon, unless it is running already.
  void WakePump();
  void RequestPaintIfDue();
  void OnScreenUpdated(const ZupoScreenUpdate& update);
  /// The screen's pixels change only while a paint that this view asked for runs, so they are shown as they are.
  platform::SurfaceView Painted() const;
  void PaintUnrendered(const platform::DeviceContext& context, const Rect& source) const;
  void UpdateScrollBars();
  void HideScrollBars();
  Rect BufferToDocument(const Rect& rect) const;
  Rect BufferToClient(const Rect& rect) const;
  void BeginTextInput(const ZupoTextInput& input);
  void EndTextInput();
  void RevealField();
  /// Hands the view rectangle's size to the screen when it changed.
  void FollowViewRect();

  void SendPointer(ZupoPointerKind kind, Point point, ZupoButton button = ZupoButton::Left);
  void BeginPan(Point point);
  void PanTo(Point point);
  void Glide();
  void EndPan();
  void OnTap(Point point);
  Point DocumentToView(Point point) const;
  void PressTap();
  void ReleaseTap();
  void OnActionKeyUp();
  void SendEnter();

  ZupoDibScreen screen_;
  ZupoWindow window_ = ZupoWindow::None;
  ZupoWindow painted_window_ = ZupoWindow::None;  // The tab that the screen's pixels show.
  ZupoDocumentState document_;
  Size viewport_;
  int screen_top_ = 0;
  Rect last_view_;
  int64_t last_paint_request_ms_ = 0;
  bool paint_wanted_ = true;
  bool paint_in_flight_ = false;
  bool loading_ = false;
  bool zooming_ = false;

  SkinnedScrollBar vertical_bar_{SkinnedScrollBar::Orientation::Vertical};
  SkinnedScrollBar horizontal_bar_{SkinnedScrollBar::Orientation::Horizontal};
  LoadProgressBar progress_;

  // In document units. A press in one of these is the page's at once.
  Rect field_;
  Rect popup_;
  bool editing_ = false;
  AccessKeyPrompt access_keys_;
  std::vector<Rect> held_link_;

  const PanMetrics metrics_;
  KineticScroll kinetic_{metrics_};
  Pen pen_ = Pen::Up;
  Point press_point_;
  Point last_point_;
  bool pans_sideways_ = false;
  bool press_stopped_glide_ = false;
  bool pen_selects_text_ = false;
  bool double_tap_zooms_ = true;
  // In document units.
  std::optional<Point> pending_tap_;
  Point pressed_tap_;
  bool function_key_down_ = false;

  platform::WindowTimer pump_timer_{[this] { Pump(); }};
  platform::WindowTimer scroll_bar_timer_{[this] { HideScrollBars(); }};
  platform::WindowTimer tap_timer_{[this] { PressTap(); }};
  platform::WindowTimer release_timer_{[this] { ReleaseTap(); }};
  platform::WindowTimer action_key_timer_{[this] { SendEnter(); }};
};

}  // namespace torvi
