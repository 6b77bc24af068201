// One item of a transform list, as transform attributes and animateTransform hold it.
#pragma once

#include <array>
#include <cstdint>

#include "svg/values/svg_geometry.h"
#include "svg/values/svg_value.h"

namespace torvi {

enum class SvgTransformType : int32_t {
  None = 0,
  Matrix = 1,
  Translate = 2,
  Scale = 3,
  Rotate = 4,
  SkewX = 5,
  SkewY = 6,
  RefSvg = 7,  ///< ref(svg): a transform that stays constrained to the viewport.
};

/// Which of an item's numbers were written.
enum class SvgTransformGiven : uint8_t {
  First = 1,       ///< value 1
  Second = 2,      ///< translate ty, scale sy, rotate centre, ref position
  Centre = 4,      ///< a rotate's centre
  MatrixTail = 8,  ///< matrix values 4 to 6
};
using SvgTransformGivenFlags = Flags<SvgTransformGiven>;

class SvgTransformValue final : public SvgValue {
 public:
  static constexpr SvgValueKind kKind = SvgValueKind::Transform;
  explicit SvgTransformValue(SvgTransformType transform_type = SvgTransformType::None)
      : SvgValue(kKind), type(transform_type) {}

  /// Same type and the same matrix.
  bool Equals(const SvgValue& other) const override;
  std::optional<SvgAnimationView> GetAnimationView() override {
    return SvgAnimationView{this, SvgAnimationViewCode::Transform};
  }
  Ref<SvgValue> Clone() const override;
  /// "translate(5)", "rotate(45 10 10)", "matrix(1 0 0 1 0 0)" and so on; the numbers that were written.
  Status PrintValue(WideString& out) const override;

  SvgMatrix ToMatrix() const;
  void SetMatrix(const SvgMatrix& m);
  void SetOne(float value);
  void SetPair(float first, float second, bool second_given);
  void SetRotate(float angle, float cx, float cy, bool centre_given);
  /// Fills the numbers that may be left out: ty 0, sy = sx, a centre of (0, 0).
  void CompleteImplicit();
  void ClearValues() { values = {}; }
  /// Adds the other's numbers when the types match; false otherwise.
  bool Add(const SvgTransformValue& other);
  /// What animation measures for paced motion between two items of one type; 0 for different types.
  static float Distance(const SvgTransformValue& a, const SvgTransformValue& b);
  static void Interpolate(SvgTransformValue& out, const SvgTransformValue& from, const SvgTransformValue& to, float t);

  SvgTransformType type;
  /// matrix a-f; translate tx, ty; scale sx, sy; rotate angle (degrees), cx, cy; skew angle; ref(svg) x, y.
  std::array<float, 6> values{};
  SvgTransformGivenFlags given;
};

}  // namespace torvi
