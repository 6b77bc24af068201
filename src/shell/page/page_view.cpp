/*
 * Shows one tab's page by scaling a piece of an off-screen buffer, which the engine paints, to the
 * window. Calls and events that may move the view wake the pump; it advances glide and view, and
 * asks for a paint when one is due. The engine's answer comes back through HandleEvent to
 * OnScreenUpdated, which invalidates what changed for OnPaint. Buffer coordinates hold only for
 * the current scroll and scale, so the text field and popup are kept in document coordinates.
 */
#include "shell/page/page_view.h"

#include <algorithm>
#include <utility>

#include "embedding/api/settings.h"
#include "embedding/api/views.h"
#include "embedding/api/windows.h"
#include "foundation/arithmetic.h"
#include "foundation/status.h"
#include "platform/services/device_clock.h"
#include "platform/windows/theme.h"
#include "platform/windows/window_manager.h"
#include "shell/framework/skin_image_set.h"
#include "shell/page/checkerboard.h"

namespace torvi {
namespace {

using platform::WindowManager;
namespace theme = platform::theme;

constexpr int kBufferWidth = 960;
constexpr int kDefaultReferenceWidth = 800;
constexpr int kLeastReferenceWidth = 160;
constexpr int kMovingPumpMs = 16;
constexpr int kRestingPumpMs = 40;
constexpr int kLoadingPaintIntervalMs = 200;
constexpr int kScrollBarLingerMs = 1000;
constexpr int kMaxZoomPercent = 500;

/// Holds the screen either way round, with room to pan in.
Size BufferSizeFor(Size screen) {
  const int shorter = std::min(screen.width, screen.height);
  const int longer = std::max(screen.width, screen.height);
  // A 480 by 800 screen gets a buffer of 960 by 1600, which also holds it turned to 800 by 480.
  const int width = std::max(kBufferWidth, longer);
  return {width, width * longer / shorter};
}

int Scale(int value, int numerator, int denominator) {
  // The product is taken in 64 bits so that it cannot overflow before the division. A zero
  // denominator, as from an empty view, gives 0.
  return denominator == 0 ? 0 : SaturateCast<int>(int64_t{value} * numerator / denominator);
}

}  // namespace

PageView::PageView()
    : screen_(ZupoDibScreenCreate(BufferSizeFor(WindowManager::Get().ScreenSize()), ZupoPixelFormat::Rgb565)),
      viewport_(WindowManager::Get().WorkArea().GetSize()),
      metrics_(PanMetrics::ForScreen(LayoutMetrics::OfDevice())) {
  int reference_width = ZupoGetSetting(ZupoSetting::VirtualScreenWidth);
  if (reference_width < kLeastReferenceWidth) reference_width = kDefaultReferenceWidth;
  if (!ZupoScreenAttach(screen_.screen, viewport_, reference_width)) RaiseError(STATUS_ERROR);
  AddChild(vertical_bar_);
  AddChild(horizontal_bar_);
  AddChild(progress_);
  progress_.SetPictures(LoadSkinBitmap("Progress Bar Fullscreen"), LoadSkinBitmap("Progress Bar FS Background"));
  HideScrollBars();
  WakePump();
}

PageView::~PageView() { ZupoScreenDestroy(screen_.screen); }

// What belongs to the old page (gesture, glide, text input, access-key mode) is ended while
// window_ still names it. painted_window_ stays as it is until the new page's first paint arrives,
// so OnPaint goes on matching the buffer with the page that is in it.
void PageView::ShowTab(ZupoWindow window) {
  WakePump();
  OnPointerCancel();
  if (kinetic_.IsGliding()) EndPan();
  EndTextInput();
  HideScrollBars();
  popup_ = {};
  // The keys were those of the page that goes out of sight.
  if (window_ != window && window_ != ZupoWindow::None) access_keys_.Leave(window_);
  window_ = window;
  ZupoViewInvalidate(screen_.screen, BufferBounds());
  paint_wanted_ = true;
}

void PageView::Place(const Rect& bounds) {
  WakePump();
  SetBounds(bounds);
  const int top = ScreenRect().y;
  // The shift is the old top minus the new one: an edge that drops from 0 to 40 pans by -40. The
  // new top can be read only after SetBounds.
  const int shift = std::exchange(screen_top_, top) - top;
  // The start of the page is never pushed under a bar.
  if (shift == 0 || ZupoViewGetViewRect(window_).y == 0) return;
  ZupoViewPanBy(window_, {0, shift});
  if (!IsMoving()) ZupoViewEndPan(window_);
}

void PageView::OnLayout() {
  WakePump();
  // The vertical bar comes first; the horizontal one stops short of it.
  const Rect frame = ClientRect().Inset(theme::Units(1.5f));
  vertical_bar_.SetTrackLength(frame.height);
  if (!vertical_bar_.Create(frame)) vertical_bar_.SetShown(false);
  horizontal_bar_.SetTrackLength(frame.width - vertical_bar_.Thickness());
  if (!horizontal_bar_.Create(frame)) horizontal_bar_.SetShown(false);
  const int progress_height = progress_.PreferredHeight(Width());
  progress_.SetBounds({0, Height() - progress_height, Width(), progress_height});
  // This comes last because GetViewRect depends on which bars were created and how thick they are.
  FollowViewRect();
}

void PageView::FollowViewRect() {
  const Size viewport = GetViewRect().GetSize();
  // An empty size returns before the exchange, so viewport_ keeps its last usable size for the
  // scaling. A changed size may leave the field being edited out of view, hence the reveal.
  if (viewport.IsEmpty() || std::exchange(viewport_, viewport) == viewport) return;
  ZupoScreenSetViewport(viewport_);
  RevealField();
}

Rect PageView::GetViewRect() const {
  // A frameset's frames share the whole page area: at the overview there is nothing past them for a bar to show, and
  // the strip kept for one would stay empty.
  const bool bars_take_room = !document_.is_frameset;
  const auto room = [bars_take_room](const SkinnedScrollBar& bar) {
    // The bar's strip is a fifth wider than the bar: a thickness of 10 takes 12 pixels.
    return bars_take_room && bar.IsCreated() ? bar.Thickness() * 12 / 10 : 0;
  };
  const Rect client = ClientRect();
  return Rect::FromEdges(client.x, client.y, client.Right() - room(vertical_bar_),
                         client.Bottom() - room(horizontal_bar_));
}

bool PageView::HandleEvent(const ZupoEvent& event) {
  // The engine may have moved the view as well.
  WakePump();
  switch (event.code) {
    case ZUPO_EVENT_VIEW_NEEDS_PAINT:
      // The wish is kept in a flag, so if no paint is due yet, a later round of the pump asks
      // again.
      paint_wanted_ = true;
      RequestPaintIfDue();
      return true;
    case ZUPO_EVENT_SCREEN_UPDATED: OnScreenUpdated(event.Get<ZupoScreenUpdate>()); return true;
    case ZUPO_EVENT_TEXT_INPUT_BEGIN: BeginTextInput(event.Get<ZupoTextInput>()); return true;
    case ZUPO_EVENT_TEXT_INPUT_UPDATE:
      if (editing_) field_ = BufferToDocument(event.Get<ZupoTextInput>().field);
      return true;
    case ZUPO_EVENT_TEXT_INPUT_END: EndTextInput(); return true;
    case ZUPO_EVENT_POPUP_OPENED:
      popup_ = BufferToDocument(event.Get<Rect>());
      if (on_popup_changed) on_popup_changed();
      return true;
    case ZUPO_EVENT_POPUP_CLOSED:
      popup_ = {};
      if (on_popup_changed) on_popup_changed();
      return true;
    // A page that changes by itself, through a script or a timer, ends the mode.
    case ZUPO_EVENT_URL_CHANGED:
    case ZUPO_EVENT_LOADING_FINISHED:
      // False is returned even though the event was used here, so the result does not mean that
      // the view ignored it.
      if (event.window == window_) access_keys_.FollowMode(window_);
      return false;
    default: return false;
  }
}

void PageView::Pump() {
  if (kinetic_.IsGliding()) Glide();
  if (ZupoViewTick(window_)) {
    UpdateScrollBars();
    Invalidate();
  }
  zooming_ = IsZooming(ZupoViewGetState(window_));
  RequestPaintIfDue();
  // At rest nothing is looked at again until an input or an engine event wakes the pump: each wake-up costs the
  // handheld's battery.
  if (IsMoving())
    pump_timer_.Start(kMovingPumpMs);
  else if (loading_ || paint_wanted_ || paint_in_flight_ || ZupoViewIsEngineDriven(window_))
    pump_timer_.Start(kRestingPumpMs);
}

void PageView::WakePump() {
  // A timer already running is left alone, so a stream of events cannot keep putting off the next
  // round.
  if (!pump_timer_.IsRunning()) pump_timer_.Start(0);
}

void PageView::RequestPaintIfDue() {
  if (paint_in_flight_) return;
  const int64_t now = platform::GetClock().TickMs();
  // While loading, paints may be asked for during movement but must be more than 200 ms apart;
  // otherwise they wait until movement ends. A view driven by the engine skips both this test and
  // the wish.
  const bool may_paint = loading_ ? now - last_paint_request_ms_ > kLoadingPaintIntervalMs : !IsMoving();
  if (!ZupoViewIsEngineDriven(window_) && !(paint_wanted_ && may_paint)) return;
  // The flags change before the call, so an answer or a new wish that arrives during it is not
  // overwritten. Only OnScreenUpdated clears paint_in_flight_, and until then no second paint is
  // requested.
  paint_in_flight_ = true;
  paint_wanted_ = false;
  last_paint_request_ms_ = now;
  ZupoViewPaint(screen_.screen);
}

void PageView::OnScreenUpdated(const ZupoScreenUpdate& update) {
  if (!std::exchange(paint_in_flight_, false)) return;
  painted_window_ = update.window;
  // The new document state must be stored before FollowViewRect, because GetViewRect reads
  // is_frameset from it.
  const bool was_frameset = std::exchange(document_, update.document).is_frameset;
  if (document_.is_frameset != was_frameset) FollowViewRect();
  const bool view_changed = ZupoViewSetDocumentState(update.window, update.document);
  const Rect shown = ZupoViewGetBufferRect(update.window);
  // Changed areas are in buffer pixels and match client pixels only when the view is shown
  // unscaled; otherwise everything is redrawn. Unscaled, an area at x 130 with the view starting
  // at 100 lands at client x 30.
  if (view_changed || (!update.changed.empty() && shown.GetSize() != viewport_)) return Invalidate();
  for (const Rect& area : update.changed) Invalidate(area.Offset(-shown.Origin()).Intersection(ClientRect()));
}

platform::SurfaceView PageView::Painted() const {
  return {screen_.pixels.Row<uint16_t>(0), screen_.pixels.size,
          screen_.pixels.stride / static_cast<int>(sizeof(uint16_t))};
}

void PageView::OnPaint(const platform::DeviceContext& context) {
  const Rect shown = ZupoViewGetBufferRect(painted_window_);
  if (shown.IsEmpty()) return context.Fill(ClientRect(), theme::kSurface);
  // The strip beside the view, under the scroll bars, goes on with what the engine painted past the view's edges, at
  // the view's scale, rather than standing empty.
  const Rect source = {shown.x, shown.y, Scale(Width(), shown.width, viewport_.width),
                       Scale(Height(), shown.height, viewport_.height)};
  // The checkerboard fills the whole client area, so it has to go down before the page's pixels.
  if (!BufferBounds().Contains(source)) PaintUnrendered(context, source);
  context.Blit(Painted(), source, ClientRect());
  const int thickness = std::max(2, theme::Units(0.25f));
  for (const Rect& box : held_link_) {
    const Rect framed = BufferToClient(box).Inset(-thickness).Intersection(ClientRect());
    if (!framed.IsEmpty()) context.FrameRounded(framed, 2 * thickness, thickness, theme::kAccent);
  }
}

void PageView::SetHeldLink(std::vector<Rect> boxes) {
  // The old boxes are invalidated before they are replaced, or their frames would stay on screen.
  // The areas are grown because OnPaint draws the frame outside the box.
  for (const Rect& box : held_link_) Invalidate(BufferToClient(box).Inset(-theme::Units(1)));
  held_link_ = std::move(boxes);
  for (const Rect& box : held_link_) Invalidate(BufferToClient(box).Inset(-theme::Units(1)));
}

Rect PageView::BufferToClient(const Rect& rect) const {
  const Rect shown = ZupoViewGetBufferRect(window_);
  const auto x = [&](int value) { return Scale(value - shown.x, viewport_.width, shown.width); };
  const auto y = [&](int value) { return Scale(value - shown.y, viewport_.height, shown.height); };
  // Edges are scaled rather than sizes, so boxes that touch in the buffer still touch after
  // rounding.
  return Rect::FromEdges(x(rect.x), y(rect.y), x(rect.Right()), y(rect.Bottom()));
}

/// A checkerboard that moves with the page stands for what the engine has not painted yet.
void PageView::PaintUnrendered(const platform::DeviceContext& context, const Rect& source) const {
  // The scroll position is in document units and is brought to buffer pixels first: 300 at a scale
  // of 50 counts as 150. During a zoom the pattern stands still.
  const Point offset = zooming_ ? Point{}
                                : source.Origin() + Point{Scale(document_.scroll.x, document_.scale, 100),
                                                          Scale(document_.scroll.y, document_.scale, 100)};
  PaintCheckerboard(context, ClientRect(), offset, document_.scale);
}

void PageView::UpdateScrollBars() {
  const Rect view = ZupoViewGetViewRect(window_);
  vertical_bar_.SetTotalSize(document_.size.height);
  vertical_bar_.SetPosition(view.y, view.height);
  horizontal_bar_.SetTotalSize(document_.size.width);
  horizontal_bar_.SetPosition(view.x, view.width);
  // The view is recorded even during a zoom, so the zoom's own movement does not bring up the bars
  // afterwards. Each later move restarts the timer, and the bars stay for a second after the last
  // one.
  if (std::exchange(last_view_, view).Origin() == view.Origin() || zooming_) return;
  vertical_bar_.SetShown(true);
  horizontal_bar_.SetShown(!loading_);
  scroll_bar_timer_.Start(kScrollBarLingerMs);
}

void PageView::HideScrollBars() {
  // While the page still moves, hiding is put off by another second.
  if (IsMoving()) return scroll_bar_timer_.Start(kScrollBarLingerMs);
  vertical_bar_.SetShown(false);
  horizontal_bar_.SetShown(false);
}

Point PageView::BufferToScreen(Point point) const {
  const Rect shown = ZupoViewGetBufferRect(window_);
  return ToScreen({Scale(point.x - shown.x, viewport_.width, shown.width),
                   Scale(point.y - shown.y, viewport_.height, shown.height)});
}

Rect PageView::BufferToDocument(const Rect& rect) const {
  // At a scale of 50 and a scroll of 300, buffer x 60 becomes 60 * 100 / 50 + 300 = 420.
  // RevealField goes the opposite way with the scroll and scale of its own moment.
  return ZupoScaleRect({document_.scale, document_.scale}, {100, 100}, rect).Offset(document_.scroll);
}

void PageView::ZoomIn() {
  WakePump();
  if (ZupoViewGetZoomPercent(window_) < kMaxZoomPercent) ZupoViewZoom(window_, ZupoZoom::StepIn);
}

void PageView::ZoomOut() {
  WakePump();
  ZupoViewZoom(window_, ZupoZoom::StepOut);
}

void PageView::BeginTextInput(const ZupoTextInput& input) {
  // A page that focuses a field of its own must not take the keyboard from the address field.
  field_ = BufferToDocument(input.field);
  // This is set even without focus, so that later updates still keep the field's place current.
  editing_ = true;
  if (!HasFocus()) return;
  WindowManager::Get().ShowInputPanel();
  RevealField();
}

void PageView::EndTextInput() {
  field_ = {};
  // The exchange comes first so that editing ends even without focus. The panel is hidden only if
  // this view was editing and has the focus, which leaves it up for another control's use.
  if (std::exchange(editing_, false) && HasFocus()) WindowManager::Get().HideInputPanel();
}

void PageView::RevealField() {
  if (field_.IsEmpty()) return;
  const Rect in_buffer =
      ZupoScaleRect({100, 100}, {document_.scale, document_.scale}, field_.Offset(-document_.scroll));
  // The negative inset grows the rectangle, so the field is shown with a gap around it.
  ZupoViewShowLayoutRect(window_, in_buffer.Inset(-theme::Gap()));
}

}  // namespace torvi
