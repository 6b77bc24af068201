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
/// The same with an x-height of its own, and percentages of the diagonal divided by the square root of 2.
float SvgLengthToUserUnitsExplicit(float value, SvgLengthUnit unit, float resolution, float font_size, float x_height,
                                   SvgDirection direction, float viewport_width, float viewport_height);
float SvgUserUnitsToLength(float user_value, SvgLengthUnit unit, SvgDirection direction,
                           const SvgLengthContext& context);
SvgDirection SvgLengthDirection(AttrKey key);
/// The device's resolution in dots per inch, for absolute units.
float SvgGetScreenDpi(SvgDirection direction);

enum class SvgUnitsMode : int32_t { UserSpaceOnUse = 1, ObjectBoundingBox = 2 };
/// A length attribute in user units; under objectBoundingBox a percentage is a fraction.
std::optional<float> SvgGetLengthAttribute(const HtmlElement& element, AttrKey key, SvgDirection direction,
                                           SvgUnitsMode units, const SvgLengthContext& context);
/// x, y, width and height where given; SVG_STATUS_NEGATIVE_VALUE for a negative width or height.
Status SvgGetViewportRect(const HtmlElement& element, const SvgLengthContext& context, SvgRect& out);

struct SvgRectAttributes {
  std::optional<SvgLength> x, y, width, height, rx, ry;  ///< A negative radius is left out.
};
SvgRectAttributes SvgGetRectAttributes(const HtmlElement& element);
struct SvgLineAttributes {
  std::optional<SvgLength> x1, y1, x2, y2;
};
SvgLineAttributes SvgGetLineAttributes(const HtmlElement& element);
struct SvgCircleAttributes {
  std::optional<SvgLength> cx, cy, r;
};
/// SVG_STATUS_NEGATIVE_VALUE for a negative radius.
Status SvgGetCircleAttributes(const HtmlElement& element, SvgCircleAttributes& out);
/// A radius beyond half the side is cut to half.
void SvgClampCornerRadii(float width, float height, float& rx, float& ry);
/// The first two numbers of a list attribute, the first twice for one item; the fallback when absent or empty.
SvgPoint SvgGetNumberPair(const HtmlElement& element, AttrKey key, SvgPoint fallback);

/// Places a viewBox into a viewport under preserveAspectRatio (xMidYMid meet without one). The matrix gets the steps
/// appended; `clip` is the visible area in viewBox units. SVG_STATUS_NEGATIVE_VALUE for a negative viewBox side;
/// a side of 0 answers STATUS_OK without touching either output, and the caller draws nothing.
Status SvgViewBoxTransform(const SvgRect& viewport, const SvgRect* view_box, const SvgAspectRatioValue* aspect,
                           SvgMatrix& matrix, SvgRect& clip);

/// Insets of a CSS box; the 16-bit and 32-bit "not set" markers are skipped.
struct SvgInsets {
  int16_t left = 0, right = 0;
  int32_t top = 0, bottom = 0;
};
SvgRect SvgInsetRect(SvgRect rect, const SvgInsets& insets);
/// Scales a size down, keeping its ratio, until it fits.
void SvgFitSize(int& width, int& height, int max_width, int max_height);

}  // namespace torvi
