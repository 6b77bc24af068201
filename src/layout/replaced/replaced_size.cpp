/*
 * Works out the used size of a replaced content box from its intrinsic size and the style's
 * limits. A specified side comes first and the ratio supplies the other; with neither side
 * specified, FitProportionally reconciles both limits with the shape. The percentages in
 * IntrinsicSize are not read here.
 */
#include "layout/replaced/replaced_size.h"

namespace torvi {
namespace {

// The product is taken in 64 bits, and the quotient drops its fraction. Neither side of the ratio
// may be zero, which the IsEmpty test in ComputeReplacedSize takes care of.
int64_t HeightFor(int64_t width, Size ratio) { return width * ratio.height / ratio.width; }
int64_t WidthFor(int64_t height, Size ratio) { return height * ratio.width / ratio.height; }

/// Keeps the shape as far as the limits of both sides allow.
Size FitProportionally(int64_t natural_width, int64_t natural_height, Size ratio, const SizeConstraint& width,
                       const SizeConstraint& height) {
  const int limited_width = width.Clamp(natural_width);
  const int limited_height = height.Clamp(natural_height);
  const Size by_width{limited_width, height.Clamp(HeightFor(limited_width, ratio))};
  const Size by_height{width.Clamp(WidthFor(limited_height, ratio)), limited_height};
  if (limited_height == natural_height) {
    return limited_width == natural_width ? Size{limited_width, limited_height} : by_width;
  }
  if (limited_width == natural_width) return by_height;

  // When one side must grow and the other shrink, both limits hold and the shape is lost.
  const bool shrinks = limited_width < natural_width;
  if (shrinks != (limited_height < natural_height)) return {limited_width, limited_height};
  // Cross-multiplied to compare the scales without fractions. For 400x200 limited to 200x150,
  // 200*200 is below 150*400, so the width shrinks more and the result is 200x100.
  const bool width_scales_lower = limited_width * natural_height <= limited_height * natural_width;
  return width_scales_lower == shrinks ? by_width : by_height;
}

}  // namespace

Size ComputeReplacedSize(const IntrinsicSize& intrinsic, const SizeConstraint& width, const SizeConstraint& height,
                         int available_width) {
  const Size ratio = intrinsic.ratio;
  if (ratio.IsEmpty() || (width.specified && height.specified)) {
    return {width.Clamp(width.specified.value_or(intrinsic.width.value_or(kDefaultReplacedSize.width))),
            height.Clamp(height.specified.value_or(intrinsic.height.value_or(kDefaultReplacedSize.height)))};
  }
  if (width.specified) {
    // Clamped before the ratio is applied, so the height follows the width really used.
    const int used = width.Clamp(*width.specified);
    return {used, height.Clamp(HeightFor(used, ratio))};
  }
  if (height.specified) {
    const int used = height.Clamp(*height.specified);
    return {width.Clamp(WidthFor(used, ratio)), used};
  }
  // With only a 2:1 ratio and 600 available, the natural size is 600x300.
  const int64_t natural_width = intrinsic.width    ? *intrinsic.width
                                : intrinsic.height ? WidthFor(*intrinsic.height, ratio)
                                                   : available_width;
  const int64_t natural_height = intrinsic.height ? *intrinsic.height : HeightFor(natural_width, ratio);
  return FitProportionally(natural_width, natural_height, ratio, width, height);
}

}  // namespace torvi
