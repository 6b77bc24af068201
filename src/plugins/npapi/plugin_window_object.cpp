/*
 * Turns focus, keys, pointer moves, timers and repaints into events for the plug-in, and answers
 * its requests for a surface, the clipboard and timers. Events leave through Send, whose result
 * tells whether the plug-in handled them. Keys reach the plug-in only after it has said that it
 * wants them and while it is active. The size given to ResizeSurface bounds painting and the
 * pointer, and the layout noted by Paint serves later questions about the surface.
 */
#include "plugins/npapi/plugin_window_object.h"

#include <algorithm>
#include <cmath>

#include "display/paint_device.h"
#include "display/painter/painter.h"
#include "foundation/services/clipboard.h"
#include "foundation/time/clock.h"
#include "images/bitmap.h"
#include "plugins/npapi/plugin_instance.h"
#include "prefs/input/input_manager.h"
#include "prefs/input/key_bindings.h"

namespace torvi {
namespace {

constexpr int32_t kFocusQuestion = 1;

/// Plug-ins know the named keys by their codes; any other code of the private-use area and above reaches them as this
/// one code, so that a character there is never taken for a named key.
constexpr int32_t kOtherHighKey = 0xE000 + 95;

// Code 65 passes unchanged, while 0xF8FF, unless it is a named key, becomes 0xE05F.
int32_t PluginKeyCode(Key key) {
  const auto code = static_cast<int32_t>(key);
  return code > 0xDFFF && !IsNamedKey(key) ? kOtherHighKey : code;
}

enum class PointerKind : int32_t { Move = 0, Press = 1, Release = 2, Wheel = 3 };

}  // namespace

PluginWindowObject::PluginWindowObject(PluginInstance& instance) : instance_(instance) {}

PluginWindowObject::~PluginWindowObject() = default;

int16_t PluginWindowObject::Send(int32_t type, std::initializer_list<int32_t> words, void* pixels) {
  // The words start as zeros, so an event with fewer words leaves the rest 0; words beyond the
  // array are dropped.
  NpEvent event{type, {}, pixels};
  std::copy_n(words.begin(), std::min<size_t>(words.size(), std::size(event.words)), event.words);
  return instance_.SendEvent(event);
}

// The first call puts the question to the plug-in and returns its answer, active or not. Later
// calls repeat a yes only while the plug-in is active, until OnFocus allows a new question.
int32_t PluginWindowObject::WantsKeys() {
  if (!keys_asked_) {
    keys_asked_ = true;
    keys_answer_ = Send(NpEventFocus, {kFocusQuestion}) != 0;
    return keys_answer_ ? 1 : 0;
  }
  return active_ && keys_answer_ ? 1 : 0;
}

void PluginWindowObject::RequestFocus(int32_t) { SetFocus(FocusReason::Mouse); }

void PluginWindowObject::SetActive(bool active) {
  // The plug-in hears only of changes, so OnFocus may switch off a plug-in that was never active.
  if (active_ == active) return;
  active_ = active;
  Send(NpEventActivate, {active ? 1 : 0});
}

void PluginWindowObject::OnFocus(bool focused, FocusReason reason) {
  if (focused) {
    // Focus that came without the mouse leaves the plug-in inactive; OnInputAction activates it on
    // ActivateElement.
    if (reason == FocusReason::Mouse && keys_answer_) SetActive(true);
    return;
  }
  SetActive(false);
  Send(NpEventFocus, {0});
  // The next press asks again.
  keys_asked_ = false;
}

// Only shortcuts of a single stroke with the same key and modifiers count; the first key of a
// longer sequence still goes to the plug-in.
bool PluginWindowObject::IsBrowserKey(Key key, KeyModifiers modifiers) {
  InputManager* input = InputManager::TryGet();
  if (!input) return false;
  const KeyStroke stroke(key, modifiers);
  for (const Shortcut& shortcut : input->Bindings().GetShortcutContext(GetInputContextName()))
    if (shortcut.keys.size() == 1 && shortcut.keys.front() == stroke) return true;
  return false;
}

// Counts how often a held key has come again: the first press gives 0, the next two give 1 and 2,
// and the release gives 0 and frees the slot.
int32_t PluginWindowObject::CountRepeat(Key key, bool up) {
  HeldKey* const held =
      std::find_if(std::begin(held_keys_), std::end(held_keys_), [&](const HeldKey& slot) { return slot.key == key; });
  if (up) {
    if (held != std::end(held_keys_)) *held = {};
    return 0;
  }
  if (held != std::end(held_keys_)) return ++held->count;
  // A new key takes the first slot when it is free, else the first free one after it, else the last.
  HeldKey* slot = held_keys_[0].key == Key::None ? &held_keys_[0]
                                                 : std::find_if(std::begin(held_keys_) + 1, std::end(held_keys_),
                                                                [](const HeldKey& s) { return s.key == Key::None; });
  // With all slots taken the last one is overwritten, so the key it held counts from 0 again.
  if (slot == std::end(held_keys_)) slot = &held_keys_[kHeldKeySlots - 1];
  *slot = {key, 0};
  return 0;
}

bool PluginWindowObject::OnInputAction(InputAction& action) {
  if (!keys_answer_) return false;
  if (!active_) {
    if (action.id != Action::ActivateElement) return false;
    SetActive(true);
    return true;
  }
  if (action.id == Action::UnfocusPlugin) {
    SetActive(false);
    return true;
  }
  if (action.id != Action::KeyDown && action.id != Action::KeyUp) return false;
  const Key key = action.GetKey();
  // Checked before counting, so that the browser's own shortcuts take no slot among the held keys.
  if (IsBrowserKey(key, action.modifiers)) return false;
  const bool up = action.id == Action::KeyUp;
  const int32_t repeat = CountRepeat(key, up);
  return Send(NpEventKey, {up ? 1 : 0, PluginKeyCode(key), static_cast<int32_t>(action.modifiers.ToBits()), repeat}) !=
         0;
}

NpSurfaceInfo PluginWindowObject::GetSurfaceInfo() {
  if (surface_)
    return {surface_->Width(), surface_->Height(), BytesPerPixel(surface_->Format()), surface_->GetBytesPerLine(),
            NpPixelArgb8888};
  // The screen that a paint event hands over, as the last one had it.
  if (screen_)
    return {size_.width, size_.height, BytesPerPixel(screen_->format), screen_->stride,
            static_cast<int32_t>(screen_->format)};
  constexpr int kBytesPerPixel = 4;
  // Before any paint the layout is assumed to be packed: a width of 300 gives 1,200 bytes per
  // line.
  return {size_.width, size_.height, kBytesPerPixel, size_.width * kBytesPerPixel, NpPixelArgb8888};
}

int32_t PluginWindowObject::CreateSurface(int32_t pixel_format) {
  // Asking again for the same format is no error and keeps the surface with its contents.
  if (surface_) return pixel_format == NpPixelArgb8888 ? STATUS_OK : STATUS_ERROR;
  // The only format that the painter blends onto the screen.
  if (pixel_format != NpPixelArgb8888) return STATUS_NOT_SUPPORTED;
  surface_ = Bitmap::Create({std::max(size_.width, 0), std::max(size_.height, 0)}, PixelFormat::Argb8888);
  if (!surface_) return STATUS_NO_MEMORY;
  // The plug-in draws through an address, so a bitmap without one is of no use to it. An empty
  // window is exempt, as it has no pixels to point at.
  if (size_.width > 0 && size_.height > 0 && !surface_->GetPointer()) {
    surface_.reset();
    return STATUS_NOT_SUPPORTED;
  }
  return STATUS_OK;
}

void PluginWindowObject::FreeSurface() { surface_.reset(); }

void* PluginWindowObject::GetSurfaceBits() { return surface_ ? surface_->GetPointer() : nullptr; }

void PluginWindowObject::ResizeSurface(Size size) {
  // The size comes first because CreateSurface reads it, and the old surface must go because
  // CreateSurface would keep it. The contents are not carried over, and an address from
  // GetSurfaceBits has to be fetched again.
  size_ = size;
  if (!surface_ || surface_->GetSize() == size) return;
  surface_.reset();
  IgnoreStatus(static_cast<Status>(CreateSurface(NpPixelArgb8888)));
}

int32_t PluginWindowObject::ClipboardHasText() { return Clipboard::Get().HasText() ? 1 : 0; }

void PluginWindowObject::SetClipboardText(const char16_t* text) {
  if (text) IgnoreStatus(Clipboard::Get().SetText(text));
}

void PluginWindowObject::GetClipboardText(char16_t* buffer, int32_t size) {
  if (!buffer || size <= 0) return;
  const std::optional<WideString> text = Clipboard::Get().GetText();
  // The size includes the closing null: a buffer of 5 gets at most 4 characters. Without text the
  // plug-in gets an empty string.
  const size_t length = text ? std::min(text->size(), static_cast<size_t>(size) - 1) : 0;
  if (length) std::copy_n(text->data(), length, buffer);
  buffer[length] = u'\0';
}

// Timers: one engine timer for the earliest of the plug-in's.

int32_t PluginWindowObject::ScheduleTimer(int32_t milliseconds) {
  const double due = GetRuntimeMS() + std::max(milliseconds, 0);
  timer_.Stop();
  // The list is sorted by due time. The new timer goes before the first later one, so timers due
  // at the same moment fire in the order they were scheduled.
  const auto later = std::find_if(timers_.begin(), timers_.end(), [&](const auto& t) { return t.due_ms > due; });
  timers_.insert(later, {due, next_timer_id_});
  StartFirstTimer();
  return next_timer_id_++;
}

// Returns the milliseconds that were left, or 0 for a timer that is overdue or not in the list.
int32_t PluginWindowObject::CancelTimer(int32_t id) {
  timer_.Stop();
  int32_t left = 0;
  const auto found = std::find_if(timers_.begin(), timers_.end(), [&](const auto& t) { return t.id == id; });
  if (found != timers_.end()) {
    left = std::max(0, static_cast<int32_t>(found->due_ms - GetRuntimeMS()));
    timers_.erase(found);
  }
  StartFirstTimer();
  return left;
}

void PluginWindowObject::StartFirstTimer() {
  if (timers_.empty()) return;
  const double delay = timers_.front().due_ms - GetRuntimeMS();
  // An overdue timer is started with 0 instead of a negative delay, which would become a huge
  // unsigned number.
  timer_.Start(delay > 0 ? static_cast<uint32_t>(delay) : 0);
}

void PluginWindowObject::OnTimeOut(Timer*) {
  if (timers_.empty()) return;
  const int32_t id = timers_.front().id;
  // The timer is removed and the next one started before the event is sent, because the plug-in
  // may schedule or cancel timers while it handles it.
  timers_.pop_front();
  StartFirstTimer();
  Send(NpEventTimer, {id});
}

// Painting and the pointer.

void PluginWindowObject::Paint(PaintDevice& device, const Rect& destination) {
  const Painter* const painter = device.GetPainter();
  if (!painter || size_.width <= 0 || size_.height <= 0) return;
  // Only the part of the window that this pass repaints is the plug-in's to draw.
  const Rect window = Rect::At(device.ToPainter(destination).Origin(), size_);
  const Rect dirty = painter->GetClipRect().Intersection(window);
  if (dirty.IsEmpty()) return;
  // The plug-in counts from its own corner: with the window at (100, 50), a dirty area at (120,
  // 60) becomes (20, 10).
  const Rect in_window = dirty.Offset(-window.Origin());
  // Noted before the event, so that GetSurfaceInfo already answers with this layout while the
  // plug-in paints.
  screen_ = ScreenLayout{painter->Surface().Format(), painter->Surface().Stride()};
  // What the plug-in draws must not be covered by a background that waits to be painted under it.
  device.FlushBackgroundsInPixels(dirty);
  // Without a surface of its own the plug-in draws straight into the screen.
  void* const pixels = surface_ ? surface_->Surface().GetPixelAddress(in_window.Origin())
                                : painter->Surface().GetPixelAddress(dirty.Origin());
  Send(NpEventPaint, {in_window.x, in_window.y, in_window.width, in_window.height}, pixels);
  if (!surface_) return;
  // The surface is in the screen's pixels, one to one; only a plug-in that said it is transparent lets the page show
  // through it.
  const BlitOperation operation = instance_.IsTransparent() ? BlitOperation::Alpha : BlitOperation::Copy;
  painter->Surface().Blit(surface_->Surface(), dirty, in_window.Origin(), {operation});
}

bool PluginWindowObject::OnPointer(PluginPointerAction action, Point point, int button, int extra) {
  if (point.x < 0 || point.y < 0 || point.x >= size_.width || point.y >= size_.height) return false;
  // Button 0 is sent as 1, button 1 as 2 and any other as 3; moves and the wheel send 4. The last
  // word is 1 for a press, 2 for a double press and 0 for a release or move, while the wheel keeps
  // the caller's value.
  int32_t buttons = button == 0 ? 1 : button == 1 ? 2 : 3;
  PointerKind kind = PointerKind::Press;
  switch (action) {
    case PluginPointerAction::Press: extra = 1; break;
    case PluginPointerAction::Release:
      kind = PointerKind::Release;
      extra = 0;
      break;
    case PluginPointerAction::Move:
      kind = PointerKind::Move;
      buttons = 4;
      extra = 0;
      break;
    case PluginPointerAction::Wheel:
      kind = PointerKind::Wheel;
      buttons = 4;
      break;
    case PluginPointerAction::DoublePress: extra = 2; break;
  }
  const bool handled = Send(NpEventPointer, {static_cast<int32_t>(kind), point.x, point.y, buttons, extra}) != 0;
  if (action == PluginPointerAction::Press) {
    // The question comes before the focus, since OnFocus activates the plug-in only if
    // keys_answer_ is already set.
    WantsKeys();
    RequestFocus(0);
  }
  return handled;
}

}  // namespace torvi
