#pragma once

#include <span>

#include "platform/geometry.h"

namespace torvi {

/// The hit tests of image-map areas. The rim of a circle lies outside it.
bool InCircleArea(Point center, int radius, Point point);
/// `coordinates` holds x and y of each vertex; the even-odd rule applies.
bool InPolygonArea(std::span<const int> coordinates, Point point);

}  // namespace torvi
