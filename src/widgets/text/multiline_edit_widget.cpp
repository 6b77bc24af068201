/*
 * Lays out, scrolls and paints a text field of several lines with two child scrollbars. Its
 * geometry comes from Layout(), which places the bars and updates the line layout before handing
 * it out, so code that needs positions calls it first and reads rectangles or scroll values
 * afterwards. Scrolling is done by setting the bars' values, whose limits come from the same pass.
 * Setters and text changes only store their input and invalidate; the next Layout() works out the
 * consequences.
 */
#include "widgets/text/multiline_edit_widget.h"

#include <algorithm>

#include "display/paint_device.h"
#include "prefs/input/input_action.h"
#include "widgets/painters/widget_info.h"
#include "widgets/painters/widget_painter.h"
#include "widgets/text/scoped_widget_font.h"

namespace torvi {
namespace {

constexpr WidgetEdges kPadding{1, 1, 1, 1};
constexpr int kDefaultColumns = 20;
constexpr int kDefaultRows = 2;
/// How far past the caret the text scrolls when the caret leaves it at the side.
constexpr int kSideScrollMargin = 50;

}  // namespace

MultilineEditWidget::MultilineEditWidget()
    : horizontal_(CreateChild<ScrollbarWidget>(true)), vertical_(CreateChild<ScrollbarWidget>(false)) {
  GetBorderSkin().SetSkin("MultilineEdit Skin");
  SetPadding(kPadding);
  for (ScrollbarWidget* scrollbar : {&horizontal_, &vertical_}) {
    scrollbar->SetVisible(false);
    scrollbar->SetListener(this);
    scrollbar->SetFocusable(false);
  }
  // The base class's constructor cannot reach this override, so the layout gets its first text
  // here.
  OnTextChanged();
}

// The lines are not broken anew here: the next Layout() reads the flag, which also decides whether
// the horizontal bar is shown.
void MultilineEditWidget::SetWrap(bool wrap) {
  wrap_ = wrap;
  InvalidateAll();
}

void MultilineEditWidget::SetScrollbarMode(ScrollbarMode mode) {
  scrollbar_mode_ = mode;
  InvalidateAll();
}

void MultilineEditWidget::SetScrollbarColors(const StyleScrollbarColors& colors) {
  horizontal_.SetScrollbarColors(colors);
  vertical_.SetScrollbarColors(colors);
}

void MultilineEditWidget::MakeLabel(bool selectable) {
  SetSelectable(selectable);
  SetReadOnly(true);
  SetFocusable(false);
  SetTabStop(false);
  // Without scrollbars the text gets the whole inner width, and both bars get limits of 0 to 0.
  SetScrollbarMode(ScrollbarMode::None);
  GetBorderSkin().SetSkin({});
  SetHasCssBorder(true);
  SetHasCssBackground(true);
}

void MultilineEditWidget::SetScrollPosition(Point position) {
  // The bars must have the limits of the current text and size before they take new values.
  Layout();
  horizontal_.SetValue(position.x);
  vertical_.SetValue(position.y);
}

// Counts of zero or less fall back to the defaults. The vertical bar's width is included in every
// scrollbar mode. With the default padding, 3 rows at a line height of 18 and a font height of 16
// need 3 * 18 + 2 = 56, plus the frame.
Size MultilineEditWidget::GetPreferredSize(int columns, int rows) {
  const ScopedWidgetFont device(*this);
  const int line = std::max(line_height_, device->GetFonts().GetFontHeight());
  const int frame = 2 * GetFrameWidth();
  return {(columns > 0 ? columns : kDefaultColumns) * device->GetFonts().GetFontAveCharWidth() +
              WidgetInfo::GetVerticalScrollbarWidth() + GetPadding().Horizontal() + frame,
          (rows > 0 ? rows : kDefaultRows) * line + GetPadding().Vertical() + frame};
}

bool MultilineEditWidget::IsScrollable(bool vertical) {
  Layout();
  const ScrollbarWidget& scrollbar = vertical ? vertical_ : horizontal_;
  return scrollbar.CanScrollTowards(vertical ? ArrowDirection::Up : ArrowDirection::Left) ||
         scrollbar.CanScrollTowards(vertical ? ArrowDirection::Down : ArrowDirection::Right);
}

bool MultilineEditWidget::OnScrollAction(int delta, bool vertical) {
  Layout();
  return (vertical ? vertical_ : horizontal_).ScrollBy(delta);
}

bool MultilineEditWidget::OnMouseWheel(int delta, bool vertical) {
  Layout();
  return (vertical ? vertical_ : horizontal_).OnMouseWheel(delta, vertical);
}

// Layout.

const MultilineTextLayout& MultilineEditWidget::Layout() {
  PlaceScrollbars();
  return layout_;
}

// The order matters: the lines are broken first, because their width helps decide on the
// horizontal bar; then the bars are placed and shown or hidden; only then can the text's
// rectangle, and from it the steps and limits, be worked out.
void MultilineEditWidget::PlaceScrollbars() {
  const Rect content = GetContentRect();
  const Rect inside = GetPadding().Inside(content);
  const int bar_width = vertical_.GetThickness();
  const int bar_height = horizontal_.GetThickness();
  // A text area keeps its vertical scrollbar, so that its lines do not move when the text grows past its height.
  const bool vertical = scrollbar_mode_ != ScrollbarMode::None;
  layout_.Update(inside.width - (vertical ? bar_width : 0), wrap_, line_height_);
  const bool wider = layout_.GetContentSize().width > inside.width - (vertical ? bar_width : 0);
  // Mode Both and unwrapped text show the bar in any case. Wrapped text shows it only if something
  // in it is still too wide and a whole line fits above the bar: with a bar of 17 and lines of 16,
  // the inside must be at least 33 high.
  const bool horizontal = vertical && (scrollbar_mode_ == ScrollbarMode::Both || !wrap_ ||
                                       (wider && inside.height >= bar_height + layout_.GetLineHeight()));
  const int bar_x = IsRightToLeft() ? content.x : content.Right() - bar_width;
  vertical_.SetRect({bar_x, content.y, bar_width, content.height - (horizontal ? bar_height : 0)});
  // From right to left the vertical bar stands at the left, so this one starts behind it.
  horizontal_.SetRect({IsRightToLeft() && vertical ? content.x + bar_width : content.x, content.Bottom() - bar_height,
                       content.width - (vertical ? bar_width : 0), bar_height});
  vertical_.SetVisible(vertical);
  horizontal_.SetVisible(horizontal);
  // Reads the visibility and rectangles set just above, so it cannot move up.
  const Rect text = GetTextRect();
  const Size size = layout_.GetContentSize();
  const int line = layout_.GetLineHeight();
  // A step is a line, a page all that is shown.
  vertical_.SetSteps(line, std::max(text.height, 1));
  horizontal_.SetSteps(line, std::max(text.width, 1));
  // The limit is the part that does not fit: text 300 high in a field of 120 scrolls from 0 to
  // 180.
  vertical_.SetLimit(0, vertical ? size.height - text.height : 0, text.height);
  horizontal_.SetLimit(0, horizontal ? size.width - text.width : 0, text.width);
}

// Relies on the bars as they were last placed. It must not call Layout() itself, since
// PlaceScrollbars() calls it and the two would recurse without end.
Rect MultilineEditWidget::GetTextRect() const {
  Rect rect = GetPadding().Inside(GetContentRect());
  if (vertical_.IsVisible()) {
    rect.width -= vertical_.GetRect().width;
    if (IsRightToLeft()) rect.x += vertical_.GetRect().width;
  }
  if (horizontal_.IsVisible()) rect.height -= horizontal_.GetRect().height;
  return rect;
}

Rect MultilineEditWidget::GetCaretRect() {
  const Point point = Layout().CaretPoint(Caret()) + TextOrigin();
  return {point.x, point.y, CaretWidth(), layout_.GetLineHeight()};
}

TextCaret MultilineEditWidget::CaretAtPoint(Point point) { return Layout().CaretAtPoint(point - TextOrigin()); }

TextCaret MultilineEditWidget::CaretMovedDown(int distance) {
  const MultilineTextLayout& layout = Layout();
  const Point caret = layout.CaretPoint(Caret());
  // A run of vertical moves keeps aiming at the column where it began.
  if (remembered_caret_ != Caret()) remembered_x_ = caret.x;
  // Half a line is added to aim at the middle of the target line: from y 32 with lines of 16, one
  // line down looks at 32 + 16 + 8 = 56, inside the line from 48 to 64.
  const TextCaret moved = layout.CaretAtPoint({remembered_x_, caret.y + distance + layout.GetLineHeight() / 2});
  // The next call compares the caret with this one to tell whether the run goes on. From x 200
  // through a line that ends at 80, the caret stops at 80 but the aim stays 200, so a longer line
  // after it brings the caret back out.
  remembered_caret_ = moved;
  return moved;
}

// The Range actions get the same target as their plain counterparts; extending the selection is
// not decided here.
std::optional<TextCaret> MultilineEditWidget::CaretAfterMove(Action move) {
  const MultilineTextLayout& layout = Layout();
  const int length = static_cast<int>(Text().size());
  const int line = layout.GetLineHeight();
  const int page = GetTextRect().height;
  switch (move) {
    case Action::GoToStart:
    case Action::RangeGoToStart: return TextCaret{0, true};
    case Action::GoToEnd:
    case Action::RangeGoToEnd: return TextCaret{length, false};
    case Action::GoToLineStart:
    case Action::RangeGoToLineStart: return layout.MoveCaretToLineEnd(Caret(), true);
    case Action::GoToLineEnd:
    case Action::RangeGoToLineEnd: return layout.MoveCaretToLineEnd(Caret(), false);
    case Action::NextCharacter:
    case Action::RangeNextCharacter: return layout.MoveCaretByCharacter(Caret(), true);
    case Action::PreviousCharacter:
    case Action::RangePreviousCharacter: return layout.MoveCaretByCharacter(Caret(), false);
    case Action::NextLine:
    case Action::RangeNextLine: return CaretMovedDown(line);
    case Action::PreviousLine:
    case Action::RangePreviousLine: return CaretMovedDown(-line);
    case Action::PageDown:
    case Action::RangePageDown: return CaretMovedDown(page);
    case Action::PageUp:
    case Action::RangePageUp: return CaretMovedDown(-page);
    default: return std::nullopt;
  }
}

void MultilineEditWidget::ScrollCaretIntoView() {
  const MultilineTextLayout& layout = Layout();
  const Point caret = layout.CaretPoint(Caret());
  const Rect text = GetTextRect();
  const Size content = layout.GetContentSize();
  Point scroll = GetScrollPosition();
  // With the caret at 500 and a width of 300, this scrolls to 250, which leaves the caret 50 short
  // of the right edge.
  if (caret.x + CaretWidth() > scroll.x + text.width) scroll.x = caret.x - text.width + kSideScrollMargin;
  if (content.width <= text.width) scroll.x = 0;
  // Comes after the right-hand check so that it wins: in a field narrower than the margin, that
  // check scrolls past the caret, and this brings it back.
  if (caret.x < scroll.x) scroll.x = caret.x;
  const int height = layout.GetLineHeight();
  if (caret.y + height > scroll.y + text.height) scroll.y = caret.y + height - text.height;
  // In a field lower than a line, the top of the caret's line wins over its bottom.
  if (caret.y < scroll.y) scroll.y = caret.y;
  horizontal_.SetValue(scroll.x);
  vertical_.SetValue(scroll.y);
}

// The text.

void MultilineEditWidget::OnTextChanged() {
  layout_.SetText(Text());
  InvalidateAll();
}

/// Every kind of line break becomes CR LF.
WideString MultilineEditWidget::FilterInsertion(WideView text) const {
  WideString normal;
  normal.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] != u'\r' && text[i] != u'\n') {
      normal += text[i];
      continue;
    }
    normal += u"\r\n";
    // A CR LF pair is one break, so its LF is skipped; otherwise it would count twice.
    // "a\rb\r\n\nc" becomes "a\r\nb\r\n\r\nc".
    if (text[i] == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n') ++i;
  }
  return normal;
}

std::optional<char16_t> MultilineEditWidget::TypedCharacter(const InputAction& key_press) const {
  const Key key = key_press.GetKey();
  // Shift+Enter breaks the line like Enter, while Tab is typed only without modifiers and only
  // where the field accepts it. Other keys are left to the base class.
  const bool plain = key_press.modifiers.IsEmpty() || key_press.modifiers == KeyModifiers(KeyModifier::Shift);
  if (key == Key::Enter && plain) return u'\n';
  if (key == Key::Tab && accepts_tab_ && key_press.modifiers.IsEmpty()) return u'\t';
  return TextFieldWidget::TypedCharacter(key_press);
}

// Painting.

void MultilineEditWidget::OnPaint(WidgetPainter& painter) { painter.DrawTextField(*this); }

void MultilineEditWidget::OnPaintAfterChildren(WidgetPainter& painter) {
  // Zoomed out, the scrollbars' edges round onto the frame's pixels, so the frame is drawn again over them.
  constexpr int kFullSize = 100;
  if ((vertical_.IsVisible() || horizontal_.IsVisible()) && painter.Device().ScaleToScreen(kFullSize) < kFullSize)
    painter.DrawFieldFrame();
}

void MultilineEditWidget::PaintContent(PaintDevice& device, CssColor color) {
  const MultilineTextLayout& layout = Layout();
  const Rect text = GetTextRect();
  if (text.IsEmpty()) return;
  const ScopedClip clip(device, text);
  // Ghost text takes just the first line's height, and returning here means that no caret is drawn
  // with it.
  if (ShowsGhostText())
    return GhostText().Draw(*this, {text.x, text.y, text.width, layout.GetLineHeight()}, {.color = color});
  TextPaint paint = GetTextPaint(color);
  // A label shows no selection of its own once the user has left it.
  if (IsReadOnly() && !IsFocused()) paint.selection = {};
  layout.Paint(text, TextOrigin(), paint);
  PaintCaret(device, GetCaretRect(), color);
}

}  // namespace torvi
