/*
 * Fits a form object's widget into a layout box. The object's preferred size becomes a content
 * size, and the laid-out box then gives the widget its rectangle. Whether the page or the widget
 * draws the border decides how much of the box the widget covers, and sizing, placing and painting
 * have to agree on it.
 */
#include "layout/replaced/form_control_content.h"

#include "display/paint_device.h"
#include "document/html_element.h"
#include "forms/form_object.h"
#include "layout/paint/box_decorations.h"
#include "style/layout_properties.h"

namespace torvi {
namespace {

bool IsCheck(std::optional<InputType> type) { return type == InputType::Checkbox || type == InputType::Radio; }

bool IsButton(InputType type) {
  return type == InputType::Submit || type == InputType::Reset || type == InputType::PushButton ||
         IsRepetitionButton(type);
}

}  // namespace

FormControlContent::FormControlContent(std::unique_ptr<FormObject> object) : object_(std::move(object)) {}
FormControlContent::~FormControlContent() = default;

BoxEdges FormControlContent::GetOuterBorders() const {
  return UseCssBorderForFormWidget(style(), element()) ? box().GetBorderWidths() : BoxEdges();
}

// The preferred size takes in the padding and a border that the widget draws itself, while the
// base class wants the content alone. With 150 preferred, borders of 2 and padding of 1 on both
// sides, 144 is left, or 148 when the page draws the borders.
IntrinsicSize FormControlContent::GetIntrinsicSize(LayoutContext&) {
  if (!preferred_size_) preferred_size_ = object_->ComputePreferredSize(style());
  const BoxEdges frame = box().GetBorderAndPadding(0);
  const BoxEdges outer = GetOuterBorders();
  // A preferred size no larger than what is to come off is kept whole, so it does not drop to zero
  // or below.
  const auto shrink = [](int size, int inside) { return size > inside ? size - inside : size; };
  return IntrinsicSize::Independent({shrink(preferred_size_->width, frame.Horizontal() - outer.Horizontal()),
                                     shrink(preferred_size_->height, frame.Vertical() - outer.Vertical())});
}

// GetLeastWidth takes the percentage and then raises it to `least`: a text field 80 wide may
// shrink to 20, as 20% of it is just 16.
ReplacedContent::ShrinkLimit FormControlContent::GetShrinkLimit(const LayoutContext&) const {
  const std::optional<InputType> type = object_->GetInputType();
  if (IsCheck(type)) return {.percent = 100};
  if (!type || type == InputType::File) return {.percent = 50, .least = 50};
  return IsButton(*type) ? ShrinkLimit{.percent = 85, .least = 30} : ShrinkLimit{.percent = 20, .least = 20};
}

bool FormControlContent::AllowsZeroSize() const { return element().IsMatchingType(ElementType::Textarea); }

// Needs the box's final height. The padding stays inside the widget's rectangle.
void FormControlContent::OnSized(LayoutContext&, Size) {
  object_->SetWidgetSize(GetOuterBorders().Inside(box().rect()).GetSize());
}

std::optional<int> FormControlContent::GetFirstBaseline() const {
  if (IsCheck(object_->GetInputType()) || element().IsMatchingType(ElementType::Keygen)) return box().GetHeight();
  const bool is_list =
      element().IsMatchingType(ElementType::Select) && (element().IsMultipleSelect() || element().GetInputSize() > 1);
  const Rect text = box().GetContentRect();
  if (is_list || element().IsMatchingType(ElementType::Textarea)) return text.Bottom() - style().descent;
  // A single line is centred in the content: y 3, height 20, ascent 12 and descent 4 give 3 + 28 /
  // 2 = 17.
  return text.y + (text.height + style().ascent - style().descent) / 2;
}

/// A widget with its own look need not fill its rectangle, so nothing may lie behind it.
void FormControlContent::PaintBackgroundAndBorders(DocumentRendering& document, PaintDevice& device) {
  if (UseCssBorderForFormWidget(style(), element())) return LayoutContent::PaintBackgroundAndBorders(document, device);
  if (style().has_author_background) {
    PaintBoxBackground(document, device, box(), {0, 0, box().GetWidth(), box().GetHeight()});
  }
}

void FormControlContent::Paint(DocumentRendering&, PaintDevice& device, const Rect&) {
  const PaintDevice::DrawState state = device.GetDrawState();
  object_->PaintWidget(style(), device, state.translation);
  device.SetDrawState(state);
}

}  // namespace torvi
