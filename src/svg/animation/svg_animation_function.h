// The animation function of the SVG animation elements: the value of one animation at a moment of document time.
#pragma once

#include <span>

#include "document/attributes/attr_key.h"
#include "svg/animation/svg_anim_value.h"
#include "svg/animation/svg_motion_path.h"
#include "svg/animation/svg_timing.h"
#include "svg/values/svg_transform.h"

namespace torvi {

class FramesDocument;
class HtmlElement;
class SvgValueList;

enum class SvgAnimationElement : int32_t { Set, Animate, AnimateColor, AnimateMotion, AnimateTransform };
enum class SvgAnimationFill : int32_t { Freeze = 0, Remove = 1 };

/// What an animation element's attributes say it does.
struct SvgAnimationInfo {
  SvgAnimationElement element = SvgAnimationElement::Animate;
  HtmlElement* target = nullptr;
  FramesDocument* document = nullptr;
  /// What the values are read as; for animateTransform the transform pseudo-attribute.
  AttrKey attribute = SvgAttr::X;
  /// The attribute the result goes to.
  AttrKey named_attribute = SvgAttr::X;
  /// The texts of from, to, by and the values; read for the target attribute when the animation runs.
  SvgValue* from = nullptr;
  SvgValue* to = nullptr;
  SvgValue* by = nullptr;
  const SvgValueList* values = nullptr;
  SvgAnimationFill fill = SvgAnimationFill::Remove;
  SvgCalcMode calc_mode = SvgCalcMode::Linear;
  const SvgValueList* key_times = nullptr;
  const SvgValueList* key_splines = nullptr;
  bool additive_sum = false;
  bool accumulate_sum = false;
  SvgTransformType transform_type = SvgTransformType::Translate;
  // animateMotion
  const SvgRotateValue* rotate = nullptr;
  const SvgValueList* key_points = nullptr;
  Ref<SvgPathValue> path;  ///< The motion path, from mpath or the path attribute.
  float path_length = -1;
};

/// Results beside the statuses: the value changed, or the animation has no effect now.
inline constexpr Status SVG_ANIMATION_APPLIED = static_cast<Status>(3);
inline constexpr Status SVG_ANIMATION_NO_EFFECT = static_cast<Status>(2);

/// The animation's value at the interval's sample for `now`, composed onto `underlying` into `result`.
/// SVG_STATUS_INVALID_ANIMATION when the animation cannot produce a value, which leaves the attribute as it was.
Status SvgAnimationEvaluate(SvgAnimationInfo& info, const SvgTimingState& state, SvgTime now, SvgAnimValue& result,
                            const SvgAnimValue& underlying, const SvgAnimationRefs& refs);
/// The value at a fraction of the simple duration in a given iteration. Values that cannot blend are picked instead.
Status SvgAnimationComputeValue(SvgAnimationInfo& info, float fraction, int64_t iteration, SvgAnimValue& result,
                                const SvgAnimValue& underlying, const SvgAnimationRefs& refs);

/// Which of n values a discrete animation shows at fraction f.
size_t SvgAnimationDiscreteIndex(const SvgValueList* key_times, size_t n, float f);
/// The pair of values a linear animation blends at fraction f, and the fraction between them.
struct SvgValuePair {
  size_t index = 0;  ///< values[index] and values[index + 1]
  float fraction = 0;
};
SvgValuePair SvgAnimationLinearPair(const SvgValueList* key_times, size_t n, float f);
/// The same by the distances between neighbouring values; `distances` has n - 1 items.
SvgValuePair SvgAnimationPacedPair(std::span<const float> distances, float f);

void SvgVectorNormalize(float& x, float& y);
float SvgVectorDot(SvgPoint a, SvgPoint b);

}  // namespace torvi
