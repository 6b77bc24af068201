#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/status_codes.h"
#include "style/keyword_values.h"
#include "style/svg_properties.h"
#include "svg/render/svg_gradient.h"
#include "svg/values/svg_geometry.h"

namespace torvi {

class HtmlElement;
struct SvgPatternTile;
struct SvgVisitInfo;

enum class SvgPaintKind : int32_t { None = 1, Color = 2, Server = 3 };

/// Which parts of a shape a hit test looks at.
enum class SvgHitParts : int32_t { Fill = 1, Stroke = 2, Both = 3 };

/// The graphics state of one element while a walk paints, measures or hit-tests it.
struct SvgPaintValues {
  SvgMatrix transform;
  SvgPaintKind fill_kind = SvgPaintKind::Color;
  uint64_t fill_serial = 0;
  SvgPaintKind stroke_kind = SvgPaintKind::None;
  uint64_t stroke_serial = 0;
  uint32_t fill_color = 0xff000000;  ///< Red in the low byte, the fill opacity in the top byte.
  uint32_t stroke_color = 0xff000000;
  float stroke_width = 1;
  float tolerance = 0.25f;
  float miter_limit = 4;
  SvgLineCap line_cap = SvgLineCap::Butt;
  SvgLineJoin line_join = SvgLineJoin::Miter;
  /// In user units; shared with the states pushed over this one.
  std::shared_ptr<const std::vector<float>> dashes;
  float dash_offset = 0;
  uint64_t dash_serial = 0;
  SvgVectorEffect vector_effect = SvgVectorEffect::None;
  SvgFillRule fill_rule = SvgFillRule::NonZero;
  /// Paint servers of fill and stroke kind Server. Shared and never changed: a state that needs another box
  /// replaces its pointer with a copy.
  std::shared_ptr<const SvgGradient> fill_server;
  std::shared_ptr<const SvgGradient> stroke_server;
  /// The pattern element of a fill or stroke of kind Server without a gradient, and its tile once drawn for the
  /// element being painted.
  HtmlElement* fill_pattern = nullptr;
  HtmlElement* stroke_pattern = nullptr;
  std::shared_ptr<const SvgPatternTile> fill_tile;
  std::shared_ptr<const SvgPatternTile> stroke_tile;
  Visibility visibility = Visibility::Visible;
  SvgPointerEvents pointer_events = SvgPointerEvents::VisiblePainted;
  int32_t rendering_quality = 0;
};

/// The current graphics state of a walk and the chain of states saved below it. The head stays this object, and
/// Push saves a copy that Pop gives back.
class SvgPaintState {
 public:
  SvgPaintState() = default;
  virtual ~SvgPaintState() = default;
  SvgPaintState(const SvgPaintState&) = delete;
  SvgPaintState& operator=(const SvgPaintState&) = delete;

  /// Paint defaults: black fill, no stroke, width 1, miter limit 4, nonzero; the tolerance is `percent` x 0.01.
  /// The transform and the dash offset stay.
  void Reset(int tolerance_percent);
  [[nodiscard]] Status Push();
  /// STATUS_ERROR when nothing was pushed.
  Status Pop();
  int depth() const { return static_cast<int>(saved_.size()); }
  /// Takes another state's values; the hit bookkeeping stays.
  void CopyFrom(const SvgPaintState& other) { values = other.values; }

  /// The state of `visit`'s element from its computed style; leaves the state as it is when the style has no SVG
  /// part.
  [[nodiscard]] Status ComputeFromStyle(SvgVisitInfo& visit);
  /// Fill or stroke from the computed paint: a colour, none, currentColor, or a paint server with its fallback.
  [[nodiscard]] Status ResolvePaint(const StylePaint& paint, bool is_fill, SvgVisitInfo& visit);

  /// Whether pointer-events lets a hit test see the fill, the stroke or either.
  bool AllowsHit(SvgHitParts parts) const;
  /// Visible, or (unless `visible_only`) hittable at all.
  bool IsVisibleOrHittable(bool visible_only) const;

  /// The element being drawn; a new one resets the hit counters.
  void SetElement(HtmlElement* element);
  HtmlElement* element() const { return element_; }
  HtmlElement* hit_element() const { return hit_element_; }
  void SetHitElement(HtmlElement* element) { hit_element_ = element; }
  std::vector<HtmlElement*>& hit_list() { return hit_list_; }

  SvgPaintValues values;

 private:
  HtmlElement* element_ = nullptr;
  HtmlElement* hit_element_ = nullptr;
  std::vector<HtmlElement*> hit_list_;
  std::vector<SvgPaintValues> saved_;
};

}  // namespace torvi
