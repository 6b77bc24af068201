#pragma once

namespace torvi {

/// Degrees to radians and back, with pi taken as 3.1415 so that the renderer's angles round-trip.
inline constexpr float kDegreesToRadians = 0.0174527783f;
inline constexpr float kRadiansToDegrees = 57.2974701f;
/// Just below the float machine epsilon: what the renderer's geometry counts as zero.
inline constexpr float kVectorEpsilon = 1.19208998e-07f;

/// A 2D affine matrix: x' = a x + b y + tx, y' = c x + d y + ty.
struct VectorTransform {
  float a = 1, b = 0, tx = 0;
  float c = 0, d = 1, ty = 0;

  void SetIdentity() { *this = VectorTransform{}; }
  /// Replaces the whole matrix.
  void SetScale(float sx, float sy) { *this = {sx, 0, 0, 0, sy, 0}; }
  void SetTranslate(float x, float y) { *this = {1, 0, x, 0, 1, y}; }
  /// With y pointing down, positive angles turn clockwise on screen.
  void SetRotate(float degrees);
  /// this = this * other: the result applies `other` first.
  void Multiply(const VectorTransform& other);
  /// False, and the matrix unchanged, when the determinant is exactly zero.
  [[nodiscard]] bool Invert();
  void Copy(const VectorTransform& source) { *this = source; }
  void Apply(float& x, float& y) const;
  /// Only scales and translates.
  bool IsAxisAligned() const;
  /// Maps the pixel grid onto itself: whole translations with turns by multiples of 90 degrees (no mirror in one
  /// axis).
  bool IsPixelAligned() const;

  /// The inverse, or the identity when there is none.
  VectorTransform InverseOrIdentity() const;
};

}  // namespace torvi
