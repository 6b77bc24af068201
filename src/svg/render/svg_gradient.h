#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "document/names/svg_names.h"
#include "platform/status_codes.h"
#include "svg/values/svg_geometry.h"

namespace torvi {

class HtmlElement;
class SvgDocumentContext;
struct SvgLengthContext;

enum class SvgGradientSpread : int32_t { Pad = 1, Reflect = 2, Repeat = 3 };
enum class SvgGradientUnits : int32_t { UserSpaceOnUse = 1, ObjectBoundingBox = 2 };

struct SvgGradientStop {
  uint32_t color = 0;  ///< 0xAABBGGRR, the alpha from stop-opacity.
  float offset = 0;    ///< In 0..1, never below the stop before.
};

/// A paint server built from a linearGradient or radialGradient element and the gradients it inherits from.
struct SvgGradient {
  bool radial = false;
  float x1 = 0, y1 = 0, x2 = 0, y2 = 0;         ///< Linear.
  float cx = 0, cy = 0, fx = 0, fy = 0, r = 0;  ///< Radial.
  SvgGradientSpread spread = SvgGradientSpread::Pad;
  SvgGradientUnits units = SvgGradientUnits::ObjectBoundingBox;
  std::vector<SvgGradientStop> stops;
  SvgMatrix transform;
  SvgRect box;  ///< Of the painted element, for object bounding box units.

  void SetBoundingBox(float x, float y, float width, float height) { box = {x, y, width, height}; }
};

/// Builds the gradient of `element`, inheriting through xlink:href. A visited set ends reference cycles, whatever
/// their length: the reference that comes back is ignored. STATUS_ERROR without a style for the stops,
/// SVG_STATUS_BAD_ARGUMENT for an element that is no gradient, SVG_STATUS_NEGATIVE_VALUE for a negative radius.
/// Lengths in user space units resolve against `lengths`.
[[nodiscard]] Status SvgBuildGradient(HtmlElement& element, SvgDocumentContext* document,
                                      const SvgLengthContext& lengths, std::unique_ptr<SvgGradient>& out);

/// The units keyword of an attribute such as gradientUnits: kSvgUnitsUserSpaceOnUse or kSvgUnitsObjectBoundingBox,
/// or `fallback` when the attribute is absent or names neither.
int32_t SvgGetUnits(const HtmlElement& element, SvgAttr attr, int32_t fallback);

/// Moves the start of a linear gradient in bounding box units so that, once the box's non-uniform scale is
/// applied, the colour lines stay perpendicular to the gradient vector.
void SvgGradientAdjustStart(const SvgGradient& gradient, SvgPoint& start, const SvgPoint& end);

}  // namespace torvi
