#pragma once

#include <optional>
#include <vector>

#include "layout/content/container.h"
#include "layout/content/space_manager.h"
#include "layout/layout_context.h"

namespace torvi {

class AbsolutePositionedBox;
class BlockLayout;

/// How far the layout of one block formatting context has come, in the coordinates of its root.
///
/// The top of a block is not known until something inside it stops margins from collapsing, so blocks, and the floats
/// in them, wait here until Resolve.
class BlockFlow {
 public:
  SpaceManager& floats() { return floats_; }

  void AddMargins(const MarginStrut& margins);
  /// Where content would start if it came now.
  int Peek() const { return SaturatePosition(std::max(y_ + margins_.Sum(), floor_)); }
  /// Ends the collapsing of margins, gives the waiting blocks their tops and returns that position.
  int Resolve();
  /// Content ends at `y`.
  void AdvanceTo(int y);

 private:
  friend class BlockLayout;
  static constexpr int kNoFloor = -2 * kMaxLayoutHeight;

  /// A float that is laid out but has no place yet, with the horizontal geometry of its container.
  struct WaitingFloat {
    VerticalBox* box;
    int container_left;
    int content_left;
    int content_right;
    Point inline_offset;
  };

  /// `container_top` is where the float's container starts.
  void PlaceFloat(const WaitingFloat& waiting, int y, int container_top);
  void PlaceWaitingFloats(int y);
  std::optional<int> GetNextPageTop(int y, int height) const;
  bool HasWaitingFloat(Clear side) const;
  bool HasFloatsBelow(int y) const { return !waiting_floats_.empty() || floats_.GetClearance(Clear::Both) > y; }

  explicit BlockFlow(LayoutContext& context) : context_(context) {}

  LayoutContext& context_;
  SpaceManager floats_;
  std::vector<BlockLayout*> waiting_blocks_;
  std::vector<WaitingFloat> waiting_floats_;
  MarginStrut margins_;
  int y_ = 0;
  /// Clearance keeps the next content at or below this.
  int floor_ = kNoFloor;
  /// The margins follow an empty block with clearance, and so stay inside the parent.
  bool after_clearance_ = false;
  /// Nothing has come yet in a BODY or a cell of a quirks document.
  bool at_quirk_edge_ = false;
  /// Pages end in this flow, which they do only in the root's own.
  bool paginate_ = false;
  /// Where the flow's coordinates start in the document's, which the pages are in.
  int page_origin_ = 0;
  /// A block, with its top, that no page may end after until a line comes.
  const VerticalBox* keep_with_ = nullptr;
  int keep_top_ = 0;
};

/// One layout of one container: places its blocks and floats, and has LineBuilder make its lines (CSS 2.1 §9.4).
class BlockLayout {
 public:
  /// Lays out a container whose box starts a formatting context.
  static void LayoutFormattingRoot(LayoutContext& context, Container& container);

  LayoutContext& context() const { return context_; }
  Container& container() const { return container_; }
  BlockFlow& flow() const { return flow_; }
  /// What this layout builds, which the container takes when it is done.
  FlowLists& list() { return built_; }
  /// What the percentages of the children refer to.
  const ContainingBlock& inner() const { return inner_; }
  /// The edges of the content box, in the coordinates of the formatting context.
  int ContentLeft() const { return left_ + frame_.left; }
  int ContentRight() const { return ContentLeft() + inner_.width; }
  /// From the coordinates of the formatting context to the box's. A box that still waits starts where content would.
  Point ToLocal(Point point) const { return {point.x - left_, top_ ? point.y - *top_ : frame_.top}; }

  /// Sizes a float and returns its margin box.
  Size LayoutFloat(VerticalBox& box);
  /// Places a float that has been laid out, no higher than `y`. `inline_offset` comes from relative inlines around it.
  void PlaceFloat(VerticalBox& box, int y, Point inline_offset);
  void AddAbsolute(AbsolutePositionedBox& box, Point static_position);

  /// Where the next line of this container goes when it is `height` high and would go at `y`: there, or at the top of
  /// the next page when the line would cross the bottom of this one and the page may end before it.
  int PlaceLineOnPage(int y, int height);
  /// The next line went at `y`.
  void CountLine(int y);

 private:
  friend class BlockFlow;

  BlockLayout(LayoutContext& context, Container& container, BlockFlow& flow, int left);

  /// Returns the top of the border box; nothing if the box is empty and its parent's top is unknown too.
  std::optional<int> Run(bool is_root);
  std::optional<int> GetInnerHeight() const;
  void LayoutChildren();
  bool CollapsesThrough() const;
  std::optional<int> FinishEmpty();
  void FinishHeight(bool is_root);
  int ClampHeight(int height) const;
  void Finish(int height);
  void PlaceOutsideMarker();

  void LayoutBlock(VerticalBox& child, Point inline_offset);
  void LayoutLegend(VerticalBox& legend);
  void ApplyClearance(Clear clear, const MarginStrut& top_margin);
  Point LayoutNestedBlock(VerticalBox& child, const BoxEdges& margins);
  std::optional<int> TryReuse(VerticalBox& child, const LayoutSpace& space);
  Point LayoutBesideFloats(VerticalBox& child, const BoxEdges& margins);
  int AlignBlock(const VerticalBox& child, int width, int left, int right) const;
  void BreakPage(PageBreak kind);
  bool IsPaginating() const { return flow_.paginate_ && context_.paginate; }
  bool IsBreakPoint(PageBreakPoint point) const;
  /// In the document's coordinates: whether content there would cross the bottom of the page being filled, below its
  /// top, and would fit on the next.
  bool CrossesPageBottom(int page_y, int height) const;
  /// Ends the current page at `y` and returns where the next page starts.
  int BreakAt(int y);
  /// Has the document laid out again with its page ending at `point`; false when that is no better place.
  bool BreakPageBefore(PageBreakPoint point);
  /// A block that may not break moves to the next page whole when it started below a page's top and crossed its
  /// bottom, unless it is taller than a page.
  void KeepBlockOnPage(const VerticalBox& child, int top);
  void KeepWidowsTogether();
  /// When a page would end after a block that the next content must not be parted from, the block goes to the next
  /// page too. False when it cannot.
  bool KeepWithPrevious();

  LayoutContext& context_;
  Container& container_;
  VerticalBox& box_;
  BlockFlow& flow_;
  /// Borders, scrollbars and padding.
  BoxEdges frame_;
  ContainingBlock inner_;
  std::optional<int> specified_height_;
  /// Of the border box, in the coordinates of the formatting context.
  int left_;
  std::optional<int> top_;
  /// The margins of descendants that collapsed with the box's top margin.
  MarginStrut top_margins_;
  FlowLists built_;
  /// The last block child so far, and its top.
  const VerticalBox* last_block_ = nullptr;
  int last_block_top_ = 0;
  bool top_met_floats_ = false;
  bool ends_with_quirky_margin_ = false;

  // The lines of the container, as far as pages go: how many there are; the first on the last page that they reach,
  // where it lies in the document and that page's top; and the last line before which a page was found to end, with
  // the first line on the page that it ended.
  int lines_placed_ = 0;
  int page_first_line_ = 0;
  int first_line_page_y_ = 0;
  int line_page_top_ = 0;
  std::optional<int> found_break_;
  int found_break_page_start_ = 0;
  /// The block that the first line must not be parted from, and its top.
  const VerticalBox* first_line_keep_ = nullptr;
  int first_line_keep_top_ = 0;
};

}  // namespace torvi
