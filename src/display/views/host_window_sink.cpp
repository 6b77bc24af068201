/*
 * Turns a window's reports about one embedded control into messages posted to the control's host
 * window. The message numbers come from a shared table that Register fills, and every report goes
 * through Post, which drops it while the number or the host window is still 0. Position and clip
 * each travel as two data messages followed by a trigger, because one message carries only two
 * values.
 */
#include "display/views/host_window_sink.h"

#include <new>

#include "display/views/display_window.h"
#include "foundation/strings/wide_string.h"
#include "platform/kernel/message_window.h"

namespace torvi {
namespace {

HostWindowMessages registered_messages;

uint32_t RegisterName(std::u16string_view name) {
  // The system gives equal names the same number in every process, so a host window understands
  // these messages only if it registers exactly the same text, suffix included.
  return platform::RegisterWindowMessage(Concat(name, u"-{3F6C1B7E-92A4-4d58-B0E3-6A17C5D84F29}"));
}

}  // namespace

const HostWindowMessages& HostWindowMessages::Get() { return registered_messages; }

void HostWindowMessages::Register() {
  registered_messages = {.move_position = RegisterName(u"WM_AXHW_MOVE_POSITION"),
                         .move_size = RegisterName(u"WM_AXHW_MOVE_SIZE"),
                         .move_trigger = RegisterName(u"WM_AXHW_MOVE_TRIGGER"),
                         .clip_offset = RegisterName(u"WM_AXHW_CLIP_OFFSET"),
                         .clip_size = RegisterName(u"WM_AXHW_CLIP_SIZE"),
                         .clip_trigger = RegisterName(u"WM_AXHW_CLIP_TRIGGER"),
                         .focus_changed = RegisterName(u"WM_AX_FOCUSCHANGED"),
                         .adaptive_zoom = RegisterName(u"WM_AX_ADAPTIVEZOOM"),
                         .set_proxy = RegisterName(u"WM_AX_SETPROXY"),
                         .is_valid = RegisterName(u"WM_AX_ISVALID"),
                         .get_host = RegisterName(u"WM_AX_GETHOST"),
                         .get_control = RegisterName(u"WM_AX_GETCONTROL")};
}

std::unique_ptr<ZupoHostWindowSink> ZupoHostWindowSink::Create() {
  // The constructor is private, which rules out std::make_unique; the nothrow form yields null
  // instead of throwing when memory is short.
  return std::unique_ptr<ZupoHostWindowSink>(new (std::nothrow) ZupoHostWindowSink);
}

void ZupoHostWindowSink::Init(DisplayWindow* window, const void* node) {
  window_ = window;
  node_ = node;
}

void ZupoHostWindowSink::Post(uint32_t message, intptr_t first, intptr_t second) const {
  if (message == 0 || host_window_ == 0) return;
  // A host window that has gone, or a queue without room, loses the report; the next one tells the whole state.
  (void)platform::PostWindowMessage(platform::WindowHandle{host_window_}, {message, first, second});
}

Point ZupoHostWindowSink::WindowPosition() const { return window_ ? window_->GetScreenPosition() : Point{}; }

void ZupoHostWindowSink::ReportPosition() {
  const HostWindowMessages& messages = HostWindowMessages::Get();
  const Point position = WindowPosition();
  Post(messages.move_position, position.x, position.y);
  Post(messages.move_size, size_.width, size_.height);
  // The trigger has to come last, since it makes the host apply the values that were posted before
  // it.
  Post(messages.move_trigger, 0, 0);
}

void ZupoHostWindowSink::ReportSize(Size size) {
  // The size is kept because a later move of the window calls ReportPosition alone, which sends
  // position and size together.
  size_ = size;
  ReportPosition();
}

void ZupoHostWindowSink::ReportClip(Point offset) {
  const HostWindowMessages& messages = HostWindowMessages::Get();
  // This is the clip of the whole display window, not of the control. Without a window an empty
  // default size is sent.
  const Size clip = window_ ? window_->GetClipSize() : Size{};
  Post(messages.clip_offset, offset.x, offset.y);
  Post(messages.clip_size, clip.width, clip.height);
  Post(messages.clip_trigger, 0, 0);
}

void ZupoHostWindowSink::ReportFocus(bool focused) { Post(HostWindowMessages::Get().focus_changed, focused, 0); }

void ZupoHostWindowSink::ReportAdaptiveZoom(bool running) { Post(HostWindowMessages::Get().adaptive_zoom, running, 0); }

}  // namespace torvi
