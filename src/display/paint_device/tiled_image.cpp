/*
 * Repeats an image over an area by drawing whole tiles under a clip. Plain fills and single-pixel
 * images are settled early with one fill. Otherwise the tile grid is laid out in document units,
 * and each cell is mapped to pixels only when drawn.
 */
#include "display/paint_device/tiled_image.h"

#include "display/painter/painter.h"
#include "images/bitmap.h"
#include "images/platform_overlay_hook.h"

namespace torvi {
namespace {

/// Where the tile that holds `position` begins, when tiles of `period` begin `offset` before `start`.
int64_t FirstTile(int position, int start, int offset, int period) {
  // The remainder takes the sign of the dividend, so a negative one is moved up by a period. For
  // position 5, start 10, offset 0 and period 8, -5 becomes 3 and the tile begins at 2.
  const int64_t into_tile = (int64_t{position} - start + offset) % period;
  return position - (into_tile < 0 ? into_tile + period : into_tile);
}

}  // namespace

void PaintTiles(const TiledImage& tiles, const PainterMapping& mapping, Painter& painter, ImageEffect effect) {
  const Image& image = tiles.image;
  const ScopedPainterClip clip(painter, mapping.ToPainter(tiles.area));
  const Rect pixels = painter.GetClipRect();
  if (pixels.IsEmpty()) return;
  if (image.IsPlatformOverlay())
    return painter.Surface().FillRect(pixels, PlatformOverlayHook::Get().GetTransparentColor());
  if (!image.ImageDecoded() && !image.IsAnimated()) return;

  const bool natural = tiles.scale_x == 100 && tiles.scale_y == 100 && effect.kinds.IsEmpty();
  const auto bitmap = natural ? image.GetTileBitmap(tiles.listener, tiles.area.GetSize())
                              : image.GetEffectBitmap(effect, tiles.listener);
  if (!bitmap) return;
  if (image.GetSize() == Size{1, 1}) return painter.Surface().BlendRect(pixels, bitmap->Surface().GetPixel({}));

  // A first frame may be smaller than its image; a prepared tile is larger.
  const Point corner = image.GetBitmapOffset();
  // The source spans a whole number of images: a 64 pixel bitmap of a 10 pixel image gives 60, and
  // a 4 pixel one still gives 10.
  const Rect source = Rect::At(-corner, {std::max(image.Width(), bitmap->Width() / image.Width() * image.Width()),
                                         std::max(image.Height(), bitmap->Height() / image.Height() * image.Height())});
  // A period of at least 1 keeps the loops below advancing.
  const Size period{std::max(MultiplyDivide(source.width, tiles.scale_x, 100), 1),
                    std::max(MultiplyDivide(source.height, tiles.scale_y, 100), 1)};
  const Rect area = mapping.CoveringDocumentRect(pixels).Intersection(tiles.area);
  if (area.IsEmpty()) return;
  const int64_t left = FirstTile(area.x, tiles.area.x, tiles.offset.x, period.width);
  const int64_t top = FirstTile(area.y, tiles.area.y, tiles.offset.y, period.height);
  // The 64-bit counters can step past the int range without overflowing.
  for (int64_t y = top; y < area.Bottom(); y += period.height) {
    for (int64_t x = left; x < area.Right(); x += period.width) {
      const Rect cell = Rect::At({SaturateCast<int>(x), SaturateCast<int>(y)}, period);
      painter.DrawBitmapScaled(*bitmap, source, mapping.ToPainter(cell));
    }
  }
}

}  // namespace torvi
