// Editing SVG text in place: the caret, the keys, and the changes they make to the element tree.
#pragma once

#include <optional>
#include <vector>

#include "foundation/messages/timer.h"
#include "foundation/strings/wide_string.h"
#include "platform/status_codes.h"
#include "prefs/input/input_context.h"
#include "svg/text/svg_text_painter.h"

namespace torvi {

class ContentViewWindow;
class HtmlElement;
class SvgDocumentContext;
class SvgEditableText;
struct InputAction;

/// Where one character was laid out: the points before and after it, its cell in user units and its line.
struct SvgTextCell {
  SvgTextPoint before, after;
  float x = 0, top = 0, width = 0, height = 0;
  size_t line = 0;
};

/// Where the caret of edited text stands and how it blinks. Layout tells it where it was drawn.
class SvgCaret final : public TimerListener {
 public:
  static constexpr uint32_t kBlinkPeriodMs = 500;

  explicit SvgCaret(SvgEditableText& owner) : owner_(owner), timer_(this) {}

  SvgTextPoint position() const { return position_; }
  void SetPosition(SvgTextPoint position) { position_ = position; }
  bool visible() const { return visible_; }
  /// Starts blinking, shown first, while the owner has the keyboard focus.
  void Show();
  void Hide();
  void OnTimeOut(Timer* timer) override;
  bool overwrite() const { return overwrite_; }
  void ToggleOverwrite() { overwrite_ = !overwrite_; }

 private:
  SvgEditableText& owner_;
  Timer timer_;
  SvgTextPoint position_;
  bool visible_ = false;
  bool overwrite_ = false;
};

/// The input context "SVG Editable" of one text or textArea element whose editable attribute is "simple": it takes
/// typed characters, line breaks, deletions and the clipboard, changes the element's text nodes and has the text
/// drawn again.
class SvgEditableText final : public InputContext {
 public:
  SvgEditableText(SvgDocumentContext& document, HtmlElement& root);
  ~SvgEditableText() override;

  HtmlElement& root() const { return root_; }
  const SvgCaret& caret() const { return caret_; }
  SvgCaret& caret() { return caret_; }

  /// A text field to the user interface, which then leaves it the keys that edit text.
  InputContextType GetType() const override;
  WideView GetInputContextName() const override { return u"SVG Editable"; }
  bool OnInputAction(InputAction& action) override;
  void OnFocus(bool focused, FocusReason reason) override;
  /// The input method composes the whole text; each change it makes is applied as the least edit between the two,
  /// so that the text's tspans and line breaks outside it stay as they are.
  InputMethodRequest BeginInputMethod(ImeString& composition, ImeComposition kind) override;
  InputMethodRequest InputMethodTextChanged() override;
  void InputMethodCommitted() override;
  void StopInputMethod(bool cancelled) override;
  /// Takes the keyboard focus, as a child of the document's view.
  void Focus();

  /// Inserts at the caret, which then stands after the text; a caret outside any text node first gets one.
  [[nodiscard]] Status InsertText(WideView text);
  /// A tbreak at the caret, which splits its text node.
  [[nodiscard]] Status InsertLineBreak();
  /// Removes what lies between two points in text order, and puts the caret where it was.
  void DeleteRange(SvgTextPoint from, SvgTextPoint to);
  /// Removes every child of the root.
  void Clear();
  void CopySelection();
  [[nodiscard]] Status Paste();
  /// Moves the caret by one character; false when it stands at that end of the text.
  bool MoveChar(bool forward);
  /// Moves the caret to the next start of a word, or back to the start of this or the previous word.
  bool MoveWord(bool forward);
  void MoveToStart();
  void MoveToEnd();
  /// To the nearest character of the line above or below, in a textArea laid out in lines; false at the first or
  /// last line.
  bool MoveLine(bool down);
  /// To the start of the caret's line, or after its last character.
  void MoveToLineEdge(bool end);
  /// The cells of the text as last painted, which the line moves go by.
  void SetLayoutCells(std::vector<SvgTextCell> cells) { cells_ = std::move(cells); }
  void SetCaret(SvgTextPoint point);
  /// Draws the root again, so that the text and the caret show as they now are.
  void Invalidate();

 private:
  /// The text node at or after the point that a caret there edits; makes one in the root when it has none.
  HtmlElement* EnsureTextNode();
  /// Deletes the selection, or the character after or before the caret when there is none.
  void DeleteBeside(bool forward);
  bool HasSelection() const;
  /// A key going down, going up or typed, as the page's key event at the root; true when a script took it.
  bool OfferKeyToDocument(const InputAction& key);
  /// A typed character, space or line break; false for other keys and for shortcuts.
  bool TypeKey(const InputAction& key);
  /// A caret move, after which the selection follows the caret from where it began, or is cleared. False for an
  /// action that is not a caret move.
  bool MoveCaretFor(const InputAction& action);
  /// Whether the editing and clipboard actions can be taken now; false for the others, which it does not answer.
  bool AnswerState(InputAction* asked) const;
  /// The window of the document's view, which runs the input method; null when the document is not shown.
  ContentViewWindow* InputWindow() const;
  /// The text of the editable leaves in order, a line break standing for each tbreak.
  WideString EditedText() const;
  /// Where the point lies in EditedText.
  size_t IndexOf(SvgTextPoint point) const;
  /// The point before the character at `index` of EditedText.
  SvgTextPoint PointAt(size_t index) const;
  /// The whole text as the composition makes it.
  WideString ComposedText() const;
  /// Makes EditedText equal `text` by replacing only the part in which the two differ.
  void ReplaceTextWith(WideView text);

  SvgDocumentContext& document_;
  HtmlElement& root_;
  /// The cell whose edge the caret stands at, with whether it stands after it; null when none is known.
  const SvgTextCell* CaretCell(bool& after) const;

  SvgCaret caret_{*this};
  std::vector<SvgTextCell> cells_;
  /// While an input method composes: its text, and the text as it was before, which cancelling brings back.
  ImeString* composition_ = nullptr;
  WideString text_before_composition_;
  /// Where a composition that is inserted stands in that text; none when it stands for the whole text.
  std::optional<size_t> composition_at_;
};

}  // namespace torvi
