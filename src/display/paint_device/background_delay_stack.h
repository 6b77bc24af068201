#pragma once

#include <optional>
#include <vector>

#include "display/paint_device/tiled_image.h"
#include "display/painter/rect_list.h"
#include "images/pixels/software_bitmap_data.h"

namespace torvi {

class HtmlElement;

/// Opaque backgrounds that wait to be painted, so that what a later one covers never is. Regions are in pixels of the
/// painter, where cutting them is exact at any zoom; no two overlap, so the order of painting does not matter.
class BackgroundDelayStack {
 public:
  /// A colour, or else tiles.
  struct Background {
    const HtmlElement* owner = nullptr;
    SoftwareBitmapData surface;
    Pixel color = 0;
    std::optional<TiledImage> tiles;
    PainterMapping mapping;
  };

  /// Backgrounds this narrow or low, in document units, are painted at once: they are not worth delaying.
  static constexpr int kMaxUndelayedSide = 20;

  /// `rect` must lie in the surface's clip; `max_undelayed_side` is `kMaxUndelayedSide` in pixels of the surface.
  void Add(Background background, const Rect& rect, int max_undelayed_side);
  /// Something opaque is about to be painted over `rect`.
  void Cover(const Rect& rect);
  void FlushIntersecting(const Rect& rect);
  /// Paints the backgrounds of the element and of what lies inside it.
  void FlushForElement(const HtmlElement& element);
  void PaintAll();
  void Clear() { records_.clear(); }

 private:
  struct Record {
    Background background;
    RectList region;
  };

  static void PaintRegion(const Background& background, const RectList& region);
  template <class Predicate>
  void PaintIf(Predicate predicate);

  std::vector<Record> records_;
};

}  // namespace torvi
