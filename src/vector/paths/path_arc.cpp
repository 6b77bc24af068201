// Elliptical arcs by the endpoint-to-centre conversion of SVG 1.1, appendix F.6.5, drawn as cubic pieces of at
// most 90 degrees each.

#include <algorithm>
#include <cmath>

#include "vector/paths/vector_path.h"
#include "vector/vector_transform.h"

namespace torvi {
namespace {

struct Ellipse {
  float cx, cy, rx, ry;
  float cos_phi, sin_phi;

  VectorPoint Map(float ux, float uy) const {
    const float x = ux * rx, y = uy * ry;
    return {cos_phi * x - sin_phi * y + cx, sin_phi * x + cos_phi * y + cy};
  }
};

float AngleDegrees(float ux, float uy, float vx, float vy) {
  const float lengths = std::sqrt(ux * ux + uy * uy) * std::sqrt(vx * vx + vy * vy);
  const float cosine = lengths > 0 ? std::clamp((ux * vx + uy * vy) / lengths, -1.0f, 1.0f) : 1.0f;
  const float angle = std::acos(cosine) * kRadiansToDegrees;
  return ux * vy - uy * vx < 0 ? -angle : angle;
}

/// One cubic piece on the unit circle from `start` through `sweep` degrees, mapped onto the ellipse.
Status AddPiece(VectorPath& path, const Ellipse& ellipse, float start, float sweep, VectorPoint end, float tolerance) {
  const float a0 = start * kDegreesToRadians, a1 = (start + sweep) * kDegreesToRadians;
  const float k = 4.0f / 3.0f * std::tan((a1 - a0) / 4);
  const float c0 = std::cos(a0), s0 = std::sin(a0), c1 = std::cos(a1), s1 = std::sin(a1);
  const VectorPoint p1 = ellipse.Map(c0 - k * s0, s0 + k * c0);
  const VectorPoint p2 = ellipse.Map(c1 + k * s1, s1 - k * c1);
  return path.CubicTo(end.x, end.y, p1.x, p1.y, p2.x, p2.y, tolerance);
}

}  // namespace

Status PathArcTo(VectorPath& path, float x, float y, float rx, float ry, float rotation, bool large_arc, bool sweep,
                 float tolerance) {
  if (!path.HasCurrentPoint()) return STATUS_ERROR;
  if (!std::isfinite(x) || !std::isfinite(y) || !std::isfinite(rx) || !std::isfinite(ry) || !std::isfinite(rotation))
    return STATUS_BAD_ARGUMENT;
  if (rx * rx == 0 || ry * ry == 0) return path.LineTo(x, y);
  rx = std::fabs(rx);
  ry = std::fabs(ry);
  const VectorPoint from = path.CurrentPoint();
  if (from == VectorPoint{x, y}) return STATUS_OK;

  const float phi = rotation * kDegreesToRadians;
  const float cos_phi = std::cos(phi), sin_phi = std::sin(phi);
  const float dx = (from.x - x) / 2, dy = (from.y - y) / 2;
  const float x1 = cos_phi * dx + sin_phi * dy;
  const float y1 = cos_phi * dy - sin_phi * dx;
  // Radii too small for the end points grow until the arc is a half ellipse through both.
  const float lambda = x1 * x1 / (rx * rx) + y1 * y1 / (ry * ry);
  if (lambda > 1) {
    rx *= std::sqrt(lambda);
    ry *= std::sqrt(lambda);
  }
  const float denominator = rx * rx * y1 * y1 + ry * ry * x1 * x1;
  if (denominator == 0 || !std::isfinite(denominator)) return path.LineTo(x, y);
  float s = std::sqrt(std::fabs((rx * rx * ry * ry - denominator) / denominator));
  if (large_arc == sweep) s = -s;
  const float cxp = s * rx * y1 / ry, cyp = -s * ry * x1 / rx;
  const Ellipse ellipse{cos_phi * cxp - sin_phi * cyp + (from.x + x) / 2,
                        sin_phi * cxp + cos_phi * cyp + (from.y + y) / 2,
                        rx,
                        ry,
                        cos_phi,
                        sin_phi};

  const float ux = (x1 - cxp) / rx, uy = (y1 - cyp) / ry;
  const float vx = (-x1 - cxp) / rx, vy = (-y1 - cyp) / ry;
  float angle = AngleDegrees(1, 0, ux, uy);
  float remaining = AngleDegrees(ux, uy, vx, vy);
  if (!sweep && remaining > 0) remaining -= 360;
  if (sweep && remaining < 0) remaining += 360;

  while (std::fabs(remaining) > 1) {
    const float piece = std::fabs(remaining) > 90 ? std::copysign(90.0f, remaining) : remaining;
    remaining -= piece;
    const bool last = remaining == 0;
    const VectorPoint end = last ? VectorPoint{x, y}
                                 : ellipse.Map(std::cos((angle + piece) * kDegreesToRadians),
                                               std::sin((angle + piece) * kDegreesToRadians));
    RETURN_IF_ERROR(AddPiece(path, ellipse, angle, piece, end, tolerance));
    angle += piece;
  }
  return path.LineTo(x, y);
}

}  // namespace torvi
