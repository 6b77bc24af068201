/*
 * Turns one SDL event into at most one device event, and converts text between the host's UTF-8
 * and the device's UTF-16. Key presses and the characters they type take separate paths: the first
 * go through the key mapping, the second arrive from SDL as finished text. An event that means
 * nothing on the device gives an empty optional.
 */
#include "platform/display/desktop_events.h"

#include <SDL.h>

#include <codecvt>
#include <locale>
#include <utility>

namespace torvi::platform {
namespace {

using Type = DisplayEvent::Type;
using Converter = std::wstring_convert<std::codecvt_utf8_utf16<char16_t>, char16_t>;

// Searched in order for codes outside the ranges that `ToVirtualKey` computes. Right Alt is
// absent, and `TranslateKey` tests only the left one, because on many layouts the right one is
// AltGr, which types characters.
constexpr std::pair<SDL_Keycode, VirtualKey> kKeys[] = {
    {SDLK_BACKSPACE, VirtualKey::Backspace},
    {SDLK_TAB, VirtualKey::Tab},
    {SDLK_RETURN, VirtualKey::Return},
    {SDLK_KP_ENTER, VirtualKey::Return},
    {SDLK_LSHIFT, VirtualKey::Shift},
    {SDLK_RSHIFT, VirtualKey::Shift},
    {SDLK_LCTRL, VirtualKey::Control},
    {SDLK_RCTRL, VirtualKey::Control},
    {SDLK_LALT, VirtualKey::Alt},
    {SDLK_ESCAPE, VirtualKey::Escape},
    {SDLK_SPACE, VirtualKey::Space},
    {SDLK_PAGEUP, VirtualKey::PageUp},
    {SDLK_PAGEDOWN, VirtualKey::PageDown},
    {SDLK_END, VirtualKey::End},
    {SDLK_HOME, VirtualKey::Home},
    {SDLK_LEFT, VirtualKey::Left},
    {SDLK_UP, VirtualKey::Up},
    {SDLK_RIGHT, VirtualKey::Right},
    {SDLK_DOWN, VirtualKey::Down},
    {SDLK_INSERT, VirtualKey::Insert},
    {SDLK_DELETE, VirtualKey::Delete},
    {SDLK_APPLICATION, VirtualKey::ContextMenu},
    {SDLK_KP_MULTIPLY, VirtualKey::Multiply},
    {SDLK_KP_PLUS, VirtualKey::Add},
    {SDLK_KP_MINUS, VirtualKey::Subtract},
    {SDLK_KP_DIVIDE, VirtualKey::Divide},
    {SDLK_EQUALS, VirtualKey::Plus},
    {SDLK_PLUS, VirtualKey::Plus},
    {SDLK_MINUS, VirtualKey::Minus},
};

// Letters and function keys are mapped by distance, so `VirtualKey` must number them
// consecutively: `SDLK_c` is 2 past `SDLK_a` and gives `A` + 2. Digits keep SDL's code, which is
// their ASCII value. SDL numbers F13 to F24 apart from F1 to F12, hence the second range: F15
// gives `F12` + 1 + 2.
VirtualKey ToVirtualKey(SDL_Keycode code) {
  const auto after = [](VirtualKey first, int distance) { return VirtualKey(static_cast<int>(first) + distance); };
  if (code >= SDLK_a && code <= SDLK_z) return after(VirtualKey::A, code - SDLK_a);
  if (code >= SDLK_0 && code <= SDLK_9) return VirtualKey(code);
  if (code >= SDLK_F1 && code <= SDLK_F12) return after(VirtualKey::F1, code - SDLK_F1);
  if (code >= SDLK_F13 && code <= SDLK_F24) return after(VirtualKey::F12, 1 + code - SDLK_F13);
  for (const auto& [host, key] : kKeys) {
    if (host == code) return key;
  }
  return VirtualKey::None;
}

std::optional<DisplayEvent> TranslateKey(const SDL_KeyboardEvent& event) {
  const VirtualKey key = ToVirtualKey(event.keysym.sym);
  // A key without a counterpart is dropped here; a character it types still comes through
  // `SDL_TEXTINPUT`.
  if (key == VirtualKey::None) return std::nullopt;
  const auto is_held = [&](int mask) { return (event.keysym.mod & mask) != 0; };
  return DisplayEvent{.type = event.type == SDL_KEYDOWN ? Type::KeyDown : Type::KeyUp,
                      .key = {key, {is_held(KMOD_CTRL), is_held(KMOD_SHIFT), is_held(KMOD_LALT)}}};
}

std::optional<DisplayEvent> TranslateButton(const SDL_MouseButtonEvent& event) {
  const bool is_down = event.state == SDL_PRESSED;
  if (event.button == SDL_BUTTON_LEFT)
    return DisplayEvent{is_down ? Type::PointerDown : Type::PointerUp, {event.x, event.y}};
  // The hold is complete at the press, so the right button's release gives nothing.
  if (event.button == SDL_BUTTON_RIGHT && is_down) return DisplayEvent{Type::Hold, {event.x, event.y}};
  return std::nullopt;
}

}  // namespace

std::optional<DisplayEvent> TranslateDesktopEvent(const SDL_Event& event) {
  switch (event.type) {
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP: return TranslateButton(event.button);
    case SDL_MOUSEMOTION:
      // A stylus is felt only while it touches, so movement without the left button is dropped.
      if (!(event.motion.state & SDL_BUTTON_LMASK)) break;
      return DisplayEvent{Type::PointerMove, {event.motion.x, event.motion.y}};
    case SDL_MOUSEWHEEL: {
      Point pointer;
      SDL_GetMouseState(&pointer.x, &pointer.y);
      // SDL counts turns away from the user as positive; the device's steps run the other way, so
      // one such notch gives -1.
      return DisplayEvent{Type::Wheel, pointer, -event.wheel.y};
    }
    case SDL_KEYDOWN:
    case SDL_KEYUP: return TranslateKey(event.key);
    case SDL_TEXTINPUT: return DisplayEvent{.type = Type::Text, .text = FromDesktopText(event.text.text)};
    case SDL_TEXTEDITING: return DisplayEvent{.type = Type::Composition, .text = FromDesktopText(event.edit.text)};
    case SDL_WINDOWEVENT:
      if (event.window.event == SDL_WINDOWEVENT_FOCUS_GAINED) return DisplayEvent{Type::Foreground};
      if (event.window.event == SDL_WINDOWEVENT_FOCUS_LOST) return DisplayEvent{Type::Background};
      break;
    case SDL_QUIT: return DisplayEvent{Type::Close};
  }
  return std::nullopt;
}

// Ill-formed text becomes a question mark.
std::u16string FromDesktopText(const char* utf8) { return Converter("?", u"?").from_bytes(utf8); }

// When conversion fails, the converter returns its error string as the whole result instead of
// throwing, so none of the text is kept.
std::string ToDesktopText(std::u16string_view text) {
  return Converter("?", u"?").to_bytes(text.data(), text.data() + text.size());
}

}  // namespace torvi::platform
