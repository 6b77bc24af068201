/*
 * Lays out the content of block containers from top to bottom, with collapsing margins, floats,
 * clearance and page breaks. LayoutFormattingRoot creates a BlockFlow, which the BlockLayout of
 * each nested block shares; it carries the current y, the margins still collapsing, the floats,
 * and the blocks whose top is still open. A top stays open until something calls Resolve, because
 * margins of later content can still move it, and floats met meanwhile wait with it. Run queues a
 * block, lays out its children and finishes it either as empty or with a height. Page breaks that
 * have to go before content already placed are recorded in the context, where IsBreakPoint finds
 * them when the document is laid out again.
 */
#include "layout/content/block_layout.h"

#include <algorithm>
#include <limits>
#include <utility>

#include "document/html_element.h"
#include "document/pagination.h"
#include "foundation/arithmetic.h"
#include "layout/boxes/absolute_positioned_box.h"
#include "layout/boxes/list_item_marker.h"
#include "layout/inline/line_builder.h"
#include "layout/inline/paragraph.h"
#include "layout/layout_context.h"
#include "layout/layout_workplace.h"
#include "layout/paged/page_list.h"
#include "layout/paint/box_decorations.h"
#include "style/layout_properties.h"

namespace torvi {
namespace {

MarginStrut StrutOf(int margin) {
  MarginStrut strut;
  strut.Add(margin);
  return strut;
}

bool IsBody(const VerticalBox& box) { return box.GetElement()->IsMatchingType(ElementType::Body); }

}  // namespace

// Each waiting block also keeps its own sum of the margins added since it was queued. Its own top
// margin is not among them, as LayoutBlock adds that first; TryReuse replays the sum later.
void BlockFlow::AddMargins(const MarginStrut& margins) {
  margins_.Add(margins);
  for (BlockLayout* block : waiting_blocks_) block->top_margins_.Add(margins);
}

// Fixes the position at which the pending margins end. All waiting blocks get the same top, since
// no height separates them. Floats that reach below it are noted per block, because they rule out
// reuse.
int BlockFlow::Resolve() {
  const int y = Peek();
  for (BlockLayout* block : waiting_blocks_) {
    block->top_ = y;
    block->top_met_floats_ |= floats_.GetClearance(Clear::Both) > y;
  }
  waiting_blocks_.clear();
  PlaceWaitingFloats(y);
  AdvanceTo(y);
  return y;
}

// Drops everything pending. Callers that want margins, a floor or the quirk flag to survive must
// set them after this call.
void BlockFlow::AdvanceTo(int y) {
  y_ = SaturatePosition(y);
  margins_ = {};
  floor_ = kNoFloor;
  after_clearance_ = false;
  at_quirk_edge_ = false;
}

void BlockFlow::PlaceFloat(const WaitingFloat& waiting, int y, int container_top) {
  VerticalBox& box = *waiting.box;
  const BoxEdges margins = box.GetMargins();
  const Size size{box.GetWidth() + margins.Horizontal(), box.GetHeight() + margins.Vertical()};
  const Float side = box.style().float_side;
  // The search uses the margin box, in the coordinates of the flow.
  Point place = floats_.Find(side, box.style().clear, size, y, waiting.content_left, waiting.content_right);
  if (const std::optional<int> next_page = GetNextPageTop(place.y, size.height)) {
    // Search again from the top of the next page, where other floats may leave less room.
    place = floats_.Find(side, box.style().clear, size, *next_page, waiting.content_left, waiting.content_right);
  }
  floats_.Take(side, place, size);
  // From the margin box in the flow to the border box in the container: a place of (20, 130) with
  // a container at (20, 100) and margins of 5 becomes (5, 35).
  const Point in_container{place.x - waiting.container_left + margins.left, place.y - container_top + margins.top};
  box.SetPosition(context_, in_container + waiting.inline_offset);
}

/// Where a float that would cross the bottom of its page goes instead: to the top of the next, unless it starts its
/// page already or is taller than one.
std::optional<int> BlockFlow::GetNextPageTop(int y, int height) const {
  // The context can switch pagination off in the middle of a layout, see BreakPageBefore, so both
  // flags are tested each time.
  if (!paginate_ || !context_.paginate) return std::nullopt;
  const Pagination& pages = *context_.pages;
  const int page_y = y + page_origin_;
  const LayoutPage* page = context_.pages->GetPage(page_y, false);
  if (!page || page_y <= pages.GetPageTop(*page)) return std::nullopt;
  const int bottom = pages.GetPageBottom(*page);
  // On a page from 0 to 1000, a float of height 200 at 900 moves to 1000, while one of height 1200
  // stays at 900.
  if (SaturatingAdd(page_y, height) <= bottom || height > bottom - pages.GetPageTop(*page)) return std::nullopt;
  return bottom - page_origin_;
}

void BlockFlow::PlaceWaitingFloats(int y) {
  for (const WaitingFloat& waiting : waiting_floats_) {
    // A float waits only while the top of its container is open. That top becomes the same y, so y
    // serves for both arguments.
    PlaceFloat(waiting, y, y);
    // Empty blocks around the float have finished without knowing where it would go.
    for (VerticalBox* block = waiting.box->LayoutParent(); !block->NeedsLayout(); block = block->LayoutParent()) {
      block->SetContentBounds(block->GetBoundingRect().Union(
          waiting.box->GetBoundingRect().Offset(waiting.box->GetOffsetFromAncestor(block))));
      block->GetContainer()->ForgetIndex();
    }
  }
  waiting_floats_.clear();
}

bool BlockFlow::HasWaitingFloat(Clear side) const {
  return std::ranges::any_of(waiting_floats_, [side](const WaitingFloat& waiting) {
    // Anything but Both and Left is taken as Right, so Clear::None must not be passed; LayoutBlock
    // tests for it before it asks for clearance.
    return side == Clear::Both || (side == Clear::Left) == (waiting.box->style().float_side == Float::Left);
  });
}

BlockLayout::BlockLayout(LayoutContext& context, Container& container, BlockFlow& flow, int left)
    : context_(context),
      container_(container),
      box_(container.box()),
      flow_(flow),
      frame_(box_.GetBorderAndPadding() + container.GetScrollbarWidths()),
      left_(left) {
  const LayoutSpace space = box_.space();
  specified_height_ = space.height;
  // A height given with the space wins and is not clamped here. Table cells take no height from
  // their own style at this point, only from the space.
  if (!specified_height_ && !box_.IsTableCellBox()) {
    if (const auto height = box_.ResolveHeight(space.containing)) {
      specified_height_ = ClampHeight(*height);
    }
  }
  inner_.width = container.GetFlowWidth(context, std::max(space.width - frame_.Horizontal(), 0));
  // Must follow the lines above, since GetInnerHeight reads `specified_height_`.
  inner_.height = GetInnerHeight();
}

std::optional<int> BlockLayout::GetInnerHeight() const {
  // What percentage heights of the children refer to. No value means that the height depends on
  // the content.
  if (specified_height_) return std::max(*specified_height_ - frame_.Vertical(), 0);
  const std::optional<int> outer = box_.space().containing.height;
  if (box_.IsRootBox()) return outer;
  // In quirks documents a percentage height looks through HTML and BODY to the view.
  if (context_.standards_mode || !outer || !(IsBody(box_) || box_.GetElement()->IsMatchingType(ElementType::Html)))
    return {};
  return std::max(*outer - frame_.Vertical() - box_.GetMargins().Vertical(), 0);
}

void BlockLayout::LayoutFormattingRoot(LayoutContext& context, Container& container) {
  BlockFlow flow(context);
  const VerticalBox* parent = container.box().LayoutParent();
  // Only a root directly inside the root box breaks across pages. Its flow starts at y 0 below its
  // own top margin, so `page_origin_` is what turns a flow position into a page position.
  flow.paginate_ = context.paginate && parent && parent->IsRootBox();
  if (flow.paginate_) flow.page_origin_ = container.box().GetMargins().top;
  BlockLayout(context, container, flow, 0).Run(true);
}

std::optional<int> BlockLayout::Run(bool is_root) {
  // The qualified name calls Container's own version even where a derived class overrides it.
  container_.Container::OnNeedsLayout();
  // Saved before the children change it, because a kept layout is valid only if it starts with the
  // same flag.
  const bool at_quirk_edge = flow_.at_quirk_edge_;
  top_met_floats_ = !flow_.waiting_floats_.empty();
  const size_t floats_before = flow_.floats().float_count();
  // The block is queued before any Resolve, so that it receives its own top from that call.
  flow_.waiting_blocks_.push_back(this);
  // A root or a top border or padding keeps the children's margins inside, so the top is settled
  // now. Otherwise `top_` stays empty and the first content decides it.
  if (is_root || frame_.top > 0) flow_.AdvanceTo(flow_.Resolve() + frame_.top);
  const bool hides_quirky_margins = !context_.standards_mode && (box_.IsTableCellBox() || IsBody(box_));
  // Set after AdvanceTo, which clears the flag.
  if (hides_quirky_margins) flow_.at_quirk_edge_ = true;

  LayoutChildren();

  if (CollapsesThrough()) return FinishEmpty();
  // A block can have height without content, such as a fixed height. From here on `top_` has a
  // value, which FinishHeight depends on.
  if (!top_) flow_.Resolve();
  if (hides_quirky_margins && ends_with_quirky_margin_) flow_.margins_ = {};
  FinishHeight(is_root);
  // Even a float that ends inside the block counts: a negative margin can pull what follows up beside it.
  const bool added_floats = flow_.floats().float_count() != floats_before;
  // What is stored must not depend on where the block stands: no float may reach in, start inside
  // or hang below, and no page may cut it. Blocks that finish as empty have returned earlier and
  // are not stored.
  if (!is_root && !top_met_floats_ && !added_floats && !flow_.HasFloatsBelow(flow_.y_) && !flow_.paginate_) {
    container_.set_reusable({top_margins_, flow_.margins_, at_quirk_edge});
  }
  return top_;
}

void BlockLayout::LayoutChildren() {
  ListItemMarker* marker = box_.GetListItemMarker();
  if (marker) marker->Measure(context_, box_);
  Paragraph paragraph(context_, container_, inner_.width);
  LineBuilder lines(*this, paragraph);
  for (;;) {
    // Gathers inline content up to the next block or the end. The lines in front of a block must
    // be laid out before the block itself, since they move the flow.
    VerticalBox* block = paragraph.CollectNext();
    if (lines.LayoutParagraph()) ends_with_quirky_margin_ = false;
    // A paused paragraph has more to collect, so neither the block nor the end is handled yet.
    if (paragraph.IsPaused()) continue;
    if (!block) break;
    LayoutBlock(*block, paragraph.GetRelativeOffset(paragraph.current_node(), inner_));
    lines.EndFirstLine();
  }
  // A marker needs a line to stand beside.
  if (marker && marker->IsShown() && !top_) flow_.AdvanceTo(flow_.Resolve() + box_.style().GetLineHeightPixels());
  // Needs the final number of lines, hence after the loop.
  KeepWidowsTogether();
}

bool BlockLayout::CollapsesThrough() const {
  // With no minimum height, clamping 0 gives 0. An open `top_` already implies that there is no
  // top border or padding and that this is no root.
  return !top_ && frame_.bottom == 0 && specified_height_.value_or(0) == 0 &&
         box_.ClampHeight(0, box_.space().containing) == 0;
}

std::optional<int> BlockLayout::FinishEmpty() {
  // This block is the last in the queue: nested empty blocks have removed themselves, and any
  // Resolve would have given this one a top.
  flow_.waiting_blocks_.pop_back();
  std::optional<int> top;
  // If outer blocks still wait, the position stays unknown and the result is empty. Otherwise the
  // outer top is settled, so this block and its floats can be placed, while its margins go on
  // collapsing with what follows.
  if (flow_.waiting_blocks_.empty()) {
    top = flow_.Peek();
    flow_.PlaceWaitingFloats(*top);
    if (*top > flow_.y_ + flow_.margins_.Sum()) {
      // Clearance pushed the block lower than its margins would. Moving y keeps that place without
      // the floor: with y 100, margins of 20 and a top of 150, y becomes 130. The flag then keeps
      // the parent's bottom margin from merging with these margins.
      flow_.y_ = *top - flow_.margins_.Sum();
      flow_.after_clearance_ = true;
    }
    flow_.floor_ = BlockFlow::kNoFloor;
  }
  container_.content_height_ = 0;
  Finish(0);
  return top;
}

/// The modes that fit a page to the view let a box grow past its maximum height, since the narrower lines that they
/// make take more room than the page meant.
int BlockLayout::ClampHeight(int height) const {
  const ContainingBlock containing = box_.space().containing;
  if (context_.layout_mode != LayoutMode::Compact && context_.layout_mode != LayoutMode::FitToWidth)
    return box_.ClampHeight(height, containing);
  // Clamping 0 yields just the minimum, so the maximum has no effect: with limits of 100 and 300,
  // a height of 500 stays 500.
  return std::max(height, box_.ClampHeight(0, containing));
}

void BlockLayout::FinishHeight(bool is_root) {
  // The last child's bottom margin passes through the bottom edge only if nothing holds it: no
  // root, no bottom border or padding, no set height and no clearance before it. Otherwise it
  // counts as part of the content.
  const bool margins_escape = !is_root && frame_.bottom == 0 && !specified_height_ && !flow_.after_clearance_;
  int bottom = margins_escape ? flow_.y_ : flow_.Peek();
  // A root encloses its floats; other blocks let them hang out below.
  if (is_root) bottom = std::max(bottom, flow_.floats_.GetClearance(Clear::Both));
  // With a top of 100, a bottom of 260 and frame edges of 10, the height is max(160, 10) + 10 =
  // 170. y already includes the top edge, so only the bottom one is added.
  const int natural = SaturateHeight(std::max(bottom - *top_, frame_.top) + frame_.bottom);
  container_.content_height_ = natural;

  int height = natural;
  if (specified_height_) {
    height = *specified_height_;
  } else if (!box_.IsTableCellBox()) {
    height = ClampHeight(natural);
  }
  // A minimum height that makes the block taller than its content puts space between the last
  // margin and the edge, so that margin no longer escapes.
  const MarginStrut escaping = margins_escape && height <= natural ? flow_.margins_ : MarginStrut();
  flow_.AdvanceTo(*top_ + height);
  // After AdvanceTo, which would clear them.
  flow_.margins_ = escaping;
  Finish(height);
}

void BlockLayout::Finish(int height) {
  // The content is handed over first, because the marker is placed by the container's first
  // baseline. The bounds are updated last.
  container_.flow_.Assign(std::move(built_));
  box_.EndLayout(context_, height);
  PlaceOutsideMarker();
  container_.UpdateBounds();
}

void BlockLayout::PlaceOutsideMarker() {
  ListItemMarker* marker = box_.GetListItemMarker();
  const LayoutProperties& style = box_.style();
  if (!marker) return;
  if (marker->IsInside()) return marker->MoveFromHolder(box_);
  // Without a baseline in the content, the marker stands where the first line of text would have
  // its own.
  const int baseline = container_.GetFirstBaseline().value_or(frame_.top + GetTextExtent(style).above);
  // One pixel just above the baseline is enough to learn which floats stand beside the first line.
  const FloatBand band = flow_.floats_.FindBand(top_.value_or(0) + baseline - 1, 1, ContentLeft(), ContentRight());
  // The marker sits outside the box and shifts by as much as floats narrow the line. With
  // ContentLeft 40 and a marker 15 wide, a band from 40 gives -15 and one from 100 gives 45.
  const int x =
      style.IsRtl() ? box_.GetWidth() - (ContentRight() - band.right) : band.left - ContentLeft() - marker->width();
  marker->SetPosition(x, baseline);
}

// Lays out the box and returns its size with margins, but does not place it. LayoutLegend uses it
// as well.
Size BlockLayout::LayoutFloat(VerticalBox& box) {
  const BoxEdges margins = box.GetMargins(inner_.width);
  const int width = box.ComputeWidth(context_, inner_, inner_.width - margins.Horizontal(), AutoWidth::ShrinkToFit);
  box.Layout(context_, {inner_, width});
  return {box.GetWidth() + margins.Horizontal(), box.GetHeight() + margins.Vertical()};
}

void BlockLayout::PlaceFloat(VerticalBox& box, int y, Point inline_offset) {
  // Listed at once, even if the position comes later, so that the list keeps the order of the
  // content.
  list().elements.push_back(FlowElement::Of(box));
  const BlockFlow::WaitingFloat waiting{&box, left_, ContentLeft(), ContentRight(), inline_offset};
  if (top_) {
    // Not above the container's content edge, even if y is.
    flow_.PlaceFloat(waiting, std::max(y, *top_ + frame_.top), *top_);
  } else {
    flow_.waiting_floats_.push_back(waiting);
  }
}

void BlockLayout::AddAbsolute(AbsolutePositionedBox& box, Point static_position) {
  list().elements.push_back(FlowElement::Of(box));
  box.SetStaticPosition(static_position);
}

void BlockLayout::LayoutBlock(VerticalBox& child, Point inline_offset) {
  const LayoutProperties& style = child.style();
  // The legend takes no part in margin collapsing, clearance or page breaks.
  if (&child == FindLegend(box_)) return LayoutLegend(child);
  BoxEdges margins = child.GetMargins(inner_.width);
  if (flow_.at_quirk_edge_ && style.quirky_margin_top) margins.top = 0;

  // Before the child's margin is added, since a break discards the pending margins.
  BreakPage(IsBreakPoint({&child}) ? PageBreak::Always : style.page_break_before);
  if (IsPaginating() && style.page_break_before == PageBreak::Avoid && last_block_) {
    // Ties this child to the block before it. If the child then has to leave the page,
    // KeepWithPrevious can put the break before that block instead.
    flow_.keep_with_ = last_block_;
    flow_.keep_top_ = last_block_top_;
  }
  // Before AddMargins, because ApplyClearance adds the child's top margin to a copy of its own.
  if (style.clear != Clear::None) ApplyClearance(style.clear, StrutOf(margins.top));
  flow_.AddMargins(StrutOf(margins.top));
  const Point position =
      child.IsFormattingRoot() ? LayoutBesideFloats(child, margins) : LayoutNestedBlock(child, margins);
  child.SetPosition(context_, position + inline_offset);
  // While this block's top is open, the child has no final place on a page to check.
  if (top_) {
    last_block_ = &child;
    last_block_top_ = position.y + *top_;
    KeepBlockOnPage(child, last_block_top_);
    const bool keeps_next = style.page_break_after == PageBreak::Avoid;
    // Replaces whatever the child's own content left here, so the tie holds between siblings.
    flow_.keep_with_ = keeps_next ? &child : nullptr;
    flow_.keep_top_ = last_block_top_;
  }
  list().elements.push_back(FlowElement::Of(child));
  // Left pending, to collapse with the next sibling or with this block's bottom margin.
  flow_.AddMargins(StrutOf(margins.bottom));
  ends_with_quirky_margin_ = style.quirky_margin_bottom;
  BreakPage(style.page_break_after);
}

/// The legend of a fieldset sits on the top border.
void BlockLayout::LayoutLegend(VerticalBox& legend) {
  const Size size = LayoutFloat(legend);
  const BoxEdges margins = legend.GetMargins();
  const int x = AlignBlock(legend, legend.GetWidth(), ContentLeft() + margins.left, ContentRight() - margins.right);
  const int border = box_.GetBorderWidths().top;
  // A legend lower than the border is centred on it: height 4 on a border of 10 starts at 3. A
  // higher one starts at the top of the border.
  legend.SetPosition(context_, {x - left_, margins.top + std::max(border - size.height, 0) / 2});
  list().elements.push_back(FlowElement::Of(legend));
  // The content moves down by what the legend needs beyond the border: 18 for height 20 and border
  // 2.
  flow_.AdvanceTo(*top_ + frame_.top + std::max(size.height - border, 0));
}

// CSS 2.1 §9.5.2
void BlockLayout::ApplyClearance(Clear clear, const MarginStrut& top_margin) {
  // Floats that wait would move down with the block's margin, so they could never be cleared without clearance.
  const bool is_forced = flow_.HasWaitingFloat(clear);
  MarginStrut collapsed = flow_.margins_;
  collapsed.Add(top_margin);
  // No clearance if the block's own margin already carries it past the floats.
  if (!is_forced && flow_.floats_.GetClearance(clear) <= flow_.y_ + collapsed.Sum()) return;

  // The margins before the block end here, and its own is swallowed by the clearance.
  if (!flow_.waiting_blocks_.empty()) flow_.Resolve();
  // Read again, because Resolve may just have placed floats that were waiting.
  const int clearance = flow_.floats_.GetClearance(clear);
  // y stays one short of what would reach the floor by margin alone. With a clearance of 200, a
  // margin of 30 and y at 190, y becomes 169, so the margin ends at 199 and the floor decides.
  // FinishEmpty detects clearance by that gap.
  flow_.AdvanceTo(std::min(flow_.y_, clearance - top_margin.Sum() - 1));
  flow_.floor_ = clearance;
}

Point BlockLayout::LayoutNestedBlock(VerticalBox& child, const BoxEdges& margins) {
  const int width = child.ComputeWidth(context_, inner_, inner_.width - margins.Horizontal(), AutoWidth::Fill);
  const int x = AlignBlock(child, width, ContentLeft() + margins.left, ContentRight() - margins.right);
  const LayoutSpace space{inner_, width};
  std::optional<int> top = TryReuse(child, space);
  if (!top) {
    child.BeginLayout(space);
    // The child works in the same flow, so its margins and floats meet those outside. Its `left_`
    // is given in flow coordinates.
    top = BlockLayout(context_, *child.GetContainer(), flow_, x).Run(false);
  }
  return ToLocal({x, top.value_or(0)});
}

/// A block that has not changed keeps its layout if it has no float and none reached into it, then or now.
std::optional<int> BlockLayout::TryReuse(VerticalBox& child, const LayoutSpace& space) {
  const std::optional<Container::OuterMargins> kept = child.GetContainer()->reusable();
  // Where the pages end depends on all that comes before.
  if (!kept || flow_.paginate_ || !child.IsLaidOutFor(space) || kept->at_quirk_edge != flow_.at_quirk_edge_)
    return std::nullopt;
  MarginStrut collapsed = flow_.margins_;
  collapsed.Add(kept->top);
  // Tested against the place the child would take, and before the flow is changed, so that a
  // refusal leaves nothing to undo.
  if (flow_.HasFloatsBelow(std::max(flow_.y_ + collapsed.Sum(), flow_.floor_))) return std::nullopt;

  // Replays the margins that came out of the child's top, so the blocks waiting around it get them
  // too.
  flow_.AddMargins(kept->top);
  const int top = flow_.Resolve();
  flow_.AdvanceTo(top + child.GetHeight());
  flow_.margins_ = kept->bottom;
  return top;
}

// CSS 2.1 §9.5: the border box of a formatting root must not overlap the floats around it. It takes the room beside
// them less its own margins, which count from the floats' edges.
Point BlockLayout::LayoutBesideFloats(VerticalBox& child, const BoxEdges& margins) {
  const bool shrinks = child.style().WantsShrinkToFit(*child.GetElement());
  int y = flow_.Resolve();
  // Starts with no height, because the height is known only after layout, which needs the width
  // that the band allows.
  int height = 0;
  for (;;) {
    const FloatBand band = flow_.floats_.FindBand(y, height, ContentLeft(), ContentRight());
    const int left = std::max(band.left, ContentLeft()) + margins.left;
    const int right = std::min(band.right, ContentRight()) - margins.right;
    const int width =
        child.ComputeWidth(context_, inner_, right - left, shrinks ? AutoWidth::ShrinkToFit : AutoWidth::Fill);
    const int x = AlignBlock(child, width, left, right);
    const bool fits = width <= right - left || (x >= band.left && x + width <= band.right);
    // Go down to where the band changes. Without floats in the way the child is accepted even if
    // it overflows, as going lower would not help.
    if (band.is_narrowed && !fits) {
      y = band.next_y;
      height = 0;
      continue;
    }
    child.Layout(context_, {inner_, width});
    const FloatBand whole = flow_.floats_.FindBand(y, child.GetHeight(), ContentLeft(), ContentRight());
    // The full height reaches floats that make the band narrower, so try again with it. The height
    // must grow for each retry at the same y, which keeps two results from alternating.
    if (child.GetHeight() > height && whole.Width() < band.Width()) {
      height = child.GetHeight();
      continue;
    }
    // What starts a formatting context does not break across pages: it goes to the next whole.
    if (IsPaginating() && child.style().page_break_before != PageBreak::Avoid &&
        CrossesPageBottom(y + flow_.page_origin_, child.GetHeight()) && !KeepWithPrevious()) {
      y = BreakAt(y);
      height = 0;
      continue;
    }
    flow_.AdvanceTo(y + child.GetHeight());
    return ToLocal({x, y});
  }
}

// CSS 2.1 §10.3.3. `left` and `right` lie inside the margins that are not auto.
int BlockLayout::AlignBlock(const VerticalBox& child, int width, int left, int right) const {
  // Between 10 and 210, a width of 100 leaves 100 free: x is 60 with both margins auto and 110
  // with only the left. A box that is too wide sticks out at the end side, which is the left in
  // right-to-left blocks.
  const int free = right - left - width;
  const bool auto_left = child.style().margin.left.IsAuto();
  const bool auto_right = child.style().margin.right.IsAuto();
  if (free > 0 && auto_left) return left + (auto_right ? free / 2 : free);
  if (free > 0 && auto_right) return left;
  return box_.style().IsRtl() ? left + free : left;
}

void BlockLayout::BreakPage(PageBreak kind) {
  if (!IsPaginating() || kind == PageBreak::Auto || kind == PageBreak::Avoid) return;
  // Margins that meet a page break are dropped.
  flow_.margins_ = {};
  Pagination& pages = *context_.pages;
  int y = flow_.Resolve() + flow_.page_origin_;
  // At the top of the current page there is nothing to break off.
  if (y <= pages.GetViewAnchorOffset()) return;
  // The first page is a left page: a break to a left page ends an even page, one to a right page an odd one.
  while (const LayoutPage* page = pages.BreakPage(y)) {
    y = pages.GetPageTop(*page);
    // A break to a left page that arrives on page 2 goes round once more and leaves that page
    // empty. The loop also ends when no further page is given.
    if (kind == PageBreak::Always || (page->number % 2 == 0) == (kind == PageBreak::Right)) break;
  }
  flow_.AdvanceTo(y - flow_.page_origin_);
}

bool BlockLayout::IsBreakPoint(PageBreakPoint point) const {
  return IsPaginating() && std::ranges::find(context_.page_breaks, point) != context_.page_breaks.end();
}

bool BlockLayout::CrossesPageBottom(int page_y, int height) const {
  const Pagination& pages = *context_.pages;
  // Without a page to fill there is no bottom to cross.
  return page_y > pages.GetViewAnchorOffset() && pages.GetPageBottomInView() != std::numeric_limits<int>::max() &&
         pages.NeedsPageBreak(page_y, height, false);
}

int BlockLayout::BreakAt(int y) {
  Pagination& pages = *context_.pages;
  const LayoutPage* page = pages.BreakPage(y + flow_.page_origin_);
  // The result is not above y, and equals y if there is no page.
  return page ? std::max(pages.GetPageTop(*page) - flow_.page_origin_, y) : y;
}

bool BlockLayout::BreakPageBefore(PageBreakPoint point) {
  // Each of these costs a layout of the document.
  constexpr size_t kMostChosenBreaks = 100;
  std::vector<PageBreakPoint>& breaks = context_.page_breaks;
  // On false nothing was recorded, so the caller has to settle for a break at the current place or
  // none.
  if (breaks.size() >= kMostChosenBreaks || std::ranges::find(breaks, point) != breaks.end()) return false;
  breaks.push_back(point);
  context_.page_inserted = true;
  // Makes GetNextPageTop give up for the rest of this pass, whose positions will be replaced
  // anyway.
  context_.paginate = false;
  return true;
}

// Returns where the line goes: y itself, or the top of the next page. A y returned unchanged can
// also mean that an earlier break was recorded and this pass no longer matters.
int BlockLayout::PlaceLineOnPage(int y, int height) {
  if (!IsPaginating()) return y;
  const int page_y = y + flow_.page_origin_;
  const int top = context_.pages->GetViewAnchorOffset();
  // A line at the top of the page stays, even if it is taller than the page.
  if (page_y <= top) return y;
  const int line = lines_placed_;
  if (IsBreakPoint({&box_, line})) return BreakAt(y);
  if (!CrossesPageBottom(page_y, height)) return y;
  // Fewer lines than `orphans` stay behind at the bottom of a page only when they start it.
  const int on_page = lines_placed_ > 0 && line_page_top_ == top ? line - page_first_line_ : 0;
  // With `orphans` at 3 and two lines on the page, a third that does not fit moves the break
  // before the first of them, or before a block tied to them if they open the paragraph.
  if (on_page > 0 && on_page < std::max(box_.style().orphans, 1) && first_line_page_y_ > top) {
    if (page_first_line_ == 0 && first_line_keep_) {
      flow_.keep_with_ = first_line_keep_;
      flow_.keep_top_ = first_line_keep_top_;
      if (KeepWithPrevious()) return y;
    }
    if (BreakPageBefore({&box_, page_first_line_})) return y;
  }
  if (on_page == 0 && KeepWithPrevious()) return y;
  // Remembered for KeepWidowsTogether, which can judge the break only when all lines are counted.
  found_break_ = line;
  found_break_page_start_ = on_page > 0 ? page_first_line_ : line;
  return BreakAt(y);
}

void BlockLayout::CountLine(int y) {
  if (!IsPaginating()) return;
  if (lines_placed_ == 0) {
    // Saved before the tie is cleared below, since a later line may find that the whole paragraph
    // has to move.
    first_line_keep_ = flow_.keep_with_;
    first_line_keep_top_ = flow_.keep_top_;
  }
  flow_.keep_with_ = nullptr;
  const int top = context_.pages->GetViewAnchorOffset();
  // A changed anchor offset means that this line is the first on a new page.
  if (lines_placed_ == 0 || top != line_page_top_) {
    page_first_line_ = lines_placed_;
    first_line_page_y_ = y + flow_.page_origin_;
    line_page_top_ = top;
  }
  ++lines_placed_;
}

/// Fewer lines than `widows` at the top of the next page take lines from the page before, if that keeps `orphans`.
void BlockLayout::KeepWidowsTogether() {
  if (!IsPaginating() || !found_break_) return;
  const LayoutProperties& style = box_.style();
  const int widows = std::max(style.widows, 1);
  if (lines_placed_ - *found_break_ >= widows) return;
  const int line = lines_placed_ - widows;
  if (line - found_break_page_start_ >= std::max(style.orphans, 1)) BreakPageBefore({&box_, line});
}

bool BlockLayout::KeepWithPrevious() {
  // Cleared on reading, so a tie is tried once.
  const VerticalBox* kept = std::exchange(flow_.keep_with_, nullptr);
  if (!kept) return false;
  const int page_y = flow_.keep_top_ + flow_.page_origin_;
  const LayoutPage* page = context_.pages->GetPage(page_y, false);
  // A kept block that already starts its page would gain nothing from a break before it. True only
  // if a new break was recorded.
  return page && page_y > context_.pages->GetPageTop(*page) && BreakPageBefore({kept});
}

// Called after the child's layout, because the test needs its height. A child that starts its page
// or is taller than one is left to split.
void BlockLayout::KeepBlockOnPage(const VerticalBox& child, int top) {
  if (!IsPaginating() || child.style().page_break_inside != PageBreak::Avoid) return;
  const Pagination& pages = *context_.pages;
  const int page_y = top + flow_.page_origin_;
  const LayoutPage* page = context_.pages->GetPage(page_y, false);
  if (!page || page_y <= pages.GetPageTop(*page)) return;
  const int bottom = pages.GetPageBottom(*page);
  const int height = child.GetHeight();
  if (SaturatingAdd(page_y, height) > bottom && height <= bottom - pages.GetPageTop(*page)) BreakPageBefore({&child});
}

}  // namespace torvi
