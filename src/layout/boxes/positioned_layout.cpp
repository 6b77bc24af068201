#include "layout/boxes/positioned_layout.h"

#include <algorithm>

#include "document/html_element.h"
#include "document/pagination.h"
#include "layout/boxes/absolute_positioned_box.h"
#include "layout/boxes/stacking_context.h"
#include "layout/content/container.h"
#include "layout/layout_context.h"
#include "style/layout_properties.h"

namespace torvi {
namespace {

/// From the padding edges of an inline element's first fragment to those of its last (CSS 2.1 §10.1).
Rect GetInlineContainingBlock(const LayoutBox& box, const VerticalBox& parent) {
  const std::vector<Rect> fragments = parent.GetContainer()->GetFragmentRects(box);
  if (fragments.empty()) return {};
  const Sides<BorderEdge>& border = box.style().border;
  const bool rtl = box.style().IsRtl();
  int left = (rtl ? fragments.back() : fragments.front()).x + border.left.width;
  int right = (rtl ? fragments.front() : fragments.back()).Right() - border.right.width;
  if (right < left) (rtl ? left : right) = rtl ? right : left;
  const int top = fragments.front().y + border.top.width;
  return Rect::FromEdges(left, top, right, std::max(fragments.back().Bottom() - border.bottom.width, top));
}

int PixelsOrZero(const Length& length) { return length.IsPixels() ? length.pixels() : 0; }

/// The width that a box of a width in pixels needs from the document's left edge when it stands at a left offset in
/// pixels or at its static place; 0 for a box placed from the right or one that shrinks to fit. The left offsets,
/// borders and paddings of the absolutely positioned boxes around it count too, and for a box at its static place
/// also their margins and the margins, borders, paddings and offsets of the blocks around it.
int MinimumWidthFromLeft(const AbsolutePositionedBox& box) {
  const LayoutProperties& style = box.style();
  const bool at_static_place = style.offset.left.IsAuto() && style.offset.right.IsAuto();
  if (!style.width.IsPixels() || !(style.offset.left.IsPixels() || at_static_place)) return 0;
  int64_t needed =
      int64_t{*box.ResolveWidth(0)} + (at_static_place ? PixelsOrZero(style.margin.left) : style.offset.left.pixels());
  for (const LayoutBox* level = box.ParentBox(); level && level->ParentBox(); level = level->ParentBox()) {
    const LayoutProperties& around = level->style();
    const int edge = around.border.left.width + PixelsOrZero(around.padding.left);
    if (level->IsAbsolutePositionedBox()) {
      needed += edge + PixelsOrZero(around.offset.left) + (at_static_place ? PixelsOrZero(around.margin.left) : 0);
    } else if (at_static_place && level->IsBlockBox()) {
      needed +=
          edge + PixelsOrZero(around.margin.left) + (level->IsPositionedBox() ? PixelsOrZero(around.offset.left) : 0);
    } else if (at_static_place && level->IsTableCellBox()) {
      needed += level->AsVerticalBox()->rect().x;
    }
  }
  return SaturateWidth(needed);
}

}  // namespace

void PositionedLayout::Run(VerticalBox& root) { Visit(root, *root.GetStackingContext(), nullptr); }

void PositionedLayout::Visit(LayoutBox& box, StackingContext& stacking_context, const LayoutBox* positioned) {
  if (box.IsZElement()) stacking_context.Insert(box);
  if (box.IsAbsolutePositionedBox()) Place(static_cast<AbsolutePositionedBox&>(box), positioned);
  if (box.IsPositionedBox()) positioned = &box;
  if (Container* container = box.GetContainer()) container->ClearPositionedBounds();

  StackingContext* own = box.GetStackingContext();
  if (own) own->Clear();
  if (!box.tree_flags().has_z_descendants) return;
  for (LayoutBox* child = box.FirstChildBox(); child; child = child->NextSiblingBox()) {
    if (child->IsZElement() || child->tree_flags().has_z_descendants) {
      Visit(*child, own ? *own : stacking_context, positioned);
    }
  }
  if (own) own->Sort();
}

void PositionedLayout::Place(AbsolutePositionedBox& box, const LayoutBox* positioned) {
  const VerticalBox* holder = positioned && !box.IsFixedPositionedBox() ? box.GetContainingBox() : nullptr;
  const VerticalBox& parent = *box.LayoutParent();
  // On a paged medium the page that the box stands on takes the place of the view.
  Rect initial = Rect::At({}, box.IsFixedPositionedBox() ? seen_ : viewport_);
  placed_fixed_ |= box.IsFixedPositionedBox();
  if (!box.IsFixedPositionedBox() && context_.paginate) {
    Pagination& pages = *context_.pages;
    pages.UpdateViewAnchor(parent.GetOffsetFromAncestor(nullptr).y + box.static_position().y);
    initial.y = pages.GetViewAnchorOffset();
  }
  Rect block = initial;
  if (holder) {
    block = holder == positioned ? holder->GetOverflowClipRect() : GetInlineContainingBlock(*positioned, *holder);
  }
  const LayoutBox* directing = holder ? positioned : &box;
  while (!holder && directing->ParentBox()->ParentBox()) directing = directing->ParentBox();
  block = block.Offset(-parent.GetOffsetFromAncestor(holder));
  // Quirks-mode pages place a box that stands in a positioned BODY's flow vertically against the initial containing
  // block; across, the body still holds it.
  if (holder && !context_.standards_mode && &parent == holder &&
      holder->GetElement()->IsMatchingType(ElementType::Body)) {
    initial = initial.Offset(-parent.GetOffsetFromAncestor(nullptr));
    block = {block.x, initial.y, block.width, initial.height};
  }
  box.LayoutIn(context_, block, directing->style().IsRtl(), holder ? 100 : squeeze_percent_);

  minimum_width_ = std::max(minimum_width_, MinimumWidthFromLeft(box));
  AddToScrollableArea(box);
}

void PositionedLayout::AddToScrollableArea(const AbsolutePositionedBox& box) {
  Rect bounds = box.GetBoundingRect();
  if (const auto clip = box.GetClipRect()) bounds = bounds.Intersection(*clip);
  for (VerticalBox* holder = box.GetContainingBox(); holder; holder = holder->GetContainingBox()) {
    if (holder->IsRootBox()) extent_ = extent_.Union(bounds.Offset(box.GetOffsetFromAncestor(nullptr)));
    if (!holder->ClipsOverflow()) continue;
    if (Container* container = holder->GetContainer()) {
      container->AddPositionedBounds(bounds.Offset(box.GetOffsetFromAncestor(holder)));
    }
    return;
  }
}

}  // namespace torvi
