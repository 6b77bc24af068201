#pragma once

#include <cstddef>
#include <vector>

#include "layout/content/space_manager.h"
#include "layout/inline/line_placer.h"
#include "layout/inline/paragraph.h"

namespace torvi {

class BlockLayout;

/// Breaks the paragraphs of one container into lines that fit beside the floats.
class LineBuilder {
 public:
  LineBuilder(BlockLayout& block, Paragraph& paragraph);

  /// Makes lines of the paragraph's atoms and places the floats among them. False if no line came of it.
  bool LayoutParagraph();
  /// Whatever line comes next is not the container's first.
  void EndFirstLine() { is_first_line_ = false; }

 private:
  /// Where a line ends: before the atom `end`, or after `head_length` of that word's characters.
  struct LineEnd {
    size_t end;
    int head_length = 0;
    /// Not even the first unbreakable piece fits.
    bool overflows = false;
  };

  void LayoutLine();
  void LayoutWithoutLine();
  LineEnd FindLineEnd(int y, int height, FloatBand& band);
  LineEnd BreakOverflowingWord(size_t index, int room, bool line_is_empty);
  size_t SkipTrailingAtoms(size_t index) const;
  bool EndsLineAfter(size_t close, int line_width) const;
  void Measure(InlineAtom& atom, int position);
  void MeetFloat(InlineAtom& atom, int y, int room, bool line_is_empty);
  void TakeLineAtoms(const LineEnd& line_end);
  void Advance(const LineEnd& line_end);
  void ClearAfterBreak();
  FloatBand FindBand(int y, int height) const;
  int Indent() const;

  BlockLayout& block_;
  Paragraph& paragraph_;
  std::vector<InlineAtom>& atoms_;
  LinePlacer placer_;
  /// The atoms of the line being made.
  std::vector<InlineAtom> line_;
  /// Floats that did not fit beside the line and go below it.
  std::vector<InlineAtom> postponed_floats_;
  /// The first atom that is not on a line yet.
  size_t start_ = 0;
  /// One past the last atom that was measured in the first line's style.
  size_t restyled_end_ = 0;
  bool is_first_line_ = true;
};

}  // namespace torvi
