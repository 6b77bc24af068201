/*
 * Splits a text at CR LF into paragraphs and maps offsets to points, and back, on a grid of
 * equally high lines. SetText stores the paragraphs that changed and marks the layout stale.
 * Update then builds their runs, breaks them into lines and numbers the paragraphs by start offset
 * and first line. The caret methods and Paint rely on those numbers, so Update has to run between
 * SetText and them. They find the paragraph by binary search, ask its run list in local offsets
 * and shift the result back.
 */
#include "widgets/text/multiline_text_layout.h"

#include <algorithm>
#include <cstdint>
#include <limits>
#include <utility>

#include "display/paint_device.h"
#include "widgets/text/scoped_widget_font.h"
#include "widgets/text/widget_string.h"
#include "widgets/widget.h"

namespace torvi {
namespace {

constexpr WideView kLineBreak = u"\r\n";
// Half of the largest int leaves room to subtract a line's start from it, or from its negative,
// without overflow.
constexpr int kFarRight = std::numeric_limits<int>::max() / 2;

/// How wide a line's text reaches. Where lines wrap, the spaces at a line's end hang past it and take no room.
int InkWidth(const TextRunList& runs, const TextRunList::Line& line, bool wrap) {
  int width = line.width;
  if (!wrap) return width;
  for (int index = line.first_run + line.run_count - 1; index >= line.first_run && runs.Runs()[index].is_blank; --index)
    width -= runs.Runs()[index].width;
  return width;
}

/// The paragraphs of a text whose lines end in CR LF.
std::vector<WideView> SplitParagraphs(WideView text) {
  std::vector<WideView> paragraphs;
  // The piece after the last break is pushed too: an empty text gives one empty paragraph, and "a"
  // with a break gives "a" and an empty one. The list therefore has at least one entry, which
  // front() and back() elsewhere depend on.
  for (size_t start = 0;;) {
    const size_t end = text.find(kLineBreak, start);
    paragraphs.push_back(text.substr(start, end == WideView::npos ? WideView::npos : end - start));
    if (end == WideView::npos) return paragraphs;
    start = end + kLineBreak.size();
  }
}

/// The part of `range` that falls in a paragraph starting at `start` of `length` characters, in its own offsets.
CharacterRange LocalRange(CharacterRange range, int start, int length) {
  // The range 3 to 12 in a paragraph of 4 characters starting at 5 becomes 0 to 4. A range wholly
  // before or after the paragraph collapses to an empty one at that end.
  return {std::clamp(range.start - start, 0, length), std::clamp(range.end - start, 0, length)};
}

}  // namespace

void MultilineTextLayout::SetText(WideView text) {
  const std::vector<WideView> pieces = SplitParagraphs(text);
  // What is unchanged at either end keeps its measurements.
  size_t head = 0;
  while (head < pieces.size() && head < paragraphs_.size() && paragraphs_[head].text == pieces[head]) ++head;
  // The tail is counted within what the head left over, so no paragraph is matched twice. Going
  // from "a", "a" to a single "a" gives a head of 1 and a tail of 0, and the second paragraph is
  // erased.
  size_t tail = 0;
  while (tail < pieces.size() - head && tail < paragraphs_.size() - head &&
         paragraphs_[paragraphs_.size() - 1 - tail].text == pieces[pieces.size() - 1 - tail])
    ++tail;
  if (head == pieces.size() && head == paragraphs_.size()) return;
  std::vector<TextParagraph> changed(pieces.size() - head - tail);
  for (size_t i = 0; i < changed.size(); ++i) changed[i].text = pieces[head + i];
  paragraphs_.erase(paragraphs_.begin() + static_cast<std::ptrdiff_t>(head),
                    paragraphs_.end() - static_cast<std::ptrdiff_t>(tail));
  paragraphs_.insert(paragraphs_.begin() + static_cast<std::ptrdiff_t>(head), std::make_move_iterator(changed.begin()),
                     std::make_move_iterator(changed.end()));
  // The kept paragraphs after the change still carry their old start and first line until Update
  // numbers them again.
  stale_ = true;
}

void MultilineTextLayout::Update(int width, bool wrap, int line_height) {
  width = std::max(width, 0);
  const WidgetTextStyle style = widget_.GetTextStyle();
  // The stored style is empty before the first call, which therefore counts as restyled and builds
  // the runs.
  const bool restyled = style_ != style;
  if (!restyled && !stale_ && width == width_ && wrap == wrap_ && line_height == requested_line_height_) return;
  // A new line height alone moves no line break, so it is left out here and changes just the line
  // and content heights.
  const bool rewrap = restyled || width != width_ || wrap != wrap_;
  style_ = style;
  width_ = width;
  wrap_ = wrap;
  requested_line_height_ = line_height;
  stale_ = false;
  const ScopedWidgetFont device(widget_);
  // Without a line height of the style's, lines are six fifths of the font size; a font of no size must not leave
  // lines of no height.
  const int normal_line_height = device->GetFontAttributes().size * 6 / 5;
  // A font size of 20 gives 24, but a font 26 high raises that to 26, and a requested height below
  // the font's is raised likewise. The floor of 1 keeps the divisions by the line height in
  // CaretAtPoint and Paint from dividing by zero.
  line_height_ = std::max({line_height > 0 ? line_height : normal_line_height, device->GetFonts().GetFontHeight(), 1});
  int start = 0;
  int line = 0;
  int widest = 0;
  for (TextParagraph& paragraph : paragraphs_) {
    if (restyled || !paragraph.built) {
      paragraph.runs.Build(TextForDisplay(paragraph.text, style.transform), style.right_to_left, *device);
      paragraph.built = true;
      // Lines broken from the old runs no longer count, and dropping the record makes the next
      // step break them again.
      paragraph.wrapped_at.reset();
    }
    if (rewrap || !paragraph.wrapped_at || *paragraph.wrapped_at != std::make_pair(width, wrap)) {
      paragraph.runs.BreakLines(wrap ? std::optional<int>(width) : std::nullopt, *device);
      paragraph.wrapped_at = std::make_pair(width, wrap);
    }
    paragraph.start = start;
    paragraph.first_line = line;
    // The line break counts in the offsets although no paragraph holds it: after "ab" at 0, the
    // next paragraph starts at 4.
    start += static_cast<int>(paragraph.text.size() + kLineBreak.size());
    line += static_cast<int>(paragraph.runs.Lines().size());
    for (const TextRunList::Line& each : paragraph.runs.Lines())
      widest = std::max(widest, InkWidth(paragraph.runs, each, wrap));
  }
  line_count_ = line;
  // The product is formed in 64 bits and capped, as very many lines would overflow an int. The
  // width is at least the one laid out for, however short the lines are.
  content_size_ = {std::max(widest, width), static_cast<int>(std::min<int64_t>(int64_t{line_count_} * line_height_,
                                                                               std::numeric_limits<int>::max()))};
}

const MultilineTextLayout::TextParagraph& MultilineTextLayout::ParagraphOf(int offset) const {
  // The search finds the first paragraph that starts after the offset, and the one before it holds
  // the offset. With starts at 0, 4 and 9, offset 8 falls in the second. An offset between CR and
  // LF belongs to the paragraph they end.
  const auto after = std::ranges::upper_bound(paragraphs_, offset, {}, &TextParagraph::start);
  return after == paragraphs_.begin() ? paragraphs_.front() : *(after - 1);
}

const MultilineTextLayout::TextParagraph& MultilineTextLayout::ParagraphOfLine(int line) const {
  const auto after = std::ranges::upper_bound(paragraphs_, line, {}, &TextParagraph::first_line);
  return after == paragraphs_.begin() ? paragraphs_.front() : *(after - 1);
}

int MultilineTextLayout::LineStart(const TextRunList::Line& line) const {
  // A line wider than the layout has no spare room and starts at 0 under every alignment. With a
  // width of 100 and a line of 60, Center starts at 20 and Right at 39, one pixel short of the
  // edge.
  const int spare = std::max(width_ - line.width, 0);
  switch (widget_.GetAlignment()) {
    case WidgetAlignment::Left: return 0;
    case WidgetAlignment::Center: return spare / 2;
    case WidgetAlignment::Right: return std::max(spare - 1, 0);
  }
  return 0;
}

Point MultilineTextLayout::CaretPoint(TextCaret caret) const {
  const TextParagraph& paragraph = ParagraphOf(caret.offset);
  // Clamping puts an offset between CR and LF at the end of the paragraph's text.
  const TextCaret local{std::clamp(caret.offset - paragraph.start, 0, static_cast<int>(paragraph.text.size())),
                        caret.at_run_start};
  const int index = paragraph.runs.LineOf(local);
  const TextRunList::Line& line = paragraph.runs.Lines()[index];
  const ScopedWidgetFont device(widget_);
  return {LineStart(line) + paragraph.runs.XOfCaret(line, local, *device),
          (paragraph.first_line + index) * line_height_};
}

TextCaret MultilineTextLayout::CaretAtPoint(Point point) const {
  // Below the text lies its end; above it, its first line.
  if (point.y >= int64_t{line_count_} * line_height_) {
    const TextParagraph& last = paragraphs_.back();
    return {last.start + static_cast<int>(last.text.size()), false};
  }
  const int line = std::clamp(point.y / line_height_, 0, std::max(line_count_ - 1, 0));
  const TextParagraph& paragraph = ParagraphOfLine(line);
  const int index = std::clamp(line - paragraph.first_line, 0, static_cast<int>(paragraph.runs.Lines().size()) - 1);
  const TextRunList::Line& in = paragraph.runs.Lines()[index];
  const ScopedWidgetFont device(widget_);
  TextCaret caret = paragraph.runs.CaretAtX(in, point.x - LineStart(in), *device);
  // Past the last run of a line lies its end, also where the line holds nothing.
  if (in.run_count == 0) caret = {0, true};
  caret.offset += paragraph.start;
  return caret;
}

TextCaret MultilineTextLayout::MoveCaretByCharacter(TextCaret caret, bool right) const {
  const TextParagraph& paragraph = ParagraphOf(caret.offset);
  const TextCaret local{caret.offset - paragraph.start, caret.at_run_start};
  const int index = paragraph.runs.LineOf(local);
  if (const std::optional<TextCaret> moved = paragraph.runs.MoveVisually(paragraph.runs.Lines()[index], local, right))
    return {moved->offset + paragraph.start, moved->at_run_start};
  // Off the edge of a line, the caret comes in at the facing edge of the line before or after it.
  const int line = paragraph.first_line + index + (right != widget_.IsRightToLeft() ? 1 : -1);
  if (line < 0 || line >= line_count_) return caret;
  return CaretAtPoint({right ? -kFarRight : kFarRight, line * line_height_});
}

TextCaret MultilineTextLayout::MoveCaretToLineEnd(TextCaret caret, bool start) const {
  const TextParagraph& paragraph = ParagraphOf(caret.offset);
  const TextCaret local{caret.offset - paragraph.start, caret.at_run_start};
  const int index = paragraph.runs.LineOf(local);
  const bool last = index + 1 == std::ssize(paragraph.runs.Lines());
  const CharacterRange range = paragraph.runs.RangeOf(paragraph.runs.Lines()[index]);
  if (start) return {paragraph.start + range.start, true};
  // The same offset can be the end of one wrapped line and the start of the next. The false flag
  // marks the end here, as the true one above marks the start.
  return {paragraph.start + (last ? static_cast<int>(paragraph.text.size()) : range.end), false};
}

WideString MultilineTextLayout::GetWrappedText() const {
  WideString text;
  for (const TextParagraph& paragraph : paragraphs_) {
    // The break goes before each paragraph but the first, so the result gets no extra break at its
    // end.
    if (&paragraph != &paragraphs_.front()) text += kLineBreak;
    const std::vector<TextRunList::Line>& lines = paragraph.runs.Lines();
    for (size_t i = 0; i < lines.size(); ++i) {
      if (i > 0) text += kLineBreak;
      const CharacterRange range = paragraph.runs.RangeOf(lines[i]);
      const int end = i + 1 == lines.size() ? static_cast<int>(paragraph.text.size()) : range.end;
      text += WideView(paragraph.text).substr(range.start, end - range.start);
    }
  }
  return text;
}

void MultilineTextLayout::Paint(const Rect& area, Point origin, const TextPaint& paint) const {
  const ScopedWidgetFont device(widget_);
  const Rect in_layout = area.Offset(-origin.x, -origin.y);
  const int first = std::clamp(in_layout.y / line_height_, 0, std::max(line_count_ - 1, 0));
  const int last = std::clamp((in_layout.Bottom() - 1) / line_height_, 0, std::max(line_count_ - 1, 0));
  for (int line = first; line <= last; ++line) {
    const TextParagraph& paragraph = ParagraphOfLine(line);
    const int length = static_cast<int>(paragraph.text.size());
    const int index = line - paragraph.first_line;
    if (index < 0 || index >= std::ssize(paragraph.runs.Lines())) continue;
    const TextRunList::Line& each = paragraph.runs.Lines()[index];
    TextPaint local = paint;
    local.selection = LocalRange(paint.selection, paragraph.start, length);
    local.composition = LocalRange(paint.composition, paragraph.start, length);
    const Point corner{origin.x + LineStart(each), origin.y + line * line_height_};
    paragraph.runs.Draw(each, corner, line_height_, local, *device);
    // A selection that goes on past the paragraph shows that its line break is taken too.
    const bool last_line = index + 1 == std::ssize(paragraph.runs.Lines());
    // For a paragraph of 2 characters at 0, a selection of 1 to 3 gets the extra block and one of
    // 1 to 2 does not. The block is one average character wide.
    if (last_line && paint.selection.start <= paragraph.start + length &&
        paint.selection.end > paragraph.start + length)
      device->FillRectWithColor(
          {corner.x + each.width, corner.y, device->GetFonts().GetFontAveCharWidth(), line_height_},
          paint.selection_background);
  }
}

}  // namespace torvi
