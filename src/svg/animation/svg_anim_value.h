// The uniform view of attribute values that animation computes with: interpolate, add, accumulate, measure.
#pragma once

#include "document/attributes/attr_key.h"
#include "document/names/color_names.h"
#include "svg/values/svg_value.h"
#include "svg/values/svg_value_classes.h"

namespace torvi {

class LayoutProperties;

/// What an animation value's payload holds.
enum class SvgAnimClass : int32_t {
  Number = 0,      ///< user units
  Percentage = 1,  ///< a length in percent, kept as the number of percent
  Color = 2,       ///< plain RGB, 0x00BBGGRR
  Object = 3,      ///< no numeric form: the value object itself takes part
};

/// What a value is measured against while it animates.
struct SvgAnimationRefs {
  float font_size = 16;
  float viewport_width = 0;
  float viewport_height = 0;
  float outer_width = 0;  ///< Of the outermost svg.
  float outer_height = 0;
  float percentage_reference = 0;  ///< What 100% of the animated attribute is.
  ColorValue current_color = 0;    ///< The computed color, for currentColor.
  ColorValue paint_color = 0;      ///< The computed colour of fill or stroke, for an inherited paint.
  /// The parent's computed style: what a presentation value that stands for inherit computes to.
  const LayoutProperties* inherited_style = nullptr;
};

struct SvgAnimValue {
  SvgValue* value = nullptr;  ///< What is viewed, or what receives a result.
  SvgAnimationViewCode code = SvgAnimationViewCode::None;
  float number = 0;
  ColorValue color = 0;
  SvgAnimClass type = SvgAnimClass::Object;

  bool IsEmpty() const { return code == SvgAnimationViewCode::None; }
};

float SvgAnimLengthToUserUnits(float number, SvgLengthUnit unit, float font_size, float percentage_reference);

/// The view of a value; false, leaving an empty view, for values animation cannot read.
bool SvgAnimValueGet(SvgAnimValue& out, SvgValue* value, const SvgAnimationRefs& refs);
/// Refreshes the numeric payload from the value object. A value that stands for inherit has no numeric form.
bool SvgAnimValueFromValue(SvgAnimValue& value, const SvgAnimationRefs& refs);
/// The payload of a presentation property's value from the computed style in `refs`, for an underlying value that
/// has no numeric form of its own; false, leaving `value` as it was, where style gives no number or colour.
bool SvgAnimValueFromStyle(AttrKey key, SvgAnimValue& value, const SvgAnimationRefs& refs);

/// result = from + (to - from) × t, or with `by` from + (from + to - from) × t. STATUS_NOT_SUPPORTED when the two
/// cannot be blended; the caller then picks a value instead.
Status SvgAnimInterpolate(const SvgAnimationRefs& refs, float t, const SvgAnimValue& from, const SvgAnimValue& to,
                          bool by, SvgAnimValue& result);
/// result += value (additive sum); colours saturate, transforms compose with the value outermost.
Status SvgAnimAdd(const SvgAnimValue& value, SvgAnimValue& result);
/// result += n × (value + second) (accumulate sum over repeats).
Status SvgAnimAccumulate(const SvgAnimValue& value, const SvgAnimValue& second, int64_t iterations,
                         SvgAnimValue& result);
/// How far apart two values are, for paced animation; 0 where there is no measure.
float SvgAnimDistance(const SvgAnimationRefs& refs, const SvgAnimValue& a, const SvgAnimValue& b);
/// Writes the payload back into the result object.
Status SvgAnimValueStore(SvgAnimValue& result);
/// Copies source's object and payload into result; STATUS_ERROR for values of different views.
Status SvgAnimCopy(const SvgAnimationRefs& refs, const SvgAnimValue& source, SvgAnimValue& result);

}  // namespace torvi
