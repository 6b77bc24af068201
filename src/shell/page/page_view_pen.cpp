// The page view's side of the pen: pans, flicks, taps and holds.
#include <cstdlib>
#include <utility>

#include "embedding/api/core.h"
#include "embedding/api/views.h"
#include "embedding/api/windows.h"
#include "platform/services/device_clock.h"
#include "platform/windows/theme.h"
#include "platform/windows/window_manager.h"
#include "shell/page/page_view.h"

namespace torvi {
namespace {

constexpr int kDoubleTapMs = 350;
/// How long a click holds the page's control down, so that the user sees it.
constexpr int kClickMs = 200;
constexpr float kWheelStepUnits = 40;

int64_t Now() { return platform::GetClock().TickMs(); }

}  // namespace

void PageView::SendPointer(ZupoPointerKind kind, Point point, ZupoButton button) {
  ZupoPointerInput(screen_.screen, kind, ZupoViewScreenToBuffer(window_, point), button);
}

void PageView::OnPointerDown(Point point) {
  WakePump();
  // The bars may come and go under the pen, so its track is kept in the screen's coordinates.
  press_point_ = last_point_ = ToScreen(point);
  tap_timer_.Stop();
  if (release_timer_.Stop()) ReleaseTap();
  press_stopped_glide_ = kinetic_.IsGliding();
  if (press_stopped_glide_) EndPan();
  // The pen goes elsewhere: letters typed next, as into a field it taps, are no access keys.
  access_keys_.Leave(window_);

  const Point in_document = ZupoViewScreenToDocument(window_, point);
  // A press with Ctrl, Shift or Alt held is the page's at once: it is no tap that a second one could make a zoom,
  // and the key may well be let go before a tap is delivered, as after a Ctrl press that zooms an SVG picture.
  const platform::KeyModifiers held = platform::WindowManager::Get().Modifiers();
  const bool modified = held.control || held.shift || held.alt;
  pen_ = field_.Contains(in_document) || popup_.Contains(in_document) || modified ? Pen::InPage : Pen::Pressed;
  // A selection starts only once the pen moves: a press that becomes a hold must select nothing, nor click.
  if (pen_ == Pen::InPage) SendPointer(ZupoPointerKind::Press, point);
  SetFocus();
  if (field_.Contains(in_document)) platform::WindowManager::Get().ShowInputPanel();
}

void PageView::OnPointerMove(Point point) {
  WakePump();
  const Point movement = ToScreen(point) - press_point_;
  if (pen_ == Pen::Pressed && std::max(std::abs(movement.x), std::abs(movement.y)) > metrics_.drag_threshold) {
    pending_tap_.reset();
    if (pen_selects_text_) {
      pen_ = Pen::InPage;
      SendPointer(ZupoPointerKind::Press, FromScreen(press_point_));
    } else {
      const Point on_screen = ToScreen(point);
      BeginPan(on_screen);
      return PanTo(on_screen);
    }
  }
  if (pen_ == Pen::Panning) PanTo(ToScreen(point));
  if (pen_ == Pen::InPage) SendPointer(ZupoPointerKind::Move, point);
}

void PageView::OnPointerUp(Point point) {
  WakePump();
  switch (std::exchange(pen_, Pen::Up)) {
    case Pen::Up: return;
    case Pen::InPage: return SendPointer(ZupoPointerKind::Release, point);
    case Pen::Pressed:
      if (pen_selects_text_) {
        SendPointer(ZupoPointerKind::Press, point);
        return SendPointer(ZupoPointerKind::Release, point);
      }
      if (!press_stopped_glide_) OnTap(FromScreen(press_point_));
      return;
    case Pen::Panning:
      kinetic_.Release(Now());
      if (!kinetic_.IsGliding()) EndPan();
      return;
  }
}

void PageView::OnPointerCancel() {
  WakePump();
  tap_timer_.Stop();
  pending_tap_.reset();
  const Pen pen = std::exchange(pen_, Pen::Up);
  if (pen == Pen::Panning) EndPan();
  if (pen == Pen::InPage) SendPointer(ZupoPointerKind::Release, FromScreen(press_point_));
}

bool PageView::OnHold(Point point) {
  WakePump();
  if (pen_ == Pen::Panning) return false;
  OnPointerCancel();
  SetFocus();
  SendPointer(ZupoPointerKind::Move, point);
  SendPointer(ZupoPointerKind::Press, point, ZupoButton::Right);
  SendPointer(ZupoPointerKind::Release, point, ZupoButton::Right);
  return true;
}

bool PageView::OnWheel(Point point, int steps) {
  WakePump();
  if (pen_ != Pen::Up) return true;
  if (popup_.Contains(ZupoViewScreenToDocument(window_, point))) {
    ZupoScreenWheelInput(screen_.screen, ZupoViewScreenToBuffer(window_, point), steps);
    return true;
  }
  if (kinetic_.IsGliding()) EndPan();
  const int distance = -steps * platform::theme::Units(kWheelStepUnits);
  ZupoViewPanBy(window_, platform::WindowManager::Get().Modifiers().shift ? Point{distance, 0} : Point{0, distance});
  ZupoViewEndPan(window_);
  Pump();
  return true;
}

void PageView::BeginPan(Point point) {
  pen_ = Pen::Panning;
  pans_sideways_ = std::abs(point.y - press_point_.y) <= metrics_.drag_threshold;
  kinetic_.Stop();
  CoreUserActivityBegin();
  if (!editing_) platform::WindowManager::Get().HideInputPanel();
  if (on_pan_start) on_pan_start();
}

void PageView::PanTo(Point point) {
  if (std::abs(point.x - press_point_.x) >= metrics_.axis_lock_threshold) pans_sideways_ = true;
  Point movement = point - std::exchange(last_point_, point);
  if (!pans_sideways_) movement.x = 0;
  if (!ZupoViewPanBy(window_, movement)) return;
  kinetic_.Track(movement, Now());
  Pump();
}

void PageView::Glide() {
  // A step of a pixel or two may be too small to show at a high zoom, and says nothing of the page's edge.
  constexpr int kTellingStep = 5;
  const Point step = kinetic_.Step(Now());
  const bool moved = ZupoViewPanBy(window_, step);
  if (!kinetic_.IsGliding() || (!moved && std::abs(step.x) + std::abs(step.y) >= kTellingStep)) EndPan();
}

void PageView::EndPan() {
  kinetic_.Stop();
  CoreUserActivityEnd();
  ZupoViewEndPan(window_);
}

void PageView::OnTap(Point point) {
  const Point in_document = ZupoViewScreenToDocument(window_, point);
  if (std::exchange(pending_tap_, std::nullopt)) {
    ZupoViewZoom(window_, ZupoZoom::DoubleTap, in_document);
    return Pump();
  }
  // The move has the engine work out what a second tap would zoom to; until then that is the point itself.
  ZupoViewSetFocusRects(window_, Rect::At(in_document, {1, 1}).Inset(-1), {});
  SendPointer(ZupoPointerKind::Move, point);
  pending_tap_ = in_document;
  tap_timer_.Start(double_tap_zooms_ ? kDoubleTapMs : 0);
}

void PageView::FinishTap() {
  if (tap_timer_.Stop() && pending_tap_) PressTap();
  if (release_timer_.Stop()) ReleaseTap();
}

/// The view may have moved since the tap.
Point PageView::DocumentToView(Point point) const {
  const Rect view = ZupoViewGetViewRect(window_);
  return ZupoScalePoint(view.GetSize(), viewport_, point - view.Origin());
}

void PageView::PressTap() {
  pressed_tap_ = *std::exchange(pending_tap_, std::nullopt);
  SendPointer(ZupoPointerKind::Press, DocumentToView(pressed_tap_));
  release_timer_.Start(kClickMs);
}

void PageView::ReleaseTap() { SendPointer(ZupoPointerKind::Release, DocumentToView(pressed_tap_)); }

}  // namespace torvi
