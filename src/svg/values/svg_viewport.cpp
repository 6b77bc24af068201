/*
 * Converts SVG lengths to user units and back, reads geometry attributes from elements, and
 * computes the mapping from a viewBox to its viewport. The conversions take viewport size, font
 * size and resolution from a context supplied by the caller, and the direction selects which
 * viewport side and which dpi count. The viewport and single-attribute readers convert what they
 * read, while the rect, line and circle readers return lengths with their units intact. The
 * remaining helpers are plain arithmetic on radii, insets and sizes.
 */
#include "svg/values/svg_viewport.h"

#include <cmath>

#include "document/html_element.h"
#include "foundation/services/screen_info.h"
#include "svg/values/svg_attribute.h"
#include "svg/values/svg_value_list.h"

namespace torvi {

// Absolute units go through inches: at 96 dpi, 2.54 cm, 72 pt and 6 pc each come to about 96.
// Units without a case, and percentages with an unlisted direction, return the number unchanged.
float SvgLengthToUserUnits(const SvgLength& length, SvgDirection direction, const SvgLengthContext& context) {
  const float value = length.value;
  const float resolution = context.Dpi(direction);
  switch (length.unit) {
    case SvgLengthUnit::Percent:
      switch (direction) {
        case SvgDirection::Horizontal: return value * 0.01f * context.viewport_width;
        case SvgDirection::Vertical: return value * 0.01f * context.viewport_height;
        case SvgDirection::Other: {
          const double w = 0.01 * context.viewport_width, h = 0.01 * context.viewport_height;
          // Percentages without an axis use the viewport diagonal divided by the square root of 2.
          // For 10% of 300 by 400, the root is 5, and 5 * 10 * 0.7071 gives about 35.36.
          return static_cast<float>(std::sqrt(w * w + h * h)) * value * 0.70710659f;
        }
      }
      return value;
    case SvgLengthUnit::Em: return context.font_size * value;
    // Without a measured x-height, one ex counts as half the font size; SvgUserUnitsToLength
    // relies on the same half.
    case SvgLengthUnit::Ex: return context.font_size * value * 0.5f;
    case SvgLengthUnit::Cm: return resolution * value * 0.39370078f;
    case SvgLengthUnit::Mm: return resolution * value * 0.039370079f;
    case SvgLengthUnit::In: return resolution * value;
    case SvgLengthUnit::Pt: return resolution * value * 0.013888889f;
    case SvgLengthUnit::Pc: return resolution * value * 12.0f * 0.013888889f;
    default: return value;
  }
}

float SvgLengthToUserUnitsExplicit(float value, SvgLengthUnit unit, float resolution, float font_size, float x_height,
                                   SvgDirection direction, float viewport_width, float viewport_height) {
  // Diagonal percentages and ex are settled here because the shared conversion would use its own
  // rounded constant and half the font size. Everything else is forwarded.
  if (unit == SvgLengthUnit::Percent && direction == SvgDirection::Other) {
    const double w = 0.01 * viewport_width, h = 0.01 * viewport_height;
    return static_cast<float>(std::sqrt(w * w + h * h)) * value / std::sqrt(2.0f);
  }
  if (unit == SvgLengthUnit::Ex) return x_height * value;
  // The one resolution fills both dpi fields, so direction matters just for percentages.
  const SvgLengthContext context{viewport_width, viewport_height, font_size, resolution, resolution};
  return SvgLengthToUserUnits({value, unit}, direction, context);
}

float SvgUserUnitsToLength(float user_value, SvgLengthUnit unit, SvgDirection direction,
                           const SvgLengthContext& context) {
  const float resolution = context.Dpi(direction);
  // Each divisor is guarded: a zero viewport, font or resolution leaves the value as it is.
  const auto divide = [user_value](float numerator, float divisor) {
    return divisor != 0 ? numerator / divisor : user_value;
  };
  switch (unit) {
    case SvgLengthUnit::Percent:
      switch (direction) {
        case SvgDirection::Horizontal: return divide(user_value * 100, context.viewport_width);
        case SvgDirection::Vertical: return divide(user_value * 100, context.viewport_height);
        case SvgDirection::Other:
          // 141.42136 is 100 times the square root of 2, which reverses the diagonal rule: 35.36
          // in a 300 by 400 viewport gives 35.36 * 141.42 / 500, about 10%.
          return divide(user_value * 141.42136f, std::sqrt(context.viewport_width * context.viewport_width +
                                                           context.viewport_height * context.viewport_height));
      }
      return user_value;
    case SvgLengthUnit::Em: return divide(user_value, context.font_size);
    case SvgLengthUnit::Ex: return divide(user_value, context.font_size / 2);
    case SvgLengthUnit::Cm: return divide(user_value * 2.54f, resolution);
    case SvgLengthUnit::Mm: return divide(user_value * 25.4f, resolution);
    case SvgLengthUnit::In: return divide(user_value, resolution);
    case SvgLengthUnit::Pt: return divide(user_value * 72, resolution);
    case SvgLengthUnit::Pc: return divide(user_value * 72, resolution * 12);
    default: return user_value;
  }
}

SvgDirection SvgLengthDirection(AttrKey key) {
  // The code is read as an SvgAttr below, which makes sense just for keys of the SVG vocabulary.
  if (key.vocabulary != NamespaceType::Svg) return SvgDirection::Other;
  switch (static_cast<SvgAttr>(key.code)) {
    case SvgAttr::X:
    case SvgAttr::Cx:
    case SvgAttr::X1:
    case SvgAttr::X2:
    case SvgAttr::Rx:
    case SvgAttr::Dx:
    case SvgAttr::Fx:
    case SvgAttr::Width: return SvgDirection::Horizontal;
    case SvgAttr::Y:
    case SvgAttr::Cy:
    case SvgAttr::Y1:
    case SvgAttr::Y2:
    case SvgAttr::Ry:
    case SvgAttr::Dy:
    case SvgAttr::Fy:
    case SvgAttr::Height:
    case SvgAttr::XHeight: return SvgDirection::Vertical;
    // Attributes tied to neither axis, such as the radius R, end here and take their percentages
    // from the diagonal.
    default: return SvgDirection::Other;
  }
}

float SvgGetScreenDpi(SvgDirection) { return static_cast<float>(ScreenInfo::GetDpi()); }

std::optional<float> SvgGetLengthAttribute(const HtmlElement& element, AttrKey key, SvgDirection direction,
                                           SvgUnitsMode units, const SvgLengthContext& context) {
  const std::optional<SvgLength> length = SvgGetLength(element, key);
  if (!length) return std::nullopt;
  // Yields 0.5 for 50%, to be applied to the bounding box by the caller. Other units are converted
  // as usual even in this mode.
  if (length->unit == SvgLengthUnit::Percent && units == SvgUnitsMode::ObjectBoundingBox) return length->value * 0.01f;
  return SvgLengthToUserUnits(*length, direction, context);
}

Status SvgGetViewportRect(const HtmlElement& element, const SvgLengthContext& context, SvgRect& out) {
  const auto read = [&](AttrKey key, SvgDirection direction, float& field) {
    if (const auto length = SvgGetLength(element, key)) field = SvgLengthToUserUnits(*length, direction, context);
  };
  // Width and height go through locals so that a negative size returns with the output untouched.
  // Missing attributes keep the values the caller put in, which therefore serve as defaults.
  float width = out.width, height = out.height;
  read(SvgAttr::Width, SvgDirection::Horizontal, width);
  read(SvgAttr::Height, SvgDirection::Vertical, height);
  if (width < 0 || height < 0) return SVG_STATUS_NEGATIVE_VALUE;
  read(SvgAttr::X, SvgDirection::Horizontal, out.x);
  read(SvgAttr::Y, SvgDirection::Vertical, out.y);
  out.width = width, out.height = height;
  return STATUS_OK;
}

SvgRectAttributes SvgGetRectAttributes(const HtmlElement& element) {
  // The initializers follow the member order of SvgRectAttributes and must be changed together
  // with it. A negative width or height is passed on as it stands; just the radii are filtered.
  SvgRectAttributes out{SvgGetLength(element, SvgAttr::X),     SvgGetLength(element, SvgAttr::Y),
                        SvgGetLength(element, SvgAttr::Width), SvgGetLength(element, SvgAttr::Height),
                        SvgGetLength(element, SvgAttr::Rx),    SvgGetLength(element, SvgAttr::Ry)};
  if (out.rx && out.rx->value < 0) out.rx.reset();
  if (out.ry && out.ry->value < 0) out.ry.reset();
  return out;
}

SvgLineAttributes SvgGetLineAttributes(const HtmlElement& element) {
  return {SvgGetLength(element, SvgAttr::X1), SvgGetLength(element, SvgAttr::Y1), SvgGetLength(element, SvgAttr::X2),
          SvgGetLength(element, SvgAttr::Y2)};
}

Status SvgGetCircleAttributes(const HtmlElement& element, SvgCircleAttributes& out) {
  out.r = SvgGetLength(element, SvgAttr::R);
  // Checked before the centre is read, so on failure cx and cy keep their old values while r
  // already holds the negative length.
  if (out.r && out.r->value < 0) return SVG_STATUS_NEGATIVE_VALUE;
  out.cx = SvgGetLength(element, SvgAttr::Cx);
  out.cy = SvgGetLength(element, SvgAttr::Cy);
  return STATUS_OK;
}

void SvgClampCornerRadii(float width, float height, float& rx, float& ry) {
  // Each radius is cut on its own, which can change their ratio: 30 and 10 on a 40 by 40 box
  // become 20 and 10.
  if (rx != 0 && rx > width / 2) rx = width / 2;
  if (ry != 0 && ry > height / 2) ry = height / 2;
}

SvgPoint SvgGetNumberPair(const HtmlElement& element, AttrKey key, SvgPoint fallback) {
  const auto* list = SvgGetValue<SvgValueList>(element, key);
  // A first item that is not a number gives the fallback too, while an unusable second one repeats
  // the first: a lone 5 gives (5, 5).
  const auto* first = list && !list->IsEmpty() ? list->ItemAs<SvgNumberValue>(0) : nullptr;
  if (!first) return fallback;
  const auto* second = list->Count() > 1 ? list->ItemAs<SvgNumberValue>(1) : nullptr;
  return {first->value, second ? second->value : first->value};
}

Status SvgViewBoxTransform(const SvgRect& viewport, const SvgRect* view_box, const SvgAspectRatioValue* aspect,
                           SvgMatrix& matrix, SvgRect& clip) {
  const float w = viewport.width, h = viewport.height;
  if (!view_box) {
    matrix.Translate(viewport.x, viewport.y);
    // The clip starts at the origin because the matrix already carries the viewport's offset.
    clip = {0, 0, w, h};
    return STATUS_OK;
  }
  const float vx = view_box->x, vy = view_box->y, vw = view_box->width, vh = view_box->height;
  if (vw < 0 || vh < 0) return SVG_STATUS_NEGATIVE_VALUE;
  // Leaves before the scale divides by these sides.
  if (vw == 0 || vh == 0) return STATUS_OK;
  const SvgAlign align = aspect ? aspect->align : SvgAlign::XMidYMid;
  const bool slice = aspect && aspect->meet_or_slice == SvgMeetOrSlice::Slice;
  float sx = w / vw, sy = h / vh;
  // Meet takes the smaller scale so the whole box fits; slice takes the larger so the viewport is
  // covered. A 50 by 50 box in 200 by 100 scales by 2 or 4. Without alignment the axes stretch
  // separately.
  if (align != SvgAlign::None) sx = sy = slice ? std::max(sx, sy) : std::min(sx, sy);
  float tx = 0, ty = 0;
  if (align != SvgAlign::None) {
    // Relies on the alignments following XMinYMin in rows of three with x changing fastest. Index
    // 5 gives column 2 and row 1: flush right, centred vertically.
    const int index = static_cast<int>(align) - static_cast<int>(SvgAlign::XMinYMin);
    const int column = index % 3, row = index / 3;
    if (column == 1) tx = (w - vw * sx) * 0.5f;
    if (column == 2) tx = w - vw * sx;
    if (row == 1) ty = (h - vh * sy) * 0.5f;
    if (row == 2) ty = h - vh * sy;
  }
  // The order matters: the box's corner moves to the origin, then the scale applies, then the
  // alignment shift, which is measured in viewport units and must not be scaled.
  if (vx != 0 || vy != 0) matrix.Translate(-vx, -vy);
  if (sx != 1 || sy != 1) matrix.Scale(sx, sy);
  if (tx != 0 || ty != 0) matrix.Translate(tx, ty);
  matrix.Translate(viewport.x, viewport.y);
  if (!slice) {
    clip = *view_box;
  } else {
    // Divides by the scale to get back to viewBox units. Centred slicing of a 50 by 50 box at the
    // origin into 200 by 100 has scale 4 and ty -50, so the clip is y 12.5, height 25.
    clip = {vx - tx / sx, vy - ty / sy, std::min(vw, w / sx), std::min(vh, h / sy)};
  }
  return STATUS_OK;
}

SvgRect SvgInsetRect(SvgRect rect, const SvgInsets& insets) {
  const auto set16 = [](int16_t inset) { return inset != -32767 && inset != -32768; };
  const auto set32 = [](int32_t inset) { return inset != INT32_MIN + 1 && inset != INT32_MIN; };
  // A left or top inset moves the origin and shrinks the size, while right and bottom just shrink
  // it: width 100 with left 10 and right 20 leaves 70.
  if (set16(insets.left)) rect.x += insets.left, rect.width -= insets.left;
  if (set16(insets.right)) rect.width -= insets.right;
  if (set32(insets.top)) rect.y += static_cast<float>(insets.top), rect.height -= static_cast<float>(insets.top);
  if (set32(insets.bottom)) rect.height -= static_cast<float>(insets.bottom);
  // Insets larger than the box end in a size of 0 rather than a negative one.
  rect.width = std::max(rect.width, 0.0f);
  rect.height = std::max(rect.height, 0.0f);
  return rect;
}

void SvgFitSize(int& width, int& height, int max_width, int max_height) {
  if (height > max_height && height > 0) {
    // The 64-bit product avoids overflow, and the width must be computed before the height is
    // overwritten. Division truncates, so a very narrow size can reach 0.
    width = static_cast<int>(int64_t{width} * max_height / height);
    height = max_height;
  }
  // Works on the already reduced size and can just lower the height further, so the first limit
  // still holds. 1000 by 300 into 200 by 100 becomes 333 by 100, then 200 by 60.
  if (width > max_width && width > 0) {
    height = static_cast<int>(int64_t{height} * max_width / width);
    width = max_width;
  }
}

}  // namespace torvi
