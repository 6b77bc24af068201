#include "platform/controls/input_panel_window.h"

#include <array>
#include <string_view>

#include "platform/controls/symbols.h"
#include "platform/windows/theme.h"
#include "platform/windows/window_manager.h"

namespace torvi::platform {
namespace {

// Keys that type no character have control codes.
constexpr char16_t kShift = u'\f';
constexpr char16_t kSwitchPage = u'\t';
constexpr char16_t kHide = u'\v';
constexpr char16_t kBackspace = u'\b';
constexpr char16_t kReturn = u'\r';

constexpr int kRows = 4;
constexpr std::u16string_view kBottomRow = u"\t\v/ .\r";
constexpr std::array<std::u16string_view, kRows> kPages[] = {
    {u"qwertyuiop", u"asdfghjkl", u"\fzxcvbnm\b", kBottomRow},
    {u"QWERTYUIOP", u"ASDFGHJKL", u"\fZXCVBNM\b", kBottomRow},
    {u"1234567890", u"@:-_&=+()", u"\f,?!#%'\"\b", kBottomRow},
    {u"[]{}<>^*~|", u"\\;`$\u20AC\u00A3\u00A5\u00A7\u00B0", u"\f\u00E4\u00F6\u00FC\u00E9\u00E8\u00F1\u00DF\b",
     kBottomRow},
};

constexpr int kRepeatDelayMs = 450;
constexpr int kRepeatIntervalMs = 70;

/// Widths are counted in half keys: a character key is two, a key that types none three, the space bar seven.
constexpr int kRowWidth = 20;
constexpr int kCharacterKeyWidth = 2;
constexpr int kControlKeyWidth = 3;
constexpr int kSpaceBarWidth = 7;
int WidthOf(char16_t code) {
  return code == u' ' ? kSpaceBarWidth : code < u' ' ? kControlKeyWidth : kCharacterKeyWidth;
}

void SendKey(VirtualKey key, const std::function<void(const DisplayEvent&)>& route) {
  route({.type = DisplayEvent::Type::KeyDown, .key = {key}});
  route({.type = DisplayEvent::Type::KeyUp, .key = {key}});
}

}  // namespace

Rect InputPanelWindow::PlaceOn(Size screen) {
  // A long upright screen has room for taller keys.
  constexpr int kScreenPercent = 36;
  constexpr int kLowest = 92, kTallest = 132;
  const int height = std::clamp(screen.height * kScreenPercent / 100, theme::Units(kLowest), theme::Units(kTallest));
  return {0, screen.height - height, screen.width, height};
}

void InputPanelWindow::OnScreenChanged() { SetBounds(PlaceOn(WindowManager::Get().ScreenSize())); }

void InputPanelWindow::OnLayout() {
  const Rect inner = ClientRect().Inset(theme::Units(1), theme::Units(2));
  const auto x_of = [&](int halves) { return inner.x + inner.width * halves / kRowWidth; };
  const auto y_of = [&](int row) { return inner.y + inner.height * row / kRows; };
  keys_.clear();
  for (int row = 0; row < kRows; ++row) {
    const std::u16string_view codes = kPages[static_cast<int>(page_)][row];
    int spare = kRowWidth;
    for (const char16_t code : codes) spare -= WidthOf(code);
    for (int left = spare / 2; const char16_t code : codes) {
      keys_.push_back({code, Rect::FromEdges(x_of(left), y_of(row), x_of(left + WidthOf(code)), y_of(row + 1))});
      left += WidthOf(code);
    }
  }
}

void InputPanelWindow::OnPaint(const DeviceContext& context) {
  context.Fill(ClientRect(), theme::kPressed);
  for (const Key& key : keys_) {
    if (key.area.SharesPixel(context.Clip())) PaintKey(context, key);
  }
}

void InputPanelWindow::PaintKey(const DeviceContext& context, const Key& key) const {
  const bool is_lit = key.code == pressed_ || key.code == kReturn || (key.code == kShift && page_ == Page::Capitals);
  const Color ink = is_lit ? theme::kSurface : theme::kText;
  const Rect cap = key.area.Inset(theme::Units(1.4f), theme::Units(2));
  context.FillRounded(cap, theme::Units(3),
                      is_lit            ? theme::kAccent
                      : key.code < u' ' ? theme::kBorder
                                        : theme::kSurface);
  const TextStyle word{theme::SmallFont(), ink, TextAlign::Center};
  switch (key.code) {
    case kShift:
      if (ShowsLetters()) return DrawSymbol(context, Symbol::Shift, cap.Center(), ink);
      return context.DrawText(page_ == Page::Digits ? u"[<*" : u"123", cap, word);
    case kSwitchPage: return context.DrawText(ShowsLetters() ? u"123" : u"abc", cap, word);
    case kHide: return DrawSymbol(context, Symbol::ChevronDown, cap.Center(), ink);
    case kBackspace: return DrawSymbol(context, Symbol::Backspace, cap.Center(), ink);
    case kReturn: return DrawSymbol(context, Symbol::Return, cap.Center(), ink);
    default: return context.DrawText({&key.code, 1}, cap, {{theme::Units(13)}, ink, TextAlign::Center});
  }
}

std::optional<char16_t> InputPanelWindow::KeyAt(Point point) const {
  for (const Key& key : keys_) {
    if (key.area.Contains(point)) return key.code;
  }
  return std::nullopt;
}

void InputPanelWindow::OnPointerDown(Point point) {
  SetPressed(KeyAt(point));
  if (pressed_ != kBackspace) return;
  repeat_timer_.Start(kRepeatDelayMs);
  Type(kBackspace);
}

void InputPanelWindow::OnPointerMove(Point point) { SetPressed(KeyAt(point)); }

void InputPanelWindow::OnPointerUp(Point point) {
  SetPressed({});
  if (const auto code = KeyAt(point); code && code != kBackspace) Type(*code);
}

void InputPanelWindow::RepeatBackspace() {
  repeat_timer_.Start(kRepeatIntervalMs);
  Type(kBackspace);
}

void InputPanelWindow::SetPressed(std::optional<char16_t> code) {
  if (code == pressed_) return;
  for (const Key& key : keys_) {
    if (key.code == code || key.code == pressed_) Invalidate(key.area);
  }
  pressed_ = code;
  repeat_timer_.Stop();
}

void InputPanelWindow::SetPage(Page page) {
  page_ = page;
  OnLayout();
  Invalidate();
}

void InputPanelWindow::Type(char16_t code) {
  WindowManager& manager = WindowManager::Get();
  const auto route = [&](const DisplayEvent& event) { manager.RouteInput(event); };
  switch (code) {
    case kShift:
      if (ShowsLetters()) return SetPage(page_ == Page::Letters ? Page::Capitals : Page::Letters);
      return SetPage(page_ == Page::Digits ? Page::Signs : Page::Digits);
    case kSwitchPage: return SetPage(ShowsLetters() ? Page::Digits : Page::Letters);
    case kHide: return manager.HideInputPanel();
    case kBackspace: return SendKey(VirtualKey::Backspace, route);
    case kReturn: return SendKey(VirtualKey::Return, route);
    default:
      if (page_ == Page::Capitals) SetPage(Page::Letters);
      return route({.type = DisplayEvent::Type::Text, .text = {code}});
  }
}

}  // namespace torvi::platform
