/*
 * Answers a table's questions about width, runs its layout and walks its children. Everything
 * rests on a TableModel that GetModel builds on first use and OnNeedsLayout throws away together
 * with the list of children. Widths are computed from the model's columns and captions, Layout
 * hands the model to a TableLayoutPass, and the baseline and the traversal then read what that
 * pass left behind.
 */
#include "layout/tables/table_content.h"

#include <algorithm>

#include "layout/layout_context.h"
#include "layout/tables/table_layout_pass.h"
#include "layout/tables/table_model.h"
#include "layout/traversal/traversal_object.h"
#include "style/layout_properties.h"

namespace torvi {
namespace {

/// The value of LayoutContext::table_column_mode that makes a table's width in pixels auto.
constexpr int kIgnoreTableWidths = 1;

}  // namespace

TableContent::TableContent() = default;
TableContent::~TableContent() = default;

void TableContent::OnNeedsLayout() {
  model_.reset();
  children_.Clear();
}

const TableModel& TableContent::GetModel(LayoutContext& context) {
  if (!model_) {
    model_ = std::make_unique<TableModel>(context, box());
    collapsed_widths_ = model_->borders ? std::optional(model_->borders->GetTableWidths()) : std::nullopt;
  }
  return *model_;
}

bool TableContent::CollapsesBorders() const { return style().border_collapse == BorderCollapse::Collapse; }

bool TableContent::HasSpecifiedWidth(const LayoutContext& context) const {
  // A width of zero counts as auto.
  if (style().width.IsAuto() || style().width.IsZero()) return false;
  // A share of what holds the table never reaches past the screen, and tables that ask for the same share stay as wide
  // as each other; only a width in pixels gives way.
  return context.table_column_mode != kIgnoreTableWidths || style().width.IsPercent();
}

bool TableContent::IsCollapsedToNothing(const LayoutContext& context) const {
  // Reads model_ without building it, so callers first ask for the content's widths or call
  // GetModel.
  return !context.standards_mode && box().IsBlockBox() && model_->grid.groups.empty() && model_->grid.captions.empty();
}

MinMaxWidths TableContent::ComputeMinMaxWidths(LayoutContext& context) {
  const TableModel& model = GetModel(context);
  // Percentages that stretched a table inside a cell would have it crowd out the other cells.
  const VerticalBox* parent = box().LayoutParent();
  MinMaxWidths widths = model.columns.ComputeWidths(!HasSpecifiedWidth(context) && !parent->IsTableCellBox());
  // When cells may go below each other, the table can get as narrow as its widest single column
  // needs.
  if (context.table_fit_columns || model.MayLinearize(context)) widths.minimum = model.columns.GetWidestMinimum();
  widths = widths + box().GetBorderAndPadding(0).Horizontal();

  for (VerticalBox* caption : model.grid.captions) {
    const MinMaxWidths asked = caption->GetMinMaxWidths(context);
    // A caption asks for its normal minimum even as the maximum, so that a long one wraps instead
    // of widening the table: one between 80 and 500 wide asks for 80.
    widths.Encompass({asked.minimum, asked.normal_minimum, asked.normal_minimum});
  }
  if (context.layout_mode == LayoutMode::Normal) widths.minimum = widths.normal_minimum;
  return widths;
}

MinMaxWidths TableContent::ComputeOuterMinMaxWidths(LayoutContext& context) {
  const MinMaxWidths content = box().GetContentMinMaxWidths(context);
  if (IsCollapsedToNothing(context)) return {};
  MinMaxWidths widths = content;
  if (HasSpecifiedWidth(context) && style().width.IsPixels()) {
    // A width in pixels replaces the normal minimum and the maximum, but the content's own minimum
    // comes back in below: 100 pixels around content that needs 150 still give 150.
    widths.normal_minimum = widths.maximum = *box().ResolveWidth(0);
    if (context.layout_mode == LayoutMode::Normal) widths.minimum = widths.normal_minimum;
  }
  widths = {box().ClampIntrinsicWidth(widths.minimum), box().ClampIntrinsicWidth(widths.normal_minimum),
            box().ClampIntrinsicWidth(widths.maximum)};
  widths.Encompass({content.minimum, content.normal_minimum, content.normal_minimum});
  return widths;
}

int TableContent::ComputeWidth(LayoutContext& context, const ContainingBlock& containing, int available, AutoWidth) {
  MinMaxWidths widths = box().GetContentMinMaxWidths(context);
  if (IsCollapsedToNothing(context)) return 0;
  // The content widths were computed with percentage padding taken as 0; this puts in what it
  // really comes to.
  widths = widths + (box().GetPadding(containing.width).Horizontal() - box().GetPadding(0).Horizontal());

  int width = 0;
  if (HasSpecifiedWidth(context)) {
    // Half of 800 is 400, but content that needs 450 makes the table 450 wide. Outside the normal
    // mode the available width caps that.
    width = std::max(*box().ResolveWidth(containing.width), widths.normal_minimum);
    if (context.layout_mode != LayoutMode::Normal) width = std::min(width, available);
  } else {
    // Column percentages may widen an auto table here up to the available width, even inside a
    // cell, where ComputeMinMaxWidths leaves them out.
    const int stretched =
        model_->columns.ComputeWidths(true).maximum + box().GetBorderAndPadding(containing.width).Horizontal();
    width = std::min(available, std::max(widths.maximum, stretched));
  }
  // The minimum is applied last, so a maximum width cannot push the table below it.
  return std::max(box().ClampWidth(width, containing.width), widths.minimum);
}

void TableContent::Layout(LayoutContext& context) {
  GetModel(context);
  TableLayoutPass pass(context, box(), *model_);
  // The children can be taken only after Run has collected them.
  box().EndLayout(context, IsCollapsedToNothing(context) ? 0 : pass.Run());
  children_.Assign(box(), pass.TakeChildren());
}

std::optional<int> TableContent::GetFirstBaseline() const { return model_ ? model_->geometry.baseline : std::nullopt; }

int TableContent::GetSqueezePercent() const {
  if (!model_) return 100;
  const int needed = model_->columns.ComputeWidths(false).normal_minimum + box().GetBorderAndPadding().Horizontal();
  // A table 300 wide whose columns and frame need 400 gives 75; 100 means that nothing is
  // squeezed.
  return box().GetWidth() < needed ? box().GetWidth() * 100 / needed : 100;
}

void TableContent::Traverse(TraversalObject& traversal) {
  if (!model_) return;
  const bool clips = box().ClipsOverflow();
  if (!clips || traversal.EnterClip(box().GetOverflowClipRect())) {
    children_.Traverse(traversal, box());
    if (clips) traversal.LeaveClip();
  }
  // After the children, so that the borders lie over the cells' backgrounds, and outside the
  // overflow clip.
  if (model_->borders && traversal.VisitsBackgrounds() && !traversal.IsStopped()) {
    traversal.HandleCollapsedBorders(*this);
  }
}

}  // namespace torvi
