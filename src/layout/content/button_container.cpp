/*
 * Lays out a button's content as an ordinary container that shrinks to fit, centres it vertically,
 * and draws the push-button face through a widget made at the first paint. The pressed state
 * changes the face and also shifts the content by one pixel.
 */
#include "layout/content/button_container.h"

#include <algorithm>

#include "display/paint_device.h"
#include "document/html_element.h"
#include "style/layout_properties.h"
#include "widgets/forms/button_widget.h"

namespace torvi {

ButtonContainer::ButtonContainer() = default;
ButtonContainer::~ButtonContainer() = default;

int ButtonContainer::ComputeWidth(LayoutContext& context, const ContainingBlock& containing, int available, AutoWidth) {
  return Container::ComputeWidth(context, containing, available, AutoWidth::ShrinkToFit);
}

void ButtonContainer::Layout(LayoutContext& context) {
  Container::Layout(context);
  // Runs after the base layout, which sets both heights. A box 31 high with 20 of content gives 11
  // / 2 = 5; content that is too tall stays at 0.
  SetContentOffset(std::max(box().GetHeight() - GetContentHeight(), 0) / 2);
}

std::optional<int> ButtonContainer::GetBaseline() const {
  // Clipped overflow does not take the baseline away here, as it does in the base class.
  return GetLastBaseline().value_or(box().GetContentRect().Bottom());
}

bool ButtonContainer::IsPressed() const {
  // A field set can disable the button as well as its own attribute.
  return element().HasFlag(ElementFlag::Active) && !element().IsDisabled(nullptr);
}

Point ButtonContainer::GetScrollOffset() const { return IsPressed() ? Point{-1, -1} : Point(); }

void ButtonContainer::PaintFace(DocumentParts& frames_doc, PaintDevice& device) {
  if (style().has_author_background || style().has_author_border) return;
  if (!face_) face_ = std::make_unique<ButtonWidget>();
  face_->SetEnabled(!element().IsDisabled(&frames_doc));
  face_->SetDefaultLook(element().IsDefaultButton(&frames_doc));
  face_->SetValue(IsPressed());
  face_->PaintAt(device, {0, 0, box().GetWidth(), box().GetHeight()});
}

}  // namespace torvi
