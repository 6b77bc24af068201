#include "layout/content/layout_content.h"

#include <algorithm>

#include "foundation/arithmetic.h"
#include "layout/boxes/vertical_box.h"
#include "layout/layout_context.h"
#include "layout/paint/box_decorations.h"
#include "style/layout_properties.h"

namespace torvi {
namespace {

/// The modes that fit a page to the view keep its proportions: where a block had to be made narrower than its width
/// in pixels, a block inside it that has a width in pixels narrows in the same ratio.
int ScaleWithContainingBlock(const LayoutContext& context, const VerticalBox& box, int width) {
  if (context.layout_mode != LayoutMode::Compact && context.layout_mode != LayoutMode::FitToWidth) return width;
  const VerticalBox* parent = box.LayoutParent();
  if (!parent || parent->IsTableCellBox() || !parent->style().width.IsPixels()) return width;
  const int wanted = parent->ResolveWidth(0).value_or(0);
  const int actual = parent->space().width;
  return actual < wanted ? MultiplyDivide(width, actual, wanted) : width;
}

}  // namespace

MinMaxWidths LayoutContent::ComputeOuterMinMaxWidths(LayoutContext& context) {
  const VerticalBox& owner = box();
  const bool has_fixed_width = style().width.IsPixels();
  MinMaxWidths widths;
  if (has_fixed_width) widths = MinMaxWidths::Exactly(*owner.ResolveWidth(0));
  if (!has_fixed_width) {
    widths = box().GetContentMinMaxWidths(context);
  } else if (context.layout_mode != LayoutMode::Normal) {
    widths.minimum = std::min(widths.minimum, box().GetContentMinMaxWidths(context).minimum);
  }
  return {owner.ClampIntrinsicWidth(widths.minimum), owner.ClampIntrinsicWidth(widths.normal_minimum),
          owner.ClampIntrinsicWidth(widths.maximum)};
}

int LayoutContent::ComputeWidth(LayoutContext& context, const ContainingBlock& containing, int available,
                                AutoWidth auto_width) {
  int width = available;
  if (const auto specified = box().ResolveWidth(containing.width)) {
    width = *specified;
    if (style().width.IsPixels() && !box().IsAbsolutePositionedBox())
      width = ScaleWithContainingBlock(context, box(), width);
    // The narrow-screen modes squeeze a block that would stick out, as far as its content allows.
    if (context.layout_mode != LayoutMode::Normal && width > available && !box().IsAbsolutePositionedBox()) {
      width = std::min(width, std::max(available, box().GetContentMinMaxWidths(context).minimum));
    }
  } else if (auto_width == AutoWidth::ShrinkToFit) {
    const int percent_padding = box().GetPadding(containing.width).Horizontal() - box().GetPadding(0).Horizontal();
    const MinMaxWidths widths = box().GetContentMinMaxWidths(context) + percent_padding;
    const int least = context.layout_mode != LayoutMode::Normal ? widths.minimum : widths.normal_minimum;
    width = std::min(std::max(least, available), widths.maximum);
  }
  return box().ClampWidth(width, containing.width);
}

void LayoutContent::PaintBackgroundAndBorders(DocumentRendering& document, PaintDevice& device) {
  PaintBoxDecorations(document, device, box());
}

}  // namespace torvi
