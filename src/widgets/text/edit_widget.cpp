#include "widgets/text/edit_widget.h"

#include <algorithm>
#include <utility>

#include "display/paint_device.h"
#include "foundation/strings/string_utilities.h"
#include "prefs/input/input_action.h"
#include "prefs/input/input_manager.h"
#include "widgets/painters/widget_painter.h"
#include "widgets/text/scoped_widget_font.h"

namespace torvi {
namespace {

constexpr int kDefaultMaxLength = 65530;
constexpr int kDefaultColumns = 20;
constexpr WidgetEdges kPadding{1, 0, 1, 0};
constexpr char16_t kPasswordCharacter = u'*';
constexpr int kClearCharacterBlinks = 2;
constexpr int kIconGap = 4;
/// The icons' proportions.
constexpr Size kIconSize{24, 22};
/// An icon drawn smaller than this is a blot.
constexpr int kLeastIconPixels = 7;
constexpr int kExtraHeight = 6;
/// How far the text slides under a pointer that drags beyond it, at each move.
constexpr int kDragScrollStep = 5;

}  // namespace

EditWidget::EditWidget() {
  GetBorderSkin().SetSkin("Edit Skin");
  SetPadding(kPadding);
  SetMaxLength(kDefaultMaxLength);
  SetReportsClicks(true);
}

void EditWidget::MakeBorderless() {
  SetReadOnly(true);
  SetFocusable(false);
  SetTabStop(false);
  GetBorderSkin().SetSkin({});
  SetHasCssBorder(true);
  SetHasCssBackground(true);
}

void EditWidget::SetPassword(bool password) {
  if (std::exchange(password_, password) == password) return;
  clear_blinks_left_ = 0;
  OnTextChanged();
}

void EditWidget::SetMask(WideView mask) {
  mask_ = mask;
  if (!mask_.empty() && Text().size() != mask_.size()) (void)TextFieldWidget::SetText(mask_);
}

void EditWidget::SetIcon(FieldIcon icon) {
  icon_ = icon;
  OnTextChanged();
}

Status EditWidget::SetText(WideView text) {
  if (!mask_.empty() && text.size() != mask_.size()) return STATUS_ERROR;
  HideClearCharacter();
  const Status status = TextFieldWidget::SetText(text);
  // A template is filled in from its start.
  if (!mask_.empty()) Select(0, {0, true});
  // Away from the keys, a field shows the start of what it holds.
  if (!IsFocused()) {
    scroll_ = 0;
  } else {
    ScrollIfNeeded(false);
  }
  return status;
}

Size EditWidget::GetPreferredSize(int columns, int) {
  const ScopedWidgetFont device(*this);
  const int width = (columns > 0 ? columns : kDefaultColumns) * device->GetFonts().GetFontAveCharWidth();
  const int frame = 2 * GetFrameWidth();
  const int icon =
      icon_ == FieldIcon::None ? 0 : device->GetFonts().GetFontHeight() * kIconSize.width / kIconSize.height + kIconGap;
  return {width + icon + GetPadding().Horizontal() + frame,
          device->GetFonts().GetFontHeight() + GetPadding().Vertical() + frame + kExtraHeight};
}

// Layout.

Rect EditWidget::IconRect() const {
  if (icon_ == FieldIcon::None) return {};
  const Rect content = GetContentRect();
  // As large as half the width and the whole height allow, in the icon's proportions.
  const double factor = std::min(static_cast<double>(content.width / 2) / kIconSize.width,
                                 static_cast<double>(content.height) / kIconSize.height);
  const Size size{static_cast<int>(kIconSize.width * factor + 0.5), static_cast<int>(kIconSize.height * factor + 0.5)};
  return {content.x + 2, content.y + (content.height - size.height) / 2, size.width, size.height};
}

Rect EditWidget::GetTextRect() const {
  Rect rect = GetContentRect();
  if (const Rect icon = IconRect(); !icon.IsEmpty()) {
    const int taken = icon.Right() + kIconGap - rect.x;
    rect.x += taken;
    rect.width -= taken;
  }
  return GetPadding().Inside(rect);
}

Rect EditWidget::AlignmentRect() const {
  // The caret after the last character stays inside, whichever side the text keeps to.
  Rect rect = GetTextRect();
  rect.width = std::max(rect.width - CaretWidth(), 0);
  return rect;
}

int EditWidget::TextOrigin() const { return shown_.GetTextStart(*this, AlignmentRect(), GetAlignment()) - scroll_; }

int EditWidget::CaretX(TextCaret caret) const {
  const TextRunList& runs = shown_.GetRuns(*this);
  const ScopedWidgetFont device(*this);
  return runs.XOfCaret(runs.Lines().front(), caret, *device);
}

Rect EditWidget::GetCaretRect() {
  const Rect text = GetTextRect();
  const int height = std::min(shown_.GetSize(*this).height, std::max(text.height, 0));
  return {TextOrigin() + CaretX(Caret()), text.y + (text.height - height) / 2, CaretWidth(), height};
}

TextCaret EditWidget::CaretAtPoint(Point point) {
  const TextRunList& runs = shown_.GetRuns(*this);
  const ScopedWidgetFont device(*this);
  return runs.CaretAtX(runs.Lines().front(), point.x - TextOrigin(), *device);
}

std::optional<TextCaret> EditWidget::CaretAfterMove(Action move) {
  const TextRunList& runs = shown_.GetRuns(*this);
  const TextRunList::Line& line = runs.Lines().front();
  const int length = static_cast<int>(Text().size());
  const ScopedWidgetFont device(*this);
  const auto visual_end = [&](bool right) { return runs.CaretAtX(line, right ? line.width : 0, *device); };
  switch (move) {
    case Action::GoToLineStart: return visual_end(IsRightToLeft());
    case Action::GoToLineEnd: return visual_end(!IsRightToLeft());
    case Action::RangeGoToLineStart: return TextCaret{0, true};
    case Action::RangeGoToLineEnd: return TextCaret{length, false};
    case Action::NextCharacter:
    case Action::RangeNextCharacter:
    case Action::PreviousCharacter:
    case Action::RangePreviousCharacter: {
      const bool right = move == Action::NextCharacter || move == Action::RangeNextCharacter;
      return runs.MoveVisually(line, Caret(), right).value_or(Caret());
    }
    default: return std::nullopt;
  }
}

void EditWidget::ScrollCaretIntoView() {
  const Rect text = GetTextRect();
  const int x = shown_.GetTextStart(*this, AlignmentRect(), GetAlignment()) + CaretX(Caret());
  if (x - scroll_ < text.x) scroll_ = x - text.x;
  if (x + CaretWidth() - scroll_ > text.Right()) scroll_ = x + CaretWidth() - text.Right();
  ClampScroll();
  InvalidateAll();
}

/// The text slides a step at a time under the pointer held beyond it, so that the user can stop where wanted; the
/// caret follows the pointer rather than pulling the text along.
void EditWidget::ScrollWhileDragging(Point point) {
  const Rect text = GetTextRect();
  if (point.x < text.x) {
    scroll_ -= kDragScrollStep;
  } else if (point.x >= text.Right()) {
    scroll_ += kDragScrollStep;
  }
  ClampScroll();
  InvalidateAll();
}

void EditWidget::ClampScroll() {
  const int room = GetTextRect().width;
  const int width = shown_.GetSize(*this).width + CaretWidth();
  scroll_ = width <= room ? 0 : std::clamp(scroll_, 0, width - room);
}

// The text.

WideString EditWidget::DisplayText() const {
  if (!password_) return Text();
  WideString shown(Text().size(), kPasswordCharacter);
  if (clear_blinks_left_ > 0 && clear_character_ < std::ssize(shown))
    shown[clear_character_] = Text()[clear_character_];
  return shown;
}

void EditWidget::OnTextChanged() {
  shown_.Set(DisplayText());
  InvalidateAll();
}

void EditWidget::HideClearCharacter() {
  if (std::exchange(clear_blinks_left_, 0) > 0) OnTextChanged();
}

WideString EditWidget::FilterInsertion(WideView text) const {
  text = text.substr(0, std::min(text.find(u'\r'), text.find(u'\n')));
  if (allowed_.empty()) return WideString(text);
  const auto refused = std::ranges::find_if(text, [this](char16_t c) { return allowed_.find(c) == WideString::npos; });
  return WideString(text.begin(), refused);
}

WideString EditWidget::PreparePaste(WideString text) const { return LineBreaksToSpaces(text); }

bool EditWidget::Replace(CharacterRange range, WideView text, bool typed) {
  clear_blinks_left_ = 0;
  if (!mask_.empty()) return TypeOverMask(range, text);
  if (!TextFieldWidget::Replace(range, text, typed)) return false;
  if (password_ && typed && !text.empty()) {
    clear_character_ = Caret().offset - 1;
    clear_blinks_left_ = kClearCharacterBlinks;
  }
  OnTextChanged();
  return true;
}

/// Only the template's spaces take characters, and what is removed gives way to the template again.
bool EditWidget::TypeOverMask(CharacterRange range, WideView text) {
  WideString changed = Text();
  for (int i = range.start; i < range.end; ++i) changed[i] = mask_[i];
  int at = range.start;
  for (const char16_t c : text) {
    while (at < std::ssize(mask_) && mask_[at] != u' ') ++at;
    if (at >= std::ssize(mask_)) break;
    changed[at++] = c;
  }
  const bool differs = changed != Text();
  if (differs) Splice({0, static_cast<int>(changed.size())}, changed);
  Select(at, {at, true});
  return differs;
}

void EditWidget::OnEdited() {
  TextFieldWidget::OnEdited();
  autocompletion_.Update();
}

// Input.

bool EditWidget::Activate() {
  const InputAction* const own = GetAction();
  InputManager* const input = InputManager::TryGet();
  if (!own || !input) {
    NotifyChange();
    return false;
  }
  InputAction action = *own;
  // A search names what it looks for itself; any other action works on what was typed.
  if (action.id != Action::Search) action.text = GetText();
  input->InvokeAction(std::move(action), {.target = GetParentInputContext()});
  return true;
}

bool EditWidget::OnInputAction(InputAction& action) {
  if (autocompletion_.OnInputAction(action)) return true;
  const bool with_mask = !mask_.empty();
  switch (action.id) {
    case Action::KeyPress:
      if (action.GetKey() == Key::Enter && action.modifiers.IsEmpty()) return Activate();
      break;
    case Action::Go: return Activate();
    case Action::PasteAndGo:
      Paste();
      Activate();
      return true;
    case Action::NextLine:
    case Action::PreviousLine:
      // A page that has turned the browser's suggestions off may offer its own, and walk them with these keys.
      if (const FormWidgetOwner* owner = GetFormOwner(); owner && owner->TurnsOffAutocompletion()) return true;
      break;
    // One line of a form's field may be written either way; the browser's own fields keep their direction.
    case Action::ChangeDirectionToLtr:
    case Action::ChangeDirectionToRtl:
      if (!IsInDocumentForm()) return false;
      break;
    case Action::CloseDropdown:
      if (!autocompletion_.IsOpen()) return false;
      autocompletion_.ClosePopup();
      return true;
    case Action::Undo:
    case Action::Redo:
      // The template's history is not the user's.
      if (with_mask) return false;
      break;
    case Action::GetState:
      if (with_mask && action.referred && (action.referred->id == Action::Undo || action.referred->id == Action::Redo))
        return false;
      break;
    default: break;
  }
  return TextFieldWidget::OnInputAction(action);
}

void EditWidget::OnFocus(bool focused, FocusReason reason) {
  HideClearCharacter();
  TextFieldWidget::OnFocus(focused, reason);
  if (focused) return ScrollIfNeeded(false);
  autocompletion_.ClosePopup();
  scroll_ = 0;
}

void EditWidget::OnBlink() {
  if (clear_blinks_left_ > 0 && --clear_blinks_left_ == 0) OnTextChanged();
}

void EditWidget::OnRemoving() {
  autocompletion_.DestroyPopup();
  TextFieldWidget::OnRemoving();
}

// Painting.

void EditWidget::OnPaint(WidgetPainter& painter) { painter.DrawTextField(*this); }

void EditWidget::PaintContent(PaintDevice& device, CssColor color) {
  const Rect icon = IconRect();
  if (!icon.IsEmpty()) DrawIcon(device, icon, color);
  const Rect text = GetTextRect();
  if (text.IsEmpty()) return;
  const ScopedClip clip(device, text);
  if (ShowsGhostText()) return GhostText().Draw(*this, AlignmentRect(), {.color = color}, GetAlignment());
  shown_.Draw(*this, AlignmentRect().Offset(-scroll_, 0), GetTextPaint(color), GetAlignment());
  PaintCaret(device, GetCaretRect(), color);
}

/// A globe for addresses, an envelope for e-mail, in the text's colour. Zoomed out, its lines of a unit would run
/// together into a blot, so it is drawn in screen pixels, and left out where it would be too small to make out.
void EditWidget::DrawIcon(PaintDevice& device, const Rect& rect, CssColor color) const {
  constexpr int kFullSize = 100;
  if (device.ScaleToScreen(kFullSize) < kFullSize) {
    const PaintDevice::UnscaledState unscaled = device.PushUnscaledState(rect);
    const Rect& screen = unscaled.screen_rect;
    if (std::min(screen.width, screen.height) >= kLeastIconPixels) DrawIconShape(device, screen, color);
    return device.PopUnscaledState(unscaled);
  }
  DrawIconShape(device, rect, color);
}

void EditWidget::DrawIconShape(PaintDevice& device, const Rect& rect, CssColor color) const {
  device.SetColor(color);
  const int size = std::min(rect.width, rect.height);
  const Rect square{rect.x + (rect.width - size) / 2, rect.y + (rect.height - size) / 2, size, size};
  if (icon_ == FieldIcon::Url) {
    device.DrawEllipse(square);
    device.DrawEllipse(square.Inset(size / 4, 0));
    device.DrawLine({square.x, square.Center().y}, size, true);
    device.DrawLine({square.Center().x, square.y}, size, false);
    return;
  }
  const Rect envelope = square.Inset(0, size / 6);
  device.DrawRect(envelope);
  device.DrawLineBetween(envelope.Origin(), envelope.Center());
  device.DrawLineBetween({envelope.Right() - 1, envelope.y}, envelope.Center());
}

}  // namespace torvi
