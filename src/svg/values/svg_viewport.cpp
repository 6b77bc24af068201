#include "svg/values/svg_viewport.h"

#include <cmath>

#include "document/html_element.h"
#include "foundation/services/screen_info.h"
#include "svg/values/svg_attribute.h"
#include "svg/values/svg_value_list.h"

namespace torvi {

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
          return static_cast<float>(std::sqrt(w * w + h * h)) * value * 0.70710659f;
        }
      }
      return value;
    case SvgLengthUnit::Em: return context.font_size * value;
    case SvgLengthUnit::Ex: return context.font_size * value * 0.5f;
    case SvgLengthUnit::Cm: return resolution * value * 0.39370078f;
    case SvgLengthUnit::Mm: return resolution * value * 0.039370079f;
    case SvgLengthUnit::In: return resolution * value;
    case SvgLengthUnit::Pt: return resolution * value * 0.013888889f;
    case SvgLengthUnit::Pc: return resolution * value * 12.0f * 0.013888889f;
    default: return value;
  }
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

float SvgGetScreenDpi(SvgDirection) { return static_cast<float>(ScreenInfo::GetDpi()); }

std::optional<float> SvgGetLengthAttribute(const HtmlElement& element, AttrKey key, SvgDirection direction,
                                           SvgUnitsMode units, const SvgLengthContext& context) {
  const std::optional<SvgLength> length = SvgGetLength(element, key);
  if (!length) return std::nullopt;
  if (length->unit == SvgLengthUnit::Percent && units == SvgUnitsMode::ObjectBoundingBox) return length->value * 0.01f;
  return SvgLengthToUserUnits(*length, direction, context);
}

void SvgClampCornerRadii(float width, float height, float& rx, float& ry) {
  if (rx != 0 && rx > width / 2) rx = width / 2;
  if (ry != 0 && ry > height / 2) ry = height / 2;
}

SvgPoint SvgGetNumberPair(const HtmlElement& element, AttrKey key, SvgPoint fallback) {
  const auto* list = SvgGetValue<SvgValueList>(element, key);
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
    clip = {0, 0, w, h};
    return STATUS_OK;
  }
  const float vx = view_box->x, vy = view_box->y, vw = view_box->width, vh = view_box->height;
  if (vw < 0 || vh < 0) return SVG_STATUS_NEGATIVE_VALUE;
  if (vw == 0 || vh == 0) return STATUS_OK;
  const SvgAlign align = aspect ? aspect->align : SvgAlign::XMidYMid;
  const bool slice = aspect && aspect->meet_or_slice == SvgMeetOrSlice::Slice;
  float sx = w / vw, sy = h / vh;
  if (align != SvgAlign::None) sx = sy = slice ? std::max(sx, sy) : std::min(sx, sy);
  float tx = 0, ty = 0;
  if (align != SvgAlign::None) {
    const int index = static_cast<int>(align) - static_cast<int>(SvgAlign::XMinYMin);
    const int column = index % 3, row = index / 3;
    if (column == 1) tx = (w - vw * sx) * 0.5f;
    if (column == 2) tx = w - vw * sx;
    if (row == 1) ty = (h - vh * sy) * 0.5f;
    if (row == 2) ty = h - vh * sy;
  }
  if (vx != 0 || vy != 0) matrix.Translate(-vx, -vy);
  if (sx != 1 || sy != 1) matrix.Scale(sx, sy);
  if (tx != 0 || ty != 0) matrix.Translate(tx, ty);
  matrix.Translate(viewport.x, viewport.y);
  if (!slice) {
    clip = *view_box;
  } else {
    clip = {vx - tx / sx, vy - ty / sy, std::min(vw, w / sx), std::min(vh, h / sy)};
  }
  return STATUS_OK;
}

void SvgFitSize(int& width, int& height, int max_width, int max_height) {
  if (height > max_height && height > 0) {
    width = static_cast<int>(int64_t{width} * max_height / height);
    height = max_height;
  }
  if (width > max_width && width > 0) {
    height = static_cast<int>(int64_t{height} * max_width / width);
    width = max_width;
  }
}

}  // namespace torvi
