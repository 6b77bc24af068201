/*
 * Paints, measures and hit-tests an SVG tree, one node at a time. For a node that is drawn, Test
 * decides whether it is worth visiting, Enter pushes a paint state and sets up transform,
 * viewport, style and layers, Draw handles the shape itself, and Leave gathers the children's
 * boxes and undoes what Enter opened. SvgVisitInfo carries the walk's state between these steps,
 * while SvgElementContext keeps each node's box, screen rectangle and change level for later
 * walks. The same shape code serves all three uses: without a canvas it only measures.
 */
#include "svg/render/svg_paint_visitor.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <new>

#include "document/html_element.h"
#include "document/tree/element_range.h"
#include "style/layout_properties.h"
#include "svg/render/svg_canvas.h"
#include "svg/render/svg_document_context.h"
#include "svg/render/svg_element_context.h"
#include "svg/render/svg_filters.h"
#include "svg/render/svg_image_element.h"
#include "svg/render/svg_invalid_area.h"
#include "svg/render/svg_markers.h"
#include "svg/render/svg_matrix_math.h"
#include "svg/render/svg_pattern.h"
#include "svg/render/svg_references.h"
#include "svg/render/svg_traversal.h"
#include "svg/render/svg_use_instance.h"
#include "svg/render/svg_view_fragment.h"
#include "svg/text/svg_text_painter.h"
#include "svg/values/svg_attribute.h"
#include "svg/values/svg_paint.h"
#include "svg/values/svg_path.h"
#include "svg/values/svg_status.h"
#include "svg/values/svg_value_list.h"
#include "svg/values/svg_viewport.h"
#include "vector/paths/vector_path.h"

namespace torvi {

namespace {

using T = SvgElementType;

// Shared by text and textPath. It has no Tbreak: only the tspan and textArea lists below accept
// that element.
constexpr std::array kTextChildren = {
    T::A,   T::Tspan,    T::Tref, T::TextPath, T::Animate,  T::AnimateTransform, T::AnimateColor, T::AnimateMotion,
    T::Set, T::AltGlyph, T::Desc, T::Title,    T::Metadata, T::Switch,           T::Handler,      T::Discard};
constexpr std::array kTspanChildren = {T::A,
                                       T::Tspan,
                                       T::Tbreak,
                                       T::Tref,
                                       T::TextPath,
                                       T::AltGlyph,
                                       T::Animate,
                                       T::AnimateTransform,
                                       T::AnimateColor,
                                       T::AnimateMotion,
                                       T::Set,
                                       T::Discard,
                                       T::Desc,
                                       T::Title,
                                       T::Metadata,
                                       T::Switch,
                                       T::Handler};
// Narrower than the tspan list: tref, textPath and altGlyph are not accepted directly inside a
// textArea.
constexpr std::array kTextAreaChildren = {
    T::A,   T::Tspan,   T::Tbreak, T::Animate, T::AnimateTransform, T::AnimateColor, T::AnimateMotion,
    T::Set, T::Discard, T::Desc,   T::Title,   T::Metadata,         T::Switch,       T::Handler};
/// Nothing matches this type: altGlyph takes no element children.
constexpr std::array kNoChildren = {static_cast<SvgElementType>(0)};

// Includes the two roots that IsTextRoot names. Test relies on the difference between the two
// sets: content that is not a root needs a text state, while a root can start without one.
bool IsTextContent(const HtmlElement& element) {
  return element.IsAnyOf(T::Text, T::Tref, T::Tspan, T::TextPath, T::TextArea, T::AltGlyph);
}
bool IsTextRoot(const HtmlElement& element) { return element.IsAnyOf(T::Text, T::TextArea); }

SvgBounds BoxOf(float x0, float y0, float x1, float y1) {
  SvgBounds box;
  box.Include(x0, y0);
  box.Include(x1, y1);
  return box;
}

// Turns origin and size into edges, so x 10 with width 30 gives 10 to 40. A path without bounds
// gives an empty box, not a box at the origin, which would otherwise stretch the union of a group.
SvgBounds PathBox(const VectorPath& path) {
  const std::optional<VectorBounds> bounds = path.GetBounds();
  if (!bounds) return {};
  return BoxOf(bounds->x, bounds->y, bounds->x + bounds->width, bounds->y + bounds->height);
}

// The fallback is returned both for a base value flagged as unparsable and for a lookup that
// yields nothing, so callers cannot tell these cases from a length equal to the fallback. Code
// that must know whether a length was given, such as EnterUse or the corner radii of a rect, calls
// SvgGetLengthAttribute itself.
float LengthAttr(const HtmlElement& element, SvgAttr attr, SvgDirection direction, const SvgLengthContext& context,
                 float fallback = 0) {
  // A length whose text does not parse counts as absent.
  if (const SvgAttribute* holder = SvgFindAttribute(element, attr);
      holder && holder->base() && holder->base()->HasFlag(SvgValueFlag::ParseError))
    return fallback;
  return SvgGetLengthAttribute(element, attr, direction, SvgUnitsMode::UserSpaceOnUse, context).value_or(fallback);
}

/// Builds the path of the d attribute in user units; false for data that does not start with a move.
Status BuildPathData(const HtmlElement& element, float tolerance, VectorPath& path) {
  // A missing d attribute leaves the path empty and still succeeds, so the element simply draws
  // nothing and the walk goes on.
  const auto* value = SvgGetValue<SvgPathValue>(element, SvgAttr::D);
  if (!value) return STATUS_OK;
  const auto& segments = value->list().segments();
  if (segments.empty() || segments.front().kind != SvgPathSegmentKind::MoveTo) return STATUS_OK;
  for (const SvgPathSegment& segment : segments) {
    switch (segment.kind) {
      case SvgPathSegmentKind::MoveTo: RETURN_IF_ERROR(path.MoveTo(segment.x, segment.y)); break;
      case SvgPathSegmentKind::LineTo: RETURN_IF_ERROR(path.LineTo(segment.x, segment.y)); break;
      case SvgPathSegmentKind::CubicTo:
        RETURN_IF_ERROR(path.CubicTo(segment.x, segment.y, segment.x1, segment.y1, segment.x2, segment.y2, tolerance));
        break;
      case SvgPathSegmentKind::QuadTo:
        RETURN_IF_ERROR(path.QuadTo(segment.x, segment.y, segment.x1, segment.y1, tolerance));
        break;
      case SvgPathSegmentKind::ArcTo:
        RETURN_IF_ERROR(PathArcTo(path, segment.x, segment.y, segment.x1, segment.y1, segment.x2,
                                  {.large_arc = segment.large_arc, .sweep = segment.sweep}, tolerance));
        break;
      case SvgPathSegmentKind::Close:
        // A close without a current point is passed over, so that it does not fail the whole path
        // and the segments after it are still built.
        if (path.HasCurrentPoint()) RETURN_IF_ERROR(path.ClosePath(true));
        break;
      default: break;
    }
  }
  return STATUS_OK;
}

/// The points of a polyline or polygon; false when the list is missing or not a list of points.
bool ReadPoints(const HtmlElement& element, std::vector<SvgPoint>& points) {
  // Points are appended as they are read, so a list whose third item is no point returns false
  // with two points already in the vector. The caller must ignore the vector on false.
  const auto* list = SvgGetValue<SvgValueList>(element, SvgAttr::Points);
  if (!list || list->IsEmpty()) return false;
  for (size_t i = 0; i < list->Count(); ++i) {
    const auto* point = list->ItemAs<SvgPointValue>(i);
    if (!point) return false;
    points.push_back({point->x, point->y});
  }
  return true;
}

// A switch is never hidden by display. For other elements an animated value other than inherit
// decides alone, so an animation can show an element whose computed style says none, or hide one
// that the style shows. Without such an animation the computed style decides, and a missing style
// counts as displayed.
bool IsDisplayNone(const SvgVisitInfo& visit) {
  if (visit.element->IsMatchingType(T::Switch)) return false;
  if (const auto display = SvgGetDisplay(*visit.element); display && display->animated && !display->inherit)
    return display->code == kSvgDisplayNone;
  return visit.style && visit.style->display == Display::None;
}

/// Marks every SVG element of the subtree as covering nothing, so that later passes skip it.
Status MarkSubtreeUnpainted(HtmlElement& node) {
  // The change level is cleared along with the rectangle, as Draw and Leave do for what they
  // paint. Elements that are not SVG are passed over, though the walk still goes through the whole
  // subtree.
  for (HtmlElement& element : Subtree(node)) {
    if (!element.IsSvg()) continue;
    SvgElementContext* context = SvgElementContext::GetOrCreate(element);
    if (!context) return STATUS_NO_MEMORY;
    context->SetScreenRect({});
    context->ClearLevel();
  }
  return STATUS_OK;
}

/// Whether the node or one of its ancestors changed itself.
bool HasChangedAncestor(const HtmlElement& node) {
  // The search starts at the node itself, so a caller interested in ancestors alone passes the
  // parent, as Test does. It climbs to the top of the tree when nothing changed, so each call
  // costs as much as the node is deep.
  for (const HtmlElement* element = &node; element; element = element->parent()) {
    const SvgElementContext* context = SvgElementContext::Get(*element);
    if (context && context->level() >= SvgInvalidLevel::Changed) return true;
  }
  return false;
}

/// Whether the node lies inside a text root, whose layout gives it its box.
bool LiesInText(const SvgVisitInfo& visit) {
  // A text root does not lie inside itself, and the search for one starts at the parent. Draw and
  // Leave use the answer to leave alone boxes that the text layout has set.
  return !IsTextRoot(*visit.element) && visit.node->parent() && SvgFindTextRoot(visit.node->parent());
}

}  // namespace

// Use is both a container and a graphics element: it unites its children's boxes in Leave and also
// gets boxes for its paint servers in Enter. Switch and symbol are left out here, so callers that
// want them treated as containers add them by hand.
bool SvgIsContainerElement(const HtmlElement& element) { return element.IsAnyOf(T::A, T::G, T::Svg, T::Use); }

bool SvgIsGraphicsElement(const HtmlElement& element) {
  return element.IsAnyOf(T::Circle, T::Ellipse, T::Image, T::Line, T::Path, T::Polygon, T::Polyline, T::Rect, T::Text,
                         T::Use, T::Animation, T::Video, T::TextArea, T::ForeignObject);
}

// Percentages resolve against visit.viewport as it stands at the time of the call. EnterViewport
// and EnterSymbolInstance replace that pointer only at their end, so an element's own x, y, width
// and height refer to the viewport around it and its content to the new one. Without a viewport or
// a style, the context's defaults stay.
SvgLengthContext SvgVisitLengthContext(const SvgVisitInfo& visit) {
  SvgLengthContext context;
  if (visit.viewport) {
    context.viewport_width = visit.viewport->width;
    context.viewport_height = visit.viewport->height;
  }
  if (visit.style) context.font_size = visit.style->specified_font_size;
  context.dpi_x = SvgGetScreenDpi(SvgDirection::Horizontal);
  context.dpi_y = SvgGetScreenDpi(SvgDirection::Vertical);
  return context;
}

// The visitor owns the records and visits hold plain pointers to them. Each record is allocated
// separately, so pointers handed out earlier stay valid when the vector grows. Returns null when
// the list cannot take another record, which callers report as STATUS_NO_MEMORY.
SvgViewportSize* SvgPaintVisitor::NewViewport(float width, float height) {
  auto record = std::make_unique<SvgViewportSize>(SvgViewportSize{width, height});
  SvgViewportSize* kept = record.get();
  try {
    viewports_.push_back(std::move(record));
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
  return kept;
}

// No value means that the text rules do not apply and the caller decides by other means. That
// differs from kNoChildren, which is a list that matches nothing. The spans refer to the constant
// arrays above, so they stay valid for the life of the program.
std::optional<std::span<const SvgElementType>> SvgTextChildList(const HtmlElement& element) {
  if (element.IsAnyOf(T::Text, T::TextPath)) return kTextChildren;
  if (element.IsMatchingType(T::Tspan)) return kTspanChildren;
  if (element.IsMatchingType(T::TextArea)) return kTextAreaChildren;
  if (element.IsMatchingType(T::AltGlyph)) return kNoChildren;
  return std::nullopt;
}

// Returns whether the element's children take part in the walk, and sets the filter only for text
// elements. Marker, symbol and pattern open up only in the walk meant for them: a marker or
// pattern being drawn, or a symbol that is the root of a use's instance. Shapes and elements such
// as defs fall through to false.
bool SvgPaintVisitor::GetChildFilter(SvgVisitInfo& visit, std::span<const SvgElementType>& filter) {
  const HtmlElement& element = *visit.element;
  if (const auto list = SvgTextChildList(element)) {
    filter = *list;
    return true;
  }
  if (SvgIsContainerElement(element) || element.IsMatchingType(T::Switch)) return true;
  if (element.IsMatchingType(T::Marker)) return visit.Has(SvgVisitFlag::MarkerContent);
  if (element.IsMatchingType(T::Symbol)) return visit.in_instance && visit.node == visit.instance_root;
  if (element.IsMatchingType(T::Pattern)) return visit.Has(SvgVisitFlag::PatternContent);
  return false;
}

// Ends the visit of a node that draws nothing. Only a walk that records screen rectangles touches
// the stored ones; a measuring or hit-testing walk leaves them as the last painting set them.
// Returns SVG_STATUS_NOT_RENDERED unless marking the subtree fails, so callers can return its
// result directly.
Status SvgPaintVisitor::NotRendered(SvgVisitInfo& visit) {
  if (visit.Has(SvgVisitFlag::RecordScreenRects)) {
    RETURN_IF_ERROR(MarkSubtreeUnpainted(*visit.node));
    if (visit.Has(SvgVisitFlag::SwitchChild))
      for (HtmlElement* sibling = visit.node->next(); sibling; sibling = sibling->next())
        RETURN_IF_ERROR(MarkSubtreeUnpainted(*sibling));
  }
  return SVG_STATUS_NOT_RENDERED;
}

// The checks run from what the element is to where it lies: first kinds that draw nothing, then
// resources and conditions, then culling by the stored screen rectangle. Nothing is pushed yet, so
// any return is free of cleanup. needs_own_style is written in one case only, a point hit test
// that misses the rectangle.
Status SvgPaintVisitor::Test(SvgVisitInfo& visit, bool& needs_own_style) {
  HtmlElement& node = *visit.node;
  if (node.IsText()) return visit.text_state ? STATUS_OK : SVG_STATUS_NOT_RENDERED;
  const HtmlElement& element = *visit.element;
  if (element.IsMatchingType(T::ForeignObject) && element.IsGenerated()) return SVG_STATUS_SKIP;
  if (IsTextContent(element) && !IsTextRoot(element) && !visit.text_state) return SVG_STATUS_NOT_RENDERED;
  if (element.IsAnyOf(T::Set, T::Animate, T::AnimateColor, T::AnimateMotion, T::AnimateTransform, T::Discard))
    return NotRendered(visit);
  // What waits for its resources is drawn once they are there; their loads draw the document again.
  if (visit.document && visit.document->HasResourceRequirements() && !SvgExternalResourcesReady(element))
    return NotRendered(visit);
  // The context belongs to the node in the walked tree, while type and conditions are read from
  // visit.element. Two uses of one shape therefore keep separate boxes and screen rectangles.
  SvgElementContext* context = SvgElementContext::GetOrCreate(node);
  if (!context) return STATUS_NO_MEMORY;
  if (!element.IsAnyOf(T::Defs, T::Mask, T::Cursor, T::Pattern, T::ClipPath, T::LinearGradient, T::RadialGradient) &&
      context->IsExcluded(element)) {
    if (visit.Has(SvgVisitFlag::SwitchChild)) {
      // The result is dropped because a switch child that fails its conditions must answer
      // SVG_STATUS_SKIP, distinct from the status of an element that is not rendered.
      IgnoreStatus(NotRendered(visit));
      return SVG_STATUS_SKIP;
    }
    return NotRendered(visit);
  }
  if (element.IsAnyOf(T::Desc, T::Style, T::Title, T::Filter, T::Script, T::LinearGradient, T::RadialGradient,
                      T::Metadata) ||
      (element.IsMatchingType(T::Pattern) && !visit.Has(SvgVisitFlag::PatternContent)))
    return NotRendered(visit);

  // Culling by the rectangle the element covered when last painted.
  const bool in_text = visit.text_state != nullptr;
  // A bounding-box walk has no canvas to cull against: it must reach every element.
  if (!visit.flags.Has({SvgVisitFlag::SwitchChild, SvgVisitFlag::TextLayout, SvgVisitFlag::RecordScreenRects,
                        SvgVisitFlag::MarkerContent, SvgVisitFlag::BoundingBox, SvgVisitFlag::FindChanged}) &&
      context->IsScreenRectValid() && !context->screen_rect().IsEmpty() && !in_text &&
      !element.IsAnyOf(T::Tref, T::Tspan, T::TextPath) &&
      (!visit.canvas || !visit.canvas->IntersectsClip(context->screen_rect())))
    return SVG_STATUS_NOT_RENDERED;
  // Looking for what changed, a subtree in which nothing did is passed by.
  if (visit.Has(SvgVisitFlag::FindChanged) && context->level() == SvgInvalidLevel::Unchanged &&
      (!node.parent() || !HasChangedAncestor(*node.parent())))
    return SVG_STATUS_NOT_RENDERED;
  // An unchanged element is drawn again only where the slice, cleared before the walk, overlaps it.
  if (visit.Has(SvgVisitFlag::RecordScreenRects) && !visit.Has(SvgVisitFlag::MarkerContent) && !in_text &&
      context->level() == SvgInvalidLevel::Unchanged && context->IsScreenRectValid() &&
      (!node.parent() || !HasChangedAncestor(*node.parent())) &&
      (!visit.canvas || !visit.canvas->IntersectsClip(context->screen_rect())))
    return SVG_STATUS_NOT_RENDERED;
  // A point outside the rectangle last painted cannot hit the element or anything in it, so the
  // subtree is passed by. This needs a valid rectangle. Text content is exempt, as are walks that
  // measure or lay out text, which must reach elements wherever they are.
  if (visit.canvas && visit.canvas->hit_mode() == SvgHitMode::Point &&
      !visit.flags.Has({SvgVisitFlag::BoundingBox, SvgVisitFlag::TextLayout}) && !in_text &&
      context->IsScreenRectValid() && !element.IsAnyOf(T::Tspan, T::TextPath)) {
    // The point may be fractional and the rectangle is in whole pixels, so it is cut to the pixel
    // that holds it: 12.7 becomes 12.
    const SvgPoint point = visit.canvas->hit_point();
    if (!context->screen_rect().Contains(Point{static_cast<int>(point.x), static_cast<int>(point.y)})) {
      needs_own_style = false;
      return SVG_STATUS_NOT_RENDERED;
    }
  }
  return STATUS_OK;
}

namespace {

/// Narrows the canvas's clip to a viewport given in the current user units, unless the element lets its content
/// overflow. The clip is a rectangle of the canvas, so a viewport turned on the screen is not cut.
void ClipToViewport(SvgVisitInfo& visit, const SvgRect& viewport) {
  SvgCanvas* canvas = visit.canvas;
  if (!canvas || canvas->IsHitTesting() || visit.Has(SvgVisitFlag::BoundingBox)) return;
  // Only the values visible and auto turn the clip off. An element without the attribute is
  // clipped.
  const std::optional<WideString> overflow = visit.element->GetAttrAsText(SvgAttr::Overflow);
  if (overflow == u"visible" || overflow == u"auto") return;
  const SvgMatrix& m = visit.paint_state->values.transform;
  if (m.b != 0 || m.c != 0) return;
  const SvgBounds area =
      SvgTransformBounds(m, viewport.x, viewport.y, viewport.x + viewport.width, viewport.y + viewport.height);
  // Halves round upwards: 10.4 becomes 10 and 10.5 becomes 11. Each edge is rounded by itself, not
  // the width, so two viewports that share an edge also share the pixel boundary.
  const auto round = [](float value) { return SvgToPixel(std::floor(value + 0.5f)); };
  const Rect rect = Rect::FromEdges(round(area.min_x), round(area.min_y), round(area.max_x), round(area.max_y));
  // The visit has room for one saved clip, so this may run at most once per visit. Enter keeps to
  // that: EnterViewport handles an svg that is not an instance root, and EnterSymbolInstance only
  // instance roots. Leave or Abandon gives the clip back through RestoreClip.
  visit.saved_clip = canvas->clip_rect();
  visit.clipped = true;
  // Intersecting with the clip in force means that a nested viewport can only shrink the visible
  // area, never reach outside the one around it.
  canvas->SetClipRect(visit.saved_clip ? visit.saved_clip->Intersection(rect) : rect);
}

/// Covers an svg element's viewport with its viewport-fill, under everything that the element holds. Walks that
/// measure or hit-test leave it out: the fill is no shape of its own.
Status FillViewport(SvgVisitInfo& visit, const SvgViewportArea& area) {
  const SvgOwnProperties* own = visit.style ? &visit.style->svg_own : nullptr;
  SvgCanvas* canvas = visit.canvas;
  if (!own || !own->viewport_fill || !canvas || canvas->IsHitTesting() ||
      visit.flags.Has({SvgVisitFlag::BoundingBox, SvgVisitFlag::TextLayout, SvgVisitFlag::FindChanged}))
    return STATUS_OK;
  SvgPaintState& state = *visit.paint_state;
  // The fill borrows the element's state for one rectangle. Push keeps the element's own paint and
  // transform, and the Pop below runs whether or not the drawing succeeded, so the children start
  // from the state that Enter computed.
  RETURN_IF_ERROR(state.Push());
  SvgPaintValues& values = state.values;
  // By now the current transform includes the view box, while the rectangle is in the units
  // outside it. The transform that EnterViewport saved fits the rectangle.
  values.transform = area.transform;
  values.fill_kind = SvgPaintKind::Color;
  values.fill_color = SvgPaintColor(*own->viewport_fill, own->viewport_fill_opacity);
  values.fill_server.reset();
  values.fill_pattern = nullptr;
  values.fill_tile.reset();
  values.fill_rule = SvgFillRule::NonZero;
  values.stroke_kind = SvgPaintKind::None;
  const SvgRect& rect = area.rect;
  const Status status = canvas->DrawRect(rect.x, rect.y, rect.width, rect.height, 0, 0);
  IgnoreStatus(state.Pop());
  return status;
}

// Clearing the flag makes a second call harmless. The canvas needs no check, as ClipToViewport
// sets the flag only when there is one. An empty saved clip means that there was none before.
void RestoreClip(SvgVisitInfo& visit) {
  if (!visit.clipped) return;
  visit.clipped = false;
  visit.canvas->RestoreClipRect(visit.saved_clip);
}

}  // namespace

// The way out of Enter for every failure after its Push, undoing what was set up so far: the
// offscreen layer is dropped without being composited, then the clip and the paint state are
// restored. Calling it without that Push would pop a state belonging to an ancestor. A status of
// not rendered also goes through NotRendered, so that a recording walk marks the subtree as
// covering nothing.
Status SvgPaintVisitor::Abandon(SvgVisitInfo& visit, Status status) {
  if (std::exchange(visit.faded, false)) {
    Rect dropped;
    visit.canvas->PopOffscreen(dropped);
  }
  RestoreClip(visit);
  IgnoreStatus(visit.paint_state->Pop());
  if (status == SVG_STATUS_NOT_RENDERED) return NotRendered(visit);
  return status;
}

// Opacity applies to the element as a whole, so its content is drawn to a layer of its own that
// EndOpacityLayer blends once. Two overlapping children of a half-opaque group thus do not show
// through each other. An opacity of 255 is opaque and needs no layer, and hit tests and measuring
// walks never open one.
Status SvgPaintVisitor::BeginOpacityLayer(SvgVisitInfo& visit) {
  SvgCanvas* canvas = visit.canvas;
  // The outermost svg element is a box of its document, whose painting gives it its opacity.
  if (!canvas || canvas->hit_mode() != SvgHitMode::Paint || !visit.style || visit.style->opacity == 255 ||
      visit.node == visit.document_root || visit.flags.Has({SvgVisitFlag::BoundingBox, SvgVisitFlag::TextLayout}))
    return STATUS_OK;
  const Status pushed = canvas->PushOffscreen(canvas->VisibleArea());
  if (pushed == STATUS_ERROR) return STATUS_OK;  // Nothing of the element can be seen; it draws as it would.
  RETURN_IF_ERROR(pushed);
  // Set only after the push has succeeded, because EndOpacityLayer and Abandon pop a layer exactly
  // when this flag is set.
  visit.faded = true;
  return STATUS_OK;
}

// Pops the layer before blending, so that the blend lands on the surface below it. The flag is
// cleared first, so a layer cannot be popped twice.
Status SvgPaintVisitor::EndOpacityLayer(SvgVisitInfo& visit) {
  if (!std::exchange(visit.faded, false)) return STATUS_OK;
  Rect area;
  std::unique_ptr<VectorBufferTarget> layer = visit.canvas->PopOffscreen(area);
  // A group that drew nothing has nothing to fade.
  if (!layer || visit.canvas->KeepIfClear(layer)) return STATUS_OK;
  return visit.canvas->CompositeOver(*layer, area, visit.style->opacity);
}

// Sets up the coordinate system of an svg element that is not the root of a use's instance. The
// outermost one fills the given viewport and takes its view from the document; a nested one reads
// its own position and size. A negative size is an error, while a size of zero only keeps the
// element from being drawn. Cleanup after a failure is left to Enter, which calls Abandon.
Status SvgPaintVisitor::EnterViewport(SvgVisitInfo& visit, SvgViewportArea& fill_area) {
  const HtmlElement& element = *visit.element;
  const SvgLengthContext lengths = SvgVisitLengthContext(visit);
  SvgRect viewport{0, 0, lengths.viewport_width, lengths.viewport_height};
  const bool outermost = visit.node == visit.document_root;
  if (!outermost) {
    viewport.x = LengthAttr(element, SvgAttr::X, SvgDirection::Horizontal, lengths);
    viewport.y = LengthAttr(element, SvgAttr::Y, SvgDirection::Vertical, lengths);
    viewport.width = LengthAttr(element, SvgAttr::Width, SvgDirection::Horizontal, lengths, lengths.viewport_width);
    viewport.height = LengthAttr(element, SvgAttr::Height, SvgDirection::Vertical, lengths, lengths.viewport_height);
    if (!element.HasAttr(SvgAttr::Width)) viewport.width = lengths.viewport_width;
    if (!element.HasAttr(SvgAttr::Height)) viewport.height = lengths.viewport_height;
    if (viewport.width < 0 || viewport.height < 0) return SVG_STATUS_NEGATIVE_VALUE;
    if (viewport.width == 0 || viewport.height == 0) return SVG_STATUS_NOT_RENDERED;
  }
  // Must come before the view box enters the transform: the rectangle is in the units of the
  // surrounding viewport.
  if (!outermost) ClipToViewport(visit, viewport);
  // Rectangle and transform are kept as a pair from before the view box is applied, for
  // FillViewport to use once the layers are open.
  fill_area = {viewport, visit.paint_state->values.transform};
  // The outermost viewport stays where the box is while the user zooms and pans the drawing inside it.
  if (SvgMatrix user = visit.document ? visit.document->GetUserTransform() : SvgMatrix(); outermost && user.Invert())
    fill_area.transform = SvgMultiply(fill_area.transform, user);
  SvgMatrix matrix;
  SvgRect clip;
  // The outermost svg shows the view that the document's address names, if any.
  const SvgOutermostView outer =
      outermost && visit.document ? SvgGetOutermostView(*visit.document, lengths) : SvgOutermostView();
  const std::optional<SvgRect> view_box = outermost ? outer.view_box : SvgGetViewBox(element);
  const SvgAspectRatioValue* aspect = outermost ? outer.aspect.get() : SvgGetAspectRatio(element);
  float width = viewport.width, height = viewport.height;
  if (view_box) {
    if (view_box->width < 0 || view_box->height < 0) return SVG_STATUS_NEGATIVE_VALUE;
    if (view_box->width == 0 || view_box->height == 0) return SVG_STATUS_NOT_RENDERED;
    // A viewport of 200 by 100 with a view box of 0 0 100 50 gives a scale of 2. The content then
    // sees a viewport of 100 by 50, so a width of 50% is 50 user units, which cover 100 units
    // outside.
    RETURN_IF_ERROR(SvgViewBoxTransform(viewport, &*view_box, aspect, matrix, clip));
    width = view_box->width;
    height = view_box->height;
  } else {
    matrix = SvgMatrix::Translation(viewport.x, viewport.y);
  }
  // Multiplied on the right, so the fragment's transform acts on the content first and the view
  // box mapping after it.
  if (outermost) matrix.MultiplyRight(outer.fragment_transform);
  visit.element_transform = matrix;
  visit.paint_state->values.transform = SvgMultiply(visit.paint_state->values.transform, matrix);
  // Kept for elements with a constrained transform, which Enter places relative to the outermost
  // svg and not to their parent.
  if (outermost) visit.root_transform = visit.paint_state->values.transform;
  SvgViewportSize* record = NewViewport(width, height);
  if (!record) return STATUS_NO_MEMORY;
  visit.viewport = record;
  return STATUS_OK;
}

// Builds the copy of the target under the node, then moves the origin to x and y. The optional
// lengths matter: an absent width leaves the target its own, zero draws nothing and a negative one
// is an error.
Status SvgPaintVisitor::EnterUse(SvgVisitInfo& visit) {
  const HtmlElement& element = *visit.element;
  const SvgLengthContext lengths = SvgVisitLengthContext(visit);
  const float x = LengthAttr(element, SvgAttr::X, SvgDirection::Horizontal, lengths);
  const float y = LengthAttr(element, SvgAttr::Y, SvgDirection::Vertical, lengths);
  const auto width =
      SvgGetLengthAttribute(element, SvgAttr::Width, SvgDirection::Horizontal, SvgUnitsMode::UserSpaceOnUse, lengths);
  const auto height =
      SvgGetLengthAttribute(element, SvgAttr::Height, SvgDirection::Vertical, SvgUnitsMode::UserSpaceOnUse, lengths);
  if ((width && *width < 0) || (height && *height < 0)) return SVG_STATUS_NEGATIVE_VALUE;
  if ((width && *width == 0) || (height && *height == 0)) return SVG_STATUS_NOT_RENDERED;
  // The use, or the instance element that stands for it inside another use's instance, receives the copy.
  HtmlElement& receiver = *visit.node;
  // Must precede the walk over the children, since the copy becomes a child of the receiver.
  // Running out of memory is passed on; other failures end in a use that draws nothing.
  const Status built = SvgInstantiateUse(receiver, *visit.element, visit.document);
  if (built == STATUS_NO_MEMORY) return built;
  // A use whose target is missing, or that would draw its own ancestor, draws nothing.
  bool has_instance = false;
  // A successful status alone does not show that there is something to draw, so the children are
  // searched for an instance.
  for (HtmlElement* child = receiver.first_child(); child && !has_instance; child = child->next())
    has_instance = SvgIsUseInstance(*child);
  if (IsError(built) || !has_instance) return SVG_STATUS_NOT_RENDERED;
  // Leave needs the offset again: the children's boxes do not contain it, and it has to be added
  // to the box of the use.
  visit.use_offset = {x, y};
  // The use's transform attribute is already in the matrix, so the offset is scaled by it:
  // scale(2) with x 10 shifts the copy by 20 units of the parent.
  visit.paint_state->values.transform = SvgMultiply(visit.paint_state->values.transform, SvgMatrix::Translation(x, y));
  if (width || height) {
    // A side that the use leaves out is NaN here: the svg or symbol it draws keeps its own.
    SvgViewportSize* record = NewViewport(width.value_or(std::numeric_limits<float>::quiet_NaN()),
                                          height.value_or(std::numeric_limits<float>::quiet_NaN()));
    if (!record) return STATUS_NO_MEMORY;
    visit.use_viewport = record;
  } else {
    // Clears what an enclosing use may have left, so that its size is not applied to the target of
    // this one.
    visit.use_viewport = nullptr;
  }
  if (visit.document) visit.document->SetFlag(SvgDocumentFlag::HasUse);
  return STATUS_OK;
}

// Plays the part of EnterViewport for a symbol or svg drawn through a use. A symbol starts from
// the whole surrounding viewport, an svg from its own attributes. With a use of width 40 and no
// height, the width becomes 40 and the height stays as it was. A size of zero or less draws
// nothing.
Status SvgPaintVisitor::EnterSymbolInstance(SvgVisitInfo& visit) {
  const HtmlElement& element = *visit.element;
  const SvgLengthContext lengths = SvgVisitLengthContext(visit);
  SvgRect viewport{0, 0, lengths.viewport_width, lengths.viewport_height};
  if (element.IsMatchingType(T::Svg)) {
    viewport.x = LengthAttr(element, SvgAttr::X, SvgDirection::Horizontal, lengths);
    viewport.y = LengthAttr(element, SvgAttr::Y, SvgDirection::Vertical, lengths);
    viewport.width = LengthAttr(element, SvgAttr::Width, SvgDirection::Horizontal, lengths, lengths.viewport_width);
    viewport.height = LengthAttr(element, SvgAttr::Height, SvgDirection::Vertical, lengths, lengths.viewport_height);
  }
  // The use's width and height win over the element's own.
  if (visit.use_viewport && !std::isnan(visit.use_viewport->width)) viewport.width = visit.use_viewport->width;
  if (visit.use_viewport && !std::isnan(visit.use_viewport->height)) viewport.height = visit.use_viewport->height;
  if (viewport.width <= 0 || viewport.height <= 0) return SVG_STATUS_NOT_RENDERED;
  ClipToViewport(visit, viewport);
  SvgMatrix matrix = SvgMatrix::Translation(viewport.x, viewport.y);
  float width = viewport.width, height = viewport.height;
  if (const std::optional<SvgRect> view_box = SvgGetViewBox(element)) {
    if (view_box->width < 0 || view_box->height < 0) return SVG_STATUS_NEGATIVE_VALUE;
    if (view_box->width == 0 || view_box->height == 0) return SVG_STATUS_NOT_RENDERED;
    SvgRect clip;
    matrix = SvgMatrix{};
    RETURN_IF_ERROR(SvgViewBoxTransform(viewport, &*view_box, SvgGetAspectRatio(element), matrix, clip));
    width = view_box->width;
    height = view_box->height;
  }
  visit.paint_state->values.transform = SvgMultiply(visit.paint_state->values.transform, matrix);
  SvgViewportSize* record = NewViewport(width, height);
  if (!record) return STATUS_NO_MEMORY;
  visit.viewport = record;
  // The size given by the use is spent on this element. Left in place, it would also size a symbol
  // or svg further down in the instance.
  visit.use_viewport = nullptr;
  return STATUS_OK;
}

// Paint servers measured in fractions of the shape need its box before drawing. ComputeFromStyle
// must have run, since it chooses the servers. The box is computed only if fill or stroke needs
// it, because for a group-like element such as use that takes a walk of the subtree. Gradients in
// user space are left alone.
Status SvgPaintVisitor::GivePaintServersTheirBox(SvgVisitInfo& visit) {
  SvgPaintValues& values = visit.paint_state->values;
  const auto needs_box = [](const std::shared_ptr<const SvgGradient>& server, HtmlElement* pattern, SvgPaintKind kind) {
    return kind == SvgPaintKind::Server &&
           (pattern || (server && server->units == SvgGradientUnits::ObjectBoundingBox));
  };
  const bool fill = needs_box(values.fill_server, values.fill_pattern, values.fill_kind);
  const bool stroke = needs_box(values.stroke_server, values.stroke_pattern, values.stroke_kind);
  if (!fill && !stroke) return STATUS_OK;
  SvgBounds box;
  RETURN_IF_ERROR(SvgComputeBoundingBox(visit, box));
  const SvgRect rect = box.IsEmpty() ? SvgRect{} : box.ToRect();
  const auto with_box = [&](std::shared_ptr<const SvgGradient>& server, HtmlElement* pattern,
                            std::shared_ptr<const SvgPatternTile>& tile, SvgPaintKind& kind) -> Status {
    if (pattern) {
      // A pattern receives the box even if it has no area; if no tile comes back, that paint is
      // turned off.
      RETURN_IF_ERROR(SvgMakePatternTile(visit, *pattern, rect, tile));
      if (!tile) kind = SvgPaintKind::None;
      return STATUS_OK;
    }
    // A box without area leaves an object-bounding-box server nothing to paint with.
    if (rect.width <= 0 || rect.height <= 0) {
      kind = SvgPaintKind::None;
      return STATUS_OK;
    }
    // The gradient is shared with other states and must not change. Writing the box into a copy
    // keeps another shape with the same gradient on its own box.
    auto copy = std::make_shared<SvgGradient>(*server);
    copy->SetBoundingBox(rect.x, rect.y, rect.width, rect.height);
    server = std::move(copy);
    return STATUS_OK;
  };
  if (fill) RETURN_IF_ERROR(with_box(values.fill_server, values.fill_pattern, values.fill_tile, values.fill_kind));
  if (stroke)
    RETURN_IF_ERROR(with_box(values.stroke_server, values.stroke_pattern, values.stroke_tile, values.stroke_kind));
  return STATUS_OK;
}

// The order of the steps matters: the transform precedes the viewport of an instance, style
// precedes the paint servers, and layers open last. Text nodes push nothing, and Leave skips them
// too. After the Push, every failure must go through Abandon or the stack of states would stay one
// too deep.
Status SvgPaintVisitor::Enter(SvgVisitInfo& visit) {
  if (visit.node->IsText()) return STATUS_OK;
  SvgPaintState& state = *visit.paint_state;
  RETURN_IF_ERROR(state.Push());
  HtmlElement& element = *visit.element;
  const bool instance_root = visit.in_instance && visit.node == visit.instance_root;
  std::optional<SvgViewportArea> viewport;
  if (element.IsMatchingType(T::Svg) && !instance_root) {
    // The emplace makes the optional hold a value, which later tells Enter that this element has a
    // viewport to fill.
    if (const Status status = EnterViewport(visit, viewport.emplace()); IsError(status)) return Abandon(visit, status);
  }
  if (IsDisplayNone(visit)) return Abandon(visit, SVG_STATUS_NOT_RENDERED);
  const bool transformable = SvgIsContainerElement(element) || SvgIsGraphicsElement(element) ||
                             element.IsAnyOf(T::Switch, T::ForeignObject) ||
                             (element.IsMatchingType(T::Symbol) && instance_root) ||
                             (element.IsMatchingType(T::Pattern) && visit.Has(SvgVisitFlag::PatternContent));
  // An svg element is left out since EnterViewport or EnterSymbolInstance sets up its coordinates.
  if (transformable && !element.IsMatchingType(T::Svg)) {
    if (const std::optional<SvgMatrix> constrained = SvgGetConstrainedTransform(element, SvgAttr::Transform)) {
      // Replaces the inherited matrix instead of extending it: the transforms of the ancestors
      // between the outermost svg and this element have no effect.
      state.values.transform = SvgMultiply(visit.root_transform, *constrained);
    } else {
      const SvgMatrix motion = SvgGetTransformMatrix(element, SvgAttrMotion);
      const SvgMatrix animation = SvgGetTransformMatrix(element, SvgAttrTransformAnimation);
      const SvgMatrix own = SvgGetTransformMatrix(element, SvgAttr::Transform);
      // The rightmost matrix acts first: own transform, then animation, then motion. With an own
      // translate(10) and an animated scale(2), the point 0 goes to 10 and then to 20.
      state.values.transform = SvgMultiply(state.values.transform, SvgMultiply(motion, SvgMultiply(animation, own)));
    }
  }
  if (const Status status = state.ComputeFromStyle(visit); IsError(status)) return Abandon(visit, status);
  if (instance_root && element.IsAnyOf(T::Symbol, T::Svg)) {
    if (const Status status = EnterSymbolInstance(visit); IsError(status)) return Abandon(visit, status);
  }
  // Skipping measuring walks also stops an endless recursion: SvgComputeBoundingBox may start a
  // walk that enters this same element again.
  if (SvgIsGraphicsElement(element) && !visit.flags.Has({SvgVisitFlag::BoundingBox, SvgVisitFlag::TextLayout})) {
    if (const Status status = GivePaintServersTheirBox(visit); IsError(status)) return Abandon(visit, status);
  }
  if (element.IsMatchingType(T::Use)) {
    if (const Status status = EnterUse(visit); IsError(status)) return Abandon(visit, status);
  }
  // These draw nothing where they stand in the document. A symbol as instance root and a marker
  // being drawn for a shape are the two exceptions.
  if (element.IsAnyOf(T::Defs, T::Font, T::FontFace, T::Symbol, T::ClipPath, T::Mask, T::Marker) &&
      !(element.IsMatchingType(T::Symbol) && instance_root) &&
      !(element.IsMatchingType(T::Marker) && visit.Has(SvgVisitFlag::MarkerContent)))
    return Abandon(visit, SVG_STATUS_NOT_RENDERED);
  // The opacity layer opens before the filter and the viewport fill comes last, so the fill is
  // filtered and faded with the content. Leave closes them in the opposite order, which means that
  // opacity applies to the filter's result.
  if (const Status status = BeginOpacityLayer(visit); IsError(status)) return Abandon(visit, status);
  if (const Status status = SvgBeginFilter(visit); IsError(status)) return Abandon(visit, status);
  if (const Status status = viewport ? FillViewport(visit, *viewport) : STATUS_OK; IsError(status))
    return Abandon(visit, status);
  return STATUS_OK;
}

// Resolves the element's attributes into a box in its own user units and, given a canvas, draws
// the shape. The box covers the geometry of basic shapes without their stroke width. It must come
// in empty, because polygons add their points to it, and shapes with nothing to draw return OK
// without touching it.
Status SvgDrawElementGeometry(SvgVisitInfo& visit, SvgCanvas* canvas, SvgBounds& box) {
  const HtmlElement& element = *visit.element;
  const SvgLengthContext lengths = SvgVisitLengthContext(visit);
  const auto horizontal = [&](SvgAttr attr) { return LengthAttr(element, attr, SvgDirection::Horizontal, lengths); };
  const auto vertical = [&](SvgAttr attr) { return LengthAttr(element, attr, SvgDirection::Vertical, lengths); };
  // For the radius of a circle, a length that belongs to neither axis.
  const auto other = [&](SvgAttr attr) { return LengthAttr(element, attr, SvgDirection::Other, lengths); };
  if (element.IsMatchingType(T::Line)) {
    const float x1 = horizontal(SvgAttr::X1), y1 = vertical(SvgAttr::Y1);
    const float x2 = horizontal(SvgAttr::X2), y2 = vertical(SvgAttr::Y2);
    box = BoxOf(std::min(x1, x2), std::min(y1, y2), std::max(x1, x2), std::max(y1, y2));
    return canvas ? canvas->DrawLine(x1, y1, x2, y2) : STATUS_OK;
  }
  if (element.IsMatchingType(T::Rect)) {
    const float x = horizontal(SvgAttr::X), y = vertical(SvgAttr::Y);
    const float w = horizontal(SvgAttr::Width), h = vertical(SvgAttr::Height);
    if (w <= 0 || h <= 0) return STATUS_OK;
    const auto rx_given =
        SvgGetLengthAttribute(element, SvgAttr::Rx, SvgDirection::Horizontal, SvgUnitsMode::UserSpaceOnUse, lengths);
    const auto ry_given =
        SvgGetLengthAttribute(element, SvgAttr::Ry, SvgDirection::Vertical, SvgUnitsMode::UserSpaceOnUse, lengths);
    const bool rx_usable = rx_given && *rx_given >= 0, ry_usable = ry_given && *ry_given >= 0;
    // A missing or negative radius takes the other one's value: rx 5 alone gives 5 and 5, and rx
    // -1 with ry 4 gives 4 and 4. With neither usable, both are 0.
    float rx = rx_usable ? *rx_given : ry_usable ? *ry_given : 0;
    float ry = ry_usable ? *ry_given : rx;
    SvgClampCornerRadii(w, h, rx, ry);
    // Zero counts as given, so rx 0 with ry 4 is not replaced above and ends here as a square
    // corner.
    if (rx <= 0 || ry <= 0) rx = ry = 0;
    box = BoxOf(x, y, x + w, y + h);
    return canvas ? canvas->DrawRect(x, y, w, h, rx, ry) : STATUS_OK;
  }
  if (element.IsMatchingType(T::Circle)) {
    const float cx = horizontal(SvgAttr::Cx), cy = vertical(SvgAttr::Cy), r = other(SvgAttr::R);
    if (r <= 0) return STATUS_OK;
    box = BoxOf(cx - r, cy - r, cx + r, cy + r);
    return canvas ? canvas->DrawCircle(cx, cy, r) : STATUS_OK;
  }
  if (element.IsMatchingType(T::Ellipse)) {
    const float cx = horizontal(SvgAttr::Cx), cy = vertical(SvgAttr::Cy);
    // Unlike for a rect, one radius does not stand in for the other: an ellipse with only rx has
    // ry 0 and is not drawn.
    const float rx = horizontal(SvgAttr::Rx), ry = vertical(SvgAttr::Ry);
    if (rx <= 0 || ry <= 0) return STATUS_OK;
    box = BoxOf(cx - rx, cy - ry, cx + rx, cy + ry);
    return canvas ? canvas->DrawEllipse(cx, cy, rx, ry) : STATUS_OK;
  }
  if (element.IsAnyOf(T::Polygon, T::Polyline)) {
    std::vector<SvgPoint> points;
    if (!ReadPoints(element, points)) return STATUS_OK;
    for (const SvgPoint& point : points) box.Include(point.x, point.y);
    if (!canvas) return STATUS_OK;
    return element.IsMatchingType(T::Polygon) ? canvas->DrawPolygon(points) : canvas->DrawPolyline(points);
  }
  if (element.IsMatchingType(T::Image)) return SvgDrawImageElement(visit, canvas, box);
  if (element.IsMatchingType(T::Animation)) return SvgDrawAnimationElement(visit, canvas, box);
  if (element.IsMatchingType(T::ForeignObject)) return SvgDrawForeignObject(visit, canvas, box);
  if (element.IsAnyOf(T::Text, T::TextArea)) return SvgDrawText(visit, canvas, box);
  if (element.IsMatchingType(T::Path)) {
    VectorPath path;
    // Measuring has no canvas to derive a tolerance from and uses a fixed 0.25 user units.
    const float tolerance = canvas ? canvas->UserTolerance() : 0.25f;
    RETURN_IF_ERROR(BuildPathData(element, tolerance, path));
    box = PathBox(path);
    // A value of -1 stands for an absent attribute.
    const float path_length = SvgGetNumber(element, SvgAttr::PathLength, -1.0f);
    return canvas ? canvas->DrawPath(path, path_length) : STATUS_OK;
  }
  return STATUS_OK;
}

// Prepares a walk with a fresh visitor. The canvas is also the walk's paint state, so Enter, which
// uses that state unchecked, needs a canvas here. The root given is what later counts as the
// outermost element, with the special treatment of its viewport and opacity.
Status SvgTraversal::SetUpPaint(HtmlElement& root, SvgDocumentContext* document, SvgCanvas* canvas,
                                const SvgViewportSize* viewport, SvgTextState* text_state, SvgVisitFlags flags,
                                SvgInvalidArea* invalid_area) {
  auto visitor = std::unique_ptr<SvgPaintVisitor>(new (std::nothrow) SvgPaintVisitor);
  if (!visitor) return STATUS_NO_MEMORY;
  SvgVisitInfo visit;
  visit.canvas = canvas;
  visit.paint_state = canvas;
  visit.document = document;
  visit.document_root = &root;
  visit.viewport = viewport;
  visit.text_state = text_state;
  visit.flags = flags;
  visit.invalid_area = invalid_area;
  SetUp(root, std::move(visitor), visit);
  return STATUS_OK;
}

// Takes the cheapest way to the box: the stored one if valid, direct measuring for basic shapes
// and text, and otherwise a separate walk over the subtree. An element that is not rendered gives
// an empty box and STATUS_OK.
Status SvgComputeBoundingBox(SvgVisitInfo& visit, SvgBounds& box) {
  box = {};
  SvgElementContext* context = SvgElementContext::GetOrCreate(*visit.node);
  if (!context) return STATUS_NO_MEMORY;
  if (context->IsBoxValid()) {
    box = context->box();
    return STATUS_OK;
  }
  if (visit.element->IsAnyOf(T::Line, T::Rect, T::Circle, T::Ellipse, T::Polygon, T::Polyline, T::Path, T::Text))
    return SvgDrawElementGeometry(visit, nullptr, box);
  RETURN_IF_ERROR(visit.paint_state->Push());
  SvgTraversal walk;
  SvgVisitInfo root = visit;
  root.canvas = nullptr;
  // Recording is switched off so that measuring does not overwrite the stored screen rectangles,
  // and SwitchChild so that the walk treats its root as an ordinary element.
  root.flags.Set(SvgVisitFlag::BoundingBox);
  root.flags.Clear({SvgVisitFlag::RecordScreenRects, SvgVisitFlag::SwitchChild});
  // The copied visit may have a clip, filter or layer open. These belong to the original; with the
  // flags left set, the inner walk's Leave would close them too early.
  root.entered = false;
  root.clipped = false;
  root.filtered = false;
  root.faded = false;
  walk.SetUp(*visit.node, std::make_unique<SvgPaintVisitor>(), root);
  const Status status = walk.Run(false, visit.style);
  IgnoreStatus(visit.paint_state->Pop());
  if (IsError(status) && status != SVG_STATUS_NOT_RENDERED) return status;
  // The inner walk returns no box itself: its Draw and Leave store one in the context, which is
  // read here.
  if (context->IsBoxValid()) box = context->box();
  return STATUS_OK;
}

// Draws or measures the node and stores the result in its context. Containers return early, since
// Leave builds their boxes from the children. In a hit test the canvas is used as in painting, but
// elements that pointer-events rules out are dropped first.
Status SvgPaintVisitor::Draw(SvgVisitInfo& visit) {
  HtmlElement& node = *visit.node;
  if (node.IsText()) return STATUS_OK;
  SvgCanvas* canvas = visit.canvas;
  const bool hit_testing = canvas && canvas->IsHitTesting();
  if (hit_testing && !visit.paint_state->AllowsHit(SvgHitParts::Both)) return STATUS_OK;
  SvgElementContext* context = SvgElementContext::GetOrCreate(node);
  if (!context) return STATUS_NO_MEMORY;
  const HtmlElement& element = *visit.element;
  // What lies inside a text got its box from the text's layout, which this walk has just done.
  const bool in_text = LiesInText(visit);
  // A change to the node or an ancestor makes the stored values stale. They are dropped before
  // measuring, so a failure further down cannot leave an old box marked as valid.
  if (HasChangedAncestor(node)) {
    context->SetScreenRectValid(false);
    if (!in_text) context->InvalidateBox();
  }
  visit.paint_state->SetElement(&node);
  if (!element.IsAnyOf(T::Line, T::Rect, T::Circle, T::Ellipse, T::Polygon, T::Polyline, T::Path, T::Image,
                       T::Animation, T::ForeignObject, T::Text, T::TextArea))
    return STATUS_OK;
  const bool painting = canvas && !visit.flags.Has({SvgVisitFlag::BoundingBox, SvgVisitFlag::TextLayout});
  const bool marker_content = visit.Has(SvgVisitFlag::MarkerContent);
  if (painting) {
    RETURN_IF_ERROR(canvas->BeginElement());
    // The dirty rectangle gathers what one element covers. Marker content keeps adding to that of
    // the shape that carries the marker, whose screen rectangle must include its markers.
    if (!marker_content) canvas->ClearDirtyRect();
  }
  // A hidden element is still tested when pointer-events lets a hit test see it.
  const bool hidden = !visit.paint_state->IsVisibleOrHittable(!hit_testing);
  SvgBounds box;
  // A hidden element passes no canvas but is still measured, so it keeps its place in the boxes of
  // its ancestors.
  Status status = SvgDrawElementGeometry(visit, painting && !hidden ? canvas : nullptr, box);
  // After the shape, so that the markers lie on top of it, and before the dirty rectangle is read
  // below.
  if (painting && IsOk(status)) status = SvgDrawMarkers(visit);
  if (painting) {
    if (visit.Has(SvgVisitFlag::FindChanged) && visit.invalid_area && status != STATUS_NO_MEMORY &&
        !canvas->dirty_rect().IsEmpty() && HasChangedAncestor(node))
      IgnoreStatus(visit.invalid_area->AddInvalidAndUnion(canvas->dirty_rect()));
    if (visit.Has(SvgVisitFlag::RecordScreenRects) && status != STATUS_NO_MEMORY) {
      const Rect rect = canvas->dirty_rect();
      if (!rect.IsEmpty() && visit.invalid_area && HasChangedAncestor(node))
        IgnoreStatus(visit.invalid_area->AddInvalidAndUnion(rect));
      // Comes after the check for changes above: clearing the level first would hide a change of
      // the node itself and its area would not be reported.
      context->ClearLevel();
      context->SetScreenRect(rect);
    }
    canvas->EndElement();
  }
  // Only a lack of memory ends the walk. Any other failure costs this one shape, and its siblings
  // are still drawn.
  if (RanOutOfMemory(status)) return status;
  context->SetBox(box);
  return STATUS_OK;
}

// Runs after the children, so their boxes and rectangles are ready to be united. It takes the
// status of the visit and undoes Enter's work whatever that status is, or later siblings would
// draw with this element's state, clip or layer.
Status SvgPaintVisitor::Leave(SvgVisitInfo& visit, Status status) {
  if (visit.node->IsText()) return STATUS_OK;
  SvgElementContext* context = SvgElementContext::GetOrCreate(*visit.node);
  const HtmlElement& element = *visit.element;
  const bool container = SvgIsContainerElement(element) || element.IsAnyOf(T::Switch, T::Symbol);
  // A link inside a text keeps the box of its glyphs that the text's layout gave it.
  const bool in_text = LiesInText(visit);
  // A missing context only skips the bookkeeping; the cleanup below still has to happen.
  if (context && container) {
    SvgBounds box;
    Rect screen;
    for (HtmlElement* child = visit.node->first_child(); child; child = child->next()) {
      const SvgElementContext* child_context = child->IsSvg() ? SvgElementContext::Get(*child) : nullptr;
      if (!child_context) continue;
      if (visit.flags.Has({SvgVisitFlag::BoundingBox, SvgVisitFlag::TextLayout}) && child_context->IsBoxValid() &&
          !child_context->box().IsEmpty()) {
        const SvgBounds& inner = child_context->box();
        // A child's box is in the child's own units and is mapped to those of this element: 0 to
        // 10 under translate(5) becomes 5 to 15. The transform is read from the source element, as
        // the child may be a copy made for a use.
        const SvgMatrix transform = SvgGetTransformMatrix(SvgGetSourceElement(*child), SvgAttr::Transform);
        box.Unite(SvgTransformBounds(transform, inner.min_x, inner.min_y, inner.max_x, inner.max_y));
      }
      // Screen rectangles are already in canvas pixels, so they are united without a transform.
      if (child_context->IsScreenRectValid()) screen = screen.Union(child_context->screen_rect());
    }
    if (visit.Has(SvgVisitFlag::RecordScreenRects)) {
      // A filtered group covers its filter's region, whatever it holds.
      const std::optional<Rect> filtered = SvgOpenFilterArea(visit);
      if (filtered) screen = screen.Union(*filtered);
      context->SetState(SvgContextState::Filtered, filtered.has_value());
      context->SetScreenRect(screen);
      // Cleared here and not in Enter, because the children look up this level through
      // HasChangedAncestor while they are drawn.
      context->ClearLevel();
    }
    if (visit.flags.Has({SvgVisitFlag::BoundingBox, SvgVisitFlag::TextLayout}) && !in_text) {
      if (element.IsMatchingType(T::Use) && !box.IsEmpty()) {
        box = SvgTransformBounds(SvgMatrix::Translation(visit.use_offset.x, visit.use_offset.y), box.min_x, box.min_y,
                                 box.max_x, box.max_y);
      }
      context->SetBox(box);
    }
  }
  // The reverse of Enter: filter, opacity layer, clip, state. All four run before any status is
  // looked at, so an error in one does not leave the others open. The visit's own error is
  // reported first, then the filter's, then that of the layer.
  const Status filtered = SvgEndFilter(visit);
  const Status faded = EndOpacityLayer(visit);
  RestoreClip(visit);
  const Status popped = visit.paint_state->Pop();
  if (IsError(status)) return status;
  if (IsError(filtered)) return filtered;
  if (IsError(faded)) return faded;
  if (visit.Has(SvgVisitFlag::SwitchChild)) {
    // A switch draws its first child that passes: the rest are left out.
    if (visit.Has(SvgVisitFlag::RecordScreenRects))
      for (HtmlElement* sibling = visit.node->next(); sibling; sibling = sibling->next())
        RETURN_IF_ERROR(MarkSubtreeUnpainted(*sibling));
    return SVG_STATUS_STOP_SIBLINGS;
  }
  return popped;
}

}  // namespace torvi
