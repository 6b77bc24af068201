#include "platform/controls/edit.h"

#include <algorithm>
#include <utility>

#include "platform/controls/menu.h"
#include "platform/utf16.h"
#include "platform/windows/theme.h"
#include "platform/windows/window_manager.h"

namespace torvi::platform {
namespace {

constexpr int kBlinkMs = 530;
/// The caret then stays lit, so that a program that is left alone can sleep.
constexpr int kBlinks = 20;

bool TypesCharacter(VirtualKey key) {
  return key == VirtualKey::Space || (key >= VirtualKey{'0'} && key <= VirtualKey{'Z'}) ||
         (key >= VirtualKey::Multiply && key <= VirtualKey::Divide);
}

int IconRoom(const Picture& icon) { return icon ? theme::Units(16) + theme::Units(4) : 0; }

}  // namespace

Edit::Edit(std::u16string_view text) {
  SetFocusable(true);
  Edit::SetText(text);
}

void Edit::SetText(std::u16string_view text) {
  Window::SetText(text);
  Select(text.size(), text.size());
}

void Edit::SetHint(std::u16string_view hint) {
  hint_ = hint;
  hint_hidden_ = false;
  Invalidate();
}

void Edit::SetHintLeavesOnPress(Color color) {
  leaving_hint_color_ = color;
  Invalidate();
}

void Edit::SetPassword(bool password) {
  password_ = password;
  RevealCaret();
}

void Edit::SetLeadingIcon(Picture icon) {
  leading_icon_ = std::move(icon);
  RevealCaret();
}

void Edit::Select(size_t start, size_t end) {
  anchor_ = std::min(start, Text().size());
  caret_ = std::min(end, Text().size());
  RevealCaret();
}

std::u16string_view Edit::SelectedText() const {
  const auto [start, end] = std::minmax(anchor_, caret_);
  return std::u16string_view(Text()).substr(start, end - start);
}

void Edit::ReplaceSelection(std::u16string_view text) {
  const size_t start = std::min(anchor_, caret_);
  std::u16string result = std::u16string(Text()).erase(start, SelectedText().size());
  const size_t room = max_length_ - std::min(result.size(), max_length_);
  std::u16string typed(text);
  std::erase_if(typed, [](char16_t unit) { return unit < u' '; });
  if (typed.size() > room && on_overflow) return on_overflow();
  typed.resize(std::min(typed.size(), room));
  if (typed.size() == room && !typed.empty() && IsHighSurrogate(typed.back())) typed.pop_back();
  if (typed.empty() && anchor_ == caret_) return;

  Window::SetText(result.insert(start, typed));
  MoveCaret(start + typed.size(), false);
  if (on_change) on_change();
}

void Edit::Copy() {
  if (!password_ && !SelectedText().empty()) WindowManager::Get().SetClipboardText(SelectedText());
}

void Edit::Paste() {
  if (const std::u16string text = WindowManager::Get().ClipboardText(); !text.empty()) ReplaceSelection(text);
}

int Edit::PreferredWidth() const { return theme::Units(80); }

int Edit::PreferredHeight(int) const {
  return font_ ? std::max(theme::ControlHeight(), font_->LineHeight() + theme::Units(4)) : theme::ControlHeight();
}

void Edit::SetFont(const UiFont& font) {
  font_ = font;
  Invalidate();
}

UiFont Edit::Font() const { return font_.value_or(theme::BodyFont()); }

std::u16string Edit::ShownText() const { return password_ ? std::u16string(Text().size(), u'\u2022') : Text(); }

void Edit::SetFormattingRect(const Rect& rect) {
  if (std::exchange(formatting_rect_, rect) != rect) Invalidate();
}

Rect Edit::TextArea() const {
  if (!formatting_rect_.IsEmpty()) return formatting_rect_;
  return Rect::FromEdges(theme::Gap() + IconRoom(leading_icon_), 0, Width() - theme::Gap() - IconRoom(trailing_icon_),
                         Height());
}

Rect Edit::TextLine() const {
  const Rect area = TextArea();
  const int line = Font().LineHeight();
  return {area.x, formatting_rect_.IsEmpty() ? (Height() - line) / 2 : area.y, area.width, line};
}

int Edit::OffsetOf(size_t position) const { return Font().Width(ShownText().substr(0, position)); }

size_t Edit::Neighbor(size_t position, bool forward) const {
  if (position == (forward ? Text().size() : 0)) return position;
  const int step = forward ? 1 : -1;
  position += step;
  const bool splits_pair = position > 0 && position < Text().size() && IsLowSurrogate(Text()[position]);
  return splits_pair ? position + step : position;
}

size_t Edit::PositionAt(Point point) const {
  const std::u16string shown = ShownText();
  int rest = point.x - TextArea().x + scroll_;
  size_t position = 0;
  while (position < shown.size()) {
    const size_t next = Neighbor(position, true);
    const int width = Font().Width(std::u16string_view(shown).substr(position, next - position));
    if (rest < width / 2) break;
    rest -= width;
    position = next;
  }
  return position;
}

void Edit::RevealCaret() {
  Invalidate();
  blinks_left_ = 0;
  if (!HasFocus()) {
    scroll_ = 0;
    return;
  }
  const int room = std::max(TextArea().width - theme::Units(1), 0);
  const int caret = OffsetOf(caret_);
  scroll_ = std::clamp(std::min(scroll_, OffsetOf(Text().size()) - room), std::max(caret - room, 0), caret);
  blinks_left_ = kBlinks;
  blink_timer_.Start(kBlinkMs);
}

void Edit::Blink() {
  blinks_left_ = HasFocus() ? std::max(blinks_left_ - 1, 0) : 0;
  if (blinks_left_ > 0) blink_timer_.Start(kBlinkMs);
  Invalidate();
}

void Edit::PaintFrame(const DeviceContext& context) {
  context.FillRounded(ClientRect(), theme::CornerRadius(), IsEnabled() ? theme::kSurface : theme::kSubtleSurface);
  context.FrameRounded(ClientRect(), theme::CornerRadius(), theme::Units(HasFocus() ? 1.4f : 0.7f),
                       HasFocus() ? theme::kAccent : theme::kBorder);
}

void Edit::OnPaint(const DeviceContext& context) {
  PaintFrame(context);
  const int icon = theme::Units(16);
  const Rect line = TextLine();
  // Beside a formatting rectangle the icon lies in the room before it, level with the text.
  const bool formatted = !formatting_rect_.IsEmpty();
  const Rect band = formatted ? Rect{0, line.y, 0, line.height} : Rect{0, 0, 0, Height()};
  const int icon_left = formatted ? std::max((formatting_rect_.x - icon) / 2, 0) : theme::Gap();
  context.DrawIcon(leading_icon_, {icon_left, band.y, icon, band.height});
  context.DrawIcon(trailing_icon_, {Width() - theme::Gap() - icon, band.y, icon, band.height});

  const UiFont font = Font();
  const Rect area = TextArea();
  const Color ink = IsEnabled() ? theme::kText : theme::kDisabledText;
  if (Text().empty() && !hint_hidden_)
    context.DrawText(hint_, line, {font, leaving_hint_color_.value_or(theme::kMutedText)});
  if (!HasFocus() && anchor_ == caret_) return context.DrawText(ShownText(), line, {font, ink});

  const DeviceContext inner = context.ClippedTo(area);
  const Point origin{area.x - scroll_, line.y};
  const auto [start, end] = std::minmax(anchor_, caret_);
  const Rect selection{origin.x + OffsetOf(start), origin.y, OffsetOf(end) - OffsetOf(start), font.LineHeight()};
  inner.Fill(selection, theme::kAccent.WithAlpha(70));
  inner.DrawString(ShownText(), origin, font, ink);
  if (start == end && blinks_left_ % 2 == 0)
    inner.Fill({selection.x, selection.y, theme::Units(1), selection.height}, theme::kAccent);
}

void Edit::OnPointerDown(Point point) {
  if (leaving_hint_color_ && !std::exchange(hint_hidden_, true)) Invalidate();
  // The tap that brings the focus acts when it ends, as it may yet turn out to scroll the dialog.
  selecting_ = HasFocus();
  if (selecting_ && SelectedText().empty()) MoveCaret(PositionAt(point), false);
  press_position_ = PositionAt(point);
  dragged_ = false;
}

void Edit::OnPointerMove(Point point) {
  dragged_ |= PositionAt(point) != press_position_;
  if (selecting_ && dragged_) Select(press_position_, PositionAt(point));
}

void Edit::OnPointerUp(Point point) {
  if (!selecting_ || !dragged_) MoveCaret(PositionAt(point), false);
  const WindowRef alive(this);
  SetFocus();
  if (alive && HasFocus()) WindowManager::Get().ShowInputPanel();
}

bool Edit::TakesDrag(Point movement) const { return std::abs(movement.x) > std::abs(movement.y); }

bool Edit::OnHold(Point point) {
  enum Command { kSelectAll, kCopy, kPaste };
  const theme::Words& words = theme::GetWords();
  const theme::MenuIcons& icons = theme::GetMenuIcons();
  Menu menu;
  menu.shown_when_empty = hold_always_opens_menu_;
  // A dialog's field always offers to select all; the bars' fields, whose menu opens on every hold, offer only what
  // they can do.
  const bool every = hold_offers_every_command_;
  if (every || !hold_always_opens_menu_ || !Text().empty()) menu.Add({kSelectAll, words.select_all, icons.select_all});
  if (!password_ && (every || !SelectedText().empty())) menu.Add({kCopy, words.copy, icons.copy});
  if (every || !WindowManager::Get().ClipboardText().empty()) menu.Add({kPaste, words.paste, icons.paste});

  const WindowRef alive(this);
  const auto command = menu.Track(Rect::At(ToScreen({point.x, 0}), {0, Height()}));
  const bool handled = hold_always_opens_menu_ || !menu.IsEmpty();
  if (!alive) return handled;
  // A hold that leaves the field without the focus gives back the hint that its press took.
  if (!HasFocus() && Text().empty() && std::exchange(hint_hidden_, false)) Invalidate();
  if (!command) return handled;
  if (command == kCopy) {
    Copy();
  } else {
    SetFocus();
    command == kPaste ? Paste() : SelectAll();
  }
  return true;
}

bool Edit::OnShortcut(VirtualKey key) {
  if (key == VirtualKey::A) SelectAll();
  if (key == VirtualKey::C || key == VirtualKey::X) Copy();
  if (key == VirtualKey::X) ReplaceSelection({});
  if (key == VirtualKey::V) Paste();
  return key == VirtualKey::A || key == VirtualKey::C || key == VirtualKey::V || key == VirtualKey::X;
}

void Edit::Erase(bool forward) {
  if (anchor_ == caret_) anchor_ = Neighbor(caret_, forward);
  ReplaceSelection({});
}

bool Edit::OnKeyDown(const KeyEvent& event) {
  if (on_key && on_key(event)) return true;
  if (event.modifiers.control && OnShortcut(event.key)) return true;
  const bool extend = event.modifiers.shift;
  switch (event.key) {
    case VirtualKey::Left:
    case VirtualKey::Right: {
      const bool forward = event.key == VirtualKey::Right;
      const size_t edge = forward ? std::max(anchor_, caret_) : std::min(anchor_, caret_);
      MoveCaret(anchor_ != caret_ && !extend ? edge : Neighbor(caret_, forward), extend);
      return true;
    }
    case VirtualKey::Home:
    case VirtualKey::End: MoveCaret(event.key == VirtualKey::Home ? 0 : Text().size(), extend); return true;
    case VirtualKey::Backspace:
    case VirtualKey::Delete: Erase(event.key == VirtualKey::Delete); return true;
    case VirtualKey::Return:
      if (!on_return) return false;
      on_return();
      return true;
    default: return TypesCharacter(event.key);
  }
}

// Releases are kept from the parent, which would otherwise act on keys that were meant for the text.
bool Edit::OnKeyUp(const KeyEvent& event) { return event.key < VirtualKey::F1; }

bool Edit::OnCharacter(char16_t character) {
  ReplaceSelection({&character, 1});
  return true;
}

void Edit::OnFocusChanged(bool gained, Window* other) {
  if (!gained) anchor_ = caret_;
  if (!gained && Text().empty() && std::exchange(hint_hidden_, false)) Invalidate();
  RevealCaret();
  if (on_focus_change) on_focus_change(gained, other);
}

}  // namespace torvi::platform
