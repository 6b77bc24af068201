#pragma once

#include <cstddef>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include "layout/content/flow_list.h"
#include "layout/content/layout_content.h"
#include "layout/content/reach_index.h"

namespace torvi {

class FirstLineStyles;

/// What a container mostly holds, which the narrow-screen modes use to tell tables of data from tables of layout.
enum class ContentKind : uint8_t { Empty, Numeric, Text, HoldsTable };

/// The content of a block container: lines and block-level boxes, one below the other.
class Container : public LayoutContent {
 public:
  Container();
  ~Container() override;

  MinMaxWidths ComputeMinMaxWidths(LayoutContext& context) override;
  void Layout(LayoutContext& context) override;
  std::optional<int> GetFirstBaseline() const override;
  std::optional<int> GetLastBaseline() const override;
  std::optional<int> GetBaseline() const override;
  void Traverse(TraversalObject& traversal) override;
  Container* GetContainer() override { return this; }
  int GetSqueezePercent() const override;
  void OnNeedsLayout() override;

  /// The distance from `position` on a line to the next tab stop; the stops lie every 8 average character widths
  /// of the container's font.
  int GetTabSpace(int position) const;

  const FlowList& flow() const { return flow_; }
  /// No line and no box, not even a float.
  bool IsEmpty() const;
  /// The height that the content gave the border box, whatever the style's height.
  int GetContentHeight() const { return content_height_; }
  /// Known once the widths have been computed.
  ContentKind GetContentKind() const { return content_kind_; }
  /// Puts the content `offset` below where layout put it, as vertical-align does in a table cell.
  void SetContentOffset(int offset);
  int GetContentOffset() const { return content_offset_; }
  /// Around all that is inside, before any clipping or scrolling.
  Rect ComputeContentBounds() const;
  /// The border boxes of an inline element's fragments, or the rectangles of a text or a line break.
  std::vector<Rect> GetFragmentRects(const LayoutBox& box) const;

  /// How far the content is shown moved up and to the left.
  virtual Point GetScrollOffset() const { return {}; }
  /// Forgets, and takes note of, the absolutely positioned boxes that can be scrolled to inside the container.
  virtual void ClearPositionedBounds() {}
  virtual void AddPositionedBounds(const Rect& /*bounds*/) {}
  /// Draws what lies between the background and the content; the device stands at the box.
  virtual void PaintFace(DocumentParts& /*frames_doc*/, PaintDevice& /*device*/) {}
  /// The room that scrollbars take inside the borders.
  virtual BoxEdges GetScrollbarWidths() const { return {}; }

  /// Null takes the ::first-line style away.
  void SetFirstLineStyle(StyleRef style);
  /// Null without a ::first-line style.
  FirstLineStyles* first_line_styles() const { return first_line_styles_.get(); }

  /// Walks, for the present pass, what a positioned or translucent inline element of this container paints; null
  /// stands for everything outside such elements. The traversal stands at the scrolled content.
  void TraverseFlow(TraversalObject& traversal, const InlineContentBox* layer) const;

 protected:
  /// The width that lines and blocks are laid out in, given that of the content box.
  virtual int GetFlowWidth(LayoutContext& /*context*/, int content_width) { return content_width; }

 private:
  friend class BlockFlow;
  friend class BlockLayout;

  /// What a parent needs in order to place the box without laying it out again; see BlockLayout::TryReuse.
  struct OuterMargins {
    MarginStrut top;
    MarginStrut bottom;
    bool at_quirk_edge = false;
  };

  std::optional<OuterMargins> reusable() const {
    if (!has_reusable_) return std::nullopt;
    return OuterMargins{reusable_top_, reusable_bottom_, reusable_at_quirk_edge_};
  }
  void set_reusable(const OuterMargins& margins) {
    reusable_top_ = margins.top;
    reusable_bottom_ = margins.bottom;
    reusable_at_quirk_edge_ = margins.at_quirk_edge;
    has_reusable_ = true;
  }

  /// Brings the box's bounds and the index up to date with the flow.
  void UpdateBounds();
  /// Until the next UpdateBounds, a traversal visits the whole flow.
  void ForgetIndex() {
    index_.Clear();
    flow_in_order_ = false;
  }
  Rect BoundsOf(const FlowElement& element) const;
  bool IsFlowInOrder() const;
  /// For a flow in order: the indexes from the first element that reaches into the range to the one after the last.
  std::pair<size_t, size_t> FindInOrder(int top, int bottom) const;
  std::optional<int> BaselineOf(const FlowElement& element, bool last) const;

  FlowList flow_;
  ReachIndex index_;
  std::unique_ptr<FirstLineStyles> first_line_styles_;
  // The margins to reuse are kept field by field, so that their flags share a word with the content's kind.
  MarginStrut reusable_top_;
  MarginStrut reusable_bottom_;
  int content_height_ = 0;
  int content_offset_ = 0;
  ContentKind content_kind_ = ContentKind::Empty;
  bool reusable_at_quirk_edge_ = false;
  bool has_reusable_ = false;
  /// The flow's elements reach down in their order, as the lines of a long text do: the elements that reach into an
  /// area are then found from their own bounds, and the index is not kept.
  bool flow_in_order_ = false;
};

}  // namespace torvi
