/*
 * Draws shapes, pictures and text into a surface of 16-bit pixels. Callers give areas relative to
 * `origin_`; `Visible` turns them into surface positions cut to `clip_`, and the pixel loops run
 * over the result. Shapes hand a coverage function to `FillShape`, and text goes through
 * `DrawGlyphs` to `BlendGlyph`. `Within`, `ClippedTo` and `Faded` return changed copies, so a
 * caller's own context keeps its state.
 */
#include "platform/gdi/device_context.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "platform/gdi/device_font.h"

namespace torvi::platform {
namespace {

// Multiplies two values of 0 to 255 as shares of 255: 255 leaves the other unchanged, and 128 by
// 128 gives 16511 / 255 = 64.
int Scale(int value, int by) { return (value * by + 127) / 255; }

void Blend(uint16_t& pixel, Color color, int alpha) {
  if (alpha == 0) return;
  const Color old = Color::From565(pixel);
  const auto mix = [alpha](int over, int under) {
    return static_cast<uint8_t>((over * alpha + under * (255 - alpha) + 127) / 255);
  };
  pixel = Color{mix(color.red, old.red), mix(color.green, old.green), mix(color.blue, old.blue)}.To565();
}

/// Each channel moves towards the colour by its own coverage, scaled by `alpha`; `coverage` is blue, green, red.
void BlendStripes(uint16_t& pixel, Color color, int alpha, const uint8_t* coverage) {
  const Color old = Color::From565(pixel);
  const auto mix = [alpha](int over, int under, int cover) {
    const int weight = Scale(cover, alpha);
    return static_cast<uint8_t>((over * weight + under * (255 - weight) + 127) / 255);
  };
  pixel = Color{mix(color.red, old.red, coverage[2]), mix(color.green, old.green, coverage[1]),
                mix(color.blue, old.blue, coverage[0])}
              .To565();
}

// `over` holds alpha, red, green and blue from the top byte down, its channels already multiplied
// by alpha, so they are scaled by the opacity alone. With alpha 128 at full opacity, the old pixel
// keeps 127 parts of 255.
void BlendPremultiplied(uint16_t& pixel, uint32_t over, int opacity) {
  const int rest = 255 - Scale(over >> 24, opacity);
  if (rest == 255) return;
  const Color old = Color::From565(pixel);
  const auto mix = [&](int shift, int under) {
    // The cap matters where a channel exceeds its own alpha; without it the sum could pass 255 and
    // wrap in the cast.
    return static_cast<uint8_t>(std::min(255, Scale(over >> shift & 255, opacity) + Scale(under, rest)));
  };
  pixel = Color{mix(16, old.red), mix(8, old.green), mix(0, old.blue)}.To565();
}

/// How much of the pixel lies in the rounded rectangle.
float RoundedCoverage(const Rect& area, int radius, Point pixel) {
  if (!area.Contains(pixel)) return 0;
  // How far the pixel's middle lies beyond the centre of the corner's circle; the `min` folds all
  // four corners into one. With radius 4, pixel (0, 0) is 4.95 from the centre and gets 0, (0, 1)
  // is 4.30 away and gets 0.2, and (1, 1) is 3.54 away and gets 0.96.
  const float dx = radius - 0.5f - std::min(pixel.x - area.x, area.Right() - 1 - pixel.x);
  const float dy = radius - 0.5f - std::min(pixel.y - area.y, area.Bottom() - 1 - pixel.y);
  return dx <= 0 || dy <= 0 ? 1 : std::clamp(radius + 0.5f - std::hypot(dx, dy), 0.0f, 1.0f);
}

/// Stores the first pixel, then copies what is filled onto the rest, doubling it each time.
void FillRow(std::span<uint16_t> row, uint16_t pixel) {
  if (row.empty()) return;
  row[0] = pixel;
  for (size_t filled = 1; filled < row.size(); filled *= 2)
    std::copy_n(row.begin(), std::min(filled, row.size() - filled), row.begin() + filled);
}

int FitRadius(const Rect& area, int radius) { return std::min({radius, area.width / 2, area.height / 2}); }

float DistanceToSegment(Point pixel, Point from, Point to) {
  const float x = pixel.x + 0.5f - from.x, y = pixel.y + 0.5f - from.y;
  const float dx = to.x - from.x, dy = to.y - from.y;
  // The nearest point's place along the segment, from 0 to 1. The ends are whole numbers, so the
  // floor of 1 alters only a segment of no length, which would divide by zero.
  const float along = std::clamp((x * dx + y * dy) / std::max(dx * dx + dy * dy, 1.0f), 0.0f, 1.0f);
  return std::hypot(x - along * dx, y - along * dy);
}

/// The source position whose pixel lies under the middle of the target's pixel `index`.
/// The source pixel of a target pixel: steps of the source's length over the target's in 16.16 fixed point, from the
/// first pixel on, so that a copy at half size takes every second pixel from the first.
int Sample(int index, int target_length, int source_length) {
  // Two source pixels over four give a step of 0x8000 and the positions 0, 0, 1, 1. The step is
  // rounded down, so an `index` below `target_length` stays below `source_length`.
  const int64_t step = (int64_t{source_length} << 16) / target_length;
  return static_cast<int>((index * step) >> 16);
}

}  // namespace

DeviceContext DeviceContext::Within(const Rect& area) const {
  // The clip is worked out before the origin moves, because `area` is given in the outer context's
  // coordinates.
  DeviceContext inner = ClippedTo(area);
  inner.origin_ += area.Origin();
  return inner;
}

DeviceContext DeviceContext::ClippedTo(const Rect& area) const {
  DeviceContext inner = *this;
  inner.clip_ = Visible(area);
  return inner;
}

DeviceContext DeviceContext::Faded(uint8_t opacity) const {
  DeviceContext faded = *this;
  // Nested fades multiply: 128 within 128 gives 64.
  faded.opacity_ = static_cast<uint8_t>(Scale(opacity_, opacity));
  return faded;
}

void DeviceContext::Fill(const Rect& area, Color color) const {
  const Rect visible = Visible(area);
  if (visible.IsEmpty()) return;
  const int alpha = Scale(color.alpha, opacity_);
  for (int y = visible.y; y < visible.Bottom(); ++y) {
    const std::span row(surface_.Row(y) + visible.x, visible.width);
    if (alpha == 255) {
      FillRow(row, color.To565());
    } else {
      for (uint16_t& pixel : row) Blend(pixel, color, alpha);
    }
  }
}

void DeviceContext::FillGradient(const Rect& area, Color top, Color bottom) const {
  // At least 1, so that a single row takes `top` instead of dividing by zero. From 0 to 255 over
  // four rows gives 0, 85, 170, 255.
  const int last = std::max(area.height - 1, 1);
  for (int y = 0; y < area.height; ++y) {
    const auto mix = [&](int from, int to) { return static_cast<uint8_t>(from + (to - from) * y / last); };
    Fill({area.x, area.y + y, area.width, 1}, {mix(top.red, bottom.red), mix(top.green, bottom.green),
                                               mix(top.blue, bottom.blue), mix(top.alpha, bottom.alpha)});
  }
}

template <class Coverage>
void DeviceContext::FillShape(const Rect& area, Color color, Coverage coverage) const {
  const Rect visible = Visible(area);
  const int alpha = Scale(color.alpha, opacity_);
  for (int y = visible.y; y < visible.Bottom(); ++y) {
    // `x` and `y` are surface positions, while `coverage` expects the caller's coordinates, so the
    // origin is taken off again.
    for (int x = visible.x; x < visible.Right(); ++x)
      Blend(surface_.Row(y)[x], color, static_cast<int>(alpha * coverage(Point{x, y} - origin_) + 0.5f));
  }
}

void DeviceContext::FillRounded(const Rect& area, int radius, Color color) const {
  radius = std::max(FitRadius(area, radius), 0);
  const auto coverage = [&](Point pixel) { return RoundedCoverage(area, radius, pixel); };
  // Only the corners are covered in part; between them the top and bottom bands are filled whole.
  for (const int y : {area.y, area.Bottom() - radius}) {
    FillShape({area.x, y, radius, radius}, color, coverage);
    Fill({area.x + radius, y, area.width - 2 * radius, radius}, color);
    FillShape({area.Right() - radius, y, radius, radius}, color, coverage);
  }
  // `FitRadius` keeps the two bands from overlapping, and this fills just what lies between them.
  // A translucent colour is therefore blended once into each pixel.
  Fill(area.Inset(0, radius), color);
}

void DeviceContext::FrameRounded(const Rect& area, int radius, int thickness, Color color) const {
  radius = FitRadius(area, radius);
  // The outer shape less the inner one. The inner radius is smaller by the thickness, 6 for a
  // radius of 8 and a thickness of 2, so both curves share a centre.
  const auto coverage = [&](Point pixel) {
    return std::max(0.0f, RoundedCoverage(area, radius, pixel) -
                              RoundedCoverage(area.Inset(thickness), std::max(radius - thickness, 0), pixel));
  };
  // With square corners the radius is 0, and the bands must still be as high as the top and bottom
  // edges are thick.
  const int band = std::max(radius, thickness);
  FillShape({area.x, area.y, area.width, band}, color, coverage);
  Fill({area.x, area.y + band, thickness, area.height - 2 * band}, color);
  Fill({area.Right() - thickness, area.y + band, thickness, area.height - 2 * band}, color);
  FillShape({area.x, area.Bottom() - band, area.width, band}, color, coverage);
}

void DeviceContext::DrawLines(std::initializer_list<Point> points, float thickness, Color color) const {
  Rect area;
  for (const Point point : points) area = area.Union(Rect::At(point, {1, 1}));
  // The negative inset grows the area to make room for half the thickness and the soft edge.
  FillShape(area.Inset(-static_cast<int>(thickness) - 1), color, [&](Point pixel) {
    float nearest = thickness + 1;
    for (const Point* to = points.begin() + 1; to < points.end(); ++to)
      nearest = std::min(nearest, DistanceToSegment(pixel, to[-1], *to));
    // Using the nearest of all segments blends a joint once, not once for each line that meets
    // there. At thickness 2, a distance of 0.5 gives full coverage, 1 gives half and 1.5 gives
    // none.
    return std::clamp(thickness / 2 + 0.5f - nearest, 0.0f, 1.0f);
  });
}

void DeviceContext::DrawPicture(const Picture& picture, Point at) const {
  DrawPicture(picture, Rect::At(at, picture.GetSize()));
}

void DeviceContext::DrawPicture(const Picture& picture, const Rect& area) const {
  const Rect visible = Visible(area);
  if (!picture || visible.IsEmpty()) return;
  // Shrinking needs a filter. What is stretched is a bar or a background, for which the nearest pixel will do.
  const Size size{std::min(picture.GetSize().width, area.width), std::min(picture.GetSize().height, area.height)};
  // Each axis is only ever shrunk here. A 200 by 10 picture in a 100 by 40 area becomes 100 by 10,
  // and `Sample` then repeats each row four times.
  const Picture source = picture.Scaled(size);
  // Sampling counts from the corner of the whole area, not of its visible part, so clipping does
  // not shift the picture.
  const Point corner = area.Origin() + origin_;
  for (int y = visible.y; y < visible.Bottom(); ++y) {
    const uint32_t* row = source.Row(Sample(y - corner.y, area.height, size.height));
    for (int x = visible.x; x < visible.Right(); ++x)
      BlendPremultiplied(surface_.Row(y)[x], row[Sample(x - corner.x, area.width, size.width)], opacity_);
  }
}

void DeviceContext::DrawIcon(const Picture& picture, const Rect& area) const {
  if (!picture) return;
  const Size own = picture.GetSize();
  // The smaller ratio keeps the proportions, and the cap of 1 keeps small icons at their own size.
  // A 64 by 32 picture in a 32 by 32 area is drawn 32 by 16, 8 pixels down.
  const float scale =
      std::min({1.0f, static_cast<float>(area.width) / own.width, static_cast<float>(area.height) / own.height});
  const Size size{static_cast<int>(std::lround(own.width * scale)), static_cast<int>(std::lround(own.height * scale))};
  DrawPicture(picture,
              Rect::At({area.x + (area.width - size.width) / 2, area.y + (area.height - size.height) / 2}, size));
}

void DeviceContext::Blit(const SurfaceView& source, const Rect& from, const Rect& to) const {
  if (from.IsEmpty()) return;
  const Rect target = to.Offset(origin_);
  const Rect visible = Visible(to);
  // The source column for each target pixel, worked out once for all rows. Columns outside the
  // source are dropped and their target pixels left alone. Since columns never decrease, the rest
  // form one run, and `left` moves past those before it: with `from.x` at -2 and equal widths, it
  // moves by 2.
  std::vector<int> columns;
  int left = visible.x;
  for (int x = visible.x; x < visible.Right(); ++x) {
    const int column = from.x + Sample(x - target.x, target.width, from.width);
    if (column < 0) ++left;
    if (column >= 0 && column < source.size.width) columns.push_back(column);
  }
  for (int y = visible.y; y < visible.Bottom() && !columns.empty(); ++y) {
    const int line = from.y + Sample(y - target.y, target.height, from.height);
    if (line < 0 || line >= source.size.height) continue;
    const uint16_t* in = source.Row(line);
    uint16_t* out = surface_.Row(y) + left;
    // At equal widths the columns are consecutive, so a row is one block. `memmove` allows the two
    // ranges to overlap, as when a surface is copied onto itself.
    if (from.width == to.width) {
      std::memmove(out, in + columns.front(), columns.size() * sizeof(uint16_t));
    } else {
      for (const int column : columns) *out++ = in[column];
    }
  }
}

void DeviceContext::DrawText(std::u16string_view text, const Rect& area, const TextStyle& style) const {
  Observe(text, area);
  const int line_height = style.font.LineHeight();
  const auto draw_line = [&](std::u16string_view whole, int top) {
    if (Visible({area.x, top, area.width, line_height}).IsEmpty()) return;
    const std::u16string line = style.font.Ellipsize(whole, area.width);
    const int spare = area.width - style.font.Width(line);
    const int indent = style.align == TextAlign::Left ? 0 : style.align == TextAlign::Center ? spare / 2 : spare;
    DrawGlyphs(line, {area.x + indent, top}, style.font, style.color);
  };
  if (!style.wrap) return draw_line(text, area.y + (area.height - line_height) / 2);

  const auto lines = style.font.Wrap(text, area.width);
  const size_t count = std::min<size_t>(lines.size(), std::max(area.height / line_height, 1));
  for (size_t i = 0; i < count; ++i) {
    const bool is_last = i + 1 == count;
    // The last line that fits gets all the remaining text, so that `Ellipsize` can see that some
    // is left over. With five lines and room for two, the second is given lines two to five. The
    // pointer difference needs `Wrap` to return views into `text` itself.
    draw_line(is_last ? text.substr(lines[i].data() - text.data()) : lines[i],
              area.y + static_cast<int>(i) * line_height);
  }
}

void DeviceContext::DrawString(std::u16string_view text, Point at, UiFont font, Color color) const {
  if (observer_) Observe(text, Rect::At(at, {font.Width(text), font.LineHeight()}));
  DrawGlyphs(text, at, font, color);
}

void DeviceContext::DrawGlyphs(std::u16string_view text, Point at, UiFont font, Color color) const {
  const Point cell = at + origin_ + Point{0, (font.LineHeight() - font.Face().Height()) / 2};
  // `BlendGlyph` tests no bounds, so the masks must arrive already cut to `clip_`.
  font.Face().DrawString(text, cell, 0, clip_, [&](const GlyphMask& mask) { BlendGlyph(mask, color); });
}

void DeviceContext::BlendGlyph(const GlyphMask& mask, Color color) const {
  const int alpha = Scale(color.alpha, opacity_);
  const int bytes = BytesPerPixel(mask.kind);
  for (int y = 0; y < mask.bounds.height; ++y) {
    uint16_t* row = surface_.Row(mask.bounds.y + y) + mask.bounds.x;
    const uint8_t* coverage = mask.coverage + y * mask.pitch;
    for (int x = 0; x < mask.bounds.width; ++x, coverage += bytes) {
      if (mask.kind == GlyphCoverage::Stripes) {
        BlendStripes(row[x], color, alpha, coverage);
      } else {
        Blend(row[x], color, Scale(*coverage, alpha));
      }
    }
  }
}

// Reports the whole text, even where drawing shortens or clips it, with the visible area in
// surface coordinates. Empty or fully hidden text is not reported.
void DeviceContext::Observe(std::u16string_view text, const Rect& area) const {
  if (observer_ && !text.empty() && !Visible(area).IsEmpty()) (*observer_)(text, Visible(area));
}

}  // namespace torvi::platform
