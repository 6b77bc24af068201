#pragma once

#include <cstddef>
#include <span>
#include <vector>

#include "layout/content/flow_list.h"
#include "layout/inline/line_items.h"
#include "layout/inline/paragraph.h"

namespace torvi {

class BlockLayout;

/// Arranges the atoms of one line: orders them visually, aligns them both ways and turns them into line items.
class LinePlacer {
 public:
  struct Setting {
    int available_width;
    int indent;
    bool is_first;
    bool ends_paragraph;
    bool is_phantom = false;
  };

  LinePlacer(BlockLayout& block, Paragraph& paragraph) : block_(block), paragraph_(paragraph) {}

  /// Works the line out and returns its height. `atoms` must live until Commit.
  int Arrange(std::span<const InlineAtom> atoms, const Setting& setting);
  /// Adds the line last arranged to the container, with its top left at `origin` in the formatting context.
  void Commit(Point origin);

  const LayoutProperties& StyleOf(const LayoutBox& box, bool on_first_line) const;
  int MeasureText(const InlineAtom& atom, bool on_first_line) const;

 private:
  /// What is aligned as a whole: the line's own baseline, or an element aligned to the line's top or bottom.
  struct AlignmentGroup {
    VerticalExtent extent;
    bool is_empty = true;
    bool at_bottom = false;
    int baseline = 0;
  };
  /// Where a baseline is: in which group, and how far below the group's own.
  struct Anchor {
    size_t group = 0;
    int shift = 0;
  };
  static constexpr size_t kNoItem = SIZE_MAX;
  struct OpenFragment {
    int node;
    /// kNoItem for the group of a long text's pieces, which gets no fragment.
    size_t item;
    Anchor anchor;
  };
  /// Where an inline element is on this line, in visual positions, and whether it starts and ends here.
  struct NodeSpan {
    size_t first = 0;
    size_t last = 0;
    int line_number = 0;
    bool opens = false;
    bool closes = false;
  };
  /// An item, a list marker or a static position whose vertical place is not known yet.
  struct Placement {
    Anchor anchor;
    int node;
    const InlineAtom* atom;
  };

  void OrderVisually();
  void FindNodeSpans();
  int AlignHorizontally();
  void EnterNode(int node, size_t position);
  void OpenNode(int node, size_t position);
  void CloseFragment(size_t position);
  void PlaceAtom(const InlineAtom& atom);
  void PlaceText(const InlineAtom& atom);
  bool ExtendsLastItem(const InlineAtom& atom) const;
  LineItem& AddItem(LineItem::Kind kind, const InlineAtom& atom, Anchor anchor);
  Anchor AlignVertically(const LayoutProperties& style, VerticalExtent extent);
  void Include(Anchor anchor, VerticalExtent extent);
  int SettleGroups();
  void CommitOther(const LineItem& item, const Placement& placement, const LineElement& line);

  BlockLayout& block_;
  Paragraph& paragraph_;
  Setting setting_{};
  std::span<const InlineAtom> atoms_;
  /// Indexes into the atoms, from left to right.
  std::vector<uint32_t> order_;
  std::vector<NodeSpan> spans_;
  std::vector<OpenFragment> open_;
  std::vector<AlignmentGroup> groups_;
  std::vector<LineItem> items_;
  std::vector<Placement> placements_;
  /// The atom that the last item was made from or extended with.
  const InlineAtom* last_atom_ = nullptr;
  int line_number_ = 0;
  int start_x_ = 0;
  int x_ = 0;
  int height_ = 0;
  /// What justification spreads over the spaces, how many there are, and how many have been passed.
  int free_space_ = 0;
  int space_count_ = 0;
  int spaces_placed_ = 0;
  bool is_reordered_ = false;
  bool has_content_ = false;
};

}  // namespace torvi
