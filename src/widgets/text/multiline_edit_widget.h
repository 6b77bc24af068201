#pragma once

#include <optional>

#include "widgets/forms/scrollbar_widget.h"
#include "widgets/text/multiline_text_layout.h"
#include "widgets/text/text_field_widget.h"

namespace torvi {

enum class ScrollbarMode { Automatic, Both, None };

/// The text area. Its paragraphs end in CR LF, which counts as two characters.
class MultilineEditWidget : public TextFieldWidget, private WidgetListener {
 public:
  MultilineEditWidget();

  void SetWrap(bool wrap);
  void SetScrollbarMode(ScrollbarMode mode);
  ScrollbarMode GetScrollbarMode() const { return scrollbar_mode_; }
  /// 0 follows the font.
  void SetLineHeight(int height) { line_height_ = height; }
  void SetScrollbarColors(const StyleScrollbarColors& colors);
  /// Makes it a plain wrapped text, without frame, scrollbars or focus. One that is not selectable copies all of it.
  void MakeLabel(bool selectable = true);
  /// With CR LF where the lines wrap, too.
  WideString GetWrappedText() { return Layout().GetWrappedText(); }
  Size GetContentSize() { return Layout().GetContentSize(); }
  Point GetScrollPosition() const { return {horizontal_.GetValue(), vertical_.GetValue()}; }
  void SetScrollPosition(Point position);

  Status SetText(WideView text) override { return TextFieldWidget::SetText(FilterInsertion(text)); }
  Size GetPreferredSize(int columns = 0, int rows = 0) override;
  void PaintContent(PaintDevice& device, CssColor color) override;
  bool IsScrollable(bool vertical) override;
  bool OnScrollAction(int delta, bool vertical) override;
  InputContextType GetType() const override { return InputContextType::MultilineEdit; }

 private:
  Rect GetTextRect() const override;
  Rect GetCaretRect() override;
  TextCaret CaretAtPoint(Point point) override;
  std::optional<TextCaret> CaretAfterMove(Action move) override;
  void ScrollCaretIntoView() override;
  void OnTextChanged() override;
  WideString FilterInsertion(WideView text) const override;
  std::optional<char16_t> TypedCharacter(const InputAction& key_press) const override;
  /// Typing into a text area that the keys reached must not replace all that it holds.
  bool KeepsSelectionOverFocus() const override { return true; }
  /// A text area tells the keypad only its "ISTYLE".
  bool ReadsInputModeAttribute() const override { return false; }
  void OnBeforePaint() override { Layout(); }
  void OnPaint(WidgetPainter& painter) override;
  void OnPaintAfterChildren(WidgetPainter& painter) override;
  bool OnMouseWheel(int delta, bool vertical) override;
  void OnScroll(Widget&, int, int, bool) override { InvalidateAll(); }

  /// Brings the layout and the scrollbars up to date.
  const MultilineTextLayout& Layout();
  void PlaceScrollbars();
  TextCaret CaretMovedDown(int distance);
  Point TextOrigin() const { return GetTextRect().Origin() - GetScrollPosition(); }

  MultilineTextLayout layout_{*this};
  ScrollbarWidget& horizontal_;
  ScrollbarWidget& vertical_;
  ScrollbarMode scrollbar_mode_ = ScrollbarMode::Automatic;
  int line_height_ = 0;
  bool wrap_ = true;
  bool accepts_tab_ = false;
  /// Vertical moves aim at this x for as long as the caret stays where the last one left it.
  int remembered_x_ = 0;
  std::optional<TextCaret> remembered_caret_;
};

}  // namespace torvi
