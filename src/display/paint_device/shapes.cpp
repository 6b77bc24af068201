// A paint device's shapes, borders and images.

#include "display/paint_device.h"
#include "display/painter/painter.h"
#include "images/bitmap.h"
#include "images/platform_overlay_hook.h"

namespace torvi {
namespace {

void FillOrInvert(Painter& painter, const Rect& pixels, bool invert, CssColor color) {
  invert ? painter.InvertRect(pixels) : painter.Surface().BlendRect(pixels, ToPixel(color));
}

}  // namespace

// Readies the painter for a document rectangle, or returns null when no painter is set.
// Backgrounds are flushed for the rectangle first, so that what the caller draws next comes after
// them. The current text colour is then loaded, and shapes that take no colour of their own use
// it.
Painter* PaintDevice::PrepareToDraw(const Rect& rect) {
  if (!painter_) return nullptr;
  FlushBackgrounds(rect);
  painter_->SetColor(ToPixel(GetColor()));
  return painter_;
}

// An inverting colour swaps the pixels already there, so the resolved colour is then ignored.
// Otherwise the colour is resolved against the current one and blended.
void PaintDevice::FillRectWithColor(const Rect& rect, PaintColor color) {
  if (Painter* painter = PrepareToDraw(rect))
    FillOrInvert(*painter, ToPainter(rect), color.Inverts(), color.Resolve(GetColor()));
}

void PaintDevice::DrawRect(const Rect& rect) {
  if (Painter* painter = PrepareToDraw(rect)) painter->DrawRect(ToPainter(rect), ScaleLineWidthToScreen(1));
}

// The four edges are copies of the top one with only the differing fields changed. Right and
// bottom edges start one unit inside the rectangle: for x 10, y 20, width 100 and height 50, the
// bottom edge starts at y 69 and the right one at x 109.
void PaintDevice::DrawRectBorder(const Rect& rect, BorderStyle style, PaintColor color) {
  const BorderLine top{
      .start = rect.Origin(), .length = rect.width, .style = style, .color = color, .start_corner = 1, .end_corner = 1};
  BorderLine left = top;
  left.length = rect.height;
  left.horizontal = false;
  BorderLine bottom = top;
  bottom.start = {rect.x, rect.Bottom() - 1};
  bottom.top_or_left = false;
  BorderLine right = left;
  right.start = {rect.Right() - 1, rect.y};
  right.top_or_left = false;
  for (const BorderLine& edge : {top, left, bottom, right}) DrawBorderLine(edge);
}

void PaintDevice::FillEllipse(const Rect& rect) {
  // The size is scaled apart from the origin, so that equal ellipses get equal pixel sizes
  // wherever they lie.
  const Rect pixels = Rect::At(ToPainter(rect.Origin()), ScaleSizeRectToScreen(rect).GetSize());
  if (Painter* painter = PrepareToDraw(rect)) painter->FillEllipse(pixels);
}

void PaintDevice::DrawEllipse(const Rect& rect) {
  const Rect pixels = Rect::At(ToPainter(rect.Origin()), ScaleSizeRectToScreen(rect).GetSize());
  if (Painter* painter = PrepareToDraw(rect)) painter->DrawEllipse(pixels, ScaleLineWidthToScreen(1));
}

void PaintDevice::DrawLine(Point from, int length, bool horizontal, int width) {
  // No bounds are worked out for the line, so backgrounds are flushed for the whole clip.
  if (Painter* painter = PrepareToDraw(GetClipRect())) {
    painter->DrawLineBand(ToPainter(from), GetZoom().ThicknessToScreen(length), horizontal,
                          ScaleLineWidthToScreen(width));
  }
}

void PaintDevice::DrawLineBetween(Point from, Point to, int width) {
  if (Painter* painter = PrepareToDraw(GetClipRect()))
    painter->DrawLine(ToPainter(from), ToPainter(to), ScaleLineWidthToScreen(width));
}

void PaintDevice::DrawDecorationLine(Point from, int length, int thickness, PaintColor color) {
  const Rect rect = Rect::At(from, {length, thickness});
  Rect pixels = ToPainter(rect);
  // The height is scaled as a line width, which is at least 1, so a thin underline can't vanish at
  // a small zoom.
  pixels.height = ScaleLineWidthToScreen(thickness);
  if (Painter* painter = PrepareToDraw(rect))
    FillOrInvert(*painter, pixels, color.Inverts(), color.Resolve(GetColor()));
}

void PaintDevice::DrawBorderLine(const BorderLine& line) {
  if (!painter_) return;
  WalkBorderLine(line, line.color.Resolve(GetColor()), GetClipRect(), [&](const Rect& piece, CssColor color) {
    // An inverting colour is handed on unresolved, since the walker's plain colour would make the
    // piece blend instead of invert.
    FillRectWithColor(piece, line.color.Inverts() ? line.color : color);
  });
}

void PaintDevice::InvertBorder(const Rect& rect, int width) {
  if (Painter* painter = PrepareToDraw(rect)) painter->InvertBorder(ToPainter(rect), width);
}

void PaintDevice::InvertFrameBorder() {
  if (views_.IsMainDevice()) return;
  // The rectangle is built from the view offset and visible size as they stand, without going
  // through ToPainter.
  if (Painter* painter = PrepareToDraw(GetClipRect()))
    painter->InvertBorder(Rect::At(view_offset_, scroller_.GetVisibleSize()), 1);
}

void PaintDevice::BlitImage(const Bitmap& bitmap, const Rect& source, const Rect& destination) {
  if (Painter* painter = PrepareToDraw(destination)) painter->DrawBitmapScaled(bitmap, source, ToPainter(destination));
}

void PaintDevice::DrawImage(const Image& image, const Rect& source, const Rect& destination, ImageListener* listener) {
  DrawImageScaled(image, source, destination, {}, listener);
}

void PaintDevice::DrawImageScaled(const Image& image, const Rect& source, const Rect& destination, ImageEffect effect,
                                  ImageListener* listener) {
  if (!PrepareToDraw(destination)) return;
  const Rect pixels = ToPainter(destination);
  if (image.IsPlatformOverlay())
    return painter_->Surface().FillRect(pixels, PlatformOverlayHook::Get().GetTransparentColor());
  const auto bitmap = image.GetEffectBitmap(effect, listener);
  if (!bitmap) return;

  // Rows that have not arrived are left out of the source.
  const Point corner = image.GetBitmapOffset();
  SoftwareBitmapData arrived = bitmap->Surface();
  arrived.SetClip(
      Rect::FromEdges(0, image.GetTopDecodedLine(), bitmap->Width(), image.GetLastDecodedLine()).Offset(0, -corner.y));
  painter_->Surface().BlitScaled(arrived.Narrow(bitmap->Bounds()), pixels, source.Offset(-corner),
                                 {bitmap->HasAlpha() ? BlitOperation::Alpha : BlitOperation::Copy});
}

void PaintDevice::DrawBackgroundTiled(const TiledImage& tiles) { DrawImageRepeated(tiles, {}); }

void PaintDevice::DrawImageRepeated(const TiledImage& tiles, ImageEffect effect) {
  if (!PrepareToDraw(tiles.area)) return;
  // The caller's tiles stay unchanged. Only the area is moved; the offset is relative to the
  // area's corner, so the pattern moves along with it.
  TiledImage translated = tiles;
  translated.area = tiles.area.Offset(GetTranslation());
  PaintTiles(translated, Mapping(), *painter_, effect);
}

}  // namespace torvi
