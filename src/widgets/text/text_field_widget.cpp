/*
 * Edits a UTF-16 text with one selection that runs from anchor_ to caret_. Typing, pasting and
 * erasing go through Replace, which records the change for undo, splices the text and places the
 * caret; the callers then scroll and tell the listener. SetText, undo and the input method splice
 * directly and deal with the history themselves. The pointer changes the selection according to
 * drag_, and one timer serves both the blinking caret and dragging beyond the text. Virtual
 * methods supply the geometry and the caret moves that depend on lines.
 */
#include "widgets/text/text_field_widget.h"

#include <algorithm>
#include <cstdlib>
#include <optional>
#include <utility>

#include "display/paint_device.h"
#include "display/views/content_view.h"
#include "display/views/content_view_window.h"
#include "document/html_element.h"
#include "foundation/services/clipboard.h"
#include "foundation/strings/ascii.h"
#include "foundation/strings/string_utilities.h"
#include "foundation/unicode/character_class.h"
#include "prefs/input/input_action.h"
#include "prefs/input/input_manager.h"
#include "widgets/painters/widget_info.h"
#include "widgets/widget_host.h"
#include "widgets/widget_manager.h"

namespace torvi {
namespace {

constexpr int kBlinkMs = 500;
constexpr int kDragThreshold = 5;
constexpr int kMaxHexDigits = 7;
constexpr char32_t kFirstSupplementary = 0x10000;
constexpr char32_t kLowSixteenBits = 0xFFFF;
constexpr char16_t kDeleteCharacter = 0x7F;
/// An Alt code replaces the typed character only above this one, as the keyboard's own codes give that character.
constexpr char32_t kLastKeyboardCode = 0xFF;

// This goes by the numeric order of the actions, so the groups tested with it must stay contiguous
// in the enumeration.
bool IsBetween(Action action, Action first, Action last) { return action >= first && action <= last; }

/// Actions that move the caret, with or without the selection.
bool IsMove(Action action) { return IsBetween(action, Action::GoToStart, Action::RangePreviousLine); }
bool IsRangeMove(Action action) { return IsBetween(action, Action::RangeGoToStart, Action::RangePreviousLine); }

bool IsEditAction(Action action) {
  return IsBetween(action, Action::ConvertHexToUnicode, Action::BackspaceWord) || IsMove(action);
}

bool ShiftIsDown() {
  const InputManager* const input = InputManager::TryGet();
  return input && input->GetModifiers().Has(KeyModifier::Shift);
}

WideString WithoutCarriageReturns(WideView text) {
  WideString stripped(text);
  std::erase(stripped, u'\r');
  return stripped;
}

/// Whether the text `at` in `text` stands alone as a word, as whole-word search wants it.
bool IsWholeWord(WideView text, size_t at, size_t length) {
  // The two ends are judged differently: a word starts at the text's start or after a space, but
  // may end before punctuation. "cat" is found whole in "a cat, a dog".
  constexpr WideView kWordEnds = u" !,.:?";
  const bool starts = at == 0 || text[at - 1] == u' ';
  const size_t end = at + length;
  return starts && (end == text.size() || kWordEnds.find(text[end]) != WideView::npos);
}

}  // namespace

TextFieldWidget::TextFieldWidget() {
  SetTabStop(true);
  SetFocusable(true);
}

bool TextFieldWidget::IsWordSeparator(char16_t c) {
  // Digits, letters and the backquote (0x60) lie outside these ranges and belong to words, while
  // the underscore (0x5F) separates them.
  return (c >= 0x21 && c <= 0x2F) || (c >= 0x3A && c <= 0x40) || (c >= 0x5B && c <= 0x5F) || (c >= 0x7B && c <= 0xBF) ||
         UniIsSpace(c);
}

// Text and selection.

void TextFieldWidget::SetGhostText(WideView text) {
  ghost_.Set(text);
  if (text_.empty()) InvalidateAll();
}

Status TextFieldWidget::SetText(WideView text) {
  // The undo records and the composition hold offsets into the old text, so both go before it is
  // replaced.
  history_.Clear();
  EndComposition();
  // Setting the same text again leaves the revision alone and does not call OnTextChanged, but the
  // caret still goes to the end.
  if (text != text_) Splice({0, static_cast<int>(text_.size())}, text);
  const int end = static_cast<int>(text_.size());
  anchor_ = end;
  caret_ = {end, false};
  InvalidateAll();
  return STATUS_OK;
}

Status TextFieldWidget::SetTextAndNotify(WideView text) {
  const Status status = SetText(text);
  if (status == STATUS_OK) NotifyChange();
  return status;
}

void TextFieldWidget::SetSelectable(bool selectable) {
  selectable_ = selectable;
  // Select ties the anchor to the caret once the text is not selectable, so this drops a selection
  // made earlier.
  if (!selectable) Select(caret_.offset, caret_);
}

void TextFieldWidget::Splice(CharacterRange range, WideView text) {
  text_.replace(range.start, range.Length(), text);
  // RunEditAction compares this count before and after an action to learn whether the text
  // changed. It goes up even if the new text equals the old, so callers test for that first where
  // it matters.
  ++revision_;
  OnTextChanged();
  InvalidateAll();
}

CharacterRange TextFieldWidget::GetSelection() const {
  // The same empty range is returned wherever the caret stands, so comparing two selections does
  // not notice a mere caret move. SelectionOrCaret is for callers that need the position.
  if (anchor_ == caret_.offset) return {};
  return {std::min(anchor_, caret_.offset), std::max(anchor_, caret_.offset)};
}

CharacterRange TextFieldWidget::SelectionOrCaret() const {
  const CharacterRange selection = GetSelection();
  return selection.IsEmpty() ? CharacterRange{caret_.offset, caret_.offset} : selection;
}

void TextFieldWidget::Select(int anchor, TextCaret caret) {
  const int length = static_cast<int>(text_.size());
  caret_ = {std::clamp(caret.offset, 0, length), caret.at_run_start};
  // Offsets from outside are clamped to the text here, so callers may pass ones that lie beyond
  // it.
  anchor_ = selectable_ ? std::clamp(anchor, 0, length) : caret_.offset;
  InvalidateAll();
}

void TextFieldWidget::SelectAll() {
  if (!selectable_) return;
  Select(0, {static_cast<int>(text_.size()), false});
  NotifySelect();
}

void TextFieldWidget::NotifySelect() {
  if (HasSelection() && GetListener()) GetListener()->OnSelect(*this);
}

CharacterRange TextFieldWidget::SameKindRange(int offset) const {
  const int length = static_cast<int>(text_.size());
  if (length == 0) return {};
  // An offset at the text's end counts as its last character, so a double click past the end picks
  // the last word. In "ab, cd", offset 3 gives 2 to 4, the comma and the space.
  offset = std::clamp(offset, 0, length - 1);
  const bool separator = IsWordSeparator(text_[offset]);
  CharacterRange range{offset, offset};
  while (range.start > 0 && IsWordSeparator(text_[range.start - 1]) == separator) --range.start;
  while (range.end < length && IsWordSeparator(text_[range.end]) == separator) ++range.end;
  return range;
}

int TextFieldWidget::NextWord(bool forward) const {
  const int length = static_cast<int>(text_.size());
  // A password counts as a single word, so that word moves do not show where its words end.
  if (IsPassword()) return forward ? length : 0;
  int offset = caret_.offset;
  // Going forward passes the rest of the word and then the separators, so in "ab, cd" offset 0
  // leads to 4. Going back passes the separators first, and 4 leads to 0.
  if (forward) {
    while (offset < length && !IsWordSeparator(text_[offset])) ++offset;
    while (offset < length && IsWordSeparator(text_[offset])) ++offset;
  } else {
    while (offset > 0 && IsWordSeparator(text_[offset - 1])) --offset;
    while (offset > 0 && !IsWordSeparator(text_[offset - 1])) --offset;
  }
  return offset;
}

/// One character on, keeping surrogate pairs and line breaks whole.
int TextFieldWidget::StepOffset(int offset, bool forward) const {
  const int length = static_cast<int>(text_.size());
  if (forward) {
    if (offset >= length) return length;
    // In "a", CR, LF, "b", a step forward from 1 leads to 3, and a step back from 3 leads to 1.
    const char16_t c = text_[offset++];
    if (offset < length &&
        ((c == u'\r' && text_[offset] == u'\n') || (IsHighSurrogate(c) && IsLowSurrogate(text_[offset]))))
      ++offset;
    return offset;
  }
  if (offset <= 0) return 0;
  const char16_t c = text_[--offset];
  if (offset > 0 &&
      ((c == u'\n' && text_[offset - 1] == u'\r') || (IsLowSurrogate(c) && IsHighSurrogate(text_[offset - 1]))))
    --offset;
  return offset;
}

// Editing.

bool TextFieldWidget::InsertText(WideView text, bool typed) {
  const CharacterRange range = SelectionOrCaret();
  WideString inserted = FilterInsertion(text);
  // The selected characters make room, as they are about to go: with a limit of 10, a text of 9
  // and 2 selected, 3 may come in.
  const int room = std::max(max_length_ - (static_cast<int>(text_.size()) - range.Length()), 0);
  if (std::ssize(inserted) > room) {
    inserted.resize(room);
    // Cutting to the room left can split a surrogate pair, and its first half must not stay behind
    // alone.
    if (!inserted.empty() && IsHighSurrogate(inserted.back())) inserted.pop_back();
  }
  // With a selection, an empty insertion still goes on and erases it.
  if (inserted.empty() && range.IsEmpty()) return false;
  return Replace(range, inserted, typed);
}

bool TextFieldWidget::Replace(CharacterRange range, WideView text, bool typed) {
  const WideView removed = WideView(text_).substr(range.start, range.Length());
  const bool changes = removed != text;
  if (changes) {
    // The removed part is a view into the text, so its copy for the history has to be made before
    // Splice changes what lies beneath.
    history_.Add({range.start, WideString(removed), WideString(text), typed});
    Splice(range, text);
    changed_since_focus_ = true;
  }
  // Typing over a character with the same one still steps past it.
  const int caret = range.start + static_cast<int>(text.size());
  Select(caret, {caret, true});
  // The result tells of a changed text, not of a moved caret, and callers use it to decide whether
  // to notify.
  return changes;
}

void TextFieldWidget::OnEdited() {
  // The flag is set even where changes are not reported one by one, so the listener still hears of
  // them when the focus is lost.
  changed_since_focus_ = true;
  if (notifies_changes_) NotifyChange();
}

void TextFieldWidget::Erase(Action action) {
  CharacterRange range = GetSelection();
  const int caret = caret_.offset;
  // A selection is erased as it is, whichever of the erasing actions came in; without one, the
  // action decides how far to reach from the caret.
  if (range.IsEmpty()) {
    switch (action) {
      case Action::Delete: range = {caret, StepOffset(caret, true)}; break;
      case Action::DeleteWord: range = {caret, NextWord(true)}; break;
      case Action::DeleteToEndOfLine:
        // At the end of a line the move leads nowhere, so the larger of the two offsets takes the
        // line break and joins the next line. At the end of the text both are the caret, and
        // nothing is erased.
        range = {caret,
                 std::max(CaretAfterMove(Action::RangeGoToLineEnd).value_or(caret_).offset, StepOffset(caret, true))};
        break;
      case Action::Backspace: range = {StepOffset(caret, false), caret}; break;
      case Action::BackspaceWord: range = {NextWord(false), caret}; break;
      default: return;
    }
  }
  if (!range.IsEmpty()) Replace(range, {}, false);
}

void TextFieldWidget::ConvertHexToUnicode() {
  CharacterRange range = GetSelection();
  // Without a selection, the digits are those directly before the caret; the range merely limits
  // how far back to look.
  if (range.IsEmpty()) range = {0, caret_.offset};
  // Only the caret's line counts, in a text of several.
  const size_t line_start = WideView(text_).substr(0, range.end).find_last_of(u"\r\n");
  if (line_start != WideView::npos) range.start = std::max(range.start, static_cast<int>(line_start) + 1);
  char32_t value = 0;
  int used = 0;
  // Digits are read from the right until the value needs more than sixteen bits. "1F600" stops
  // after its fifth digit, while "10FFFF" goes on to a sixth, as its fifth from the right is 0.
  while (used < kMaxHexDigits && range.end - used > range.start && value < kFirstSupplementary) {
    const int digit = HexDigitValue(text_[range.end - used - 1]);
    if (digit < 0) break;
    // Each digit is placed four bits above the one before: "20AC" grows from C to AC, 0AC and
    // 20AC.
    value |= static_cast<char32_t>(digit) << (4 * used++);
  }
  // Past the last code point, the two digits read last are taken for text.
  if (value > kMaxCodePoint) {
    // "20FFFF" has six digits read and is too large, so its last four give the character and "20"
    // stays as text.
    value &= kLowSixteenBits;
    used -= 2;
  }
  // Zero covers both no digits at all and nothing but zeros; the text is then left alone.
  if (value == 0) return;
  WideString character;
  AppendCodePoint(character, value);
  Replace({range.end - used, range.end}, character, false);
}

void TextFieldWidget::StepHistory(bool undo) {
  // The caller has to check CanUndo or CanRedo first, as there must be a record to step to.
  const EditUndoRecord& record = undo ? history_.Undo() : history_.Redo();
  // The record tells what was removed and what was inserted, and undo swaps the two. If "bc"
  // replaced "a" at 2, undo takes out two characters at 2 and puts "a" back.
  const WideString& gone = undo ? record.inserted : record.removed;
  const WideString& back = undo ? record.removed : record.inserted;
  Splice({record.offset, record.offset + static_cast<int>(gone.size())}, back);
  const int end = record.offset + static_cast<int>(back.size());
  // An undone deletion comes back selected.
  Select(undo ? record.offset : end, {end, false});
  changed_since_focus_ = true;
  ScrollIfNeeded(false);
}

// Clipboard.

void TextFieldWidget::Copy() {
  const CharacterRange selection = selectable_ ? GetSelection() : CharacterRange{0, static_cast<int>(text_.size())};
  // This holds however the copy was asked for, so a password does not reach the clipboard from
  // here.
  if (IsPassword() || selection.IsEmpty()) return;
  (void)Clipboard::Get().SetText(WithoutCarriageReturns(WideView(text_).substr(selection.start, selection.Length())));
}

void TextFieldWidget::Paste() {
  if (IsReadOnly()) return;
  std::optional<WideString> pasted = Clipboard::Get().GetText();
  if (!pasted || pasted->empty()) return;
  const bool changed = InsertText(PreparePaste(std::move(*pasted)));
  // What is typed after the paste is not to be merged into its undo record.
  history_.StopMerging();
  ScrollIfNeeded(true);
  InvalidateAll();
  if (changed) OnEdited();
}

// Input actions.

bool TextFieldWidget::OnInputAction(InputAction& action) {
  // A selection that the pointer is still making is not to be changed from under it.
  if (drag_ != Drag::None) return false;
  if (action.id == Action::KeyPress) return HandleKey(action);
  if (IsEditAction(action.id)) return RunEditAction(action);
  return RunAction(action);
}

bool TextFieldWidget::RunAction(InputAction& action) {
  switch (action.id) {
    case Action::SelectAll: SelectAll(); return true;
    case Action::Copy:
    case Action::CopyToNote: Copy(); return true;
    case Action::CopyLabelText:
      if (!selectable_) Copy();
      // The action counts as handled even in a selectable field, where nothing is copied.
      return true;
    case Action::Undo:
    case Action::Redo: return StepHistoryByUser(action.id == Action::Undo);
    case Action::Clear: ClearByUser(); return true;
    case Action::Insert: InsertByUser(action.text); return true;
    case Action::ToggleOverstrike:
      overstrike_ = !overstrike_;
      InvalidateAll();
      return true;
    case Action::LeftAdjustText:
    case Action::RightAdjustText:
      if (!IsInDocumentForm()) return false;
      SetAlignment(action.id == Action::LeftAdjustText ? WidgetAlignment::Left : WidgetAlignment::Right, true);
      return true;
    case Action::ChangeDirectionToLtr:
    case Action::ChangeDirectionToRtl: return SetDirectionByUser(action.id == Action::ChangeDirectionToRtl);
    case Action::Cut: CutByUser(); return true;
    case Action::Paste: Paste(); return true;
    // The device keeps no buffer of its own for the mouse selection: its paste takes the clipboard.
    case Action::PasteMouseSelection:
      // This comes before the clearing below, so that an empty clipboard does not cost the field
      // its text.
      if (!Clipboard::Get().HasText()) return true;
      if (action.data == 1) ClearByUser();
      Paste();
      return true;
    case Action::GetState: return action.referred && AnswerStateQuery(*action.referred);
    // Collecting a digit does not use up the key, and the false result lets it go on.
    case Action::KeyDown: CollectAltCode(action); return false;
    default: return false;
  }
}

bool TextFieldWidget::StepHistoryByUser(bool undo) {
  // With nothing to step to, the action is left for others. A read-only field that has a history
  // takes the action without changing anything.
  if (undo ? !history_.CanUndo() : !history_.CanRedo()) return false;
  // A read-only text keeps its history for when it can be changed again.
  if (IsReadOnly()) return true;
  StepHistory(undo);
  OnEdited();
  return true;
}

void TextFieldWidget::ClearByUser() {
  // Clearing an empty text changes nothing, and the listener is then not told.
  if (IsReadOnly() || !Replace({0, static_cast<int>(text_.size())}, {}, false)) return;
  ClosePopup();
  ScrollIfNeeded(false);
  OnEdited();
}

void TextFieldWidget::InsertByUser(WideView text) {
  if (IsReadOnly() || !InsertText(text)) return;
  ScrollIfNeeded(true);
  OnEdited();
}

void TextFieldWidget::CutByUser() {
  if (IsPassword()) return;
  // Copying comes before the read-only test, so cutting in a read-only field still copies the
  // selection.
  Copy();
  if (IsReadOnly() || !Replace(GetSelection(), {}, false)) return;
  ScrollIfNeeded(true);
  OnEdited();
}

bool TextFieldWidget::SetDirectionByUser(bool right_to_left) {
  if (IsReadOnly()) return false;
  SetRightToLeft(right_to_left);
  SetAlignment(right_to_left ? WidgetAlignment::Right : WidgetAlignment::Left, true);
  ScrollIfNeeded(false);
  return true;
}

void TextFieldWidget::CollectAltCode(const InputAction& key_down) {
  const Key key = key_down.GetKey();
  // Pressing Alt starts a new number. The digits 8, 3, 6 and 4 typed while it is held then build
  // up 8364; the cap just past the last code point keeps a long row of digits from overflowing and
  // makes HandleKey turn it down.
  if (key == Key::Alt) alt_code_ = 0;
  if (key >= Key('0') && key <= Key('9') && key_down.modifiers.Has(KeyModifier::Alt))
    alt_code_ = std::min<char32_t>(alt_code_ * 10 + (static_cast<char32_t>(key) - u'0'), kMaxCodePoint + 1);
}

bool TextFieldWidget::AnswerStateQuery(InputAction& queried) const {
  const bool writable = !IsReadOnly();
  const bool has_text = !text_.empty();
  // This follows Copy, which takes the whole text where nothing can be selected and refuses a
  // password.
  const bool copyable = (HasSelection() || (!selectable_ && has_text)) && !IsPassword();
  switch (queried.id) {
    case Action::Undo: queried.SetEnabledState(writable && history_.CanUndo()); return true;
    case Action::Redo: queried.SetEnabledState(writable && history_.CanRedo()); return true;
    case Action::Clear:
    case Action::Delete: queried.SetEnabledState(writable && has_text); return true;
    case Action::SelectAll: queried.SetEnabledState(has_text); return true;
    case Action::Insert: queried.SetEnabledState(writable); return true;
    case Action::CopyLabelText: queried.SetEnabledState(!selectable_); return true;
    case Action::Copy:
    case Action::CopyToNote: queried.SetEnabledState(copyable); return true;
    case Action::Cut: queried.SetEnabledState(copyable && writable); return true;
    case Action::Paste:
    case Action::PasteAndGo: queried.SetEnabledState(writable && Clipboard::Get().HasText()); return true;
    default: return false;
  }
}

std::optional<char16_t> TextFieldWidget::TypedCharacter(const InputAction& key_press) const {
  const Key key = key_press.GetKey();
  // Keys held with these modifiers are commands and not text. The digits of an Alt code are
  // gathered from the key-down actions instead.
  if (key_press.modifiers.Has(KeyModifier::Ctrl) || key_press.modifiers.Has(KeyModifier::Alt) ||
      key_press.modifiers.Has(KeyModifier::Meta))
    return std::nullopt;
  // Space is answered before the test for named keys, so it counts as text whatever that test says
  // of it.
  if (key == Key::Space) return u' ';
  if (IsNamedKey(key)) return std::nullopt;
  // Control characters are no text, except the tab.
  const char16_t c = static_cast<char16_t>(key);
  if ((c < u' ' && c != u'\t') || c == kDeleteCharacter) return std::nullopt;
  return c;
}

bool TextFieldWidget::HandleKey(const InputAction& action) {
  std::optional<char16_t> typed = TypedCharacter(action);
  if (!typed) return false;
  // On a page, what is typed into a read-only field must not become a shortcut of the page.
  if (IsReadOnly()) return IsInDocumentForm();
  if (GetListener()) GetListener()->OnFilterCharacter(*typed);
  // A character of 0 is swallowed: the key counts as handled, but nothing is inserted.
  if (*typed == 0) return true;
  WideString text(1, *typed);
  // A code typed on the digits with Alt held stands for the character beyond the keyboard's.
  if (const char32_t code = std::exchange(alt_code_, 0); code > kLastKeyboardCode && code <= kMaxCodePoint) {
    text.clear();
    AppendCodePoint(text, code);
  }
  // Overstrike works by selecting the next character, which InsertText then replaces. At a line
  // break or the end of the text nothing is selected, so typing there makes the line longer. A
  // surrogate pair is taken whole.
  if (overstrike_ && !HasSelection() && caret_.offset < std::ssize(text_) && text_[caret_.offset] != u'\r')
    anchor_ = StepOffset(caret_.offset, true);
  const bool changed = InsertText(text, true);
  ScrollIfNeeded(true);
  ShowCaret();
  if (changed) OnEdited();
  return true;
}

bool TextFieldWidget::RunEditAction(InputAction& action) {
  const Action id = action.id;
  // A read-only field refuses what edits, and lets the caret move just where MovesWhenReadOnly
  // allows it.
  if (IsReadOnly() && (!IsMove(id) || !MovesWhenReadOnly())) return false;
  const CharacterRange old_selection = GetSelection();
  const uint32_t old_revision = revision_;
  if (IsMove(id)) {
    if (!MoveCaret(id)) return false;
    // After a plain move the anchor follows the caret and no selection is left. A range move
    // leaves the anchor where it was, and that is what extends the selection.
    if (!IsRangeMove(id)) anchor_ = caret_.offset;
    history_.StopMerging();
  } else if (id == Action::ConvertHexToUnicode) {
    ConvertHexToUnicode();
  } else {
    Erase(id);
  }
  ScrollIfNeeded(true);
  ShowCaret();
  InvalidateAll();
  // Erase and ConvertHexToUnicode return nothing, so the revision tells whether they changed the
  // text. The listener is told after the caret and the scrolling are up to date.
  if (revision_ != old_revision) OnEdited();
  if (GetSelection() != old_selection) NotifySelect();
  return true;
}

bool TextFieldWidget::MoveCaret(Action action) {
  const CharacterRange selection = GetSelection();
  const bool range = IsRangeMove(action);
  // With a selection, these two moves just drop it at the matching edge: from 2 to 5, the next
  // character leads to 5 and the previous one to 2.
  if (!range && !selection.IsEmpty() && (action == Action::NextCharacter || action == Action::PreviousCharacter)) {
    const bool forward = action == Action::NextCharacter;
    caret_ = forward ? TextCaret{selection.end, false} : TextCaret{selection.start, true};
    return true;
  }
  switch (action) {
    // Word moves follow from the text alone and are settled here; the others depend on the layout
    // and go to CaretAfterMove.
    case Action::NextWord:
    case Action::RangeNextWord: caret_ = {NextWord(true), false}; return true;
    case Action::PreviousWord:
    case Action::RangePreviousWord: caret_ = {NextWord(false), true}; return true;
    default: break;
  }
  const std::optional<TextCaret> moved = CaretAfterMove(action);
  // Without a place to move to, the action counts as unhandled and RunEditAction leaves the
  // selection as it was.
  if (!moved) return false;
  // Outside documents the line ends let the keys go on when there is nowhere to go.
  const bool to_line_end = action == Action::GoToLineStart || action == Action::GoToLineEnd;
  if (to_line_end && !IsInDocumentForm() && moved->offset == caret_.offset && selection.IsEmpty()) return false;
  caret_ = *moved;
  return true;
}

// Finding.

bool TextFieldWidget::FindText(WideView wanted, const WidgetSearch& search) {
  const int length = static_cast<int>(text_.size());
  const int size = static_cast<int>(wanted.size());
  if (size == 0 || size > length) return false;
  // An offset found in the lowered copy is used on the text itself, so lowering must keep the
  // positions the same.
  const WideString haystack = search.match_case ? text_ : UniStrLower(text_);
  const WideString needle = search.match_case ? WideString(wanted) : UniStrLower(wanted);
  const int last = length - size;
  int from = search.from == WidgetSearch::From::Start ? 0
             : search.from == WidgetSearch::From::End ? length
                                                      : caret_.offset;
  const auto matches = [&](int at) {
    return WideView(haystack).substr(at, size) == needle && (!search.whole_words || IsWholeWord(text_, at, size));
  };
  std::optional<int> found;
  if (search.forward) {
    // A match leaves the caret at its end, so a repeated search from the caret goes on behind it.
    // Starting from the text's end finds nothing this way.
    for (int at = std::max(from, 0); at <= last && !found; ++at) {
      if (matches(at)) found = at;
    }
  } else {
    // In "abab" with the second "ab" selected, the search for "ab" starts at 2, passes over that
    // match and finds the one at 0.
    for (int at = std::min(from, last); at >= 0 && !found; --at) {
      // A match that ends at the caret is the one found before; the search steps back past it.
      if (matches(at) && !(at + size == caret_.offset && HasSelection())) found = at;
    }
  }
  if (!found) return false;
  // Without this request the search just reports that there is a match, and the caret stays.
  if (search.select) Select(*found, {*found + size, false});
  ScrollIfNeeded(search.scroll_document);
  InvalidateAll();
  return true;
}

void TextFieldWidget::ScrollIfNeeded(bool document_too) {
  // A read-only field outside a form does not scroll to its caret unless it has the focus.
  if (IsReadOnly() && !IsInDocumentForm() && !IsFocused()) return;
  ScrollCaretIntoView();
  if (document_too && IsInDocumentForm()) ScrollIntoView(GetCaretRect());
}

// The pointer.

void TextFieldWidget::OnMouseDown(Point point, PointerButton button, int clicks) {
  NotifyMouseEvent({point, button, true, clicks});
  dragged_ = false;
  ShowCaret();
  history_.StopMerging();
  // While the input method is composing, a press does not move the selection, as the composed text
  // must stay where it is.
  if (button == PointerButton::Left && !IsComposing()) {
    press_point_ = point;
    const TextCaret at = CaretAtPoint(point);
    // A password has no words to pick: a second click takes all of it.
    const int kind = (std::max(clicks, 1) - 1) % (IsPassword() ? 2 : 3);
    // Clicks 1, 2 and 3 give the kinds 0, 1 and 2, and a fourth starts again at 0; for a password
    // the third does. Taking the whole text starts no drag.
    if (kind == 2 || (kind == 1 && IsPassword())) {
      Select(0, {static_cast<int>(text_.size()), false});
    } else if (kind == 1) {
      // DragTo needs the word picked first, so that the selection does not shrink below it.
      pressed_range_ = SameKindRange(at.offset);
      Select(pressed_range_.start, {pressed_range_.end, false});
      drag_ = Drag::Words;
    } else if (ShiftIsDown()) {
      // With Shift held, the press extends the selection from the existing anchor and starts no
      // drag.
      Select(anchor_, at);
    } else {
      pressed_range_ = {at.offset, at.offset};
      Select(at.offset, at);
      drag_ = Drag::Characters;
    }
    MoveCompositionStart();
  }
  if (!GetFormOwner() && !IsFocused()) SetFocus(FocusReason::Mouse);
  InvalidateAll();
}

void TextFieldWidget::DragTo(Point point) {
  const TextCaret at = CaretAtPoint(point);
  if (drag_ == Drag::Characters) {
    Select(pressed_range_.start, at);
  } else if (at.offset >= pressed_range_.start) {
    // In "one two three", a double click on "two" picks 4 to 7. Dragging on to offset 9 selects 4
    // to 13; dragging back to offset 1 anchors at 7 and selects 0 to 7, so "two" stays selected
    // both ways.
    Select(pressed_range_.start, {std::max(SameKindRange(at.offset).end, pressed_range_.end), false});
  } else {
    Select(pressed_range_.end, {SameKindRange(at.offset).start, true});
  }
  ScrollWhileDragging(point);
}

void TextFieldWidget::OnMouseMove(Point point) {
  // The button is checked as well, since drag_ may still be set when the release did not arrive
  // here.
  if (drag_ == Drag::None || !IsLeftButtonDown()) return;
  // A finger trembles: only a move of some pixels makes a tap a drag.
  const Point moved = point - press_point_;
  // Once a move of more than 5 pixels has made it a drag, it stays one, even when the pointer
  // comes back to where it was pressed.
  dragged_ = dragged_ || std::abs(moved.x) > kDragThreshold || std::abs(moved.y) > kDragThreshold;
  if (!dragged_) return;
  DragTo(point);
  // Held beyond the text, the pointer keeps scrolling it.
  if (!GetTextRect().Contains(point)) StartTimer(WidgetInfo::kLineScrollDelayMs);
}

void TextFieldWidget::OnMouseUp(Point point, PointerButton button, int clicks) {
  NotifyMouseEvent({point, button, false, clicks});
  if (button != PointerButton::Left) return;
  // The listener may destroy this field when it hears of the selection, and no member may be
  // touched after that. The click is reported last, so nothing here follows it.
  const Weak<Widget> alive(this);
  if (drag_ != Drag::None && dragged_) NotifySelect();
  if (!alive) return;
  drag_ = Drag::None;
  MoveCompositionStart();
  ShowCaret();
  if (reports_clicks_ && IsEnabled() && GetBounds().Contains(point) && GetListener()) GetListener()->OnClick(*this);
}

bool TextFieldWidget::OnContextMenu(Point point) {
  // The listener goes first and can put its own menu in place of the editing one.
  if (GetListener() && GetListener()->OnContextMenu(*this, point)) return true;
  WidgetManager::Get().SetContextMenuField(*this);
  WidgetHost* const host = WidgetHost::TryGet();
  // Without a host no menu opens, but the request still counts as handled.
  if (!host) return true;
  const EditMenuRequest request{.position = ToScreen(Rect::At(point, {})).Origin(),
                                .is_password = IsPassword(),
                                .has_text = !text_.empty(),
                                .has_selection = HasSelection()};
  host->ShowEditMenu(GetDevice() ? GetDevice()->GetTab() : nullptr, request);
  return true;
}

CursorShape TextFieldWidget::GetCursor(Point point) const {
  return selectable_ && GetTextRect().Contains(point) ? CursorShape::Text : CursorShape::Arrow;
}

void TextFieldWidget::OnMove() {}

void TextFieldWidget::OnRemoving() {
  // This lets go of the string that the input method shares with the field before the field is
  // removed.
  EndComposition();
  drag_ = Drag::None;
  Widget::OnRemoving();
}

// Focus and the caret.

void TextFieldWidget::OnFocus(bool focused, FocusReason reason) {
  const bool form_field = IsInDocumentForm();
  if (focused) {
    ShowCaret();
    // Gaining the focus selects the whole text unless the subclass keeps its selection, a drag is
    // under way, or one of these cases applies: a form field got the focus by the mouse or for the
    // reason Other, or a field focused before is activated again.
    const bool passed_on = form_field && reason == FocusReason::Other;
    const bool returning = reason == FocusReason::Activate && focused_before_;
    if (!KeepsSelectionOverFocus() && !passed_on && !returning && (!form_field || reason != FocusReason::Mouse) &&
        drag_ == Drag::None)
      Select(0, {static_cast<int>(text_.size()), false});
    if (reason == FocusReason::Keyboard) ScrollIfNeeded(true);
    changed_since_focus_ = false;
    focused_before_ = true;
    // On a device without keys, the input method is what lets the user type at all.
    if (ContentViewWindow* window = InputWindow(); window && !IsReadOnly())
      window->StartInputMethod(IsPassword(), {}, max_length_, InputStyle().value_or(u""));
    return;
  }
  // A commit that comes back through InputMethodCommitted needs the composition still in place, so
  // EndComposition has to follow and not lead.
  if (ContentViewWindow* window = InputWindow()) window->EndInputMethod(/*commit=*/true);
  EndComposition();
  drag_ = Drag::None;
  StopTimer();
  caret_shown_ = false;
  const bool keeps_selection = KeepsSelectionOverFocus() ||
                               (form_field && (reason == FocusReason::Other || reason == FocusReason::Mouse)) ||
                               reason == FocusReason::Release;
  // The selection is dropped by bringing the anchor to the caret, which itself stays in place.
  if (!keeps_selection) anchor_ = caret_.offset;
  ClosePopup();
  InvalidateAll();
  // The flag is cleared before the call, so a focus change made by the listener does not report
  // the same edit twice.
  if (std::exchange(changed_since_focus_, false) && GetListener()) GetListener()->OnChangeWhenLostFocus(*this);
}

void TextFieldWidget::ShowCaret() {
  // Showing the caret and starting the timer afresh keeps it visible for a whole interval after
  // each key or click.
  caret_shown_ = true;
  if (IsFocused()) StartTimer(kBlinkMs);
}

bool TextFieldWidget::IsCaretVisible() const {
  // The first flag overrides the rest: the caret then shows without focus, in a read-only field
  // and through the blinking.
  return always_show_caret_ || (caret_shown_ && IsFocused() && !IsReadOnly());
}

void TextFieldWidget::OnTimer() {
  // Held beyond the text, the pointer drags on.
  if (drag_ != Drag::None && IsLeftButtonDown()) {
    const Point pointer = GetMousePosition();
    // Once the pointer is back inside the text, the timer goes on to the blinking below.
    if (!GetTextRect().Contains(pointer)) return DragTo(pointer);
  }
  if (!IsFocused()) return StopTimer();
  StartTimer(kBlinkMs);
  caret_shown_ = !caret_shown_;
  OnBlink();
  // The negative inset widens the area by the caret's width on either side, so the whole caret is
  // painted again.
  InvalidateRect(GetCaretRect().Inset(-CaretWidth(), 0));
}

TextPaint TextFieldWidget::GetTextPaint(CssColor color) const {
  const bool focused = IsFocused();
  return {.color = color,
          .selection = GetSelection(),
          .selection_text =
              WidgetInfo::GetSystemColor(focused ? SystemColor::SelectedText : SystemColor::SelectedTextUnfocused),
          .selection_background = WidgetInfo::GetSystemColor(focused ? SystemColor::SelectedBackground
                                                                     : SystemColor::SelectedBackgroundUnfocused),
          .composition = GetCompositionRange()};
}

void TextFieldWidget::PaintCaret(PaintDevice& device, Rect rect, CssColor color) {
  if (!IsCaretVisible()) return;
  rect.width = CaretWidth();
  device.FillRectWithColor(rect, color);
}

// Input methods.

InputMethodRequest TextFieldWidget::BeginInputMethod(ImeString& composition, ImeComposition kind) {
  // No composition is begun in a read-only field, and the later input method calls then change
  // nothing.
  if (IsReadOnly()) return GetInputMethodRequest();
  CharacterRange range = SelectionOrCaret();
  if (kind == ImeComposition::ReplaceAll) {
    // The input method starts from the present text, and what it composes replaces all of it.
    composition.text = text_;
    range = {0, static_cast<int>(text_.size())};
  }
  // The string is kept by pointer, so it has to live until the composition is committed or
  // stopped. The empty third member says that nothing has been replaced yet.
  composition_ = Composition{&composition, range, std::nullopt, kind == ImeComposition::ReplaceAll};
  return GetInputMethodRequest();
}

InputMethodRequest TextFieldWidget::InputMethodTextChanged() {
  if (!composition_) return GetInputMethodRequest();
  Composition& composing = *composition_;
  // The original text is saved once, before the first change. Later changes overwrite composed
  // text, which must not take its place, as cancelling and undo need the original.
  if (!composing.replaced) composing.replaced = text_.substr(composing.range.start, composing.range.Length());
  WideString text = FilterInsertion(composing.source->text);
  // The text composed so far makes room for its successor: with a limit of 10, a text of 8 and 3
  // of them composed, 5 may come in.
  const int room = std::max(max_length_ - (static_cast<int>(text_.size()) - composing.range.Length()), 0);
  if (std::ssize(text) > room) text.resize(room);
  Splice(composing.range, text);
  // The range follows the new length, so the next change replaces just what this one put in.
  // Composing "ka" at 4 turns 4 to 4 into 4 to 6.
  composing.range.end = composing.range.start + static_cast<int>(text.size());
  // The caret counts from the start of the composed text and is clamped, as filtering or the
  // length limit may have shortened that text.
  const int caret = composing.range.start + std::clamp(composing.source->caret, 0, static_cast<int>(text.size()));
  Select(caret, {caret, true});
  ShowCaret();
  ScrollCaretIntoView();
  return GetInputMethodRequest();
}

void TextFieldWidget::InputMethodCommitted() {
  if (!composition_) return;
  // The string may have changed since the last call, so its final state is taken over first.
  InputMethodTextChanged();
  const Composition done = *std::exchange(composition_, std::nullopt);
  if (!done.replaced) return;
  const WideString inserted = text_.substr(done.range.start, done.range.Length());
  // A composition that ends in the text it started from leaves no undo record and is not reported.
  if (inserted == *done.replaced) return;
  // The steps in between were not recorded, so one undo takes back the whole composition.
  history_.Add({done.range.start, *done.replaced, inserted, false});
  Select(done.range.end, {done.range.end, false});
  ScrollCaretIntoView();
  OnEdited();
}

void TextFieldWidget::StopInputMethod(bool cancelled) {
  // Cancelling puts the original back, if a change was made at all. Otherwise the composed text
  // stays, and just the link to the input method goes.
  if (cancelled && composition_ && composition_->replaced) {
    Splice(composition_->range, *composition_->replaced);
    Select(composition_->range.start, {composition_->range.start, true});
  }
  composition_.reset();
  InvalidateAll();
}

std::optional<WideString> TextFieldWidget::InputStyle() const {
  const HtmlElement* element = GetFormElement();
  if (!element) return std::nullopt;
  if (const std::optional<WideView> mode = element->FindTextAttr(HtmlAttr::Inputmode);
      mode && ReadsInputModeAttribute())
    return WideString(*mode);
  // The older pages' name for it.
  return element->GetAttrByName(u"ISTYLE");
}

ContentViewWindow* TextFieldWidget::InputWindow() const {
  ContentView* const view = GetDevice() ? GetDevice()->GetViews().GetView() : nullptr;
  return view ? view->GetWindow() : nullptr;
}

void TextFieldWidget::MoveCompositionStart() {
  // Until its first change, a composition follows the caret. After that its range covers the
  // composed text, and moving it would make the next change replace the wrong characters. One that
  // replaces the whole text keeps its range too.
  if (composition_ && !composition_->replaced && !composition_->replaces_all) composition_->range = SelectionOrCaret();
}

void TextFieldWidget::EndComposition() {
  if (composition_) StopInputMethod(false);
}

InputMethodRequest TextFieldWidget::GetInputMethodRequest() {
  return {.caret = ToScreen(GetCaretRect()), .field = ToScreen(GetBounds()), .mode = 0};
}

}  // namespace torvi
