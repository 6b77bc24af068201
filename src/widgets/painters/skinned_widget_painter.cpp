/*
 * Paints a widget's parts from named skin elements, and hands a part to the plain shapes of
 * WidgetPainter when the skin does not supply it. DrawElement and DrawMark tell by their result
 * whether the skin's way was taken, and false leads to the base call. The field, its frame and the
 * scrollbar's track have no element named here: the border skin stands for them, so they are
 * skipped when the widget has one. The other methods do not call DrawBorderSkin, which has to run
 * before them because it lies under the parts.
 */
#include "widgets/painters/skinned_widget_painter.h"

#include <algorithm>
#include <string_view>

#include "display/paint_device.h"
#include "display/skin/skin_manager.h"
#include "widgets/forms/button_widget.h"
#include "widgets/skin/widget_skin_info.h"

namespace torvi {
namespace {

// Indexed by the value of ArrowDirection, so the order here must follow that enum.
constexpr std::string_view kArrowElements[] = {"Scrollbar Vertical Up Skin", "Scrollbar Vertical Down Skin",
                                               "Scrollbar Horizontal Left Skin", "Scrollbar Horizontal Right Skin"};

// An odd remainder goes to the right and bottom: a width of 13 in 20 leaves 3 on the left and 4 on
// the right.
Rect Centered(Size size, const Rect& rect) {
  return {rect.x + (rect.width - size.width) / 2, rect.y + (rect.height - size.height) / 2, size.width, size.height};
}

}  // namespace

bool SkinnedWidgetPainter::HasBorderSkin() const { return widget_.GetBorderSkin().GetElement() != nullptr; }

void SkinnedWidgetPainter::DrawBorderSkin() { widget_.GetBorderSkin().Draw(device_, widget_.GetBounds()); }

bool SkinnedWidgetPainter::DrawElement(std::string_view name, const Rect& rect, SkinStates state) {
  return SkinManager::Get().DrawElement(device_, name, rect, state);
}

// A foreground colour set on the widget beats the skin's, and going through the base still greys
// it when the widget is disabled. Without one, the skin's text colour comes first and the base's
// is the fallback.
CssColor SkinnedWidgetPainter::TextColor() const {
  if (widget_.GetForegroundColor()) return WidgetPainter::TextColor();
  return widget_.GetBorderSkin().GetTextColor().value_or(WidgetPainter::TextColor());
}

void SkinnedWidgetPainter::DrawScrollbarBackground(const ScrollbarColors& colors) {
  if (!HasBorderSkin()) WidgetPainter::DrawScrollbarBackground(colors);
}

void SkinnedWidgetPainter::DrawScrollbarDirection(const Rect& rect, ArrowDirection direction, SkinStates state,
                                                  const ScrollbarColors& colors) {
  if (!DrawElement(kArrowElements[static_cast<size_t>(direction)], rect, state))
    WidgetPainter::DrawScrollbarDirection(rect, direction, state, colors);
}

void SkinnedWidgetPainter::DrawScrollbarKnob(const Rect& rect, bool horizontal, SkinStates state,
                                             const ScrollbarColors& colors) {
  if (!DrawElement(horizontal ? "Scrollbar Horizontal Knob Skin" : "Scrollbar Vertical Knob Skin", rect, state))
    WidgetPainter::DrawScrollbarKnob(rect, horizontal, state, colors);
}

void SkinnedWidgetPainter::DrawResizeCorner(const ScrollbarColors& colors, bool active) {
  if (!DrawElement("Scrollbar Corner Skin", widget_.GetBounds(), {})) WidgetPainter::DrawResizeCorner(colors, active);
}

void SkinnedWidgetPainter::DrawPushButton(ButtonWidget& button) {
  WidgetSkinInfo& skin = button.GetBorderSkin();
  // Without an element for the border, the whole button is left to the base, including its text,
  // arrow and focus.
  if (!skin.GetElement()) return WidgetPainter::DrawPushButton(button);
  if (WidgetSkinInfo& picture = button.GetForegroundSkin(); picture.GetElement()) {
    // The picture only fades when the button is disabled: pressing and hovering show on the button's own look.
    // It fits inside the button's padding and the picture's own margins, of which only the near ones may be
    // negative.
    WidgetEdges margin = picture.GetMargin();
    margin.right = std::max(margin.right, 0);
    margin.bottom = std::max(margin.bottom, 0);
    const Rect rect = picture.FitRect(margin.Inside(button.GetPadding().Inside(button.GetBounds())), true, true);
    // A picture or an arrow returns early, so neither text nor a focus rectangle is drawn with it.
    return picture.Draw(device_, rect, picture.GetState() & SkinState::Disabled, 0);
  }
  if (button.GetArrow()) return DrawArrow(button.GetBounds(), *button.GetArrow(), TextColor());
  // The text and the focus lie inside the button's own padding.
  const Rect text_area = button.GetPadding().Inside(button.GetBounds());
  Rect content = skin.ShrinkByPadding(button.GetBounds());
  // Buttons in a document's form get neither this extra text padding nor the skin's underline.
  if (!button.IsInDocumentForm())
    content = content.Inset(
        skin.GetButtonTextPadding().value_or(SkinManager::Get().GetOptionInt(u"Button Text Padding", 2)), 0);
  button.DrawText(device_, content, TextColor(), !button.IsInDocumentForm() && skin.GetTextUnderline().value_or(0) > 0);
  if (button.ShowsFocusRect()) DrawFocusRect(text_area.Inset(1));
}

// The size check comes before any drawing, so on false the caller can draw the plain mark on an
// untouched place. On true the focus rectangle has been dealt with too, as the base versions do
// for theirs.
bool SkinnedWidgetPainter::DrawMark(std::string_view name, const Rect& rect) {
  const Size size = SkinManager::Get().GetSize(name);
  if (size.IsEmpty() || size.width > rect.width || size.height > rect.height) return false;
  // Zoomed out, the picture's thin frame and tick would be sampled away.
  if (device_.ScaleToScreen(size.width) < size.width) {
    // The width is passed unscaled, because DrawPixelMark scales it to the screen itself.
    DrawPixelMark(rect, size.width, name == "Radio Button Skin");
  } else {
    // The button keeps the mark's state in its picture's skin.
    const WidgetSkinInfo& mark = widget_.GetForegroundSkin();
    if (const SkinElement* element = SkinManager::Get().GetSkinElement(name, SkinLayer::Foreground))
      element->Draw(device_, Centered(size, rect), mark.GetState(), mark.GetHoverValue());
  }
  if (!widget_.ShowsFocusRect()) return true;
  const auto* const button = dynamic_cast<const ButtonWidget*>(&widget_);
  DrawFocusRect(button && button->GetTextFocusArea() ? *button->GetTextFocusArea() : rect);
  return true;
}

void SkinnedWidgetPainter::DrawRadioButton(const Rect& rect) {
  if (!DrawMark("Radio Button Skin", rect)) WidgetPainter::DrawRadioButton(rect);
}

void SkinnedWidgetPainter::DrawCheckbox(const Rect& rect) {
  if (!DrawMark("Checkbox Skin", rect)) WidgetPainter::DrawCheckbox(rect);
}

void SkinnedWidgetPainter::DrawField() {
  if (!HasBorderSkin()) WidgetPainter::DrawField();
}

void SkinnedWidgetPainter::DrawFieldFrame() {
  if (!HasBorderSkin()) WidgetPainter::DrawFieldFrame();
}

// The base's own painting also arrives here through the virtual call, so the skin's setting
// governs its focus rectangles too. DrawItem names the base version explicitly to get past it.
void SkinnedWidgetPainter::DrawFocusRect(const Rect& rect) {
  if (SkinManager::Get().DrawsFocusRect()) WidgetPainter::DrawFocusRect(rect);
}

void SkinnedWidgetPainter::DrawDropdownButton(const Rect& rect) {
  if (!DrawElement(widget_.IsRightToLeft() ? "Dropdown Left Button Skin" : "Dropdown Button Skin", rect,
                   widget_.GetBorderSkin().GetState()))
    WidgetPainter::DrawDropdownButton(rect);
}

// DrawItem passes the border skin's state with Selected added, and draws the item's text over
// whichever highlight results.
void SkinnedWidgetPainter::DrawItemHighlight(const Rect& rect, SkinStates state) {
  if (!DrawElement("Listitem Skin", rect, state)) WidgetPainter::DrawItemHighlight(rect, state);
}

}  // namespace torvi
