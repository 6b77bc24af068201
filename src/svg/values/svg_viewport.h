// Lengths in user units, the geometry attributes of shapes and viewports, and the viewBox transform.
#pragma once

#include <optional>

#include "document/attributes/attr_key.h"
#include "svg/values/svg_geometry.h"
#include "svg/values/svg_value_classes.h"

namespace torvi {

class HtmlElement;

/// What percentages refer to, and which screen resolution applies.
enum class SvgDirection : int32_t { Horizontal = 0, Vertical = 1, Other = 2 };

/// What a length needs to become user units.
struct SvgLengthContext {
  float viewport_width = 0;
  float viewport_height = 0;
  float font_size = 16;
  float dpi_x = 96;
  float dpi_y = 96;

  float Dpi(SvgDirection direction) const { return direction == SvgDirection::Vertical ? dpi_y : dpi_x; }
};

float SvgLengthToUserUnits(const SvgLength& length, SvgDirection direction, const SvgLengthContext& context);
float SvgUserUnitsToLength(float user_value, SvgLengthUnit unit, SvgDirection direction,
                           const SvgLengthContext& context);
/// The device's resolution in dots per inch, for absolute units.
float SvgGetScreenDpi(SvgDirection direction);

enum class SvgUnitsMode : int32_t { UserSpaceOnUse = 1, ObjectBoundingBox = 2 };
/// A length attribute in user units; under objectBoundingBox a percentage is a fraction.
std::optional<float> SvgGetLengthAttribute(const HtmlElement& element, AttrKey key, SvgDirection direction,
                                           SvgUnitsMode units, const SvgLengthContext& context);

/// A radius beyond half the side is cut to half.
void SvgClampCornerRadii(float width, float height, float& rx, float& ry);
/// The first two numbers of a list attribute, the first twice for one item; the fallback when absent or empty.
SvgPoint SvgGetNumberPair(const HtmlElement& element, AttrKey key, SvgPoint fallback);

/// Places a viewBox into a viewport under preserveAspectRatio (xMidYMid meet without one). The matrix gets the steps
/// appended; `clip` is the visible area in viewBox units. SVG_STATUS_NEGATIVE_VALUE for a negative viewBox side;
/// a side of 0 answers STATUS_OK without touching either output, and the caller draws nothing.
Status SvgViewBoxTransform(const SvgRect& viewport, const SvgRect* view_box, const SvgAspectRatioValue* aspect,
                           SvgMatrix& matrix, SvgRect& clip);

/// Scales a size down, keeping its ratio, until it fits.
void SvgFitSize(int& width, int& height, int max_width, int max_height);

}  // namespace torvi
