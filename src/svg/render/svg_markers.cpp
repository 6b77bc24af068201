/*
 * Finds the vertices of a path, line, polyline or polygon and draws marker elements at them.
 * SvgDrawMarkers looks up the referenced markers, and SvgCollectMarkerVertices breaks the shape
 * into pieces, whose directions give each vertex its angle. DrawMarker then sizes one marker,
 * places it at one vertex, clips it and walks its children with a paint visitor. The shape's own
 * transform and stroke width must already be in the visit's paint state, because placement and
 * clipping read them. A list shared by these calls holds the markers being drawn and stops a
 * marker from drawing itself again from within.
 */
#include "svg/render/svg_markers.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "document/html_element.h"
#include "style/layout_properties.h"
#include "svg/render/svg_canvas.h"
#include "svg/render/svg_matrix_math.h"
#include "svg/render/svg_paint_visitor.h"
#include "svg/render/svg_references.h"
#include "svg/render/svg_traversal.h"
#include "svg/values/svg_attribute.h"
#include "svg/values/svg_path.h"
#include "svg/values/svg_status.h"
#include "svg/values/svg_value_list.h"
#include "svg/values/svg_viewport.h"

namespace torvi {

namespace {

using T = SvgElementType;

// In degrees from -180 to 180, where 90 points towards larger y: (0,0) to (0,10) gives 90. Two
// equal points give 0.
float Direction(SvgPoint from, SvgPoint to) {
  return static_cast<float>(std::atan2(to.y - from.y, to.x - from.x) * 180 / std::numbers::pi);
}

/// The angle halfway between two directions, taking the shorter way round.
float Bisect(float in, float out) {
  // A plain mean of 170 and -170 would be 0, the opposite way. Here the difference of -340 becomes
  // 20 and the result is 180. The result may leave the range of -180 to 180, which does not matter
  // to a rotation.
  float difference = out - in;
  while (difference > 180) difference -= 360;
  while (difference < -180) difference += 360;
  return in + difference / 2;
}

/// One piece of a shape between two vertices, with its directions at both ends.
struct Piece {
  SvgPoint from, to;
  float start_angle = 0, end_angle = 0;
  bool starts_subpath = false;  ///< Its start is a move.
  // The piece returns to the start of its subpath, so its end is bisected with that subpath's
  // first piece and not with the next one.
  bool closes = false;
};

void AddPieces(const SvgPathValue& path, std::vector<Piece>& pieces) {
  SvgPoint current, subpath_start;
  // Stays true over several moves in a row until the next piece takes it, so only that piece is
  // marked as a start.
  bool subpath_start_is_new = true;
  for (const SvgPathSegment& segment : path.list().segments()) {
    Piece piece;
    piece.from = current;
    switch (segment.kind) {
      case SvgPathSegmentKind::MoveTo:
        current = subpath_start = {segment.x, segment.y};
        subpath_start_is_new = true;
        continue;
      case SvgPathSegmentKind::LineTo:
        piece.to = {segment.x, segment.y};
        piece.start_angle = piece.end_angle = Direction(piece.from, piece.to);
        break;
      case SvgPathSegmentKind::CubicTo: {
        piece.to = {segment.x, segment.y};
        const SvgPoint c1{segment.x1, segment.y1}, c2{segment.x2, segment.y2};
        // A control point on an end point gives that end the direction of the next point that differs.
        const SvgPoint first = c1 == piece.from ? (c2 == piece.from ? piece.to : c2) : c1;
        const SvgPoint last = c2 == piece.to ? (c1 == piece.to ? piece.from : c1) : c2;
        // Without those replacements Direction would get two equal points and give 0 whichever way
        // the curve runs. With both controls on the start, both angles are those of the chord.
        piece.start_angle = Direction(piece.from, first);
        piece.end_angle = Direction(last, piece.to);
        break;
      }
      case SvgPathSegmentKind::QuadTo: {
        piece.to = {segment.x, segment.y};
        const SvgPoint c{segment.x1, segment.y1};
        piece.start_angle = Direction(piece.from, c == piece.from ? piece.to : c);
        piece.end_angle = Direction(c == piece.to ? piece.from : c, piece.to);
        break;
      }
      case SvgPathSegmentKind::ArcTo: {
        piece.to = {segment.x, segment.y};
        const SvgArcGeometry arc = SvgArcCentre(piece.from, segment);
        if (arc.is_line) {
          piece.start_angle = piece.end_angle = Direction(piece.from, piece.to);
          break;
        }
        // The derivative of the ellipse at the given angle, turned by the arc's rotation; a
        // negative sweep runs the other way and flips it. For equal radii and no rotation, angle 0
        // gives 90 with a positive sweep and -90 with a negative one.
        const auto tangent = [&](float degrees) {
          const double theta = degrees * std::numbers::pi / 180, phi = arc.rotation * std::numbers::pi / 180;
          const double sign = arc.sweep_angle >= 0 ? 1 : -1;
          const double tx = -arc.rx * std::sin(theta) * sign, ty = arc.ry * std::cos(theta) * sign;
          return static_cast<float>(
              std::atan2(std::sin(phi) * tx + std::cos(phi) * ty, std::cos(phi) * tx - std::sin(phi) * ty) * 180 /
              std::numbers::pi);
        };
        piece.start_angle = tangent(arc.start_angle);
        piece.end_angle = tangent(arc.start_angle + arc.sweep_angle);
        break;
      }
      case SvgPathSegmentKind::Close:
        piece.to = subpath_start;
        piece.closes = true;
        // A path that has already come back to its start closes with a piece of no length, which
        // keeps the direction of the piece before it; Direction would give 0.
        piece.start_angle = piece.end_angle =
            piece.from == piece.to ? (pieces.empty() ? 0 : pieces.back().end_angle) : Direction(piece.from, piece.to);
        break;
      default: continue;
    }
    piece.starts_subpath = subpath_start_is_new;
    subpath_start_is_new = false;
    current = piece.to;
    pieces.push_back(piece);
  }
}

void AddPointPieces(std::span<const SvgPoint> points, bool closed, std::vector<Piece>& pieces) {
  // Fewer than two points add nothing. The first piece is marked as the subpath's start, which is
  // where the closing piece of a polygon finds the direction it must meet.
  for (size_t i = 1; i < points.size(); ++i) {
    Piece piece{points[i - 1], points[i], Direction(points[i - 1], points[i]), 0, i == 1, false};
    piece.end_angle = piece.start_angle;
    pieces.push_back(piece);
  }
  if (closed && points.size() > 1) {
    Piece piece{points.back(), points.front(), Direction(points.back(), points.front()), 0, false, true};
    piece.end_angle = piece.start_angle;
    pieces.push_back(piece);
  }
}

}  // namespace

// Works in two steps: the shape becomes a list of pieces, then n pieces become n + 1 vertices. The
// result is empty for other elements and for a path or polyline without its data.
std::vector<SvgMarkerVertex> SvgCollectMarkerVertices(SvgVisitInfo& visit) {
  const HtmlElement& element = *visit.element;
  std::vector<Piece> pieces;
  std::vector<SvgMarkerVertex> vertices;
  std::vector<SvgPoint> points;
  if (element.IsMatchingType(T::Path)) {
    const auto* path = SvgGetValue<SvgPathValue>(element, SvgAttr::D);
    if (!path) return vertices;
    AddPieces(*path, pieces);
    if (pieces.empty() && !path->list().segments().empty()) {
      // A lone move still has a vertex.
      const SvgPathSegment& move = path->list().segments().front();
      vertices.push_back({{move.x, move.y}, 0, 0});
      return vertices;
    }
  } else if (element.IsMatchingType(T::Line)) {
    const SvgLengthContext lengths = SvgVisitLengthContext(visit);
    const auto get = [&](SvgAttr attr, SvgDirection direction) {
      // A coordinate that is not given counts as 0, so a line has two points and one piece in
      // every case.
      return SvgGetLengthAttribute(element, attr, direction, SvgUnitsMode::UserSpaceOnUse, lengths).value_or(0);
    };
    points = {{get(SvgAttr::X1, SvgDirection::Horizontal), get(SvgAttr::Y1, SvgDirection::Vertical)},
              {get(SvgAttr::X2, SvgDirection::Horizontal), get(SvgAttr::Y2, SvgDirection::Vertical)}};
    AddPointPieces(points, false, pieces);
  } else if (element.IsAnyOf(T::Polyline, T::Polygon)) {
    const auto* list = SvgGetValue<SvgValueList>(element, SvgAttr::Points);
    if (!list) return vertices;
    for (size_t i = 0; i < list->Count(); ++i)
      if (const auto* point = list->ItemAs<SvgPointValue>(i)) points.push_back({point->x, point->y});
    AddPointPieces(points, element.IsMatchingType(T::Polygon), pieces);
  }
  if (pieces.empty()) return vertices;
  // The start of the first piece, then the end of each: where two pieces meet, the direction bisects theirs.
  vertices.push_back({pieces.front().from, pieces.front().start_angle, pieces.front().start_angle});
  for (size_t i = 0; i < pieces.size(); ++i) {
    const Piece& piece = pieces[i];
    const Piece* next = i + 1 < pieces.size() ? &pieces[i + 1] : nullptr;
    float angle = piece.end_angle;
    // A piece going 0 followed by one going 90 gives 45 where they meet. Before a new subpath the
    // piece keeps its own end angle.
    if (next && !next->starts_subpath) angle = Bisect(piece.end_angle, next->start_angle);
    if (piece.closes) {
      // Where a subpath closes, its end meets its own start.
      size_t first = i;
      while (first > 0 && !pieces[first].starts_subpath) --first;
      // In a square from (0,0) over (10,0), (10,10) and (0,10), the closing piece arrives at -90
      // and the first leaves at 0, so the last vertex gets -45.
      angle = Bisect(piece.end_angle, pieces[first].start_angle);
    }
    vertices.push_back({piece.to, angle, piece.end_angle});
  }
  return vertices;
}

namespace {

/// The markers being drawn, outermost first: a marker whose content would draw it again draws nothing there.
std::vector<const HtmlElement*> markers_in_progress;

/// The marker's rotation in degrees: along the path at the vertex for "auto", or the angle that orient gives.
float MarkerAngle(const HtmlElement& marker, const SvgMarkerVertex& vertex, bool at_start) {
  const std::optional<WideString> orient = marker.GetAttrAsText(SvgAttr::Orient);
  if (orient == u"auto") return vertex.angle;
  // Only the marker at the first vertex is turned round: a direction of 30 becomes 210 there.
  if (orient == u"auto-start-reverse") return at_start ? vertex.angle + 180 : vertex.angle;
  if (!orient) return 0;
  const auto* value = SvgGetValue<SvgOrientValue>(marker, SvgAttr::Orient);
  return value && value->angle ? value->angle->Degrees() : 0;
}

/// From the marker's viewport to the shape's user space: at the vertex, turned, scaled by the stroke width unless
/// markerUnits is userSpaceOnUse, with the reference point at the vertex.
SvgMatrix MarkerPlacement(const SvgVisitInfo& visit, const HtmlElement& marker, const SvgMarkerVertex& vertex,
                          bool at_start, SvgPoint reference) {
  // SvgMultiply applies its right factor first, so a point is shifted by the reference, scaled,
  // turned and then moved. With vertex (10,10), angle 0, stroke width 2 and reference (1,1), the
  // point (3,1) becomes (2,0), then (4,0), then (14,10). In another order the reference point
  // would miss the vertex.
  SvgMatrix placement = SvgMatrix::Translation(vertex.point.x, vertex.point.y);
  placement = SvgMultiply(placement, SvgMatrix::Rotation(MarkerAngle(marker, vertex, at_start)));
  if (marker.GetAttrAsText(SvgAttr::MarkerUnits) != u"userSpaceOnUse") {
    const float stroke = visit.paint_state->values.stroke_width;
    placement = SvgMultiply(placement, SvgMatrix::Scaling(stroke, stroke));
  }
  return SvgMultiply(placement, SvgMatrix::Translation(-reference.x, -reference.y));
}

/// Unless its overflow is visible, a marker shows only what lies in its viewport, for as long as this lives. The clip
/// is a rectangle of the canvas, so only a marker that stays upright on the screen is cut.
class MarkerClip {
 public:
  MarkerClip(const SvgVisitInfo& visit, const HtmlElement& marker, const SvgMatrix& viewport_to_view, SvgRect viewport)
      : canvas_(visit.canvas) {
    const std::optional<WideString> overflow = marker.GetAttrAsText(SvgAttr::Overflow);
    // A turned or skewed matrix has b or c other than 0, and its viewport is then no upright
    // rectangle. Nothing is cut either without a canvas or while hit testing.
    clips_ = canvas_ && overflow != u"visible" && overflow != u"auto" && viewport_to_view.b == 0 &&
             viewport_to_view.c == 0 && !canvas_->IsHitTesting();
    if (!clips_) return;
    kept_ = canvas_->clip_rect();
    const SvgBounds area =
        SvgTransformBounds(viewport_to_view, viewport.x, viewport.y, viewport.width, viewport.height);
    // Rounded outwards, so that pixels covered only in part are kept: edges at 1.2 and 3.7 become
    // 1 and 4.
    const Rect pixels = Rect::FromEdges(SvgToPixel(std::floor(area.min_x)), SvgToPixel(std::floor(area.min_y)),
                                        SvgToPixel(std::ceil(area.max_x)), SvgToPixel(std::ceil(area.max_y)));
    canvas_->SetClipRect(kept_ ? kept_->Intersection(pixels) : pixels);
  }
  MarkerClip(const MarkerClip&) = delete;
  MarkerClip& operator=(const MarkerClip&) = delete;
  ~MarkerClip() {
    if (clips_) canvas_->RestoreClipRect(kept_);
  }

 private:
  SvgCanvas* canvas_;
  bool clips_ = false;
  std::optional<Rect> kept_;
};

/// Draws the marker's children with `placement` added to the shape's transform.
Status DrawMarkerContent(SvgVisitInfo& visit, HtmlElement& marker, const SvgMatrix& placement,
                         const SvgViewportSize& viewport) {
  SvgPaintState& state = *visit.paint_state;
  RETURN_IF_ERROR(state.Push());
  state.values.transform = SvgMultiply(state.values.transform, placement);
  SvgTraversal walk;
  // The copy carries over the shape's visit, and the lines below make the marker its root. The
  // viewport is the caller's object and must outlive the walk, which ends before this returns.
  SvgVisitInfo root = visit;
  root.viewport = &viewport;
  root.style = nullptr;  // Marker content inherits from the marker's ancestors, not from the shape.
  root.node = root.element = &marker;
  root.flags.Set(SvgVisitFlag::MarkerContent);
  root.flags.Clear(SvgVisitFlag::SwitchChild);
  root.entered = false;
  root.in_instance = false;
  walk.SetUp(marker, std::make_unique<SvgPaintVisitor>(), root);
  markers_in_progress.push_back(&marker);
  // The status is held and not returned at once, so a failed walk still takes the marker off the
  // list and pops the state.
  const Status status = walk.Run(false);
  markers_in_progress.pop_back();
  IgnoreStatus(state.Pop());
  return status == SVG_STATUS_NOT_RENDERED ? STATUS_OK : status;
}

Status DrawMarker(SvgVisitInfo& visit, HtmlElement& marker, const SvgMarkerVertex& vertex, bool at_start) {
  constexpr float kDefaultMarkerSide = 3;
  // The whole chain is searched, so a marker that comes back through another marker's content is
  // stopped too.
  if (std::ranges::find(markers_in_progress, &marker) != markers_in_progress.end()) return STATUS_OK;
  const SvgLengthContext lengths = SvgVisitLengthContext(visit);
  const auto length = [&](SvgAttr attr, SvgDirection direction, float fallback) {
    return SvgGetLengthAttribute(marker, attr, direction, SvgUnitsMode::UserSpaceOnUse, lengths).value_or(fallback);
  };
  const float width = length(SvgAttr::MarkerWidth, SvgDirection::Horizontal, kDefaultMarkerSide);
  const float height = length(SvgAttr::MarkerHeight, SvgDirection::Vertical, kDefaultMarkerSide);
  if (width <= 0 || height <= 0) return STATUS_OK;
  SvgMatrix content;
  const std::optional<SvgRect> view_box = SvgGetViewBox(marker);
  if (view_box) {
    if (view_box->width <= 0 || view_box->height <= 0) return STATUS_OK;
    SvgRect clip;
    RETURN_IF_ERROR(SvgViewBoxTransform({0, 0, width, height}, &*view_box, SvgGetAspectRatio(marker), content, clip));
  }
  // refX and refY are in the units of the marker's content, while MarkerPlacement wants those of
  // its viewport. With a 3 by 3 marker and a viewBox of 0 0 10 10, a reference of (5,5) becomes
  // (1.5,1.5).
  const SvgPoint reference = SvgApply(content, length(SvgAttr::RefX, SvgDirection::Horizontal, 0),
                                      length(SvgAttr::RefY, SvgDirection::Vertical, 0));
  const SvgMatrix placement = MarkerPlacement(visit, marker, vertex, at_start, reference);
  // A named object, so that the clip holds until the content is drawn and is taken back on return.
  // Its matrix leaves out `content`, as the rectangle is given in viewport units.
  const MarkerClip clip(visit, marker, SvgMultiply(visit.paint_state->values.transform, placement),
                        {0, 0, width, height});
  const SvgViewportSize viewport =
      view_box ? SvgViewportSize{view_box->width, view_box->height} : SvgViewportSize{width, height};
  return DrawMarkerContent(visit, marker, SvgMultiply(placement, content), viewport);
}

}  // namespace

Status SvgDrawMarkers(SvgVisitInfo& visit) {
  if (!visit.style || !visit.element->IsAnyOf(T::Path, T::Line, T::Polyline, T::Polygon)) return STATUS_OK;
  const SvgInheritedProperties& svg = visit.style->svg;
  const auto marker = [&](const CssValue& value) -> HtmlElement* {
    if (value.type() != CssValue::Type::Url) return nullptr;
    HtmlElement* found = SvgGetReferencedElement(visit.document, *visit.element, value.text());
    return found && found->IsMatchingType(T::Marker) ? found : nullptr;
  };
  HtmlElement* start = marker(svg.marker_start);
  HtmlElement* mid = marker(svg.marker_mid);
  HtmlElement* end = marker(svg.marker_end);
  if (!start && !mid && !end) return STATUS_OK;
  const std::vector<SvgMarkerVertex> vertices = SvgCollectMarkerVertices(visit);
  for (size_t i = 0; i < vertices.size(); ++i) {
    // A lone vertex is both first and last, so it gets the start and the end marker but no mid
    // marker.
    const bool first = i == 0, last = i + 1 == vertices.size();
    if (first && start) RETURN_IF_ERROR(DrawMarker(visit, *start, vertices[i], true));
    if (!first && !last && mid) RETURN_IF_ERROR(DrawMarker(visit, *mid, vertices[i], false));
    if (last && end) RETURN_IF_ERROR(DrawMarker(visit, *end, vertices[i], false));
  }
  return STATUS_OK;
}

}  // namespace torvi
