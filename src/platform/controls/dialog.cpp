#include "platform/controls/dialog.h"

#include <algorithm>
#include <iterator>

#include "platform/controls/list_view.h"
#include "platform/controls/panel_painting.h"
#include "platform/windows/theme.h"
#include "platform/windows/window_manager.h"

namespace torvi::platform {
namespace {

void ListFocusable(Window& window, std::vector<Window*>& found) {
  if (!window.IsVisible() || !window.IsEnabled()) return;
  if (window.IsFocusable()) found.push_back(&window);
  for (Window* child : window.Children()) ListFocusable(*child, found);
}

/// Added to the margin between the form and the heading or the buttons.
constexpr float kSectionGap = 2;

int TotalWidth(const std::vector<Window*>& buttons) {
  int total = -theme::Gap();
  for (const Window* button : buttons) total += button->PreferredWidth() + theme::Gap();
  return total;
}

}  // namespace

Dialog::Dialog(Style style, std::u16string_view title)
    : TopLevelWindow(style == Style::Page ? Kind::Page : Kind::Popup),
      style_(style),
      heading_({}, Label::Style::Heading) {
  for (Window* part : std::initializer_list<Window*>{&heading_, &form_, &soft_keys_}) AddChild(*part);
  heading_.SetMaxLines(2);
  form_.SetEdgeToEdge(style == Style::Page);
  soft_keys_.on_command = [this](int command) { SendCommand(command); };
  Dialog::SetText(title);
}

void Dialog::SetText(std::u16string_view title) {
  TopLevelWindow::SetText(title);
  if (style_ == Style::Card) heading_.SetText(title);
}

Button& Dialog::AddButton(int command, std::u16string_view text, std::optional<Button::Style> style) {
  Button& button =
      MakeChild<Button>(text, style.value_or(command == kCommandOk ? Button::Style::Primary : Button::Style::Plain),
                        [this, command] { SendCommand(command); });
  buttons_.emplace_back(command, &button);
  return button;
}

Window* Dialog::FindCommand(int command) const {
  const auto found = std::ranges::find(buttons_, command, &std::pair<int, Button*>::first);
  return found != buttons_.end() ? found->second : soft_keys_.FindKey(command);
}

void Dialog::EnableCommand(int command, bool enabled) {
  if (Window* control = FindCommand(command)) control->SetEnabled(enabled);
}

void Dialog::ApplyLook(Window& window) const {
  if (auto* button = dynamic_cast<Button*>(&window); button && look_.button.normal) button->SetFace(look_.button);
  if (auto* label = dynamic_cast<Label*>(&window); label && look_.text) label->SetColor(look_.text);
  if (auto* list = dynamic_cast<ListView*>(&window); list && look_.background) list->SetBackdrop(look_.background);
  for (Window* child : window.Children()) ApplyLook(*child);
}

bool Dialog::Prepare() {
  const WindowRef alive(this);
  ApplyLook(*this);
  open_ = true;
  WindowManager::Get().HideInputPanel();
  if (!OnInitDialog()) Close(kCommandCancel);
  if (!alive || !open_) return false;
  wants_input_panel_ = WindowManager::Get().IsInputPanelShown();
  return true;
}

void Dialog::OnActivate(bool active) {
  if (active && std::exchange(wants_input_panel_, false)) WindowManager::Get().ShowInputPanel();
  if (!active || !HasFocus()) return;
  std::vector<Window*> controls;
  ListControls(controls);
  if (!controls.empty()) controls.front()->SetFocus();
}

int Dialog::RunModal() { return Prepare() ? ShowModal().value_or(kCommandCancel) : kCommandCancel; }

void Dialog::Open() {
  if (open_ || Prepare()) Show();
}

void Dialog::SendCommand(int command) {
  const WindowRef alive(this);
  if (OnCommand(command) && alive) Close(command);
}

void Dialog::Close(int result) {
  if (!std::exchange(open_, false)) return;
  EndModal(result);
  OnClosed(result);
}

std::vector<Window*> Dialog::VisibleButtons() const {
  std::vector<Window*> visible;
  for (const auto& [command, button] : buttons_) {
    if (button->IsVisible()) visible.push_back(button);
  }
  return visible;
}

// Buttons that do not fit side by side are stacked.
int Dialog::ButtonsHeight(int width) const {
  const std::vector<Window*> buttons = VisibleButtons();
  if (buttons.empty()) return 0;
  const int rows = TotalWidth(buttons) <= width ? 1 : static_cast<int>(buttons.size());
  return rows * (theme::ControlHeight() + theme::Gap()) - theme::Gap();
}

void Dialog::PlaceButtons(const Rect& area) {
  const std::vector<Window*> buttons = VisibleButtons();
  if (buttons.empty() || PlaceButtonsAtEdges(buttons, area)) return;
  const int count = static_cast<int>(buttons.size());
  const int spare = area.width - TotalWidth(buttons);
  const int equal_width = (area.width + theme::Gap()) / count - theme::Gap();
  const bool are_equal =
      std::ranges::all_of(buttons, [&](Window* button) { return button->PreferredWidth() <= equal_width; });
  Rect place{area.x, area.y, area.width, theme::ControlHeight()};
  for (Window* button : buttons) {
    if (spare >= 0) place.width = are_equal ? equal_width : button->PreferredWidth() + spare / count;
    if (button == buttons.back()) place.width = area.Right() - place.x;
    button->SetBounds(place);
    place = spare >= 0 ? place.Offset(place.width + theme::Gap(), 0) : place.Offset(0, place.height + theme::Gap());
  }
}

/// False when they do not fit side by side at that width, and are spread instead.
bool Dialog::PlaceButtonsAtEdges(const std::vector<Window*>& buttons, const Rect& area) {
  if (button_row_ != ButtonRow::AtEdges) return false;
  const int count = static_cast<int>(buttons.size());
  const int width = std::min(buttons.back()->PreferredWidth(), area.width);
  if (count * width + (count - 1) * theme::Gap() > area.width) return false;
  if (count == 1) {
    buttons.front()->SetBounds({area.x + (area.width - width) / 2, area.y, width, theme::ControlHeight()});
    return true;
  }
  // The ones between the two ends share the room that is left evenly.
  const int step = (area.width - width) / (count - 1);
  for (int i = 0; i < count; ++i) {
    const int x = i == count - 1 ? area.Right() - width : area.x + i * step;
    buttons[i]->SetBounds({x, area.y, width, theme::ControlHeight()});
  }
  return true;
}

void Dialog::OnLayout() {
  constexpr float kWidestCard = 280;
  constexpr float kLeastFormHeight = 80;
  const int margin = theme::Margin();
  const int keys_height = soft_keys_.PreferredHeight(Width());
  soft_keys_.SetBounds({0, Height() - keys_height, Width(), keys_height});

  const Rect room{0, 0, Width(), Height() - keys_height};
  // A card is centred; one wider than the screen keeps a thin edge of it on either side.
  constexpr int kLeastSideMargin = 5;
  const int side = (room.width - theme::Units(kWidestCard)) / 2;
  const int width = style_ == Style::Page ? room.width : room.width - 2 * (side > 0 ? side : kLeastSideMargin);
  const int inner_width = width - 2 * margin;
  const int buttons_height = ButtonsHeight(inner_width);
  const int footer = buttons_height ? buttons_height + margin + theme::Units(kSectionGap) : 0;
  int heading_height = heading_.PreferredHeight(inner_width);
  // With the input panel up there may be room for little more than the field that is being typed in.
  if (room.height < heading_height + footer + theme::Units(kLeastFormHeight)) heading_height = 0;
  const int header = heading_height ? heading_height + margin + theme::Units(kSectionGap) : 0;

  if (const std::optional<int> placed = PlacedHeight(width)) return LayOutPlaced(room, width, *placed);
  Rect card = room;
  if (style_ == Style::Card) {
    const int height = std::min(header + form_.PreferredHeight(width) + footer, room.height - margin);
    card = {(room.width - width) / 2, (room.height - height) / 2, width, height};
  }
  if (std::exchange(card_, card) != card) Invalidate();
  heading_.SetBounds({card.x + margin, card.y + header - heading_height, inner_width, heading_height});
  form_.SetBounds({card.x, card.y + header, width, card.height - header - footer});
  PlaceButtons({card.x + margin, card.Bottom() - margin - buttons_height, inner_width, buttons_height});
}

void Dialog::LayOutPlaced(const Rect& room, int width, int client_height) {
  const int margin = theme::Margin();
  const bool has_heading = style_ == Style::Card && !heading_.Text().empty();
  const int heading_height = has_heading ? heading_.PreferredHeight(width - 2 * margin) : 0;
  const int header = has_heading ? heading_height + margin + theme::Units(kSectionGap) : 0;
  Rect card = room;
  if (style_ == Style::Card) {
    const int height = std::clamp(header + client_height, 0, room.height);
    card = {(room.width - width) / 2, (room.height - height) / 2, width, height};
  }
  if (std::exchange(card_, card) != card) Invalidate();
  heading_.SetBounds(has_heading
                         ? Rect{card.x + margin, card.y + header - heading_height, width - 2 * margin, heading_height}
                         : Rect{});
  form_.SetBounds({});
  OnSize({card.x, card.y + header, card.width, card.height - header});
}

void Dialog::OnPaint(const DeviceContext& context) {
  if (style_ == Style::Page) {
    context.Fill(ClientRect(), theme::kSurface);
    return context.DrawPicture(look_.background, {0, 0, Width(), soft_keys_.Bounds().y});
  }
  context.Fill(ClientRect(), theme::kScrim);
  PaintPanel(context, card_);
  context.DrawPicture(look_.background, card_);
}

/// Those that take the focus, of the rows and of what the dialog places itself, in the order of their adding.
void Dialog::ListControls(std::vector<Window*>& found) {
  ListFocusable(form_, found);
  for (Window* child : Children()) {
    const bool is_button = std::ranges::find(buttons_, child, &std::pair<int, Button*>::second) != buttons_.end();
    if (child != &heading_ && child != &form_ && child != &soft_keys_ && !is_button) ListFocusable(*child, found);
  }
}

void Dialog::MoveFocus(bool forward) {
  std::vector<Window*> order;
  ListControls(order);
  for (const auto& [command, button] : buttons_) ListFocusable(*button, order);
  ListFocusable(soft_keys_, order);
  if (order.empty()) return;
  if (!forward) std::ranges::reverse(order);
  const size_t current = std::ranges::find(order, WindowManager::Get().FocusedWindow()) - order.begin();
  order[current + 1 < order.size() ? current + 1 : 0]->SetFocus();
}

bool Dialog::OnKeyDown(const KeyEvent& event) {
  switch (event.key) {
    case VirtualKey::Return:
      if (const Window* ok = FindCommand(kCommandOk); ok ? ok->TakesInput() : buttons_.empty()) SendCommand(kCommandOk);
      return true;
    case VirtualKey::Escape: SendCommand(kCommandCancel); return true;
    case VirtualKey::Tab: MoveFocus(!event.modifiers.shift); return true;
    case VirtualKey::Up:
    case VirtualKey::Left:
    case VirtualKey::Down:
    case VirtualKey::Right: MoveFocus(event.key == VirtualKey::Down || event.key == VirtualKey::Right); return true;
    default: return PressSoftKey(event.key);
  }
}

/// F1 and F2 are a dialog's two soft keys, and a dialog without a bar of them leaves both alone: its buttons answer
/// the pen, and Return and Escape its OK and Cancel.
bool Dialog::PressSoftKey(VirtualKey key) { return !soft_keys_.IsEmpty() && soft_keys_.PressHardwareKey(key); }

bool ShowMessageBox(std::u16string_view caption, std::u16string_view text, MessageBoxButtons buttons) {
  const theme::Words& words = theme::GetWords();
  const bool is_question = buttons == MessageBoxButtons::YesNo;
  Dialog box(Dialog::Style::Card, caption);
  box.Add<Label>(text);
  box.AddButton(kCommandOk, is_question ? words.yes : words.ok);
  if (buttons != MessageBoxButtons::Ok) box.AddButton(kCommandCancel, is_question ? words.no : words.cancel);
  return box.RunModal() == kCommandOk;
}

}  // namespace torvi::platform
