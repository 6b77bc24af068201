#include "svg/render/svg_gradient.h"

#include <algorithm>
#include <cmath>
#include <new>
#include <unordered_set>

#include "document/html_element.h"
#include "document/logical_document.h"
#include "layout/layout_cascade_entry.h"
#include "style/layout_properties.h"
#include "svg/render/svg_references.h"
#include "svg/values/svg_attribute.h"
#include "svg/values/svg_keywords.h"
#include "svg/values/svg_status.h"
#include "svg/values/svg_viewport.h"

namespace torvi {

namespace {

using Visited = std::unordered_set<const HtmlElement*>;

bool IsGradient(const HtmlElement& element) {
  return element.IsAnyOf(SvgElementType::LinearGradient, SvgElementType::RadialGradient);
}

bool HasStopChild(const HtmlElement& element) {
  for (const HtmlElement* child = element.first_child(); child; child = child->next())
    if (child->IsMatchingType(SvgElementType::Stop)) return true;
  return false;
}

uint32_t ToSvgColor(CssColor color, uint8_t opacity) {
  const uint32_t alpha = (uint32_t{color.alpha} * opacity + 127) / 255;
  return color.Rgb() | alpha << 24;
}

/// The stops of the element's stop children, from their computed style.
Status ReadStops(HtmlElement& element, std::vector<SvgGradientStop>& stops) {
  LogicalDocument* document = element.GetRootDocument();
  if (!document) return STATUS_ERROR;
  LayoutCascadeChain chain;
  LayoutCascadeEntry& gradient = LayoutCascadeInit(element, chain, document->profile());
  for (HtmlElement* child = element.first_child(); child; child = child->next()) {
    if (!child->IsMatchingType(SvgElementType::Stop)) continue;
    const LayoutProperties& style = gradient.EnterChild(document->profile(), *child).props();
    SvgGradientStop stop;
    stop.offset = std::clamp(SvgGetNumber(*child, SvgAttr::Offset, 0.0f), 0.0f, 1.0f);
    if (!stops.empty()) stop.offset = std::max(stop.offset, stops.back().offset);
    stop.color = ToSvgColor(style.svg_own.stop_color, style.svg_own.stop_opacity);
    try {
      stops.push_back(stop);
    } catch (const std::bad_alloc&) {
      return STATUS_NO_MEMORY;
    }
  }
  return STATUS_OK;
}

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
    if (status == STATUS_NO_MEMORY) return status;
  }
  if (!IsGradient(element)) return SVG_STATUS_BAD_ARGUMENT;
  const bool radial = element.IsMatchingType(SvgElementType::RadialGradient);
  auto gradient = std::unique_ptr<SvgGradient>(new (std::nothrow) SvgGradient);
  if (!gradient) return STATUS_NO_MEMORY;
  gradient->radial = radial;
  if (base) {
    gradient->spread = base->spread;
    gradient->units = base->units;
    gradient->transform = base->transform;
    gradient->box = base->box;
    if (base->radial == radial) {
      gradient->x1 = base->x1, gradient->y1 = base->y1, gradient->x2 = base->x2, gradient->y2 = base->y2;
      gradient->cx = base->cx, gradient->cy = base->cy, gradient->fx = base->fx, gradient->fy = base->fy;
      gradient->r = base->r;
    }
    if (!HasStopChild(element)) gradient->stops = std::move(base->stops);
  }
  if (element.HasAttr(SvgAttr::GradientTransform))
    gradient->transform = SvgGetTransformMatrix(element, SvgAttr::GradientTransform);
  switch (SvgGetUnits(element, SvgAttr::GradientUnits, 0)) {
    case kSvgUnitsUserSpaceOnUse: gradient->units = SvgGradientUnits::UserSpaceOnUse; break;
    case kSvgUnitsObjectBoundingBox: gradient->units = SvgGradientUnits::ObjectBoundingBox; break;
    default: break;
  }
  if (const std::optional<WideString> spread = element.GetAttrAsText(SvgAttr::SpreadMethod)) {
    if (*spread == u"pad") gradient->spread = SvgGradientSpread::Pad;
    if (*spread == u"reflect") gradient->spread = SvgGradientSpread::Reflect;
    if (*spread == u"repeat") gradient->spread = SvgGradientSpread::Repeat;
  }

  const SvgUnitsMode units = gradient->units == SvgGradientUnits::UserSpaceOnUse ? SvgUnitsMode::UserSpaceOnUse
                                                                                 : SvgUnitsMode::ObjectBoundingBox;
  const auto length = [&](SvgAttr attr, SvgDirection direction, float& value) {
    if (const auto given = SvgGetLengthAttribute(element, attr, direction, units, lengths)) value = *given;
  };
  if (radial) {
    if (!base || !base->radial) {
      gradient->cx = gradient->cy = gradient->r = 0.5f;
      if (units == SvgUnitsMode::UserSpaceOnUse) {
        // Percentages of the viewport: 50 %.
        gradient->cx = lengths.viewport_width * 0.5f;
        gradient->cy = lengths.viewport_height * 0.5f;
        gradient->r = std::hypot(lengths.viewport_width, lengths.viewport_height) / std::sqrt(2.0f) * 0.5f;
      }
    }
    const bool fx_given = element.HasAttr(SvgAttr::Fx), fy_given = element.HasAttr(SvgAttr::Fy);
    length(SvgAttr::Cx, SvgDirection::Horizontal, gradient->cx);
    length(SvgAttr::Cy, SvgDirection::Vertical, gradient->cy);
    length(SvgAttr::R, SvgDirection::Other, gradient->r);
    if (!fx_given && !(base && base->radial)) gradient->fx = gradient->cx;
    if (!fy_given && !(base && base->radial)) gradient->fy = gradient->cy;
    length(SvgAttr::Fx, SvgDirection::Horizontal, gradient->fx);
    length(SvgAttr::Fy, SvgDirection::Vertical, gradient->fy);
    if (gradient->r < 0) return SVG_STATUS_NEGATIVE_VALUE;
    // A focal point outside the circle moves onto it.
    const float dx = gradient->fx - gradient->cx, dy = gradient->fy - gradient->cy;
    const float distance = std::sqrt(dx * dx + dy * dy);
    if (distance > gradient->r && distance > 0) {
      gradient->fx = gradient->cx + gradient->r / distance * dx;
      gradient->fy = gradient->cy + gradient->r / distance * dy;
    }
  } else {
    if (!base || base->radial) {
      gradient->x1 = gradient->y1 = gradient->y2 = 0;
      gradient->x2 = units == SvgUnitsMode::UserSpaceOnUse ? lengths.viewport_width : 1.0f;
    }
    length(SvgAttr::X1, SvgDirection::Horizontal, gradient->x1);
    length(SvgAttr::Y1, SvgDirection::Vertical, gradient->y1);
    length(SvgAttr::X2, SvgDirection::Horizontal, gradient->x2);
    length(SvgAttr::Y2, SvgDirection::Vertical, gradient->y2);
  }
  if (HasStopChild(element) || !base) {
    gradient->stops.clear();
    RETURN_IF_ERROR(ReadStops(element, gradient->stops));
  }
  out = std::move(gradient);
  return STATUS_OK;
}

}  // namespace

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

void SvgGradientAdjustStart(const SvgGradient& gradient, SvgPoint& start, const SvgPoint& end) {
  const float w = gradient.box.width, h = gradient.box.height;
  const float dx = end.x - start.x, dy = end.y - start.y;
  float nx = dy * w, ny = -dx * h;
  const float length = std::sqrt(nx * nx + ny * ny);
  if (length > 0) {
    nx /= length;
    ny /= length;
  } else {
    nx = ny = 0;
  }
  const float t = dx * w * nx + dy * h * ny;
  start.x += w != 0 ? nx * t / w : nx * t;
  start.y += h != 0 ? ny * t / h : ny * t;
}

}  // namespace torvi
