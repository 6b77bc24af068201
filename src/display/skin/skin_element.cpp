#include "display/skin/skin_element.h"

#include <algorithm>
#include <cstdint>
#include <optional>
#include <utility>

#include "display/paint_device.h"
#include "prefs/collections/core_prefs.h"

namespace torvi {
namespace {

/// Scaled down to lie within `area`, keeping its proportions, and centred there; never below a pixel.
Rect Fitted(Size size, const Rect& area) {
  Size fitted = size;
  if (fitted.width > area.width) fitted = {area.width, std::max(fitted.height * area.width / fitted.width, 1)};
  if (fitted.height > area.height) fitted = {std::max(fitted.width * area.height / fitted.height, 1), area.height};
  return {area.x + (area.width - fitted.width) / 2, area.y + (area.height - fitted.height) / 2, fitted.width,
          fitted.height};
}

/// Draws the parts of one entry.
struct TilePainter {
  void Part(const Image& image, Point offset, const Rect& area) const {
    if (image.IsEmpty()) return;
    const Rect source = Rect::At(offset, area.GetSize()).Intersection(Rect::At({}, image.GetSize()));
    if (!source.IsEmpty()) device.DrawImageScaled(image, source, source.Offset(area.Origin() - offset), effect);
  }

  /// Repeats the image over the area, from `offset` in the image.
  void Tile(const Image& image, const Rect& area, Point offset = {}) const {
    if (image.IsEmpty() || area.IsEmpty()) return;
    const Size size = image.GetSize();
    // Stretching a strip of one pixel gives the same picture as repeating it, in one step.
    if ((size.width == 1 || (size.width == area.width && offset.x == 0)) &&
        (size.height == 1 || (size.height == area.height && offset.y == 0)))
      return device.DrawImageScaled(image, Rect::At({}, size), area, effect);
    device.DrawImageRepeated({.image = image, .area = area, .offset = offset}, effect);
  }

  /// The whole image at its own size, whatever room it was given.
  void Once(const Image& image, Point at) const {
    if (!image.IsEmpty())
      device.DrawImageScaled(image, Rect::At({}, image.GetSize()), Rect::At(at, image.GetSize()), effect);
  }

  /// Once, with its middle at the area's; zoomed out, a picture larger than the area is made to fit it instead.
  void Centred(const Image& image, const Rect& area) const {
    if (image.IsEmpty()) return;
    const Size size = image.GetSize();
    if (shrink && (size.width > area.width || size.height > area.height))
      return device.DrawImageScaled(image, Rect::At({}, size), Fitted(size, area), effect);
    Once(image, {area.x + area.width / 2 - size.width / 2, area.y + area.height / 2 - size.height / 2});
  }

  PaintDevice& device;
  ImageEffect effect;
  bool shrink = false;
};

int FirstNonZero(int a, int b, int c) { return a != 0 ? a : b != 0 ? b : c; }

/// Both give up the excess in proportion to their sizes, each share worked in thousandths and rounded down, so that
/// together they may still pass the room by a pixel.
void ShrinkToFit(int& first, int& second, int room) {
  const int64_t total = int64_t{first} + second;
  if (total <= room) return;
  const int64_t excess = total - room;
  const auto shrunk = [&](int side) {
    return static_cast<int>(std::max<int64_t>(side - (side * int64_t{1000} / total) * excess / 1000, 0));
  };
  const int shrunk_first = shrunk(first);
  second = shrunk(second);
  first = shrunk_first;
}

void DrawBox(const SkinStateEntry& entry, const Rect& rect, const TilePainter& painter) {
  using enum SkinStateEntry::Tile;
  using enum SkinStateEntry::Type;
  const auto& tiles = entry.tiles;
  const WidgetEdges natural{
      FirstNonZero(tiles[kLeft].Width(), tiles[kTopLeft].Width(), tiles[kBottomLeft].Width()),
      FirstNonZero(tiles[kTop].Height(), tiles[kTopLeft].Height(), tiles[kTopRight].Height()),
      FirstNonZero(tiles[kRight].Width(), tiles[kTopRight].Width(), tiles[kBottomRight].Width()),
      FirstNonZero(tiles[kBottom].Height(), tiles[kBottomLeft].Height(), tiles[kBottomRight].Height())};
  WidgetEdges edge = natural;
  ShrinkToFit(edge.left, edge.right, rect.width);
  ShrinkToFit(edge.top, edge.bottom, rect.height);
  const Rect inner{rect.x + edge.left, rect.y + edge.top, rect.width - edge.left - edge.right,
                   rect.height - edge.top - edge.bottom};
  const Point cut{natural.right - edge.right, natural.bottom - edge.bottom};
  const SkinStateEntry::Type type = entry.type;
  // The sides that tile repeat along their length; the others are drawn once, in the middle of their side.
  const bool sides_tile_down = type == BoxTile || type == BoxTileVertical;
  const bool sides_tile_across = type == BoxTile || type == BoxTileHorizontal;
  const int middle_x = inner.x + inner.width / 2;
  const int middle_y = inner.y + inner.height / 2;
  const int right_x = rect.x + rect.width - edge.right;
  const int bottom_y = rect.y + rect.height - edge.bottom;

  if (edge.left > 0 && inner.height > 0) {
    if (sides_tile_down)
      painter.Tile(tiles[kLeft], {rect.x, inner.y, edge.left, inner.height});
    else
      painter.Once(tiles[kLeft], {rect.x, middle_y - tiles[kLeft].Height() / 2});
  }
  if (edge.top > 0 && inner.width > 0) {
    if (sides_tile_across)
      painter.Tile(tiles[kTop], {inner.x, rect.y, inner.width, edge.top});
    else
      painter.Once(tiles[kTop], {middle_x - tiles[kTop].Width() / 2, rect.y});
  }
  if (edge.right > 0 && inner.height > 0) {
    if (sides_tile_down)
      painter.Tile(tiles[kRight], {right_x, inner.y, edge.right, inner.height});
    else
      painter.Once(tiles[kRight], {right_x, middle_y - tiles[kRight].Height() / 2});
  }
  if (edge.bottom > 0 && inner.width > 0) {
    if (sides_tile_across)
      painter.Tile(tiles[kBottom], {inner.x, bottom_y, inner.width, edge.bottom}, {0, cut.y});
    else
      painter.Once(tiles[kBottom], {middle_x - tiles[kBottom].Width() / 2, bottom_y});
  }
  if (inner.width > 0 && inner.height > 0) {
    const torvi::Image& centre = tiles[kCenter];
    const Size size = centre.GetSize();
    if (type == BoxTile) {
      painter.Tile(centre, inner);
    } else if (type == BoxTileVertical) {
      painter.Tile(centre, size.width < inner.width
                               ? Rect{inner.x + (inner.width - size.width) / 2, inner.y, size.width, inner.height}
                               : inner);
    } else if (type == BoxTileHorizontal) {
      painter.Tile(centre, size.height < inner.height
                               ? Rect{inner.x, inner.y + (inner.height - size.height) / 2, inner.width, size.height}
                               : inner);
    } else {
      painter.Centred(centre, inner);
    }
  }
  if (edge.left > 0 && edge.top > 0) painter.Part(tiles[kTopLeft], {}, {rect.x, rect.y, edge.left, edge.top});
  if (edge.right > 0 && edge.top > 0)
    painter.Part(tiles[kTopRight], {cut.x, 0}, {right_x, rect.y, edge.right, edge.top});
  if (edge.right > 0 && edge.bottom > 0)
    painter.Part(tiles[kBottomRight], cut, {right_x, bottom_y, edge.right, edge.bottom});
  if (edge.left > 0 && edge.bottom > 0)
    painter.Part(tiles[kBottomLeft], {0, cut.y}, {rect.x, bottom_y, edge.left, edge.bottom});
}

}  // namespace

SkinElement::~SkinElement() {
  // A listener forgets the element, and may stop listening, or make another stop, while it is told.
  for (VectorIterator<SkinElementListener> walk(listeners_); walk.HasMore();) walk.Next()->OnElementDeleted(*this);
}

void SkinStateEntry::Draw(PaintDevice& device, const Rect& rect, ImageEffect effect, bool shrink) const {
  if (rect.IsEmpty()) return;
  if (color) device.FillRectWithColor(rect, *color);
  if (type != Type::Image) {
    DrawBox(*this, rect, {device, effect, shrink});
  } else if (!tiles[kCenter].IsEmpty()) {
    device.DrawImageScaled(tiles[kCenter], Rect::At({}, tiles[kCenter].GetSize()), rect, effect);
  }
  if (border_width > 0) {
    const int width = std::min(border_width, rect.width);
    const int height = std::min(border_width, rect.height);
    for (const Rect& band : {Rect{rect.x, rect.y, rect.width, height},
                             {rect.x, rect.Bottom() - height, rect.width, height},
                             {rect.x, rect.y, width, rect.height},
                             {rect.Right() - width, rect.y, width, rect.height}})
      device.FillRectWithColor(band, border_color);
  }
  for (const SkinStateEntry& child : children)
    child.Draw(device, child.margin.Inside(padding.Inside(rect)), effect, shrink);
}

const SkinStateEntry& SkinElement::FindStateEntry(SkinStates state) const {
  return *std::find_if(entries_.rbegin(), entries_.rend() - 1,
                       [state](const SkinStateEntry& entry) { return state.HasAll(entry.state); });
}

std::optional<CssColor> SkinElement::GetTextColor(SkinStates state) const {
  const SkinStateEntry& entry = FindStateEntry(state);
  const SkinStateEntry& disabled = FindStateEntry(state & SkinState::Disabled);
  return entry.state != state && disabled.state.Has(SkinState::Disabled) ? disabled.text_color : entry.text_color;
}

void SkinElement::Draw(PaintDevice& device, const Rect& rect, SkinStates state, int hover_amount) const {
  // With effects, the hover look shows as far as it has faded in; without, at once and in full.
  if (!CorePrefs::Get().Boolean(CorePref::SpecialEffects)) hover_amount = state.Has(SkinState::Hover) ? 100 : 0;
  state.Clear(SkinState::Hover);
  const SkinStateEntry& entry = FindStateEntry(state);
  const SkinStateEntry& hovered = FindStateEntry(state | SkinState::Hover);
  const bool has_hover_look =
      std::ranges::any_of(entries_, [](const SkinStateEntry& other) { return other.state.Has(SkinState::Hover); });
  ImageEffect effect;
  if (state.Has(SkinState::Disabled)) {
    effect = {ImageEffect::Kind::Disabled};
  } else if (hover_amount > 0 && !has_hover_look) {
    effect = {ImageEffect::Kind::Glow, hover_amount};
  }
  // Zoomed out, edges of a pixel or two would be sampled away with the images, so the skin keeps its own pixels.
  constexpr int kFullSize = 100;
  const bool zoomed_out = device.ScaleToScreen(kFullSize) < kFullSize;
  const PaintDevice::UnscaledState unscaled =
      zoomed_out ? device.PushUnscaledState(rect) : PaintDevice::UnscaledState{};
  const Rect target = zoomed_out ? unscaled.screen_rect : rect;
  // Its own pixels would make the picture in the middle, such as an arrow, larger than the zoomed control.
  entry.Draw(device, target, effect, zoomed_out);
  if (hover_amount > 0 && &hovered != &entry)
    hovered.Draw(device, target, {ImageEffect::Kind::Blend, hover_amount * hovered.blend_percent / 100}, zoomed_out);
  if (zoomed_out) device.PopUnscaledState(unscaled);
}

}  // namespace torvi
