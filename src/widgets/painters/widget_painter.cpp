#include "widgets/painters/widget_painter.h"

#include <algorithm>
#include <cmath>

#include "display/paint_device.h"
#include "display/skin/skin_element.h"
#include "widgets/forms/button_widget.h"
#include "widgets/forms/scrollbar_widget.h"
#include "widgets/forms/slider_widget.h"
#include "widgets/lists/list_item_list.h"
#include "widgets/painters/widget_info.h"
#include "widgets/text/text_field_widget.h"

namespace torvi {
namespace {

constexpr int kMaxMarkSize = 13;
constexpr int kMaxTicks = 15;
constexpr int kMinTickDistance = 10;
/// Without a step, a tick for every twentieth of the range.
constexpr double kTickFractionWithoutStep = 0.05;
/// A radio button this small is drawn as one ring and a dot, as three rings would not fit.
constexpr int kLeastRingedRadio = 5;
/// A mark drawn in pixels keeps a frame and a pixel inside it.
constexpr int kLeastMark = 3;
/// Zoomed out, a frame of two rings is drawn as one where two would leave less than this inside.
constexpr int kLeastInsideRings = 3;
/// An arrow of fewer rows does not read as one.
constexpr int kLeastArrowRows = 2;

CssColor Color(SystemColor id) { return WidgetInfo::GetSystemColor(id); }

Rect MarkBox(const Rect& rect, int most) {
  const int size = std::min({rect.width, rect.height, most});
  return {rect.x + (rect.width - size) / 2, rect.y + (rect.height - size) / 2, size, size};
}

}  // namespace

/// Zoomed out, an edge of one unit would round away or onto its neighbour, so frames, arrows and marks are drawn in
/// screen pixels over the control's place on the screen. At full size and zoomed in they are drawn in document units.
class WidgetPainter::PixelSpace {
 public:
  explicit PixelSpace(PaintDevice& device) : device_(device), zoomed_out_(device.ScaleToScreen(kFullSize) < kFullSize) {
    if (zoomed_out_) state_ = device.PushUnscaledState({});
  }
  PixelSpace(const PixelSpace&) = delete;
  PixelSpace& operator=(const PixelSpace&) = delete;
  ~PixelSpace() {
    if (zoomed_out_) device_.PopUnscaledState(state_);
  }

  bool IsZoomedOut() const { return zoomed_out_; }
  /// Where a rectangle of the document lies in the space drawn in.
  Rect operator()(const Rect& rect) const {
    if (!zoomed_out_) return rect;
    return state_.zoom.ToScreen(rect.Offset(state_.translation)).Offset(-state_.zoom.ToScreen(state_.scroll));
  }
  /// A length of the document in the space drawn in, at least a pixel.
  int Length(int length) const { return zoomed_out_ ? state_.zoom.ThicknessToScreen(length) : length; }

 private:
  static constexpr int kFullSize = 100;

  PaintDevice& device_;
  bool zoomed_out_;
  PaintDevice::UnscaledState state_;
};

CssColor WidgetPainter::TextColor() const {
  if (!widget_.IsEnabled()) return Color(SystemColor::DisabledText);
  return widget_.GetForegroundColor().value_or(Color(SystemColor::Text));
}

CssColor WidgetPainter::FieldColor() const {
  return widget_.GetBackgroundColor().value_or(
      Color(widget_.IsEnabled() ? SystemColor::Background : SystemColor::DisabledBackground));
}

void WidgetPainter::DrawBevel(const Rect& r, CssColor top_left, CssColor bottom_right) {
  if (r.IsEmpty()) return;
  device_.FillRectWithColor({r.x, r.y, r.width - 1, 1}, top_left);
  device_.FillRectWithColor({r.x, r.y, 1, r.height - 1}, top_left);
  device_.FillRectWithColor({r.x, r.Bottom() - 1, r.width, 1}, bottom_right);
  device_.FillRectWithColor({r.Right() - 1, r.y, 1, r.height}, bottom_right);
}

/// Zoomed out, a frame keeps both rings only where they leave room inside for what the control shows.
bool WidgetPainter::HasOneRing(const Rect& rect, bool zoomed_out) {
  return zoomed_out && std::min(rect.width, rect.height) - 4 < kLeastInsideRings;
}

Rect WidgetPainter::DrawFrame(const Rect& rect, const FrameRings& frame, bool zoomed_out) {
  if (HasOneRing(rect, zoomed_out)) {
    DrawBevel(rect, frame.alone.top_left, frame.alone.bottom_right);
    return rect.Inset(1);
  }
  DrawBevel(rect, frame.outer.top_left, frame.outer.bottom_right);
  DrawBevel(rect.Inset(1), frame.inner.top_left, frame.inner.bottom_right);
  return rect.Inset(2);
}

void WidgetPainter::DrawSunkenFrame(const Rect& rect) {
  const PixelSpace pixels(device_);
  DrawFrame(pixels(rect), SunkenRings(), pixels.IsZoomedOut());
}

WidgetPainter::FrameRings WidgetPainter::SunkenRings() {
  const CssColor darkest = Color(SystemColor::ButtonVeryDark), face = Color(SystemColor::Button);
  return {{Color(SystemColor::ButtonDark), Color(SystemColor::ButtonLight)}, {darkest, face}, {darkest, face}};
}

WidgetPainter::FrameRings WidgetPainter::RaisedRings(const ScrollbarColors& colors) {
  return {
      {colors.light, colors.dark_shadow}, {colors.highlight, colors.shadow}, {colors.highlight, colors.dark_shadow}};
}

void WidgetPainter::DrawFocusRect(const Rect& rect) {
  const PixelSpace pixels(device_);
  const Rect dotted = pixels(rect);
  for (int x = dotted.x + 1; x < dotted.Right() - 1; x += 2) {
    device_.InvertRect({x, dotted.y, 1, 1});
    device_.InvertRect({x, dotted.Bottom() - 1, 1, 1});
  }
  for (int y = dotted.y + 1; y < dotted.Bottom() - 1; y += 2) {
    device_.InvertRect({dotted.x, y, 1, 1});
    device_.InvertRect({dotted.Right() - 1, y, 1, 1});
  }
}

void WidgetPainter::DrawArrow(const Rect& rect, ArrowDirection direction, CssColor color) {
  const PixelSpace pixels(device_);
  DrawArrowInPixels(pixels(rect), pixels(rect), direction, color);
}

void WidgetPainter::DrawArrowInPixels(const Rect& button, const Rect& inside, ArrowDirection direction,
                                      CssColor color) {
  // In pixels, so that it is a clean triangle at any zoom.
  const PaintDevice::UnscaledState within = device_.PushUnscaledState(inside);
  device_.PopUnscaledState(within);
  const PaintDevice::UnscaledState unscaled = device_.PushUnscaledState(button);
  const Rect room = unscaled.screen_rect.Intersection(within.screen_rect);
  if (room.IsEmpty()) return device_.PopUnscaledState(unscaled);
  const Point center = room.Center();
  const int side = std::min(unscaled.screen_rect.width, unscaled.screen_rect.height);
  const bool tip_first = direction == ArrowDirection::Up || direction == ArrowDirection::Left;
  const bool vertical = direction == ArrowDirection::Up || direction == ArrowDirection::Down;
  // It keeps to the inside of the button's frame, where that leaves room for an arrow at all.
  const int across = vertical ? room.width : room.height, along_room = vertical ? room.height : room.width;
  const int rows = std::max(std::min({side < 9    ? 2
                                      : side < 13 ? 3
                                                  : side / 3 - 1,
                                      (across + 1) / 2, along_room}),
                            kLeastArrowRows);
  // The rows are centred a pixel left of or above the middle, and an arrow that points up or left begins a pixel
  // further back than one that points the other way.
  const int first_row = -(rows / 2 + 1);
  for (int i = 0; i < rows; ++i) {
    const int along = first_row + (tip_first ? i : rows - i);
    device_.FillRectWithColor(vertical ? Rect{center.x - i - 1, center.y + along, 2 * i + 1, 1}
                                       : Rect{center.x + along, center.y - i - 1, 1, 2 * i + 1},
                              color);
  }
  device_.PopUnscaledState(unscaled);
}

void WidgetPainter::DrawPixelMark(const Rect& rect, int mark_size, bool round) {
  const int wanted = std::max(device_.ScaleToScreen(mark_size), kLeastMark);
  const PaintDevice::UnscaledState unscaled = device_.PushUnscaledState(rect);
  const Rect& screen = unscaled.screen_rect;
  // Never larger than the control, and where there is room, large enough for a frame and a pixel inside it.
  const int side = std::min({screen.width, screen.height, wanted});
  const Rect box{screen.x + (screen.width - side) / 2, screen.y + (screen.height - side) / 2, side, side};
  // Set, it is filled with the mark's colour, which reads at any size, grey when the control is disabled as its
  // picture is; clear, a frame round the field.
  const bool set = widget_.GetValue();
  const CssColor mark = Color(widget_.IsEnabled() ? SystemColor::SelectedBackground : SystemColor::DisabledText);
  const CssColor frame = set ? mark : Color(SystemColor::ButtonDark);
  if (round) {
    DrawEllipse(box, frame);
    if (!set) DrawEllipse(box.Inset(1), FieldColor());
  } else {
    device_.FillRectWithColor(box, frame);
    if (!set) device_.FillRectWithColor(box.Inset(1), FieldColor());
  }
  device_.PopUnscaledState(unscaled);
}

void WidgetPainter::DrawArrowButton(const Rect& rect, ArrowDirection direction, SkinStates state,
                                    const ScrollbarColors& colors, bool in_field) {
  const PixelSpace pixels(device_);
  Rect button = pixels(rect);
  // Zoomed out, rounding would let it cover the frame of the field that it stands in.
  if (in_field) {
    const Rect field = pixels(widget_.GetBounds());
    const bool framed = !widget_.HasCssBorder();
    button = button.Intersection(framed ? field.Inset(HasOneRing(field, pixels.IsZoomedOut()) ? 1 : 2) : field);
  }
  if (button.IsEmpty()) return;
  device_.FillRectWithColor(button, colors.face);
  const bool pressed = state.Has(SkinState::Pressed);
  Rect inside = button.Inset(1);
  if (pressed) {
    DrawBevel(button, colors.shadow, colors.shadow);
  } else {
    inside = DrawFrame(button, RaisedRings(colors), pixels.IsZoomedOut());
  }
  if (!state.Has(SkinState::Disabled))
    return DrawArrowInPixels(button.Offset(pressed, pressed), inside.Offset(pressed, pressed), direction, colors.arrow);
  DrawArrowInPixels(button.Offset(1, 1), inside.Offset(1, 1), direction, colors.highlight);
  DrawArrowInPixels(button, inside, direction, colors.shadow);
}

void WidgetPainter::DrawScrollbarBackground(const ScrollbarColors& colors) {
  device_.FillRectWithColor(widget_.GetBounds(), colors.track);
}

void WidgetPainter::DrawScrollbarDirection(const Rect& rect, ArrowDirection direction, SkinStates state,
                                           const ScrollbarColors& colors) {
  DrawArrowButton(rect, direction, state, colors);
}

void WidgetPainter::DrawScrollbarKnob(const Rect& rect, bool, SkinStates, const ScrollbarColors& colors) {
  device_.FillRectWithColor(rect, colors.face);
  DrawRaisedEdge(rect, colors);
}

void WidgetPainter::DrawRaisedEdge(const Rect& rect, const ScrollbarColors& colors) {
  const PixelSpace pixels(device_);
  DrawFrame(pixels(rect), RaisedRings(colors), pixels.IsZoomedOut());
}

void WidgetPainter::DrawResizeCorner(const ScrollbarColors& colors, bool active) {
  const Rect bounds = widget_.GetBounds();
  device_.FillRectWithColor(bounds, colors.face);
  if (!active) return;
  // Grip lines across the bottom-right half: each a dark line two pixels wide under a light one.
  const ScopedClip clip(device_, bounds);
  const auto line = [this, &bounds](int offset, CssColor color) {
    device_.SetColor(color);
    device_.DrawLineBetween({bounds.x + offset, bounds.Bottom()}, {bounds.Right(), bounds.y + offset});
  };
  for (const int step : {15, 11, 7, 3}) {
    const int offset = bounds.width - step;
    line(offset + 1, colors.dark_shadow);
    line(offset + 2, colors.dark_shadow);
    line(offset, colors.highlight);
  }
}

void WidgetPainter::DrawPushButton(ButtonWidget& button) {
  const Rect bounds = button.GetBounds();
  const bool framed = !button.HasCssBorder();
  const bool pressed = button.LooksPressed() || button.GetValue();
  const bool outlined = framed && button.HasDefaultLook();
  if (!button.HasCssBackground())
    device_.FillRectWithColor(outlined ? bounds.Inset(1) : bounds,
                              button.GetBackgroundColor().value_or(Color(SystemColor::Button)));
  if (!button.GetArrow()) button.DrawText(device_, button.GetContentRect().Offset(pressed, pressed), TextColor());
  {
    const PixelSpace pixels(device_);
    const Rect place = pixels(bounds);
    Rect inside = place;
    if (outlined) {
      DrawBevel(inside, kCssBlack, kCssBlack);
      inside = inside.Inset(1);
    }
    if (framed)
      inside =
          DrawFrame(inside, pressed ? SunkenRings() : RaisedRings(ScrollbarColors::Standard()), pixels.IsZoomedOut());
    if (button.GetArrow())
      DrawArrowInPixels(place.Offset(pressed, pressed), inside.Offset(pressed, pressed), *button.GetArrow(),
                        TextColor());
  }
  if (button.ShowsFocusRect()) DrawFocusRect(button.GetContentRect().Inset(1));
}

void WidgetPainter::DrawEllipse(const Rect& rect, CssColor color) {
  device_.SetColor(color);
  if (!rect.IsEmpty()) device_.FillEllipse(rect);
}

/// Two rings sunk into the face as a frame is: each is dark on its upper left and lit on its lower right, the halves
/// meeting about three tenths of the way across.
void WidgetPainter::DrawSunkenCircle(const Rect& box) {
  const int meet = (19 * box.width - 38) / 64;
  const auto half = [this](const Rect& circle, const Rect& part, SystemColor color) {
    const ScopedClip clip(device_, part);
    DrawEllipse(circle, Color(color));
  };
  const int outer = box.width - meet;
  half(box, {box.x, box.y, outer, outer}, SystemColor::ButtonDark);
  half(box, {box.x + meet, box.y + meet, outer, outer}, SystemColor::ButtonLight);
  const Rect ring = box.Inset(1);
  const int inner = ring.width - (meet - 1);
  half(ring, {ring.x, ring.y, inner, inner}, SystemColor::ButtonVeryDark);
  half(ring, {ring.x + meet - 1, ring.y + meet - 1, inner, inner}, SystemColor::Button);
  DrawEllipse(box.Inset(2), FieldColor());
}

void WidgetPainter::DrawRadioButton(const Rect& rect) {
  const CssColor mark = TextColor() == FieldColor() ? kCssBlack : TextColor();
  {
    const PixelSpace pixels(device_);
    const Rect box = MarkBox(pixels(rect), pixels.Length(kMaxMarkSize));
    if (box.width < kLeastRingedRadio || widget_.HasCssBorder()) {
      // With no room inside the ring, a set button is all dot.
      const bool filled = widget_.GetValue() && box.Inset(1).IsEmpty();
      DrawEllipse(box, filled ? mark : Color(SystemColor::ButtonDark));
      DrawEllipse(box.Inset(1), widget_.GetValue() ? mark : FieldColor());
    } else {
      DrawSunkenCircle(box);
      if (widget_.GetValue()) DrawEllipse(box.Inset(1 + std::clamp((box.width - kLeastRingedRadio) / 2, 1, 3)), mark);
    }
  }
  if (widget_.ShowsFocusRect()) DrawFocusRect(rect);
}

void WidgetPainter::DrawCheckbox(const Rect& rect) {
  const Rect inside = rect.Inset(widget_.GetFrameWidth());
  if (!widget_.HasCssBackground()) device_.FillRectWithColor(inside, FieldColor());
  if (widget_.GetValue() || !widget_.HasCssBorder()) {
    const PixelSpace pixels(device_);
    Rect room = pixels(inside);
    if (!widget_.HasCssBorder()) room = DrawFrame(pixels(rect), SunkenRings(), pixels.IsZoomedOut());
    // With no room inside the frame, a set box is all mark.
    if (room.IsEmpty()) room = pixels(rect);
    Rect box = MarkBox(room, pixels.Length(kMaxMarkSize));
    // Zoomed out, a box of a few pixels has none to spare round the mark.
    if (!pixels.IsZoomedOut() || box.width > kLeastMark) box = box.Inset(1);
    if (widget_.GetValue()) DrawCheckMark(box);
  }
  if (widget_.ShowsFocusRect()) DrawFocusRect(inside);
}

void WidgetPainter::DrawCheckMark(const Rect& rect) {
  const PaintDevice::UnscaledState unscaled = device_.PushUnscaledState(rect);
  const Rect box = unscaled.screen_rect;
  const int thickness = std::max(box.height / 2, 1);
  const int turn = box.width / 3;
  for (int x = 0; x < box.width; ++x) {
    const int y = std::max(box.Bottom() - thickness - std::abs(x - turn), box.y);
    device_.FillRectWithColor({box.x + x, y, 1, thickness}, TextColor());
  }
  device_.PopUnscaledState(unscaled);
}

void WidgetPainter::DrawSlider(const SliderWidget& slider) {
  const ScrollbarColors colors = ScrollbarColors::Standard();
  if (!slider.HasCssBackground())
    device_.FillRectWithColor(slider.GetBounds(), slider.GetBackgroundColor().value_or(colors.face));
  DrawSunkenFrame(slider.GetTrackRect());
  DrawTicks(slider);
  if (slider.ShowsFocusRect()) DrawFocusRect(slider.GetInnerRect());
  const Rect knob = slider.GetKnobRect();
  device_.FillRectWithColor(knob, colors.face);
  if (slider.IsDragging()) return DrawSunkenFrame(knob);
  DrawRaisedEdge(knob, colors);
}

/// Ticks mark steps of the value, doubled until there are at most fifteen and each ten pixels apart, beside the track.
void WidgetPainter::DrawTicks(const SliderWidget& slider) {
  const NumberLimits& limits = slider.GetLimits();
  const double range = limits.maximum - limits.minimum;
  const Rect track = slider.GetTrackRect();
  const bool horizontal = slider.IsHorizontal();
  const int length = horizontal ? track.width : track.height;
  double step = limits.step > 0 ? limits.step : range * kTickFractionWithoutStep;
  if (!std::isfinite(range) || !(range > 0) || !(step > 0) || length <= 0) return;
  const auto count = [&] { return static_cast<int>(std::min(range / step, double{INT32_MAX})); };
  while (count() > kMaxTicks || (count() > 0 && length / count() < kMinTickDistance)) step *= 2;
  const Rect inner = slider.GetInnerRect();
  const int across = horizontal ? inner.height : inner.width;
  const int reach = length / 40 + 8;
  const int tick_length = (across - 4) / 2 - 6 < 0 ? std::min(reach, 2) : std::min(reach, (across - 4) / 2 - 4);
  const int tick_width = length / 200 + 1;
  const double first = limits.base + std::ceil((limits.minimum - limits.base) / step) * step;
  for (int i = 0; i <= count() + 1; ++i) {
    const double tick = first + i * step;
    if (tick > limits.maximum) break;
    const int at = static_cast<int>((tick - limits.minimum) * length / range + 0.5);
    device_.FillRectWithColor(horizontal ? Rect{track.x + at, track.Bottom() + 1, tick_width, tick_length}
                                         : Rect{track.Right() + 1, track.Bottom() - 1 - at, tick_length, tick_width},
                              TextColor());
  }
}

void WidgetPainter::DrawField() {
  if (!widget_.HasCssBackground()) device_.FillRectWithColor(widget_.GetBounds(), FieldColor());
  if (!widget_.HasCssBorder()) DrawSunkenFrame(widget_.GetBounds());
}

void WidgetPainter::DrawFieldFrame() {
  if (!widget_.HasCssBorder()) DrawSunkenFrame(widget_.GetBounds());
}

void WidgetPainter::DrawTextField(TextFieldWidget& field) {
  DrawField();
  field.PaintContent(device_, field.ShowsGhostText() ? Color(SystemColor::DisabledText) : TextColor());
}

void WidgetPainter::DrawDropdownButton(const Rect& rect) {
  DrawArrowButton(rect, ArrowDirection::Down, widget_.GetBorderSkin().GetState(), ScrollbarColors::Standard(), true);
}

void WidgetPainter::DrawDropdown(const ListItem* item) {
  DrawField();
  Rect content = widget_.GetContentRect();
  const int width = std::min(WidgetInfo::GetDropdownButtonWidth(widget_), content.width);
  DrawDropdownButton({widget_.IsRightToLeft() ? content.x : content.Right() - width, content.y, width, content.height});
  content.width -= width;
  if (widget_.IsRightToLeft()) content.x += width;
  if (content.IsEmpty()) return;
  const ScopedClip clip(device_, content);
  const WidgetEdges& padding = widget_.GetPadding();
  if (item) DrawItem(WidgetEdges{padding.left, 0, padding.right, 0}.Inside(content), *item, {});
  if (widget_.IsFocused()) DrawFocusRect(content);
}

void WidgetPainter::DrawItemHighlight(const Rect& rect, SkinStates) {
  device_.FillRectWithColor(rect, Color(SystemColor::SelectedBackground));
}

Rect WidgetPainter::DrawItemImage(const SkinElement& image, const Rect& content) {
  const Size size = image.GetSize();
  const bool right_to_left = widget_.IsRightToLeft();
  const int x = right_to_left ? content.Right() - size.width : content.x;
  image.Draw(device_, {x, content.y + (content.height - size.height) / 2, size.width, size.height},
             widget_.GetBorderSkin().GetState());
  const int taken = std::min(size.width + ListItemList::kImageGap, content.width);
  return {right_to_left ? content.x : content.x + taken, content.y, content.width - taken, content.height};
}

void WidgetPainter::DrawItem(const Rect& rect, const ListItem& item, const ItemLook& look) {
  CssColor color = item.text_color.value_or(TextColor());
  if (item.kind == ListItem::Kind::GroupLabel && !item.text_color && !item.background_color) {
    // A group's label stands apart from the options it heads, in black on white.
    device_.FillRectWithColor(rect, kCssWhite);
    color = kCssBlack;
  } else if (look.highlighted) {
    DrawItemHighlight(rect, widget_.GetBorderSkin().GetState() | SkinState::Selected);
    color = Color(SystemColor::SelectedText);
  } else if (item.background_color) {
    device_.FillRectWithColor(rect, *item.background_color);
  }
  // A label is never chosen, so its own flag says nothing of how it looks.
  const bool disabled_option = !item.enabled && item.kind == ListItem::Kind::Option;
  if (!widget_.IsEnabled() || disabled_option || item.kind == ListItem::Kind::Separator)
    color = Color(SystemColor::DisabledText);

  const bool right_to_left = widget_.IsRightToLeft();
  const WidgetEdges margin = WidgetInfo::GetItemMargin();
  const int indent = look.indent + (look.in_list ? item.GetIndentWidth() : 0);
  Rect content =
      WidgetEdges{margin.left + (right_to_left ? 0 : indent), 0, margin.right + (right_to_left ? indent : 0), 0}.Inside(
          rect);
  if (const SkinElement* const image = look.in_list ? item.GetImage() : nullptr)
    content = DrawItemImage(*image, content);
  if (!item.second_text.GetText().empty()) {
    const int room = std::max(content.width - item.text.GetSize(widget_).width, content.width / 2);
    const int width = std::min(item.second_text.GetSize(widget_).width, room);
    content.width -= width;
    item.second_text.Draw(widget_, {content.Right(), content.y, width, content.height},
                          {look.highlighted ? color : Color(SystemColor::DisabledText)});
  }
  if (!content.IsEmpty()) {
    const ScopedClip clip(device_, content);
    item.text.Draw(widget_, content.Offset(-look.ticker_offset, 0), {color},
                   right_to_left ? WidgetAlignment::Right : widget_.GetAlignment());
  }
  // The one mark of where the keys are in a list with several selected rows, so no skin leaves it out.
  if (look.focused) WidgetPainter::DrawFocusRect(rect);
}

}  // namespace torvi
