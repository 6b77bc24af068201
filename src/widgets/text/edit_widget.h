#pragma once

#include <optional>

#include "widgets/text/edit_autocompletion.h"
#include "widgets/text/text_field_widget.h"

namespace torvi {

enum class FieldIcon { None, Url, Email };

/// The one-line text field.
class EditWidget : public TextFieldWidget {
 public:
  EditWidget();

  void SetPassword(bool password);
  /// The text keeps the mask's length, and only its spaces can be typed over.
  void SetMask(WideView mask);
  void SetAllowedCharacters(WideView characters) { allowed_ = characters; }
  void SetIcon(FieldIcon icon);
  void ResetScroll() { scroll_ = 0; }
  /// Makes it a text to read and copy, drawn in the skin's text colour, without frame or focus.
  void MakeBorderless();
  EditAutocompletion& Autocompletion() { return autocompletion_; }

  Status SetText(WideView text) override;
  Size GetPreferredSize(int columns = 0, int rows = 0) override;
  void PaintContent(PaintDevice& device, CssColor color) override;
  void ClosePopup() override { autocompletion_.ClosePopup(); }
  InputContextType GetType() const override { return InputContextType::Edit; }
  bool OnInputAction(InputAction& action) override;
  void OnFocus(bool focused, FocusReason reason) override;
  void OnInputContextHidden(bool hidden) override { autocompletion_.SetHidden(hidden); }

 private:
  Rect GetTextRect() const override;
  Rect GetCaretRect() override;
  TextCaret CaretAtPoint(Point point) override;
  std::optional<TextCaret> CaretAfterMove(Action move) override;
  void ScrollCaretIntoView() override;
  void ScrollWhileDragging(Point point) override;
  void OnTextChanged() override;
  WideString FilterInsertion(WideView text) const override;
  bool Replace(CharacterRange range, WideView text, bool typed) override;
  bool IsPassword() const override { return password_; }
  WideString PreparePaste(WideString text) const override;
  bool MovesWhenReadOnly() const override { return false; }
  void OnEdited() override;
  void OnBlink() override;
  void OnPaint(WidgetPainter& painter) override;
  void OnLayout() override { ClampScroll(); }
  void OnRemoving() override;

  /// Without a listener that takes it, tells the listener that the text is done.
  bool Activate();
  bool TypeOverMask(CharacterRange range, WideView text);
  void HideClearCharacter();
  WideString DisplayText() const;
  Rect IconRect() const;
  void DrawIcon(PaintDevice& device, const Rect& rect, CssColor color) const;
  void DrawIconShape(PaintDevice& device, const Rect& rect, CssColor color) const;
  Rect AlignmentRect() const;
  /// Where the text starts, scrolled.
  int TextOrigin() const;
  int CaretX(TextCaret caret) const;
  void ClampScroll();

  WidgetString shown_;
  WideString mask_;
  WideString allowed_;
  FieldIcon icon_ = FieldIcon::None;
  int scroll_ = 0;
  bool password_ = false;
  int clear_character_ = 0;  ///< The last one typed into a password shows while blinks are left.
  int clear_blinks_left_ = 0;
  EditAutocompletion autocompletion_{*this};
};

}  // namespace torvi
