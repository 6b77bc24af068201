/*
 * Turns a linear or radial gradient element into an SvgGradient holding its settings, geometry and
 * colour stops. Build first resolves the gradient named by the element's link as a template,
 * recursively, then copies what it offers and lays the element's own attributes over that. The
 * order matters: the kind decides what can be inherited, and the units must be settled before any
 * length is read. A set of visited elements, shared along the whole chain, ends reference loops.
 * SvgGradientAdjustStart is separate and works on the points it is handed and the gradient's box.
 */
#include "svg/render/svg_gradient.h"

#include <algorithm>
#include <cmath>
#include <new>
#include <string_view>
#include <unordered_set>
#include <utility>

#include "document/html_element.h"
#include "document/logical_document.h"
#include "style/layout_cascade_entry.h"
#include "style/layout_properties.h"
#include "svg/animation/svg_animation_function.h"
#include "svg/render/svg_references.h"
#include "svg/values/svg_attribute.h"
#include "svg/values/svg_keywords.h"
#include "svg/values/svg_paint.h"
#include "svg/values/svg_status.h"
#include "svg/values/svg_viewport.h"

namespace torvi {

namespace {

using Visited = std::unordered_set<const HtmlElement*>;

bool IsGradient(const HtmlElement& element) {
  return element.IsAnyOf(SvgElementType::LinearGradient, SvgElementType::RadialGradient);
}

// Looks at direct children only. A single stop child is enough to shut out the template's stops as
// a whole; the two lists are never merged.
bool HasStopChild(const HtmlElement& element) {
  for (const HtmlElement* child = element.first_child(); child; child = child->next())
    if (child->IsMatchingType(SvgElementType::Stop)) return true;
  return false;
}

/// The stops of the element's stop children, from their computed style.
Status ReadStops(HtmlElement& element, std::vector<SvgGradientStop>& stops) {
  LogicalDocument* document = element.GetRootDocument();
  if (!document) return STATUS_ERROR;
  LayoutCascadeChain chain;
  // The cascade is set up at the gradient itself, so that each stop's style is then computed as
  // that of its child.
  LayoutCascadeEntry& gradient = LayoutCascadeInit(element, chain, document->profile());
  for (HtmlElement* child = element.first_child(); child; child = child->next()) {
    if (!child->IsMatchingType(SvgElementType::Stop)) continue;
    const LayoutProperties& style = gradient.EnterChild(document->profile(), *child).props();
    SvgGradientStop stop;
    stop.offset = std::clamp(SvgGetNumber(*child, SvgAttr::Offset, 0.0f), 0.0f, 1.0f);
    // Offsets may not run backwards: 0.5, 0.3, 0.8 becomes 0.5, 0.5, 0.8. This relies on the list
    // being empty when reading starts.
    if (!stops.empty()) stop.offset = std::max(stop.offset, stops.back().offset);
    stop.color = SvgPaintColor(style.svg_own.stop_color, style.svg_own.stop_opacity);
    try {
      stops.push_back(stop);
    } catch (const std::bad_alloc&) {
      return STATUS_NO_MEMORY;
    }
  }
  return STATUS_OK;
}

/// What the gradient takes from its template: its settings, its geometry where it is of the same kind, and its stops
/// unless it has stops of its own.
void Inherit(const HtmlElement& element, SvgGradient& base, SvgGradient& gradient) {
  gradient.spread = base.spread;
  gradient.units = base.units;
  gradient.transform = base.transform;
  gradient.box = base.box;
  // For a template of the other kind the geometry is left alone, and the geometry readers fill in
  // defaults instead.
  if (base.radial == gradient.radial) {
    gradient.x1 = base.x1, gradient.y1 = base.y1, gradient.x2 = base.x2, gradient.y2 = base.y2;
    gradient.cx = base.cx, gradient.cy = base.cy, gradient.fx = base.fx, gradient.fy = base.fy;
    gradient.r = base.r;
  }
  // This empties the template's list. Build afterwards asks the template only for its kind.
  if (!HasStopChild(element)) gradient.stops = std::move(base.stops);
}

/// gradientTransform, gradientUnits and spreadMethod, where the element gives them.
void ReadSettings(const HtmlElement& element, SvgGradient& gradient) {
  // The element's own transform replaces the inherited one; the two are not multiplied.
  if (element.HasAttr(SvgAttr::GradientTransform))
    gradient.transform = SvgGetTransformMatrix(element, SvgAttr::GradientTransform);
  switch (SvgGetUnits(element, SvgAttr::GradientUnits, 0)) {
    case kSvgUnitsUserSpaceOnUse: gradient.units = SvgGradientUnits::UserSpaceOnUse; break;
    case kSvgUnitsObjectBoundingBox: gradient.units = SvgGradientUnits::ObjectBoundingBox; break;
    default: break;
  }
  static constexpr std::pair<std::u16string_view, SvgGradientSpread> kSpreads[] = {
      {u"pad", SvgGradientSpread::Pad},
      {u"reflect", SvgGradientSpread::Reflect},
      {u"repeat", SvgGradientSpread::Repeat}};
  // The match is exact, so an unknown keyword leaves the inherited spread in place.
  if (const std::optional<WideString> spread = element.GetAttrAsText(SvgAttr::SpreadMethod))
    for (const auto& [keyword, value] : kSpreads)
      if (*spread == keyword) gradient.spread = value;
}

/// Reads one length attribute of the gradient into `value`, which keeps what it had where the attribute is missing.
struct GradientLengths {
  const HtmlElement& element;
  SvgUnitsMode units;
  const SvgLengthContext& lengths;

  void Read(SvgAttr attr, SvgDirection direction, float& value) const {
    if (const auto given = SvgGetLengthAttribute(element, attr, direction, units, lengths)) value = *given;
  }
};

/// The circle and focal point; a template of the same kind gives the defaults.
Status ReadRadialGeometry(const GradientLengths& read, const SvgGradient* base, SvgGradient& gradient) {
  const bool inherits = base && base->radial;
  if (!inherits) {
    // Fractions of the bounding box, unless the units are user space.
    gradient.cx = gradient.cy = gradient.r = 0.5f;
    if (read.units == SvgUnitsMode::UserSpaceOnUse) {
      // 50 % of the viewport, the radius as a percentage of its normalized diagonal.
      const SvgLengthContext& viewport = read.lengths;
      gradient.cx = viewport.viewport_width * 0.5f;
      gradient.cy = viewport.viewport_height * 0.5f;
      // For a viewport of 300 by 400 the diagonal is 500, so the radius is 500 / 1.414 * 0.5,
      // about 176.8, around the centre 150, 200.
      gradient.r = std::hypot(viewport.viewport_width, viewport.viewport_height) / std::sqrt(2.0f) * 0.5f;
    }
  }
  const bool fx_given = read.element.HasAttr(SvgAttr::Fx), fy_given = read.element.HasAttr(SvgAttr::Fy);
  read.Read(SvgAttr::Cx, SvgDirection::Horizontal, gradient.cx);
  read.Read(SvgAttr::Cy, SvgDirection::Vertical, gradient.cy);
  read.Read(SvgAttr::R, SvgDirection::Other, gradient.r);
  // Must follow the reading of the centre and precede that of the focal point: the focus then
  // defaults to the final centre, and a given value still wins.
  if (!fx_given && !inherits) gradient.fx = gradient.cx;
  if (!fy_given && !inherits) gradient.fy = gradient.cy;
  read.Read(SvgAttr::Fx, SvgDirection::Horizontal, gradient.fx);
  read.Read(SvgAttr::Fy, SvgDirection::Vertical, gradient.fy);
  if (gradient.r < 0) return SVG_STATUS_NEGATIVE_VALUE;
  // A focal point outside the circle moves onto it.
  const float dx = gradient.fx - gradient.cx, dy = gradient.fy - gradient.cy;
  const float distance = std::sqrt(dx * dx + dy * dy);
  // With centre 0.5, 0.5, radius 0.5 and focus 1.5, 0.5 the distance is 1, so the focus moves
  // along the same line to 1.0, 0.5. A zero radius puts it on the centre.
  if (distance > gradient.r && distance > 0) {
    gradient.fx = gradient.cx + gradient.r / distance * dx;
    gradient.fy = gradient.cy + gradient.r / distance * dy;
  }
  return STATUS_OK;
}

/// The gradient vector; a template of the same kind gives the defaults, otherwise it runs across the box or viewport.
void ReadLinearGeometry(const GradientLengths& read, const SvgGradient* base, SvgGradient& gradient) {
  if (!base || base->radial) {
    gradient.x1 = gradient.y1 = gradient.y2 = 0;
    gradient.x2 = read.units == SvgUnitsMode::UserSpaceOnUse ? read.lengths.viewport_width : 1.0f;
  }
  read.Read(SvgAttr::X1, SvgDirection::Horizontal, gradient.x1);
  read.Read(SvgAttr::Y1, SvgDirection::Vertical, gradient.y1);
  read.Read(SvgAttr::X2, SvgDirection::Horizontal, gradient.x2);
  read.Read(SvgAttr::Y2, SvgDirection::Vertical, gradient.y2);
}

// Leaves `out` null on every failure, since it is set only at the very end. If A links to B and B
// back to A, B finds A visited and is built without a template.
Status Build(HtmlElement& element, SvgDocumentContext* document, const SvgLengthContext& lengths, Visited& visited,
             std::unique_ptr<SvgGradient>& out) {
  out.reset();
  try {
    visited.insert(&element);
  } catch (const std::bad_alloc&) {
    return STATUS_NO_MEMORY;
  }
  // The template: the gradient that xlink:href names, unless that reference comes back to one already visited.
  std::unique_ptr<SvgGradient> base;
  HtmlElement* target = SvgGetHrefTarget(document, element);
  if (target && IsGradient(*target) && !visited.contains(target)) {
    const Status status = Build(*target, document, lengths, visited, base);
    // Any other failure of the template leaves `base` null, and the element is built as if it had
    // no link.
    if (RanOutOfMemory(status)) return status;
  }
  // Can fail only for the element first passed in, as the recursion enters nothing but gradients.
  if (!IsGradient(element)) return SVG_STATUS_BAD_ARGUMENT;
  auto gradient = std::unique_ptr<SvgGradient>(new (std::nothrow) SvgGradient);
  if (!gradient) return STATUS_NO_MEMORY;
  // Has to be set before Inherit, which compares the two kinds.
  gradient->radial = element.IsMatchingType(SvgElementType::RadialGradient);
  if (base) Inherit(element, *base, *gradient);
  ReadSettings(element, *gradient);

  // Taken after ReadSettings, so inherited units count too. Inherited coordinates keep their
  // numbers even if this element changes the units.
  const SvgUnitsMode units = gradient->units == SvgGradientUnits::UserSpaceOnUse ? SvgUnitsMode::UserSpaceOnUse
                                                                                 : SvgUnitsMode::ObjectBoundingBox;
  const GradientLengths read{element, units, lengths};
  if (gradient->radial) {
    RETURN_IF_ERROR(ReadRadialGeometry(read, base.get(), *gradient));
  } else {
    ReadLinearGeometry(read, base.get(), *gradient);
  }
  // Otherwise Inherit has already supplied the stops. With neither a template nor stop children,
  // the result is a valid gradient with an empty list.
  if (HasStopChild(element) || !base) {
    gradient->stops.clear();
    RETURN_IF_ERROR(ReadStops(element, gradient->stops));
  }
  out = std::move(gradient);
  return STATUS_OK;
}

}  // namespace

// Keywords must match exactly; a missing attribute equals neither and gives the fallback.
int32_t SvgGetUnits(const HtmlElement& element, SvgAttr attr, int32_t fallback) {
  const std::optional<WideString> text = element.GetAttrAsText(attr);
  if (text == u"userSpaceOnUse") return kSvgUnitsUserSpaceOnUse;
  if (text == u"objectBoundingBox") return kSvgUnitsObjectBoundingBox;
  return fallback;
}

Status SvgBuildGradient(HtmlElement& element, SvgDocumentContext* document, const SvgLengthContext& lengths,
                        std::unique_ptr<SvgGradient>& out) {
  Visited visited;
  return Build(element, document, lengths, visited, out);
}

// Moves the start so that, once stretched to the box, the vector is perpendicular to the equally
// stretched colour stripes. For a 2 by 1 box, start 0, 0 and end 1, 1, the start becomes 0.6,
// -0.6: the stretched vector 0.8, 1.6 is then at right angles to the stripe direction 2, -1. In a
// square box nothing moves.
void SvgGradientAdjustStart(const SvgGradient& gradient, SvgPoint& start, const SvgPoint& end) {
  const float w = gradient.box.width, h = gradient.box.height;
  const float dx = end.x - start.x, dy = end.y - start.y;
  float nx = dy * w, ny = -dx * h;
  SvgVectorNormalize(nx, ny);
  const float t = SvgVectorDot({dx * w, dy * h}, {nx, ny});
  // The shift is found in stretched coordinates, so it is divided back by the box size, except
  // where that is zero.
  start.x += w != 0 ? nx * t / w : nx * t;
  start.y += h != 0 ? ny * t / h : ny * t;
}

}  // namespace torvi
