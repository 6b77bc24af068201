/*
 * Keeps the paint values in force during a walk over a drawing and works them out from computed
 * style. Push and Pop save and bring back the whole set, so changes made in between end there.
 * ComputeFromStyle copies the plain properties and puts the opacities into the alpha bits of the
 * two colours, where ResolvePaint reads them while it turns a paint into a colour, a gradient, a
 * pattern or nothing. The hit tests read the visibility, pointer-events and paint kinds that this
 * leaves behind.
 */
#include "svg/render/svg_paint_state.h"

#include <cmath>
#include <new>

#include "document/html_element.h"
#include "document/logical_document.h"
#include "style/layout_cascade_entry.h"
#include "style/layout_properties.h"
#include "svg/render/svg_paint_visitor.h"
#include "svg/render/svg_references.h"
#include "svg/render/svg_visitor.h"
#include "svg/values/svg_paint.h"
#include "svg/values/svg_viewport.h"

namespace torvi {

// Only the transform and the dash offset outlast a reset; the saved copies and element_ are not
// touched. A tolerance of 25 per cent is stored as 0.25.
void SvgPaintState::Reset(int tolerance_percent) {
  const SvgMatrix transform = values.transform;
  const float dash_offset = values.dash_offset;
  values = SvgPaintValues{};
  values.transform = transform;
  values.dash_offset = dash_offset;
  values.tolerance = static_cast<float>(tolerance_percent) * 0.01f;
}

Status SvgPaintState::Push() {
  try {
    saved_.push_back(values);
  } catch (const std::bad_alloc&) {
    // Nothing was saved, so the caller must not follow a failed Push with a Pop.
    return STATUS_NO_MEMORY;
  }
  return STATUS_OK;
}

Status SvgPaintState::Pop() {
  if (saved_.empty()) return STATUS_ERROR;
  values = std::move(saved_.back());
  saved_.pop_back();
  return STATUS_OK;
}

void SvgPaintState::SetElement(HtmlElement* element) {
  if (element == element_) return;
  element_ = element;
}

bool SvgPaintState::AllowsHit(SvgHitParts parts) const {
  const bool visible = values.visibility == Visibility::Visible;
  using enum SvgPointerEvents;
  switch (values.pointer_events) {
    case None: return false;
    case All: return true;
    case Visible: return visible;
    default: break;
  }
  const bool fill = parts != SvgHitParts::Stroke;
  const bool stroke = parts != SvgHitParts::Fill;
  // The box answers for what lies inside the shape, never for the stroke that reaches beyond it.
  if (values.pointer_events == BoundingBox) return fill;
  // Only the kind counts, so a fully transparent colour still takes hits.
  const bool fill_painted = values.fill_kind != SvgPaintKind::None;
  const bool stroke_painted = values.stroke_kind != SvgPaintKind::None;
  switch (values.pointer_events) {
    case Fill: return fill;
    case VisibleFill: return fill && visible;
    case Stroke: return stroke;
    case VisibleStroke: return stroke && visible;
    case Painted: return (fill && fill_painted) || (stroke && stroke_painted);
    case VisiblePainted: return visible && ((fill && fill_painted) || (stroke && stroke_painted));
    default: return false;
  }
}

bool SvgPaintState::IsVisibleOrHittable(bool visible_only) const {
  // A hidden element can still take hits, for instance with pointer-events All, so it counts
  // unless visible_only is set.
  return values.visibility == Visibility::Visible || (!visible_only && AllowsHit(SvgHitParts::Both));
}

namespace {

/// A computed length in user units: pixels, or a percentage of the viewport's normalized diagonal.
float ToUserUnits(const CssValue& value, const SvgVisitInfo& visit) {
  if (!value.IsNumber()) return 0;
  if (value.unit() != CssUnit::Percent) return value.number();
  const float w = visit.viewport ? visit.viewport->width : 0, h = visit.viewport ? visit.viewport->height : 0;
  // In a viewport of 300 by 400 the root is about 353.6, so 10% gives about 35.4. Without a
  // viewport a percentage gives 0.
  return value.number() / 100 * std::sqrt((w * w + h * h) / 2);
}

}  // namespace

namespace {

/// The fill's or the stroke's fields of the paint state.
struct PaintSlot {
  // References into the paint state, so a slot passed by value still writes to the fill or stroke
  // itself.
  SvgPaintKind& kind;
  uint32_t& color;
  std::shared_ptr<const SvgGradient>& server;
  HtmlElement*& pattern;

  void SetColor(uint32_t word) {
    kind = SvgPaintKind::Color;
    color = word;
    server.reset();
  }
  void SetNone() {
    kind = SvgPaintKind::None;
    server.reset();
  }
};

/// A gradient with two stops or more is a paint server; one stop is its colour, none paints nothing.
Status ResolveGradient(HtmlElement& target, SvgVisitInfo& visit, uint8_t opacity, PaintSlot slot) {
  std::unique_ptr<SvgGradient> gradient;
  const Status status = SvgBuildGradient(target, visit.document, SvgVisitLengthContext(visit), gradient);
  if (status == STATUS_NO_MEMORY) return status;
  if (IsError(status) || !gradient) return STATUS_OK;
  if (gradient->stops.empty()) {
    slot.SetNone();
  } else if (gradient->stops.size() == 1) {
    // The stop's alpha is taken from the high bits of its colour word, so that it reaches
    // SvgPaintColor together with the paint's opacity.
    const uint32_t stop = gradient->stops.front().color;
    CssColor stop_color = CssColor::FromRgb(stop);
    stop_color.alpha = static_cast<uint8_t>(stop >> kSvgColorAlphaShift);
    slot.SetColor(SvgPaintColor(stop_color, opacity));
  } else {
    slot.kind = SvgPaintKind::Server;
    // Shared, so Push copies a pointer and not the stops. slot.color is left alone, and its alpha
    // still carries the opacity.
    slot.server = std::shared_ptr<const SvgGradient>(std::move(gradient));
  }
  return STATUS_OK;
}

/// A solidColor element's colour, from its own style.
Status ResolveSolidColor(HtmlElement& target, uint8_t opacity, PaintSlot slot) {
  LogicalDocument* document = target.GetRootDocument();
  if (!document) return STATUS_ERROR;
  LayoutCascadeChain chain;
  // The visit's style belongs to the element being painted, so the target's own is computed here.
  const LayoutProperties& style = LayoutCascadeInit(target, chain, document->profile()).props();
  slot.SetColor(SvgPaintColor(style.svg_own.solid_color, SvgScaleAlpha(style.svg_own.solid_opacity, opacity)));
  return STATUS_OK;
}

}  // namespace

Status SvgPaintState::ResolvePaint(const StylePaint& paint, bool is_fill, SvgVisitInfo& visit) {
  PaintSlot slot{is_fill ? values.fill_kind : values.stroke_kind, is_fill ? values.fill_color : values.stroke_color,
                 is_fill ? values.fill_server : values.stroke_server,
                 is_fill ? values.fill_pattern : values.stroke_pattern};
  (is_fill ? values.fill_tile : values.stroke_tile).reset();
  // The tile and pattern of an earlier paint go first, since SetColor and SetNone do not clear
  // them.
  slot.pattern = nullptr;
  // Must be read before anything overwrites the colour; ComputeFromStyle has put the opacity
  // there.
  const uint8_t opacity = static_cast<uint8_t>(slot.color >> kSvgColorAlphaShift);
  const CssValue* value = &paint.value;
  const CssValue* fallback = nullptr;
  // A list of two is a reference followed by the paint to use when it finds nothing.
  if (value->type() == CssValue::Type::List && value->items().size() == 2) {
    fallback = &value->items()[1];
    value = &value->items()[0];
  }
  const auto set_color = [&](const CssValue& given) {
    if (given.Is(CssKeyword::None)) return slot.SetNone();
    const CssColor resolved = given.Is(CssKeyword::CurrentColor) ? visit.style->color : given.color();
    slot.SetColor(SvgPaintColor(resolved, opacity));
  };
  if (value->type() != CssValue::Type::Url) {
    set_color(*value);
    return STATUS_OK;
  }
  HtmlElement* target = SvgGetReferencedElement(visit.document, *visit.element, value->text());
  if (!target) {
    // A reference to nothing: the stand-in, else black for a fill and nothing for a stroke.
    if (fallback) {
      set_color(*fallback);
    } else {
      slot.kind = is_fill ? SvgPaintKind::Color : SvgPaintKind::None;
      slot.color = SvgWithAlpha(0, opacity);
      slot.server.reset();
    }
    return STATUS_OK;
  }
  if (target->IsAnyOf(SvgElementType::LinearGradient, SvgElementType::RadialGradient))
    return ResolveGradient(*target, visit, opacity, slot);
  if (target->IsMatchingType(SvgElementType::Pattern)) {
    slot.kind = SvgPaintKind::Server;
    slot.server.reset();
    // The pattern is only noted here; no tile is made yet.
    slot.pattern = target;
    return STATUS_OK;
  }
  if (target->IsMatchingType(SvgElementType::SolidColor)) return ResolveSolidColor(*target, opacity, slot);
  return STATUS_OK;
}

Status SvgPaintState::ComputeFromStyle(SvgVisitInfo& visit) {
  if (!visit.style) return STATUS_OK;
  const LayoutProperties& style = *visit.style;
  const SvgInheritedProperties& svg = style.svg;
  values.visibility = style.visibility;
  values.fill_rule = svg.fill_rule;
  values.pointer_events = svg.pointer_events;
  values.vector_effect = style.svg_own.vector_effect;
  values.line_cap = svg.stroke_linecap;
  values.line_join = svg.stroke_linejoin;
  values.miter_limit = svg.stroke_miterlimit;
  // Must come before ResolvePaint, which takes the opacity from these alpha bits.
  values.fill_color = SvgWithAlpha(values.fill_color, svg.fill_opacity);
  values.stroke_color = SvgWithAlpha(values.stroke_color, svg.stroke_opacity);
  // A serial seen before means the same dash list, so the one already built is kept.
  if (svg.stroke_dasharray.serial.value != values.dash_serial) {
    values.dash_serial = svg.stroke_dasharray.serial.value;
    std::vector<float> dashes;
    float sum = 0;
    const CssValue& lengths = svg.stroke_dasharray.lengths;
    const auto add = [&](const CssValue& item) {
      const float length = ToUserUnits(item, visit);
      dashes.push_back(length);
      sum += length;
    };
    if (lengths.IsNumber()) {
      add(lengths);
    } else {
      for (const CssValue& item : lengths.items()) add(item);
    }
    bool negative = false;
    for (const float dash : dashes) negative = negative || dash < 0;
    // Lengths 5 and 0 are kept, while 0 and 0, or 5 and -1, leave no dash list at all.
    values.dashes = sum > 0 && !negative ? std::make_shared<const std::vector<float>>(std::move(dashes)) : nullptr;
  }
  values.dash_offset = ToUserUnits(svg.stroke_dashoffset, visit);
  values.stroke_width = ToUserUnits(svg.stroke_width, visit);
  // A pass that skips the paints leaves their serials alone, so a later one still notices a
  // change.
  if (!visit.flags.Has({SvgVisitFlag::BoundingBox, SvgVisitFlag::TextLayout})) {
    // The colours of a paint depend on the opacity just set, so a serial seen before still takes the new opacity.
    if (svg.fill.serial.value != values.fill_serial || values.fill_kind != SvgPaintKind::Server) {
      RETURN_IF_ERROR(ResolvePaint(svg.fill, true, visit));
      // Stored only after success, so a paint that failed is tried again.
      values.fill_serial = svg.fill.serial.value;
    }
    // A server is reused while its serial holds. A gradient of one stop was stored as a colour, so
    // it is resolved again each time.
    if (svg.stroke.serial.value != values.stroke_serial || values.stroke_kind != SvgPaintKind::Server) {
      RETURN_IF_ERROR(ResolvePaint(svg.stroke, false, visit));
      values.stroke_serial = svg.stroke.serial.value;
    }
  }
  return STATUS_OK;
}

}  // namespace torvi
