#pragma once

#include "display/skin/skin_state.h"
#include "style/css_color.h"
#include "widgets/widget_types.h"

namespace torvi {

class ButtonWidget;
class PaintDevice;
class SkinElement;
class SliderWidget;
class TextFieldWidget;
class Widget;
struct ListItem;
struct ScrollbarColors;

/// How a row of a list is shown.
struct ItemLook {
  /// A row of a list, which shows the item's picture and indent; a drop-down's field shows neither.
  bool in_list = false;
  bool highlighted = false;
  bool focused = false;
  int indent = 0;
  int ticker_offset = 0;
};

/// Draws the parts of one widget as plain shapes, in the colours of its style or of the system. The device stands at
/// the widget's corner.
class WidgetPainter {
 public:
  WidgetPainter(PaintDevice& device, Widget& widget) : device_(device), widget_(widget) {}
  virtual ~WidgetPainter() = default;

  PaintDevice& Device() const { return device_; }
  virtual CssColor TextColor() const;

  virtual void DrawScrollbarBackground(const ScrollbarColors& colors);
  virtual void DrawScrollbarDirection(const Rect& rect, ArrowDirection direction, SkinStates state,
                                      const ScrollbarColors& colors);
  virtual void DrawScrollbarKnob(const Rect& rect, bool horizontal, SkinStates state, const ScrollbarColors& colors);
  virtual void DrawResizeCorner(const ScrollbarColors& colors, bool active);
  virtual void DrawPushButton(ButtonWidget& button);
  virtual void DrawRadioButton(const Rect& rect);
  virtual void DrawCheckbox(const Rect& rect);
  virtual void DrawSlider(const SliderWidget& slider);
  /// The background and the frame of an edit, a list box or a drop-down.
  virtual void DrawField();
  /// The frame of a field again, over what its children covered of it.
  virtual void DrawFieldFrame();
  /// `item` may be null.
  void DrawDropdown(const ListItem* item);
  void DrawTextField(TextFieldWidget& field);
  void DrawItem(const Rect& rect, const ListItem& item, const ItemLook& look);
  virtual void DrawFocusRect(const Rect& rect);

 protected:
  virtual void DrawDropdownButton(const Rect& rect);
  virtual void DrawItemHighlight(const Rect& rect, SkinStates state);
  void DrawArrow(const Rect& rect, ArrowDirection direction, CssColor color);
  /// The arrow of a `button`, kept to the part `inside` its frame where there is room; both in the space drawn in.
  void DrawArrowInPixels(const Rect& button, const Rect& inside, ArrowDirection direction, CssColor color);
  /// A check box's or radio button's mark of `mark_size` units in pixels, in the middle of the control's `rect`
  /// and never larger than it, for a page zoomed out so far that a picture of the mark would be sampled away.
  void DrawPixelMark(const Rect& rect, int mark_size, bool round);
  /// Returns what is left of the content beside the picture.
  Rect DrawItemImage(const SkinElement& image, const Rect& content);

  PaintDevice& device_;
  Widget& widget_;

 private:
  class PixelSpace;
  struct Ring {
    CssColor top_left;
    CssColor bottom_right;
  };
  /// The bevels of a frame from the outside in, and the one ring that stands for both where two do not fit.
  struct FrameRings {
    Ring outer;
    Ring inner;
    Ring alone;
  };

  CssColor FieldColor() const;
  static FrameRings SunkenRings();
  static FrameRings RaisedRings(const ScrollbarColors& colors);
  static bool HasOneRing(const Rect& rect, bool zoomed_out);
  void DrawBevel(const Rect& rect, CssColor top_left, CssColor bottom_right);
  /// Returns what is inside the frame; the rectangle is in the space drawn in.
  Rect DrawFrame(const Rect& rect, const FrameRings& frame, bool zoomed_out);
  void DrawSunkenFrame(const Rect& rect);
  void DrawRaisedEdge(const Rect& rect, const ScrollbarColors& colors);
  /// A drop-down's button stands `in_field`, inside the frame of its widget.
  void DrawArrowButton(const Rect& rect, ArrowDirection direction, SkinStates state, const ScrollbarColors& colors,
                       bool in_field = false);
  void DrawEllipse(const Rect& rect, CssColor color);
  void DrawSunkenCircle(const Rect& box);
  void DrawCheckMark(const Rect& rect);
  void DrawTicks(const SliderWidget& slider);
};

}  // namespace torvi
