/*
 * Breaks frames, ellipses, lines and polygons into rectangles, which a visitor then fills or
 * inverts, so that one walk serves both. The present clip is kept in the surface itself and the
 * ones outside it on a stack, so each clip that is set has to be removed again, the last one
 * first. Ellipses, lines and polygons read that clip to skip rows or steps that cannot show. Text
 * goes through the shared text device or glyph by glyph, depending on the font, and bitmaps are
 * blitted straight to the surface.
 */
#include "display/painter/painter.h"

#include <cmath>
#include <cstdlib>

#include "display/painter/offscreen_text_device.h"
#include "display/painter/rect_list.h"
#include "foundation/arithmetic.h"
#include "images/bitmap.h"
#include "text/fonts/font.h"

namespace torvi {
namespace {

// The shapes are walked as rectangles that do not overlap, and only as far as `clip` reaches.

template <class Visitor>
void WalkFrame(const Rect& rect, const Rect& hole, Visitor visit) {
  // Without a hole the shape is solid, which is also how a border too thick to leave an inside is
  // painted.
  if (hole.IsEmpty()) return visit(rect);
  for (const Rect& band : BandsAround(rect, hole)) visit(band);
}

/// The pixels of row `y` whose centres lie in the ellipse that is inscribed in `rect`.
Rect EllipseRow(const Rect& rect, int y) {
  if (rect.IsEmpty() || y < rect.y || y >= rect.Bottom()) return {};
  if (rect.width <= 2 || rect.height <= 2) return {rect.x, y, rect.width, 1};
  // The row's centre is taken on a scale from -1 at the top to 1 at the bottom. In a 10 by 10 box
  // the first row gives -0.9, a gap of about 2.8 and so an inset of 3, which leaves 4 pixels.
  const double from_center = (2.0 * (y - rect.y) + 1) / rect.height - 1;
  const double gap = rect.width / 2.0 * (1 - std::sqrt(1 - from_center * from_center));
  // The limit keeps at least one pixel in the row, however narrow the ellipse is there.
  const int inset = std::min(static_cast<int>(gap + 0.5), (rect.width - 1) / 2);
  return Rect{rect.x, y, rect.width, 1}.Inset(inset, 0);
}

template <class Visitor>
void WalkEllipse(const Rect& outer, const Rect& hole, const Rect& clip, Visitor visit) {
  const Rect rows = outer.Intersection(clip);
  if (rows.IsEmpty()) return;
  // Rows above and below the hole get an empty hole row and come out solid.
  for (int y = rows.y; y < rows.Bottom(); ++y) WalkFrame(EllipseRow(outer, y), EllipseRow(hole, y), visit);
}

template <class Visitor>
void WalkLine(Point from, Point to, int width, const Rect& clip, Visitor visit) {
  // Steps go along the longer axis, so that neighbouring steps leave no gap. A steep line has its
  // axes swapped here and swapped back for the visitor.
  const bool steep = std::abs(int64_t{to.y} - from.y) > std::abs(int64_t{to.x} - from.x);
  if (steep) {
    std::swap(from.x, from.y);
    std::swap(to.x, to.y);
  }
  if (from.x > to.x) std::swap(from, to);
  // Equal ends make a single point, and a slope of 0 avoids dividing by zero.
  const double slope = from.x == to.x ? 0 : (double(to.y) - from.y) / (double(to.x) - from.x);
  const int last = std::min(to.x, (steep ? clip.Bottom() : clip.Right()) - 1);
  for (int along = std::max(from.x, steep ? clip.y : clip.x); along <= last; ++along) {
    // Counted from the line's true start rather than the clipped one, so a partial repaint hits
    // the same pixels. From (0,0) to (4,2) the rows are 0, 1, 1, 2, 2.
    const int across = SaturateCast<int>(std::floor(from.y + slope * (double(along) - from.x) + 0.5) - width / 2);
    visit(steep ? Rect{across, along, width, 1} : Rect{along, across, 1, width});
  }
}

template <class Visitor>
void WalkPolygon(std::span<const Point> points, int width, const Rect& clip, Visitor visit) {
  // The remainder joins the last point back to the first.
  for (size_t i = 0; i < points.size(); ++i) WalkLine(points[i], points[(i + 1) % points.size()], width, clip, visit);
}

BlitMode ModeFor(const Bitmap& bitmap) { return {bitmap.HasAlpha() ? BlitOperation::Alpha : BlitOperation::Copy}; }

}  // namespace

void Painter::Attach(const SoftwareBitmapData& surface) {
  surface_ = surface;
  // Clips saved from the former surface must not be restored onto this one.
  outer_clips_.clear();
}

void Painter::SetClipRect(const Rect& rect) {
  outer_clips_.push_back(surface_.Clip());
  surface_.SetClip(rect.Intersection(surface_.Clip()));
}

void Painter::RemoveClipRect() {
  // Attaching within a clip's scope has emptied the stack, so the removal that follows finds
  // nothing to restore.
  if (outer_clips_.empty()) return;
  surface_.SetClip(outer_clips_.back());
  outer_clips_.pop_back();
}

void Painter::DrawRect(const Rect& rect, int line_width) {
  WalkFrame(rect, rect.Inset(line_width), [this](const Rect& r) { FillRect(r); });
}

void Painter::InvertBorder(const Rect& rect, int width) {
  // The bands must not overlap, as a pixel inverted twice would look untouched.
  WalkFrame(rect, rect.Inset(width), [this](const Rect& r) { InvertRect(r); });
}

void Painter::FillEllipse(const Rect& rect) {
  WalkEllipse(rect, {}, GetClipRect(), [this](const Rect& r) { FillRect(r); });
}

void Painter::DrawEllipse(const Rect& rect, int line_width) {
  WalkEllipse(rect, rect.Inset(line_width), GetClipRect(), [this](const Rect& r) { FillRect(r); });
}

void Painter::InvertEllipse(const Rect& rect, int width) {
  WalkEllipse(rect, rect.Inset(width), GetClipRect(), [this](const Rect& r) { InvertRect(r); });
}

void Painter::DrawLine(Point from, Point to, int line_width) {
  WalkLine(from, to, line_width, GetClipRect(), [this](const Rect& r) { FillRect(r); });
}

void Painter::DrawLineBand(Point start, int length, bool horizontal, int width) {
  // The width grows down or right from `start`, whereas DrawLine centres it on the line.
  FillRect(Rect::At(start, horizontal ? Size{length, width} : Size{width, length}));
}

void Painter::DrawPolygon(std::span<const Point> points, int line_width) {
  WalkPolygon(points, line_width, GetClipRect(), [this](const Rect& r) { FillRect(r); });
}

void Painter::InvertPolygon(std::span<const Point> points) {
  WalkPolygon(points, 1, GetClipRect(), [this](const Rect& r) { InvertRect(r); });
}

void Painter::DrawString(Point position, WideView text, int extra_spacing) {
  if (!font_ || GetClipRect().IsEmpty()) return;
  // The device's fonts draw through its text devices.
  if (platform::DeviceFont* device_font = font_->GetDeviceFont()) {
    DrawDeviceText(surface_, *device_font, color_, extra_spacing, position, text);
    return;
  }
  font_->DrawString(text, position, extra_spacing, GetClipRect(),
                    [this](const platform::GlyphMask& glyph) { BlendGlyph(surface_, glyph, color_); });
}

void Painter::DrawBitmap(const Bitmap& bitmap, const Rect& source, Point position) {
  DrawBitmapScaled(bitmap, source, Rect::At(position, source.GetSize()));
}

void Painter::DrawBitmapScaled(const Bitmap& bitmap, const Rect& source, const Rect& destination) {
  surface_.BlitScaled(bitmap.Surface(), destination, source, ModeFor(bitmap));
}

void Painter::DrawBitmapOpacity(const Bitmap& bitmap, const Rect& source, Point position, uint8_t opacity) {
  surface_.Blit(bitmap.Surface(), Rect::At(position, source.GetSize()), source.Origin(),
                {BlitOperation::Opacity, WithAlpha(0, opacity)});
}

std::unique_ptr<Bitmap> Painter::CreateBitmapFromBackground(const Rect& rect) const {
  auto bitmap = Bitmap::Create(rect.GetSize());
  if (bitmap) bitmap->Surface().Blit(surface_, bitmap->Bounds(), rect.Origin());
  return bitmap;
}

}  // namespace torvi
