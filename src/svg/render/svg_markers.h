#pragma once

#include <vector>

#include "platform/status_codes.h"
#include "svg/values/svg_geometry.h"

namespace torvi {

class HtmlElement;
struct SvgVisitInfo;

/// A vertex of a shape where a marker may stand, with the direction of the shape there in degrees.
struct SvgMarkerVertex {
  SvgPoint point;
  float angle = 0;
  /// The direction in which the shape arrives, for orient="auto-start-reverse" at the start.
  float incoming = 0;
};

/// The vertices of a path, line, polyline or polygon in user units: each direction bisects the ones in and out.
std::vector<SvgMarkerVertex> SvgCollectMarkerVertices(SvgVisitInfo& visit);

/// Draws the markers that marker-start, marker-mid and marker-end name at the vertices of the visit's shape.
[[nodiscard]] Status SvgDrawMarkers(SvgVisitInfo& visit);

}  // namespace torvi
