#pragma once

#include <memory>
#include <span>
#include <vector>

#include "foundation/strings/wide_string.h"
#include "images/pixels/software_bitmap_data.h"

namespace torvi {

class Bitmap;
class Font;

/// Draws shapes, text and bitmaps into a surface, in its pixels.
class Painter {
 public:
  Painter() = default;
  explicit Painter(const SoftwareBitmapData& surface) { Attach(surface); }

  /// Starts on a surface with an empty clip stack. A detached painter draws nothing.
  void Attach(const SoftwareBitmapData& surface);
  void Detach() { Attach({}); }
  const SoftwareBitmapData& Surface() const { return surface_; }

  /// A translucent colour is blended with what is there.
  void SetColor(Pixel color) { color_ = color; }
  Pixel GetColor() const { return color_; }
  void SetFont(Font* font) { font_ = font; }
  Font* GetFont() const { return font_; }

  /// Pushes a clip, which is intersected with the present one.
  void SetClipRect(const Rect& rect);
  void RemoveClipRect();
  const Rect& GetClipRect() const { return surface_.Clip(); }

  void FillRect(const Rect& rect) { surface_.BlendRect(rect, color_); }
  void DrawRect(const Rect& rect, int line_width = 1);
  void FillEllipse(const Rect& rect);
  void DrawEllipse(const Rect& rect, int line_width = 1);
  void DrawLine(Point from, Point to, int line_width = 1);
  void DrawLineBand(Point start, int length, bool horizontal, int width);
  void DrawPolygon(std::span<const Point> points, int line_width = 1);
  /// `position` is the top left of the text's cell; `extra_spacing` follows every character.
  void DrawString(Point position, WideView text, int extra_spacing = 0);

  void InvertRect(const Rect& rect) { surface_.InvertRect(rect); }
  void InvertBorder(const Rect& rect, int width);
  void InvertEllipse(const Rect& rect, int width);
  void InvertPolygon(std::span<const Point> points);

  /// A bitmap's transparent and translucent pixels let the surface show through.
  void DrawBitmap(const Bitmap& bitmap, const Rect& source, Point position);
  void DrawBitmapScaled(const Bitmap& bitmap, const Rect& source, const Rect& destination);
  void DrawBitmapOpacity(const Bitmap& bitmap, const Rect& source, Point position, uint8_t opacity);
  /// A 32-bit copy of what the surface shows in `rect`; null when memory is short.
  std::unique_ptr<Bitmap> CreateBitmapFromBackground(const Rect& rect) const;

 private:
  SoftwareBitmapData surface_;
  std::vector<Rect> outer_clips_;
  Pixel color_ = kOpaqueBlack;
  Font* font_ = nullptr;
};

/// Clips a painter for a scope.
class ScopedPainterClip {
 public:
  ScopedPainterClip(Painter& painter, const Rect& rect) : painter_(painter) { painter_.SetClipRect(rect); }
  ScopedPainterClip(const ScopedPainterClip&) = delete;
  ScopedPainterClip& operator=(const ScopedPainterClip&) = delete;
  ~ScopedPainterClip() { painter_.RemoveClipRect(); }

 private:
  Painter& painter_;
};

}  // namespace torvi
