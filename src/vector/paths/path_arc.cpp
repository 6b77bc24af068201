// Elliptical arcs by the endpoint-to-centre conversion of SVG 1.1, appendix F.6.5, drawn as cubic pieces of at
// most 90 degrees each.

#include <algorithm>
#include <cmath>
#include <numbers>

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

/// The angle from u to v, signed as a turn from the x axis towards the y axis.
double Angle(double ux, double uy, double vx, double vy) { return std::atan2(ux * vy - uy * vx, ux * vx + uy * vy); }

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

std::optional<ArcEllipse> ArcEllipseBetween(VectorPoint from, VectorPoint to, double rx, double ry, double rotation,
                                            ArcFlags flags) {
  rx = std::fabs(rx), ry = std::fabs(ry);
  // The renderer's geometry is single precision: a radius whose square is 0 there makes the arc a line.
  const auto vanishes = [](double radius) {
    const auto small = static_cast<float>(std::min(radius, 1.0));
    return small * small == 0;
  };
  if (vanishes(rx) || vanishes(ry) || !std::isfinite(rx) || !std::isfinite(ry) || !std::isfinite(rotation))
    return std::nullopt;
  const double cos_phi = std::cos(rotation), sin_phi = std::sin(rotation);
  const double dx = (static_cast<double>(from.x) - to.x) / 2, dy = (static_cast<double>(from.y) - to.y) / 2;
  const double x1 = cos_phi * dx + sin_phi * dy;
  const double y1 = cos_phi * dy - sin_phi * dx;
  // Radii too small for the end points grow until the arc is a half ellipse through both.
  const double lambda = x1 * x1 / (rx * rx) + y1 * y1 / (ry * ry);
  if (lambda > 1) {
    rx *= std::sqrt(lambda);
    ry *= std::sqrt(lambda);
  }
  const double denominator = rx * rx * y1 * y1 + ry * ry * x1 * x1;
  if (!(denominator > 0) || !std::isfinite(denominator)) return std::nullopt;
  // Where the radii have just grown to reach, rounding may leave the quotient a little below 0: its size is taken.
  double factor = std::sqrt(std::fabs((rx * rx * ry * ry - denominator) / denominator));
  if (flags.large_arc == flags.sweep) factor = -factor;
  const double cxp = factor * rx * y1 / ry, cyp = -factor * ry * x1 / rx;

  ArcEllipse arc;
  arc.cx = cos_phi * cxp - sin_phi * cyp + (static_cast<double>(from.x) + to.x) / 2;
  arc.cy = sin_phi * cxp + cos_phi * cyp + (static_cast<double>(from.y) + to.y) / 2;
  arc.rx = rx, arc.ry = ry;
  const double ux = (x1 - cxp) / rx, uy = (y1 - cyp) / ry;
  const double vx = (-x1 - cxp) / rx, vy = (-y1 - cyp) / ry;
  arc.start = Angle(1, 0, ux, uy);
  arc.sweep = Angle(ux, uy, vx, vy);
  if (!flags.sweep && arc.sweep > 0) arc.sweep -= 2 * std::numbers::pi;
  if (flags.sweep && arc.sweep < 0) arc.sweep += 2 * std::numbers::pi;
  return arc;
}

Status PathArcTo(VectorPath& path, float x, float y, float rx, float ry, float rotation, ArcFlags flags,
                 float tolerance) {
  if (!path.HasCurrentPoint()) return STATUS_ERROR;
  if (!std::isfinite(x) || !std::isfinite(y) || !std::isfinite(rx) || !std::isfinite(ry) || !std::isfinite(rotation))
    return STATUS_BAD_ARGUMENT;
  const VectorPoint from = path.CurrentPoint();
  // An arc back to its own start draws nothing, unless it is a line for want of a radius.
  if (from == VectorPoint{x, y} && rx != 0 && ry != 0) return STATUS_OK;
  const float phi = rotation * kDegreesToRadians;
  const std::optional<ArcEllipse> arc = ArcEllipseBetween(from, {x, y}, rx, ry, phi, flags);
  if (!arc) return path.LineTo(x, y);
  const Ellipse ellipse{static_cast<float>(arc->cx),
                        static_cast<float>(arc->cy),
                        static_cast<float>(arc->rx),
                        static_cast<float>(arc->ry),
                        std::cos(phi),
                        std::sin(phi)};

  float angle = static_cast<float>(arc->start) * kRadiansToDegrees;
  float remaining = static_cast<float>(arc->sweep) * kRadiansToDegrees;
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
