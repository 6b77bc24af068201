#include "widgets/painters/skinned_widget_painter.h"

#include <string_view>

#include "display/paint_device.h"
#include "display/skin/skin_manager.h"
#include "widgets/forms/button_widget.h"
#include "widgets/forms/slider_widget.h"

namespace torvi {
namespace {

constexpr std::string_view kArrowElements[] = {"Scrollbar Vertical Up Skin", "Scrollbar Vertical Down Skin",
                                               "Scrollbar Horizontal Left Skin", "Scrollbar Horizontal Right Skin"};

Rect Centered(Size size, const Rect& rect) {
  return {rect.x + (rect.width - size.width) / 2, rect.y + (rect.height - size.height) / 2, size.width, size.height};
}

/// Scaled down if need be, keeping its proportions.
Rect FitRect(Size size, const Rect& rect) {
  if (size.IsEmpty() || rect.IsEmpty()) return {};
  if (size.width > rect.width) size = {rect.width, size.height * rect.width / size.width};
  if (size.height > rect.height) size = {size.width * rect.height / size.height, rect.height};
  return Centered(size, rect);
}

}  // namespace

bool SkinnedWidgetPainter::HasBorderSkin() const { return widget_.GetBorderSkin().GetElement() != nullptr; }

void SkinnedWidgetPainter::DrawBorderSkin() {
  const SkinElement* const skin = widget_.GetBorderSkin().GetElement();
  const auto* const button = dynamic_cast<const ButtonWidget*>(&widget_);
  if (skin) skin->Draw(device_, widget_.GetBounds(), widget_.GetSkinState(), button ? button->GetHoverAmount() : 0);
}

bool SkinnedWidgetPainter::DrawElement(std::string_view name, const Rect& rect, SkinStates state) {
  return SkinManager::Get().DrawElement(device_, name, rect, state);
}

CssColor SkinnedWidgetPainter::TextColor() const {
  const SkinElement* const skin = widget_.GetBorderSkin().GetElement();
  if (!skin || widget_.GetForegroundColor()) return WidgetPainter::TextColor();
  return skin->GetTextColor(widget_.GetSkinState()).value_or(WidgetPainter::TextColor());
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

void SkinnedWidgetPainter::DrawResizeCorner(const ScrollbarColors& colors) {
  if (!DrawElement("Scrollbar Corner Skin", widget_.GetBounds(), {})) WidgetPainter::DrawResizeCorner(colors);
}

void SkinnedWidgetPainter::DrawPushButton(ButtonWidget& button) {
  const SkinElement* const skin = button.GetBorderSkin().GetElement();
  if (!skin) return WidgetPainter::DrawPushButton(button);
  const SkinStates state = button.GetSkinState();
  if (const SkinElement* picture = button.GetForegroundSkin().GetElement()) {
    const Rect rect = FitRect(picture->GetSize(), picture->GetMargin().Inside(button.GetBounds()));
    return picture->Draw(device_, rect, state & SkinState::Disabled);
  }
  if (button.GetArrow()) return DrawArrow(button.GetBounds(), *button.GetArrow(), TextColor());
  const SkinStateEntry& entry = skin->FindStateEntry(state);
  Rect content = entry.padding.Inside(button.GetBounds());
  if (!button.IsInDocumentForm())
    content = content.Inset(
        entry.button_text_padding.value_or(SkinManager::Get().GetOptionInt(u"Button Text Padding", 2)), 0);
  button.DrawText(device_, content, TextColor(), !button.IsInDocumentForm() && entry.text_underline.value_or(0) > 0);
  if (button.ShowsFocusRect()) DrawFocusRect(button.GetContentRect().Inset(1));
}

bool SkinnedWidgetPainter::DrawMark(std::string_view name, const Rect& rect) {
  const Size size = SkinManager::Get().GetSize(name);
  if (size.IsEmpty() || size.width > rect.width || size.height > rect.height) return false;
  // Zoomed out, the picture's thin frame and tick would be sampled away.
  if (device_.ScaleToScreen(size.width) < size.width) {
    DrawPixelMark(rect, size.width, name == "Radio Button Skin");
  } else {
    DrawElement(name, Centered(size, rect), widget_.GetSkinState());
  }
  if (widget_.ShowsFocusRect()) DrawFocusRect(rect);
  return true;
}

void SkinnedWidgetPainter::DrawRadioButton(const Rect& rect) {
  if (!DrawMark("Radio Button Skin", rect)) WidgetPainter::DrawRadioButton(rect);
}

void SkinnedWidgetPainter::DrawCheckbox(const Rect& rect) {
  if (!DrawMark("Checkbox Skin", rect)) WidgetPainter::DrawCheckbox(rect);
}

void SkinnedWidgetPainter::DrawSlider(const SliderWidget& slider) {
  const Size knob_size = SkinManager::Get().GetSize("Slider Knob Skin");
  if (knob_size.IsEmpty()) return WidgetPainter::DrawSlider(slider);
  SkinStates state = slider.GetSkinState();
  const Rect track = slider.GetTrackRect();
  const Rect knob = slider.GetKnobRect();
  DrawElement("Slider Track Skin", track, state);
  DrawElement("Slider Track Skin",
              slider.IsHorizontal() ? Rect::FromEdges(track.x, track.y, knob.Center().x, track.Bottom())
                                    : Rect::FromEdges(track.x, knob.Center().y, track.Right(), track.Bottom()),
              state | SkinState::Selected);
  state.Set(SkinState::Pressed, slider.IsDragging());
  DrawElement("Slider Knob Skin", FitRect(knob_size, knob), state);
}

void SkinnedWidgetPainter::DrawField() {
  if (!HasBorderSkin()) WidgetPainter::DrawField();
}

void SkinnedWidgetPainter::DrawFieldFrame() {
  if (!HasBorderSkin()) WidgetPainter::DrawFieldFrame();
}

void SkinnedWidgetPainter::DrawFocusRect(const Rect& rect) {
  if (SkinManager::Get().DrawsFocusRect()) WidgetPainter::DrawFocusRect(rect);
}

void SkinnedWidgetPainter::DrawDropdownButton(const Rect& rect) {
  if (!DrawElement(widget_.IsRightToLeft() ? "Dropdown Left Button Skin" : "Dropdown Button Skin", rect,
                   widget_.GetSkinState()))
    WidgetPainter::DrawDropdownButton(rect);
}

void SkinnedWidgetPainter::DrawItemHighlight(const Rect& rect, SkinStates state) {
  if (!DrawElement("Listitem Skin", rect, state)) WidgetPainter::DrawItemHighlight(rect, state);
}

}  // namespace torvi
