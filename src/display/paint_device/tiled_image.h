#pragma once

#include "display/paint_device/zoom.h"
#include "images/image.h"
#include "platform/geometry.h"

namespace torvi {

class Painter;

/// An image repeated over an area, in document units.
struct TiledImage {
  Image image;
  Rect area;
  /// The point of a tile that lies at the area's corner.
  Point offset;
  ImageListener* listener = nullptr;
  /// The size of a tile, in percent of the image's.
  int scale_x = 100;
  int scale_y = 100;
};

/// Draws the tiles that meet the painter's clip. An image that is still arriving is left out.
void PaintTiles(const TiledImage& tiles, const PainterMapping& mapping, Painter& painter, ImageEffect effect = {});

}  // namespace torvi
