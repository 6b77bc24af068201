/*
 * Gives a rectangular box its geometry, size limits, layout state and traversal, and leaves the
 * work inside to its content. BeginLayout stores the space and marks the box, EndLayout records
 * the size and clears the mark, and SetPosition then places the box in its parent. Sizes from the
 * style are turned into border-box sizes before they are compared with others. In a traversal,
 * Traverse decides whether the present pass concerns the box at all, while TraverseAsLayer runs
 * its passes at once, with its stacking context around them.
 */
#include "layout/boxes/vertical_box.h"

#include <algorithm>

#include "display/view_scroller.h"
#include "document/document_rendering.h"
#include "document/document_view.h"
#include "document/html_element.h"
#include "document/logical_document.h"
#include "layout/boxes/list_item_marker.h"
#include "layout/boxes/stacking_context.h"
#include "layout/content/container.h"
#include "layout/layout_context.h"
#include "layout/layout_workplace.h"
#include "layout/tables/table_content.h"
#include "layout/traversal/traversal_object.h"
#include "style/layout_properties.h"

namespace torvi {
namespace {

BoxEdges Resolve(const Sides<Length>& sides, int base) {
  return {sides.top.Resolve(base), sides.right.Resolve(base), sides.bottom.Resolve(base), sides.left.Resolve(base)};
}

// Any link on the way to the device can be missing; the view then counts as not scrolled.
Point GetViewOrigin(const HtmlElement& element) {
  const LogicalDocument* document = element.GetRootDocument();
  const LayoutWorkplace* workplace = document ? document->layout_workplace() : nullptr;
  const DocumentRendering* rendering = workplace ? workplace->rendering() : nullptr;
  const PaintDevice* device = rendering ? rendering->GetView().GetVisualDevice() : nullptr;
  return device ? ScrollerOf(*device).GetScrollPosition() : Point();
}

}  // namespace

/// What only a few boxes need.
struct VerticalBox::RareParts {
  std::optional<ListItemMarker> marker;
  std::optional<StackingContext> stacking_context;
};

VerticalBox::VerticalBox(BoxKind kind, HtmlElement& element, StyleRef style_ref, std::unique_ptr<LayoutContent> content)
    : LayoutBox(kind, element, std::move(style_ref)), content_(std::move(content)) {
  // A content taken over from the element's former box still points at that one until this line.
  if (content_) content_->box_ = this;
  const bool is_list_item = style().display == Display::ListItem && GetContainer();
  if (!is_list_item && !StartsStackingContext()) return;
  // The rare parts are settled here alone: a box neither gains nor loses one later, and the
  // getters answer null where there is none.
  rare_ = std::make_unique<RareParts>();
  if (is_list_item) rare_->marker.emplace();
  if (StartsStackingContext()) rare_->stacking_context.emplace();
}

// Defined here because the unique_ptr can only destroy RareParts where that type is complete.
VerticalBox::~VerticalBox() = default;

// Leaves content_ null. Layout and the width methods use it unchecked, so the box must not be laid
// out afterwards.
std::unique_ptr<LayoutContent> VerticalBox::TakeContent() { return std::move(content_); }

ListItemMarker* VerticalBox::GetListItemMarker() const { return rare_ && rare_->marker ? &*rare_->marker : nullptr; }

StackingContext* VerticalBox::GetStackingContext() const {
  return rare_ && rare_->stacking_context ? &*rare_->stacking_context : nullptr;
}

bool VerticalBox::IsRootBox() const { return GetElement()->IsRoot(); }

LayoutBox* VerticalBox::GetRunIn() const {
  if (!tree_flags().has_run_in) return nullptr;
  // The flag tells only that there is a run-in. It need not be the element just before, for floats
  // and absolutely positioned boxes can stand between the two.
  for (const HtmlElement* element = GetElement()->previous(); element; element = element->previous()) {
    if (element->layout_box() && element->layout_box()->tree_flags().runs_in) return element->layout_box();
  }
  return nullptr;
}

Rect VerticalBox::GetBoundingRect() const {
  const Rect own{0, 0, rect_.width, rect_.height};
  // What overflows a clipping box is cut off, so its content bounds do not enlarge the result.
  return ClipsOverflow() ? own : own.Union(content_bounds_);
}

void VerticalBox::SetContentBounds(const Rect& bounds) { content_bounds_ = bounds; }

Point VerticalBox::GetOffsetFromAncestor(const VerticalBox* ancestor) const {
  Point offset;
  // Adds up parent-relative positions from the inside out: a box at (5, 5) in one at (10, 20) in a
  // root at (0, 0) gives (15, 25). Only the sum is saturated.
  for (const VerticalBox* box = this; box && box != ancestor; box = box->LayoutParent()) {
    offset = box->rect_.Offset(offset).Origin();
  }
  return {SaturatePosition(offset.x), SaturatePosition(offset.y)};
}

VerticalBox* VerticalBox::GetContainingBox() const {
  if (!IsAbsolutePositionedBox()) return LayoutParent();
  if (IsFixedPositionedBox()) return nullptr;
  // An absolutely positioned box belongs to its nearest positioned ancestor, or to the outermost
  // box if none is positioned. When that ancestor is not a VerticalBox, its layout parent stands
  // in. The box must have a parent.
  LayoutBox* box = ParentBox();
  while (!box->IsPositionedBox() && box->ParentBox()) box = box->ParentBox();
  return box->IsVerticalBox() ? box->AsVerticalBox() : box->LayoutParent();
}

bool VerticalBox::IsInFixedBox() const {
  const VerticalBox* outermost = this;
  while (const VerticalBox* containing = outermost->GetContainingBox()) outermost = containing;
  // The chain ends at a fixed box as well as at the outermost one, so its last box decides.
  return outermost->IsFixedPositionedBox();
}

Point VerticalBox::GetDocumentPosition() const {
  Point position = GetOffsetFromAncestor(nullptr);
  const VerticalBox* outermost = this;
  // Scroll offsets are taken off along the containing boxes and not the parents: a scroller
  // between an absolutely positioned box and its containing box does not move it.
  while (const VerticalBox* containing = outermost->GetContainingBox()) {
    outermost = containing;
    if (const Container* container = containing->GetContainer()) position -= container->GetScrollOffset();
  }
  // A fixed box stands still in the view, so its place in the document moves with the scrolling:
  // at (10, 10) in a view scrolled down by 300 it is at (10, 310).
  return outermost->IsFixedPositionedBox() ? position + GetViewOrigin(*GetElement()) : position;
}

BoxEdges VerticalBox::GetBorderWidths() const {
  if (const TableContent* table = GetTableContent(); table && table->collapsed_widths())
    return *table->collapsed_widths();
  const Sides<BorderEdge>& border = style().border;
  return {border.top.width, border.right.width, border.bottom.width, border.left.width};
}

BoxEdges VerticalBox::GetPadding(int containing_width) const {
  const TableContent* table = GetTableContent();
  // A table with collapsed borders has no padding, whatever its style says.
  return table && table->CollapsesBorders() ? BoxEdges() : Resolve(style().padding, containing_width);
}
BoxEdges VerticalBox::GetMargins(int containing_width) const { return Resolve(style().margin, containing_width); }

// CSS 2.1 §11.1.2
std::optional<Rect> VerticalBox::GetClipRect() const {
  if (!style().clip || !IsAbsolutePositionedBox()) return std::nullopt;
  const Sides<Length>& clip = *style().clip;
  const int left = clip.left.pixels();
  const int top = clip.top.pixels();
  const int right = clip.right.IsAuto() ? rect_.width : clip.right.pixels();
  const int bottom = clip.bottom.IsAuto() ? rect_.height : clip.bottom.pixels();
  // Edges that cross give an empty rectangle and not a negative size: left 50 and right 20 become
  // 50 and 50.
  return Rect::FromEdges(left, top, std::max(left, right), std::max(top, bottom));
}

Rect VerticalBox::GetOverflowClipRect() const {
  const Container* container = GetContainer();
  return container ? container->GetScrollbarWidths().Inside(GetPaddingRect()) : GetPaddingRect();
}

int VerticalBox::ToBorderBoxWidth(int width, int containing_width) const {
  const int frame = GetBorderAndPadding(containing_width).Horizontal();
  // For a content-box width of 100 and a frame of 24 the result is 124. Otherwise the 100 includes
  // the frame already, and 24 is the least the box can have.
  return SaturateWidth(style().box_sizing == BoxSizing::ContentBox ? width + frame : std::max(width, frame));
}

int VerticalBox::ToBorderBoxHeight(int height, int containing_width) const {
  // Percentages of padding refer to the containing block's width even for top and bottom, so the
  // width is needed here too.
  const int frame = GetBorderAndPadding(containing_width).Vertical();
  return SaturateHeight(style().box_sizing == BoxSizing::ContentBox ? height + frame : std::max(height, frame));
}

std::optional<int> VerticalBox::ResolveWidth(int containing_width) const {
  if (style().width.IsAuto()) return std::nullopt;
  return ToBorderBoxWidth(style().width.Resolve(containing_width), containing_width);
}

std::optional<int> VerticalBox::ResolveHeight(const ContainingBlock& containing) const {
  const std::optional<int> height = style().height.TryResolve(containing.height);
  return height ? std::optional(ToBorderBoxHeight(*height, containing.width)) : std::nullopt;
}

int VerticalBox::ClampWidth(int width, int containing_width) const {
  if (const auto limit = style().max_width.TryResolve(containing_width)) {
    width = std::min(width, ToBorderBoxWidth(*limit, containing_width));
  }
  // The minimum is applied last so that it wins: without a frame, a maximum of 200 and a minimum
  // of 300 give 300.
  return SaturateWidth(
      std::max(width, ToBorderBoxWidth(style().min_width.Resolve(containing_width), containing_width)));
}

int VerticalBox::ClampIntrinsicWidth(int width) const {
  // A maximum in percent sets no limit here, and padding in percent resolves against 0.
  if (style().max_width.IsPixels()) width = std::min(width, ToBorderBoxWidth(style().max_width.pixels(), 0));
  return SaturateWidth(std::max(width, ToBorderBoxWidth(style().min_width.pixels(), 0)));
}

int VerticalBox::ClampHeight(int height, const ContainingBlock& containing) const {
  if (const auto limit = style().max_height.TryResolve(containing.height)) {
    height = std::min(height, ToBorderBoxHeight(*limit, containing.width));
  }
  // A percentage of an unknown height does not resolve. The maximum is then passed over and the
  // minimum counts as 0, which still leaves the frame as the least height.
  const int least = style().min_height.TryResolve(containing.height).value_or(0);
  return SaturateHeight(std::max(height, ToBorderBoxHeight(least, containing.width)));
}

void VerticalBox::SetNeedsLayout() {
  LayoutBox::SetNeedsLayout();
  // The minimum alone tells whether the widths are cached, so the maximum can stay stale.
  content_widths_.minimum = kAbsent;
  if (content_) content_->OnNeedsLayout();
}

const MinMaxWidths& VerticalBox::GetContentMinMaxWidths(LayoutContext& context) {
  if (content_widths_.minimum == kAbsent) content_widths_ = content_->ComputeMinMaxWidths(context);
  return content_widths_;
}

MinMaxWidths VerticalBox::GetMinMaxWidths(LayoutContext& context) {
  return content_->ComputeOuterMinMaxWidths(context) + GetMargins(0).Horizontal();
}

int VerticalBox::ComputeWidth(LayoutContext& context, const ContainingBlock& containing, int available,
                              AutoWidth auto_width) {
  return SaturateWidth(content_->ComputeWidth(context, containing, std::max(available, 0), auto_width));
}

void VerticalBox::Layout(LayoutContext& context, const LayoutSpace& space) {
  if (IsLaidOutFor(space)) return;
  BeginLayout(space);
  content_->Layout(context);
}

void VerticalBox::BeginLayout(const LayoutSpace& space) {
  // Calls the base and not the override, which would also throw away the cached content widths;
  // those do not depend on the space.
  LayoutBox::SetNeedsLayout();
  width_ = space.width;
  containing_width_ = space.containing.width;
  containing_height_ = space.containing.height.value_or(kAbsent);
  height_ = space.height.value_or(kAbsent);
}

void VerticalBox::EndLayout(LayoutContext& context, int height) {
  const Size size{width_, SaturateHeight(height)};
  // Must come before rect_ is overwritten. The flag is only ever raised here, so it gathers
  // changes over many boxes.
  context.geometry_changed |= size != rect_.GetSize();
  context.boxes_laid_out += NeedsLayout();
  // The mark is gone after the first EndLayout, so a further call that only alters the height
  // keeps the content bounds and is not counted again.
  if (NeedsLayout()) content_bounds_ = {};
  rect_ = Rect::At(rect_.Origin(), size);
  ClearNeedsLayout();
}

void VerticalBox::SetPosition(LayoutContext& context, Point position) {
  // The offset is added to the position passed in and not to the stored one, so repeated calls do
  // not pile it up. Its percentages need the space that BeginLayout stored.
  position += GetRelativeOffset(*this, space().containing);
  position = {SaturatePosition(position.x), SaturatePosition(position.y)};
  context.geometry_changed |= position != rect_.Origin();
  rect_ = Rect::At(position, rect_.GetSize());
}

Point GetRelativeOffset(const LayoutBox& box, const ContainingBlock& containing) {
  const LayoutProperties& style = box.style();
  if (style.position != Position::Relative) return {};
  const std::optional<int> left = style.offset.left.TryResolve(containing.width);
  const std::optional<int> right = style.offset.right.TryResolve(containing.width);
  const std::optional<int> top = style.offset.top.TryResolve(containing.height);
  const std::optional<int> bottom = style.offset.bottom.TryResolve(containing.height);
  // With left 10 and right 30 the box moves by 10, or by -30 if its parent runs right to left. Top
  // beats bottom whenever it resolves.
  const bool right_wins = right && (!left || box.LayoutParent()->style().IsRtl());
  return {right_wins ? -*right : left.value_or(0), top.value_or(-bottom.value_or(0))};
}

bool VerticalBox::IsOutsideArea(const TraversalObject& traversal, Point origin) const {
  // Positioned descendants can be anywhere, and fixed boxes must be known of wherever they are.
  const bool visits_z_elements = traversal.TraverseInLogicalOrder() || GetStackingContext();
  if ((visits_z_elements && tree_flags().has_z_descendants) || IsRootBox() || IsFixedPositionedBox()) return false;
  const Rect bounds = GetBoundingRect().Offset(origin);
  const Rect area = traversal.GetLocalArea();
  // The comparisons are strict: a box that only touches the area is still visited.
  return bounds.x > area.Right() || bounds.Right() < area.x || bounds.y > area.Bottom() || bounds.Bottom() < area.y;
}

void VerticalBox::Traverse(TraversalObject& traversal) {
  const TraversalPass pass = traversal.pass();
  if (pass == TraversalPass::Single) {
    // A single pass meets boxes in tree order. An absolutely positioned one goes by its document
    // position, since scrollers between it and its containing box do not move it.
    return TraverseAsLayer(
        traversal, IsAbsolutePositionedBox() ? GetDocumentPosition() - traversal.GetTranslation() : rect_.Origin());
  }
  // A stacking context walks these; going on would visit them twice.
  if (IsZElement()) return;
  if (IsFloatingBox() || IsInlineBlockBox()) {
    // A float is taken in the Floats pass alone, an inline-block in whatever pass its parent
    // reaches it. Both then run as layers of their own.
    if (IsInlineBlockBox() || pass == TraversalPass::Floats) TraverseAsLayer(traversal, rect_.Origin());
    return;
  }
  if (pass == TraversalPass::Floats && !tree_flags().has_float_descendants) return;
  if (traversal.IsStopped() || IsOutsideArea(traversal, rect_.Origin()) || !traversal.IsOnTargetPath(*this)) return;
  const ScopedTranslation translation(traversal, rect_.Origin());
  if (!traversal.EnterVerticalBox(*this)) return;
  TraverseContent(traversal);
  traversal.LeaveVerticalBox(*this);
}

void VerticalBox::TraverseAsLayer(TraversalObject& traversal, Point origin) {
  if (traversal.IsStopped() || IsOutsideArea(traversal, origin) || !traversal.IsOnTargetPath(*this)) return;
  const ScopedTranslation translation(traversal, origin);
  const TraversalPass outer_pass = traversal.pass();
  // A layer starts with its background whatever pass surrounds it; in logical order the present
  // pass goes on.
  const TraversalPass first_pass = traversal.TraverseInLogicalOrder() ? outer_pass : TraversalPass::Background;
  const std::optional<Rect> clip = GetClipRect();
  // Nothing but the scoped translation has changed yet, so a refused clip needs no undoing.
  if (clip && !traversal.EnterClip(*clip)) return;
  traversal.SetPass(first_pass);
  if (traversal.EnterVerticalBox(*this)) {
    TraversePasses(traversal);
    // The passes inside have moved the pass on; it is set back so that the box is left in the pass
    // in which it was entered.
    traversal.SetPass(first_pass);
    traversal.LeaveVerticalBox(*this);
  }
  traversal.SetPass(outer_pass);
  if (clip) traversal.LeaveClip();
}

void VerticalBox::TraversePasses(TraversalObject& traversal) {
  if (traversal.TraverseInLogicalOrder()) return TraverseContent(traversal);
  const StackingContext* stacking_context = GetStackingContext();
  // Negative elements go below all that the passes walk, and the others above it.
  if (stacking_context) stacking_context->TraverseNegative(traversal, *this);
  for (const TraversalPass pass : kLayerPasses) {
    traversal.SetPass(pass);
    if (pass != TraversalPass::Floats || tree_flags().has_float_descendants) TraverseContent(traversal);
  }
  if (stacking_context) stacking_context->TraverseNonNegative(traversal, *this);
}

void VerticalBox::TraverseContent(TraversalObject& traversal) {
  if (content_) return content_->Traverse(traversal);
  // Without a content object the child boxes are walked directly, in the same pass.
  for (LayoutBox* child = FirstChildBox(); child; child = child->NextSiblingBox()) {
    if (child->IsVerticalBox()) child->AsVerticalBox()->Traverse(traversal);
  }
}

void VerticalBox::PaintBackgroundAndBorders(DocumentRendering& document, PaintDevice& device) {
  content_->PaintBackgroundAndBorders(document, device);
}

}  // namespace torvi
