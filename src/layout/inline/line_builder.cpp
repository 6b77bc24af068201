/*
 * Turns a paragraph's atoms into lines, moving `start_` forward as each line is committed. For one
 * line, FindLineEnd measures atoms until the width runs out, TakeLineAtoms copies them to `line_`,
 * and the placer arranges the copy. The result may be dropped and tried again lower down or in a
 * narrower band, so a word is cut in `atoms_` only by Advance, after the commit. Floats are
 * handled as they are met, and `is_done` keeps a retry from placing them twice.
 */
#include "layout/inline/line_builder.h"

#include <algorithm>

#include "document/html_element.h"
#include "document/tree/element_range.h"
#include "layout/boxes/absolute_positioned_box.h"
#include "layout/content/block_layout.h"
#include "layout/inline/first_line_styles.h"
#include "layout/layout_context.h"
#include "layout/text/text_box.h"
#include "style/layout_properties.h"

namespace torvi {
namespace {

using Kind = InlineAtom::Kind;

/// Taller lines are headings, which the limit on the width of paragraphs leaves alone.
constexpr int kMaxLimitedLineHeight = 30;

/// A row of more than one cell, read as text, puts whatever follows it on a line of its own.
bool IsRowOfCells(const HtmlElement& element) {
  if (!element.IsMatchingType(ElementType::Tr)) return false;
  int cells = 0;
  for (const HtmlElement& child : Children(element)) {
    if (child.IsAnyOf(ElementType::Td, ElementType::Th) && ++cells > 1) return true;
  }
  return false;
}

}  // namespace

LineBuilder::LineBuilder(BlockLayout& block, Paragraph& paragraph)
    : block_(block), paragraph_(paragraph), atoms_(paragraph.atoms()), placer_(block, paragraph) {}

bool LineBuilder::LayoutParagraph() {
  start_ = 0;
  while (start_ < paragraph_.content_end()) LayoutLine();
  if (start_ < atoms_.size()) LayoutWithoutLine();
  return paragraph_.content_end() > 0;
}

FloatBand LineBuilder::FindBand(int y, int height) const {
  return block_.flow().floats().FindBand(y, height, block_.ContentLeft(), block_.ContentRight());
}

int LineBuilder::Indent() const {
  return is_first_line_ ? block_.container().style().text_indent.Resolve(block_.inner().width) : 0;
}

void LineBuilder::LayoutLine() {
  int y = block_.flow().Resolve();
  int assumed_height = 0;
  for (;;) {
    FloatBand band = FindBand(y, assumed_height);
    const LineEnd line_end = FindLineEnd(y, assumed_height, band);
    // Beside floats, a piece too wide for the band moves down to where the first of them ends;
    // with no float in the way it stays and sticks out.
    if (line_end.overflows && band.is_narrowed) {
      y = band.next_y;
      assumed_height = 0;
      continue;
    }
    TakeLineAtoms(line_end);
    const bool ends_paragraph =
        line_end.end == atoms_.size() || atoms_[line_end.end].starts_line ||
        std::ranges::any_of(line_, [](const InlineAtom& atom) { return atom.kind == Kind::Break; });
    const int height = placer_.Arrange(line_, {band.Width(), Indent(), is_first_line_, ends_paragraph});
    // A float further down may reach into a tall line.
    if (height > assumed_height && FindBand(y, height).Width() < band.Width()) {
      assumed_height = height;
      continue;
    }
    if (const int on_page = block_.PlaceLineOnPage(y, height); on_page != y) {
      y = on_page;
      assumed_height = 0;
      continue;
    }
    placer_.Commit({band.left, y});
    block_.CountLine(y);
    block_.flow().AdvanceTo(y + height);
    Advance(line_end);
    break;
  }
  for (const InlineAtom& atom : postponed_floats_) {
    block_.PlaceFloat(*atom.box->AsVerticalBox(), block_.flow().Peek(),
                      paragraph_.GetRelativeOffset(atom.node, block_.inner()));
  }
  postponed_floats_.clear();
  // Comes last, so that a clearing break also goes below the floats just placed.
  ClearAfterBreak();
}

/// Floats, positioned boxes and empty inline elements make no line, and margins go on collapsing past them.
void LineBuilder::LayoutWithoutLine() {
  const int y = block_.flow().Peek();
  line_.clear();
  for (; start_ < atoms_.size(); ++start_) {
    const InlineAtom& atom = atoms_[start_];
    if (atom.kind == Kind::Float && !atom.is_done) {
      VerticalBox& box = *atom.box->AsVerticalBox();
      block_.LayoutFloat(box);
      block_.PlaceFloat(box, y, paragraph_.GetRelativeOffset(atom.node, block_.inner()));
    } else if (atom.kind != Kind::Float && atom.kind != Kind::Space) {
      line_.push_back(atom);
    }
  }
  if (line_.empty()) return;
  const FloatBand band = FindBand(y, 0);
  // `is_first_line_` keeps its value here, so the next real line can still be the container's
  // first.
  placer_.Arrange(line_, {band.Width(), Indent(), false, true, true});
  placer_.Commit({band.left, y});
}

// Walks the atoms from `start_` and, when the content grows too wide, goes back to the last chance
// to break. `band` is the caller's own and is updated as floats are placed, so the caller arranges
// the line in what is left.
LineBuilder::LineEnd LineBuilder::FindLineEnd(int y, int height, FloatBand& band) {
  const LayoutContext& context = block_.context();
  // Large headings and the items of a list read as they stand, whatever their width.
  const Container& container = block_.container();
  const bool is_limited = context.max_paragraph_width > 0 &&
                          container.style().GetLineHeightPixels() < kMaxLimitedLineHeight &&
                          !container.element().IsMatchingType(ElementType::Li);
  int position = Indent();
  // The width of trailing spaces, which need not fit. In a band of 100, a word of 98 and a space
  // of 5 make `position` 103, but only 98 is compared.
  int hanging = 0;
  // 0 means no chance to break yet; a real one is greater, as something must come before it on the
  // line.
  size_t last_break = 0;
  bool is_empty = true;
  bool overflows = false;
  for (size_t index = start_; index < atoms_.size(); ++index) {
    InlineAtom& atom = atoms_[index];
    if (atom.starts_line && !is_empty) return {index, 0, overflows};
    if (atom.can_break_before && !is_empty) {
      // An overflow is noted only when there is no earlier break, so the line ends at the first
      // chance after it.
      if (overflows) return {index, 0, true};
      last_break = index;
    }
    if (atom.kind == Kind::Break) return {SkipTrailingAtoms(index + 1), 0, overflows};
    if (atom.kind == Kind::Float && !atom.is_done) {
      MeetFloat(atom, y, band.Width() - (position - hanging), is_empty);
      band = FindBand(y, height);
    }
    if (atom.IsOutOfFlow()) continue;

    // The scan may go past the end of the line, and Advance uses this mark to give such words
    // their ordinary widths back.
    if (is_first_line_) restyled_end_ = std::max(restyled_end_, index + 1);
    Measure(atom, position);
    const int before = position;
    position = SaturatePosition(position + atom.width);
    if (atom.kind == Kind::Space || atom.kind == Kind::Gap ||
        (atom.kind == Kind::Blank && WrapsLines(atom.box->style().white_space))) {
      hanging += atom.width;
      is_empty &= atom.kind == Kind::Space;
      continue;
    }
    const bool is_edge = atom.kind == Kind::Open || atom.kind == Kind::Close;
    if (!is_edge) hanging = 0;
    const bool is_word = atom.kind == Kind::Word;
    // The paragraph limit applies to words alone: with a band of 600 and a limit of 400, an atomic
    // box may still be 600 wide.
    const int limit = is_limited && is_word ? std::min(band.Width(), context.max_paragraph_width) : band.Width();
    if (position - hanging > limit && last_break != 0 && (atom.width > 0 || !is_edge)) return {last_break};
    if (position - hanging > band.Width() && atom.width > 0) {
      // Beside a float the word stays whole for now, as LayoutLine first tries it further down.
      if (is_word && context.break_long_words && !band.is_narrowed && WrapsLines(atom.box->style().white_space)) {
        return BreakOverflowingWord(index, band.Width() - before, is_empty);
      }
      overflows = true;
    }
    // Edges leave the line empty, so there is no break between an opening edge and the first word
    // after it.
    is_empty &= is_edge;
    if (atom.kind == Kind::Close && EndsLineAfter(index, band.Width())) {
      // The collapsible space after the element goes with the line that it ends.
      size_t end = index + 1;
      while (end < atoms_.size() && (atoms_[end].kind == Kind::Space || atoms_[end].kind == Kind::Close)) ++end;
      return {end, 0, overflows};
    }
  }
  return {atoms_.size(), 0, overflows};
}

/// On a narrow screen a link or a cell too wide for the line, and a row of cells, end their last line, so that what
/// follows them does not run on after the wrapped text; only where a line may break after a link, though.
bool LineBuilder::EndsLineAfter(size_t close, int line_width) const {
  if (!block_.context().IsSingleColumn()) return false;
  const LayoutBox* box = atoms_[close].box;
  const HtmlElement* element = box->GetElement();
  if (!element) return false;
  if (IsRowOfCells(*element)) return true;
  if (!element->IsAnyOf(ElementType::A, ElementType::Th, ElementType::Td)) return false;
  // What may not start a line, as the full stop after a link, stays on the link's last line.
  if (element->IsAnyOf(ElementType::A)) {
    size_t next = close + 1;
    while (next < atoms_.size() && atoms_[next].kind == Kind::Close) ++next;
    const InlineAtom* after = next < atoms_.size() ? &atoms_[next] : nullptr;
    if (after && !after->can_break_before && after->kind != Kind::Space &&
        (after->IsText() || after->kind == Kind::Open || after->kind == Kind::Atomic))
      return false;
  }
  int width = 0;
  // Goes back past `start_` if need be, so that an element wrapped over several lines is measured
  // as a whole.
  for (size_t index = close + 1; index-- > 0;) {
    const InlineAtom& atom = atoms_[index];
    if (!atom.IsOutOfFlow()) width = SaturatePosition(width + atom.width);
    if (atom.kind == Kind::Open && atom.box == box) break;
  }
  return width > line_width;
}

// A fitting length of 0 ends the line before the word. If the whole word is said to fit, the line
// ends after it and takes a following forced break along, which would otherwise make a line of its
// own.
LineBuilder::LineEnd LineBuilder::BreakOverflowingWord(size_t index, int room, bool line_is_empty) {
  const InlineAtom& atom = atoms_[index];
  const TextBox& text = *atom.box->AsTextBox();
  const int length = text.FitCharacters(*block_.context().device, placer_.StyleOf(text, is_first_line_), atom.word,
                                        atom.start, atom.length, room, line_is_empty);
  if (length < atom.length) return {index, length};
  size_t end = index + 1;
  while (end < atoms_.size() && (atoms_[end].kind == Kind::Space || atoms_[end].kind == Kind::Close)) ++end;
  return {end < atoms_.size() && atoms_[end].kind == Kind::Break ? SkipTrailingAtoms(end + 1) : end};
}

/// Elements that end straight after a forced break end on its line.
size_t LineBuilder::SkipTrailingAtoms(size_t index) const {
  while (index < atoms_.size() && atoms_[index].kind == Kind::Close) ++index;
  return index;
}

void LineBuilder::Measure(InlineAtom& atom, int position) {
  LayoutContext& context = block_.context();
  if (atom.kind == Kind::Tab) {
    atom.width = block_.container().GetTabSpace(position);
  } else if (atom.kind == Kind::Atomic && !std::exchange(atom.is_done, true)) {
    VerticalBox& box = *atom.box->AsVerticalBox();
    const ContainingBlock& inner = block_.inner();
    const int margins = box.GetMargins(inner.width).Horizontal();
    box.Layout(context, {inner, box.ComputeWidth(context, inner, inner.width - margins, AutoWidth::ShrinkToFit)});
    atom.width = box.GetWidth() + margins;
  } else if (atom.IsText() && is_first_line_ && block_.container().first_line_styles()) {
    atom.width = placer_.MeasureText(atom, true);
  }
}

void LineBuilder::MeetFloat(InlineAtom& atom, int y, int room, bool line_is_empty) {
  atom.is_done = true;
  VerticalBox& box = *atom.box->AsVerticalBox();
  const Size size = block_.LayoutFloat(box);
  // Once one float waits, later ones on the line wait too, which keeps them in order. With 80 left
  // on a line that has content, a float 120 wide waits.
  if (postponed_floats_.empty() && (line_is_empty || size.width <= room)) {
    block_.PlaceFloat(box, y, paragraph_.GetRelativeOffset(atom.node, block_.inner()));
  } else {
    postponed_floats_.push_back(atom);
  }
}

void LineBuilder::TakeLineAtoms(const LineEnd& line_end) {
  line_.assign(atoms_.begin() + start_, atoms_.begin() + line_end.end);
  if (line_end.head_length > 0) {
    // The head is a copy; the whole word stays in `atoms_` in case this line is tried again.
    InlineAtom& head = line_.emplace_back(atoms_[line_end.end]);
    head.length = line_end.head_length;
    head.width = placer_.MeasureText(head, is_first_line_);
  }
  std::erase_if(line_, [](const InlineAtom& atom) { return atom.kind == Kind::Float; });
  for (size_t index = line_.size(); index-- > 0;) {
    InlineAtom& atom = line_[index];
    if (atom.kind == Kind::Space) {
      line_.erase(line_.begin() + index);
    } else if (atom.IsText() || atom.kind == Kind::Atomic) {
      // A soft hyphen gets the width of a visible one only where the line really breaks at it,
      // with no space taken in between.
      const bool is_hyphenated = atom.kind == Kind::SoftHyphen && line_end.end < atoms_.size() &&
                                 atoms_[line_end.end].can_break_before && atoms_[line_end.end - 1].kind != Kind::Space;
      if (is_hyphenated) {
        atom.width = TextBox::MeasureHyphen(*block_.context().device, placer_.StyleOf(*atom.box, is_first_line_));
      }
      break;
    }
  }
}

void LineBuilder::Advance(const LineEnd& line_end) {
  start_ = line_end.end;
  if (line_end.head_length > 0) {
    InlineAtom& tail = atoms_[start_];
    // A word of 10 characters with a head of 4 goes on at its fifth with 6 left, measured in the
    // ordinary style, as no later line is the first.
    tail.start += line_end.head_length;
    tail.length -= line_end.head_length;
    tail.width = placer_.MeasureText(tail, false);
  }
  if (std::exchange(is_first_line_, false) && block_.container().first_line_styles()) {
    // FindLineEnd does not measure words again on later lines, so the first line's widths must not
    // remain.
    for (size_t index = start_; index < restyled_end_; ++index) {
      if (atoms_[index].IsText()) atoms_[index].width = placer_.MeasureText(atoms_[index], false);
    }
  }
}

void LineBuilder::ClearAfterBreak() {
  const auto found = std::ranges::find(line_, Kind::Break, &InlineAtom::kind);
  if (found == line_.end() || !found->box->IsLineBreakBox()) return;
  BlockFlow& flow = block_.flow();
  // Without a side to clear, the clearance is the smallest int, and the flow stays where it is.
  flow.AdvanceTo(std::max(flow.Peek(), flow.floats().GetClearance(found->box->GetBreakClear())));
}

}  // namespace torvi
