#pragma once

#include <string_view>

#include "widgets/painters/widget_painter.h"

namespace torvi {

/// Draws the parts of a widget with the skin's elements, and as plain shapes those for which it has none.
class SkinnedWidgetPainter final : public WidgetPainter {
 public:
  using WidgetPainter::WidgetPainter;

  /// The widget's own look, under all its parts.
  void DrawBorderSkin();

  CssColor TextColor() const override;
  void DrawScrollbarBackground(const ScrollbarColors& colors) override;
  void DrawScrollbarDirection(const Rect& rect, ArrowDirection direction, SkinStates state,
                              const ScrollbarColors& colors) override;
  void DrawScrollbarKnob(const Rect& rect, bool horizontal, SkinStates state, const ScrollbarColors& colors) override;
  void DrawResizeCorner(const ScrollbarColors& colors, bool active) override;
  void DrawPushButton(ButtonWidget& button) override;
  void DrawRadioButton(const Rect& rect) override;
  void DrawCheckbox(const Rect& rect) override;
  void DrawField() override;
  void DrawFieldFrame() override;
  void DrawFocusRect(const Rect& rect) override;

 private:
  void DrawDropdownButton(const Rect& rect) override;
  void DrawItemHighlight(const Rect& rect, SkinStates state) override;

  bool HasBorderSkin() const;
  bool DrawElement(std::string_view name, const Rect& rect, SkinStates state);
  /// At its own size, in the middle of `rect`; false when it does not fit.
  bool DrawMark(std::string_view name, const Rect& rect);
};

}  // namespace torvi
