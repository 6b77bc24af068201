/*
 * Tests points against circles and polygons in plain coordinates, computing in double so that
 * large values do not overflow.
 */
#include "document/tree/image_map_shapes.h"

#include <cmath>
#include <utility>

namespace torvi {

bool InCircleArea(Point center, int radius, Point point) {
  return std::hypot(double(point.x) - center.x, double(point.y) - center.y) < radius;
}

bool InPolygonArea(std::span<const int> coordinates, Point point) {
  const size_t count = coordinates.size() / 2;
  if (count < 3) return false;
  const auto vertex = [&](size_t i) { return Point{coordinates[2 * i], coordinates[2 * i + 1]}; };
  bool inside = false;
  for (size_t i = 0; i < count; ++i) {
    Point left = vertex(i);
    Point right = vertex((i + 1) % count);
    if (left.x > right.x) std::swap(left, right);
    // Each edge covers its right end but not its left, so a vertex shared by two edges is not
    // counted twice, and vertical edges drop out.
    if (point.x <= left.x || point.x > right.x) continue;
    // Compares slopes by cross-multiplication, which needs no division.
    const bool passes_below = (double(right.x) - left.x) * (double(point.y) - left.y) <
                              (double(right.y) - left.y) * (double(point.x) - left.x);
    inside = inside != passes_below;
  }
  return inside;
}

}  // namespace torvi
