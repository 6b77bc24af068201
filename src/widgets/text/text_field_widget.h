#pragma once

#include <algorithm>
#include <cstdint>
#include <limits>
#include <optional>

#include "widgets/text/edit_undo_history.h"
#include "widgets/text/widget_string.h"
#include "widgets/widget.h"

namespace torvi {

enum class Action;
class ContentViewWindow;

/// What single-line and multi-line edits share: the text with its caret, selection and history, and all the ways of
/// editing it. The subclass lays it out.
class TextFieldWidget : public Widget {
 public:
  /// Limits what the user adds.
  void SetMaxLength(int length) { max_length_ = length; }
  /// Shown in grey while the field is empty and has no focus.
  void SetGhostText(WideView text);
  bool ShowsGhostText() const { return text_.empty() && !IsFocused() && !ghost_.GetText().empty(); }
  /// Sets the text as the user would, telling the listener.
  Status SetTextAndNotify(WideView text);
  /// A field that cannot be selected copies all of its text.
  void SetSelectable(bool selectable);
  /// Whether the text reaches the listener as the user changes it, and not only when the user leaves the field.
  void SetNotifiesChanges(bool notifies) { notifies_changes_ = notifies; }
  /// Replaces the selection, as typing does, but tells no listener. Returns whether the text changed.
  bool InsertText(WideView text, bool typed = false);
  void Copy();
  void Paste();
  /// Draws what lies inside the frame.
  virtual void PaintContent(PaintDevice& device, CssColor color) = 0;

  Status SetText(WideView text) override;
  WideString GetText() const override { return text_; }
  CharacterRange GetSelection() const override;
  void SetSelection(CharacterRange range) override { Select(range.start, {std::max(range.start, range.end), false}); }
  /// Reports OnSelect.
  void SelectAll() override;
  int GetCaretOffset() const override { return caret_.offset; }
  void SetCaretOffset(int offset) override { Select(offset, {offset, true}); }
  bool FindText(WideView wanted, const WidgetSearch& search) override;
  void ScrollIfNeeded(bool document_too) override;

  WideView GetInputContextName() const override { return u"Edit Widget"; }
  bool OnInputAction(InputAction& action) override;
  void OnFocus(bool focused, FocusReason reason) override;
  InputMethodRequest BeginInputMethod(ImeString& composition, ImeComposition kind) override;
  InputMethodRequest InputMethodTextChanged() override;
  void InputMethodCommitted() override;
  void StopInputMethod(bool cancelled) override;
  InputMethodRequest GetInputMethodRequest() override;

 protected:
  TextFieldWidget();

  // The layout, in the widget's coordinates.
  virtual Rect GetTextRect() const = 0;
  virtual Rect GetCaretRect() = 0;
  virtual TextCaret CaretAtPoint(Point point) = 0;
  /// Where an action that depends on the layout takes the caret; none when this field has no such move.
  virtual std::optional<TextCaret> CaretAfterMove(Action move) = 0;
  virtual void ScrollCaretIntoView() = 0;
  /// While the pointer drags a selection at `point`, which may lie beyond the text.
  virtual void ScrollWhileDragging(Point) { ScrollCaretIntoView(); }
  virtual void OnTextChanged() = 0;

  /// What of `text` the field can hold.
  virtual WideString FilterInsertion(WideView text) const = 0;
  /// Changes the text as the user's edit and puts the caret behind the new part. Returns whether it changed.
  virtual bool Replace(CharacterRange range, WideView text, bool typed);
  virtual bool IsPassword() const { return false; }
  /// The character that a key types into this field.
  virtual std::optional<char16_t> TypedCharacter(const InputAction& key_press) const;
  /// What the clipboard's text becomes before it is inserted.
  virtual WideString PreparePaste(WideString text) const { return text; }
  /// Whether the keys still move the caret and the selection when the text cannot be changed.
  virtual bool MovesWhenReadOnly() const { return true; }
  /// Whether the caret and the selection stay as they were when the focus comes and goes, rather than the whole text
  /// being selected for typing over.
  virtual bool KeepsSelectionOverFocus() const { return false; }
  /// Whether the element's "inputmode" names the kind of text it wants, before the older pages' "ISTYLE".
  virtual bool ReadsInputModeAttribute() const { return true; }
  virtual void OnEdited();
  virtual void OnBlink() {}

  void OnMouseDown(Point point, PointerButton button, int clicks) override;
  void OnMouseMove(Point point) override;
  void OnMouseUp(Point point, PointerButton button, int clicks) override;
  void OnCaptureLost() override { drag_ = Drag::None; }
  bool OnContextMenu(Point point) override;
  CursorShape GetCursor(Point point) const override;
  void OnMove() override;
  void OnRemoving() override;

  const WideString& Text() const { return text_; }
  TextCaret Caret() const { return caret_; }
  const WidgetString& GhostText() const { return ghost_; }
  /// Without history or limits.
  void Splice(CharacterRange range, WideView text);
  void Select(int anchor, TextCaret caret);
  TextPaint GetTextPaint(CssColor color) const;
  /// `rect` is the caret's place; its width grows in overstrike mode.
  void PaintCaret(PaintDevice& device, Rect rect, CssColor color);
  bool IsCaretVisible() const;
  int CaretWidth() const { return overstrike_ ? 3 : 1; }
  /// The release of a press inside the field is told to the listener as a click.
  void SetReportsClicks(bool reports) { reports_clicks_ = reports; }
  /// Composing begins when the input method first puts text in the field, not when it opens: until then the field
  /// shows no composition and takes presses as usual.
  bool IsComposing() const { return composition_ && composition_->replaced; }
  CharacterRange GetCompositionRange() const { return IsComposing() ? composition_->range : CharacterRange{}; }
  /// The run of separators or of other characters around `offset`.
  CharacterRange SameKindRange(int offset) const;
  static bool IsWordSeparator(char16_t character);

 private:
  enum class Drag { None, Characters, Words };

  /// The running work of an input method.
  struct Composition {
    const ImeString* source;
    CharacterRange range;
    std::optional<WideString> replaced;  ///< Set once the input method has changed the text.
    bool replaces_all = false;
  };

  void OnTimer() override;
  void ShowCaret();
  bool RunAction(InputAction& action);
  /// Undo or redo; false when there is nothing to step to.
  bool StepHistoryByUser(bool undo);
  void ClearByUser();
  void InsertByUser(WideView text);
  void CutByUser();
  /// False when the text cannot change.
  bool SetDirectionByUser(bool right_to_left);
  /// Collects the digits typed with Alt held, of a character code that the next typed character stands for.
  void CollectAltCode(const InputAction& key_down);
  bool RunEditAction(InputAction& action);
  bool HandleKey(const InputAction& action);
  bool MoveCaret(Action action);
  void Erase(Action action);
  void ConvertHexToUnicode();
  void StepHistory(bool undo);
  bool AnswerStateQuery(InputAction& queried) const;
  int NextWord(bool forward) const;
  void NotifySelect();
  void EndComposition();
  /// The page's view, through which the device's input method is asked for; null outside a page.
  ContentViewWindow* InputWindow() const;
  /// What the page's element asks of the device's keypad; none outside a page.
  std::optional<WideString> InputStyle() const;
  int StepOffset(int offset, bool forward) const;
  CharacterRange SelectionOrCaret() const;
  void DragTo(Point point);
  /// Before the input method has given text, a composition that inserts begins where the user last pressed.
  void MoveCompositionStart();

  WideString text_;
  uint32_t revision_ = 0;  ///< Counts the user's edits.
  WidgetString ghost_;
  TextCaret caret_;
  int anchor_ = 0;  ///< The end of the selection that stays.
  int max_length_ = std::numeric_limits<int>::max();
  EditUndoHistory history_;
  std::optional<Composition> composition_;
  Drag drag_ = Drag::None;
  CharacterRange pressed_range_;
  Point press_point_;
  char32_t alt_code_ = 0;
  bool overstrike_ = false;
  bool caret_shown_ = false;
  bool changed_since_focus_ = false;
  bool focused_before_ = false;
  bool dragged_ = false;
  bool reports_clicks_ = false;
  bool notifies_changes_ = true;
  bool always_show_caret_ = false;
  bool selectable_ = true;
};

}  // namespace torvi
