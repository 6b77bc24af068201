/*
 * Runs the message loop and owns the frame buffer, the stack of top-level windows and the focus.
 * Input is posted as tasks, which the loop runs in turn with timers, window messages and updates.
 * An update announces the focus, lays out, then paints the damaged area and presents it. The stack
 * runs from back to front with all overlays at its end, and the active window, the title and the
 * work area are derived from it. Since handlers may change the stack, loops that call them walk a
 * copy made of WindowRefs.
 */
#include "platform/windows/window_manager.h"

#include <algorithm>
#include <atomic>
#include <ranges>

#include "platform/controls/input_panel_window.h"
#include "platform/controls/notification.h"
#include "platform/kernel/message_window.h"
#include "platform/services/device_clock.h"
#include "platform/windows/input_router.h"
#include "platform/windows/theme.h"
#include "platform/windows/title_bar.h"

namespace torvi::platform {
namespace {

using Kind = TopLevelWindow::Kind;

/// A flood of tasks may hold up timers and painting for no longer than this, and the main loop paints no more often.
constexpr int kFrameMs = 16;

std::atomic<WindowManager*> instance = nullptr;

bool IsOverlay(const TopLevelWindow* window) { return window->GetKind() == Kind::Overlay; }

/// Controls without words of their own are found by their names.
void ListNames(Window& window, const Rect& clip, std::vector<ScreenText>& texts) {
  // The visible area shrinks on the way down, so a control scrolled out of its parent is left out
  // along with its children.
  const Rect area = window.ScreenRect().Intersection(clip);
  if (!window.IsVisible() || area.IsEmpty()) return;
  if (window.Parent() && !window.Text().empty()) texts.push_back({window.Text(), area});
  for (Window* child : window.Children()) ListNames(*child, area, texts);
}

}  // namespace

WindowManager::WindowManager(ScreenDisplay& display, Size screen) : display_(display), frame_buffer_(screen) {
  // Must come first, for the windows made below reach the manager through it.
  instance = this;
  router_ = std::make_unique<InputRouter>(*this);
  title_bar_ = std::make_unique<TitleBar>();
  input_panel_ = std::make_unique<InputPanelWindow>();
  bubble_ = std::make_unique<NotificationBubble>();
  title_bar_->Show();
  Invalidate(Rect::At({}, screen));
  // Connected last, so that no event arrives before the router and the windows exist.
  display_.SetEventSink([this](DisplayEvent event) { PostInput(std::move(event)); });
}

WindowManager::~WindowManager() {
  display_.SetEventSink({});
  stack_.clear();
  // Marked hidden directly, which makes the Hide in their destructors do nothing; it would
  // otherwise call on a manager that is already gone.
  for (TopLevelWindow* own :
       std::initializer_list<TopLevelWindow*>{title_bar_.get(), input_panel_.get(), bubble_.get()})
    own->visible_ = false;
  instance = nullptr;
}

WindowManager* WindowManager::TryGet() { return instance; }

int WindowManager::Run() {
  Loop([] { return false; }, /*paced=*/true);
  // Loop can only return here once an exit code is set. Taking the code out lets Run be called
  // again.
  return *std::exchange(exit_code_, std::nullopt);
}

bool WindowManager::RunUntil(const std::function<bool()>& is_done) { return Loop(is_done, /*paced=*/false); }

bool WindowManager::Loop(const std::function<bool()>& is_done, bool paced) {
  while (!is_done()) {
    // The code stays set, so every nested loop ends in turn until Run takes it.
    if (exit_code_) return false;
    if (RunOneStep(paced)) continue;
    std::optional<int> wait = WindowTimer::TimeUntilNext();
    // Sleeps until whichever is due first: with a timer in 40 ms and a paint in 9 ms, for 9 ms.
    if (const std::optional<int> paint = paced ? TimeUntilPaint() : std::nullopt)
      wait = std::min(wait.value_or(*paint), *paint);
    WaitForEventOrMessage(&wake_, wait.value_or(kWaitForever));
  }
  return true;
}

void WindowManager::RunUntilIdle() {
  while (RunOneStep()) {
  }
}

bool WindowManager::RunOneStep(bool paced) {
  const int64_t now = GetClock().TickMs();
  // Within 16 ms of the last frame, tasks and messages go first. After that, a timer and the
  // update get their turn even if more tasks wait.
  if (now - last_frame_ms_ < kFrameMs && (RunNextTask() || DispatchWindowMessage())) return true;
  // Two timers do not fire in a row without an update between them, so a busy timer cannot hold up
  // painting.
  if (!timer_fired_last_ && WindowTimer::FireNext()) return timer_fired_last_ = true;
  Update(paced);
  last_frame_ms_ = GetClock().TickMs();
  // After a timer the answer is true even without further work, so that the caller looks for the
  // next due timer before it sleeps.
  return std::exchange(timer_fired_last_, false) || RunNextTask() || DispatchWindowMessage();
}

bool WindowManager::RunNextTask() {
  std::function<void()> task;
  {
    const std::lock_guard lock(tasks_mutex_);
    if (tasks_.empty()) return false;
    task = std::move(tasks_.front());
    tasks_.pop_front();
  }
  // Run without the lock, since a task may post others or start a nested loop.
  task();
  return true;
}

void WindowManager::Quit(int exit_code) { exit_code_ = exit_code; }

void WindowManager::Post(std::function<void()> task) {
  const std::lock_guard lock(tasks_mutex_);
  tasks_.push_back(std::move(task));
  wake_.Set();
}

void WindowManager::PostInput(DisplayEvent event) {
  // Laid out first, so that the event meets windows where they now belong.
  Post([this, event = std::move(event)] {
    LayOut();
    router_->Route(event);
  });
}

// Runs the handlers before it returns and, unlike PostInput, does not lay out first.
void WindowManager::RouteInput(const DisplayEvent& event) { router_->Route(event); }

// On a 240 by 320 screen with a title bar of 20 and a panel of 80 pixels, it reaches from 20 to
// 240.
Rect WindowManager::WorkArea() const {
  const Size screen = ScreenSize();
  return Rect::FromEdges(0, title_bar_->IsVisible() ? theme::TitleBarHeight() : 0, screen.width,
                         screen.height - InputPanelRect().height);
}

void WindowManager::SetRotated(bool rotated) {
  if (std::exchange(rotated_, rotated) == rotated) return;
  router_->CancelPress();
  frame_buffer_ = Surface({ScreenSize().height, ScreenSize().width});
  // Replaces the old damage, which was measured on the screen before it turned.
  dirty_ = Rect::At({}, ScreenSize());
  ArrangeScreen();
}

void WindowManager::Invalidate(const Rect& area) {
  dirty_ = dirty_.Union(area.Intersection(Rect::At({}, ScreenSize())));
}

void WindowManager::LayOut() {
  // A layout may show or hide windows, which asks for one more.
  for (int pass = 0; pass < 2; ++pass) {
    for (const WindowRef& window : CopyStack()) {
      if (window) window->LayOutIfNeeded();
    }
  }
}

void WindowManager::Update() { Update(/*paced=*/false); }

void WindowManager::Update(bool paced) {
  // Comes before the layout, because focus handlers may change what has to be laid out.
  AnnounceFocus();
  LayOut();
  if (dirty_.IsEmpty() || (paced && TimeUntilPaint() != 0)) return;
  last_painted_ms_ = GetClock().TickMs();
  // Emptied before painting, so that whatever a paint handler invalidates is kept for the next
  // frame.
  const Rect area = std::exchange(dirty_, {});
  const DeviceContext context = DeviceContext(frame_buffer_.View()).ClippedTo(area);
  TopLevelWindow* page = FrontPage();
  if (!page || !page->Bounds().Contains(area)) context.Fill(area, theme::kChrome);
  // Pages are opaque, so painting starts at the frontmost one; without a page, it starts at the
  // bottom of the stack.
  for (size_t i = page ? std::ranges::find(stack_, page) - stack_.begin() : 0; i < stack_.size(); ++i)
    stack_[i]->PaintTree(context);
  display_.Present(frame_buffer_.View(), area);
  if (!dirty_.IsEmpty()) wake_.Set();
}

std::optional<int> WindowManager::TimeUntilPaint() const {
  if (dirty_.IsEmpty()) return std::nullopt;
  // If the last paint was at 1000 and it is now 1005, 11 ms remain. An overdue paint gives 0.
  return static_cast<int>(std::clamp<int64_t>(last_painted_ms_ + kFrameMs - GetClock().TickMs(), 0, kFrameMs));
}

void WindowManager::PresentAgain() { display_.Present(frame_buffer_.View(), Rect::At({}, ScreenSize())); }

const Surface& WindowManager::Screenshot() {
  Update();
  return frame_buffer_;
}

std::vector<ScreenText> WindowManager::ListScreenText() {
  Update();
  std::vector<ScreenText> texts;
  const DeviceContext::TextObserver observer = [&](std::u16string_view text, const Rect& area) {
    texts.push_back({std::u16string(text), area});
  };
  // The windows are painted again onto a surface that is thrown away, just to let the observer
  // hear each text drawn. Windows behind the active one are skipped.
  Surface scratch(ScreenSize());
  for (TopLevelWindow* window : stack_) {
    if (window != ActiveWindow() && !IsOverlay(window)) continue;
    window->PaintTree(DeviceContext(scratch.View(), &observer));
    ListNames(*window, window->Bounds(), texts);
  }
  return texts;
}

// The window just below the first overlay, or the last one if there are no overlays. Null when the
// stack holds nothing else.
TopLevelWindow* WindowManager::ActiveWindow() const {
  const auto overlays = std::ranges::find_if(stack_, IsOverlay);
  return overlays == stack_.begin() ? nullptr : overlays[-1];
}

TopLevelWindow* WindowManager::FrontPage() const {
  for (TopLevelWindow* window : stack_ | std::views::reverse) {
    if (window->GetKind() == Kind::Page) return window;
  }
  return nullptr;
}

std::vector<WindowRef> WindowManager::CopyStack() const { return {stack_.begin(), stack_.end()}; }

// Moves a window to the front of its layer or takes it out. Showing a popup over a page and the
// title bar gives page, popup, title bar. Overlays return early, as they do not affect activation;
// this also lets ArrangeScreen show or hide the title bar without coming back here.
void WindowManager::Restack(TopLevelWindow& window, bool shown) {
  const WindowRef was_active = ActiveWindow();
  std::erase(stack_, &window);
  if (shown) stack_.insert(IsOverlay(&window) ? stack_.end() : std::ranges::find_if(stack_, IsOverlay), &window);
  if (IsOverlay(&window)) {
    if (shown) window.OnScreenChanged();
    return;
  }
  Invalidate(Rect::At({}, ScreenSize()));
  const WindowRef active = ActiveWindow();
  if (active.Get() == was_active.Get()) return ArrangeScreen();

  router_->CancelPress();
  // A menu leaves the focus and the input panel of the window under it as they are.
  if (window.GetKind() != Kind::Menu) input_panel_->Hide();
  ArrangeScreen();
  // Each handler may destroy either window, so both are checked just before use.
  if (was_active) was_active->TopLevel()->OnActivate(false);
  if (active) active->TopLevel()->OnActivate(true);
  AnnounceFocus();
}

void WindowManager::ArrangeScreen() {
  const TopLevelWindow* page = FrontPage();
  // Settled before the windows are told, because the work area they fill depends on it.
  title_bar_->SetVisible(!page || !page->IsFullScreen());
  UpdateTitle();
  for (const WindowRef& window : CopyStack()) {
    if (window) window->TopLevel()->OnScreenChanged();
  }
}

void WindowManager::UpdateTitle() {
  const TopLevelWindow* page = FrontPage();
  if (!page || page->Text() == title_bar_->Text()) return;
  title_bar_->SetText(page->Text());
  display_.SetTitle(page->Text());
}

// Falls back to the top-level window itself when the remembered window was destroyed or moved
// elsewhere.
Window* WindowManager::FocusOf(TopLevelWindow* top) {
  return top && top->Contains(top->focus_.Get()) ? top->focus_.Get() : top;
}

Window* WindowManager::FocusedWindow() const { return FocusOf(ActiveWindow()); }

void WindowManager::MoveFocus(TopLevelWindow& top, Window* window) {
  top.focus_ = window;
  AnnounceFocus();
}

void WindowManager::WithdrawFocus(TopLevelWindow& top, const Window& from) {
  // Hiding a whole top-level window leaves its remembered focus alone, so it is there when the
  // window is shown again.
  if (&from != &top && from.Contains(top.focus_.Get())) MoveFocus(top, nullptr);
}

void WindowManager::AnnounceFocus() {
  if (ActiveWindow() && ActiveWindow()->GetKind() == Kind::Menu) return;
  const WindowRef gaining = FocusedWindow();
  if (gaining.Get() == announced_focus_.Get()) return;
  // Recorded before the handlers run, so that a focus change made inside one is announced on its
  // own and not repeated here.
  if (const WindowRef losing = std::exchange(announced_focus_, gaining)) {
    if (losing->IsFocusable()) losing->Invalidate();
    losing->OnFocusChanged(false, gaining.Get());
    if (!gaining || gaining.Get() != announced_focus_.Get()) return;  // The handler has moved it on.
    gaining->OnFocusChanged(true, losing.Get());
  } else {
    // Not null here: with nothing on either side, the comparison above has already returned.
    gaining->OnFocusChanged(true, nullptr);
  }
  if (!gaining) return;
  if (gaining->IsFocusable()) gaining->Invalidate();
  for (Window* above = gaining->Parent(); above; above = above->Parent()) above->OnFocusWithin(*gaining.Get());
}

void WindowManager::AnnounceForeground(bool in_front) {
  if (!in_front) router_->CancelPress();
  for (const WindowRef& window : CopyStack()) {
    if (window) window->TopLevel()->OnForegroundChanged(in_front);
  }
}

void WindowManager::RequestClose() {
  if (!ActiveWindow()) return Quit(0);
  // With an active window present, the front of the stack is the rearmost window that is not an
  // overlay.
  stack_.front()->OnCloseRequest();
}

KeyModifiers WindowManager::Modifiers() const { return router_->Modifiers(); }

bool WindowManager::IsKeypadInUse() const { return router_->IsKeypadInUse(); }

bool WindowManager::IsPenDown() const { return router_->IsPressing(); }

void WindowManager::ShowInputPanel(InputMode mode) {
  // A panel that is already up keeps its mode, whatever is asked for.
  if (IsInputPanelShown()) return;
  input_panel_->Reset(mode == InputMode::Number);
  input_panel_->Show();
  ArrangeScreen();
}

void WindowManager::HideInputPanel() {
  if (!IsInputPanelShown()) return;
  input_panel_->Hide();
  ArrangeScreen();
}

bool WindowManager::IsInputPanelShown() const { return input_panel_->IsVisible(); }

Rect WindowManager::InputPanelRect() const {
  // Empty while hidden, so WorkArea can subtract its height without asking.
  return IsInputPanelShown() ? InputPanelWindow::PlaceOn(ScreenSize()) : Rect{};
}

int WindowManager::ShowNotification(Notification notification) { return bubble_->Present(std::move(notification)); }

void WindowManager::HideNotification(int shown) { bubble_->Withdraw(shown); }

bool WindowManager::TurnNotificationPage(int shown) { return bubble_->TurnPage(shown); }

}  // namespace torvi::platform
