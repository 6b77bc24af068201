#pragma once

#include <optional>
#include <utility>
#include <vector>

#include "widgets/text/text_run_list.h"

namespace torvi {

class Widget;

/// Lays out a text whose paragraphs end in CR LF as lines of equal height. Offsets count in the whole text.
class MultilineTextLayout {
 public:
  explicit MultilineTextLayout(const Widget& widget) : widget_(widget) {}

  /// Only the paragraphs that differ are measured again.
  void SetText(WideView text);
  /// Does nothing when neither these nor the widget's font have changed. A line height of 0 follows the font.
  void Update(int width, bool wrap, int line_height);

  Size GetContentSize() const { return content_size_; }
  int GetLineHeight() const { return line_height_; }
  /// The top of the caret.
  Point CaretPoint(TextCaret caret) const;
  TextCaret CaretAtPoint(Point point) const;
  TextCaret MoveCaretByCharacter(TextCaret caret, bool right) const;
  TextCaret MoveCaretToLineEnd(TextCaret caret, bool start) const;
  /// With CR LF where the lines wrap, too.
  WideString GetWrappedText() const;
  /// Draws the lines that meet `area`.
  void Paint(const Rect& area, Point origin, const TextPaint& paint) const;

 private:
  struct TextParagraph {
    WideString text;
    TextRunList runs;
    bool built = false;
    /// The width and wrapping that its lines were broken for.
    std::optional<std::pair<int, bool>> wrapped_at;
    int start = 0;
    int first_line = 0;
  };

  const TextParagraph& ParagraphOf(int offset) const;
  const TextParagraph& ParagraphOfLine(int line) const;
  int LineStart(const TextRunList::Line& line) const;

  const Widget& widget_;
  std::vector<TextParagraph> paragraphs_{1};
  std::optional<WidgetTextStyle> style_;
  int width_ = 0;
  bool wrap_ = true;
  bool stale_ = true;
  int requested_line_height_ = -1;
  int line_height_ = 1;
  int line_count_ = 1;
  Size content_size_;
};

}  // namespace torvi
