/*
 * Builds, combines, inverts and applies 2D affine matrices, and classifies them by tolerance tests
 * on their fields. Multiply and Invert overwrite the fields in place while reading the previous
 * values from a local copy.
 */
#include "vector/vector_transform.h"

#include <cmath>

namespace torvi {
namespace {

bool IsZero(float v) { return std::fabs(v) <= kVectorEpsilon; }
bool IsOne(float v) { return std::fabs(v - 1) <= kVectorEpsilon; }
bool IsMinusOne(float v) { return std::fabs(v + 1) <= kVectorEpsilon; }
// Ceil minus floor is 0 for an integer and 1 for other finite values, so 2.001 fails.
bool IsWhole(float v) { return std::ceil(v) - std::floor(v) <= kVectorEpsilon; }

}  // namespace

void VectorTransform::SetRotate(float degrees) {
  const double r = static_cast<double>(degrees * kDegreesToRadians);
  const auto cosine = static_cast<float>(std::cos(r));
  const auto sine = static_cast<float>(std::sin(r));
  *this = {cosine, -sine, 0, sine, cosine, 0};
}

void VectorTransform::Multiply(const VectorTransform& o) {
  const VectorTransform old = *this;
  a = old.a * o.a + old.b * o.c;
  b = old.a * o.b + old.b * o.d;
  // The other translation passes through this linear part first: scale 2 times translate 3 gives
  // tx 6.
  tx = old.a * o.tx + old.b * o.ty + old.tx;
  c = old.c * o.a + old.d * o.c;
  d = old.c * o.b + old.d * o.d;
  ty = old.c * o.tx + old.d * o.ty + old.ty;
}

bool VectorTransform::Invert() {
  const float det = a * d - b * c;
  if (det == 0) return false;
  const VectorTransform old = *this;
  a = old.d / det;
  b = -old.b / det;
  // Undoes the translation in the inverted axes: scale 2 with tx 6 gives (0 - 2 * 6) / 4 = -3.
  tx = (old.ty * old.b - old.d * old.tx) / det;
  c = -old.c / det;
  d = old.a / det;
  ty = -(old.ty * old.a - old.c * old.tx) / det;
  return true;
}

void VectorTransform::Apply(float& x, float& y) const {
  // Both inputs are saved because x is overwritten before y is computed.
  const float px = x;
  const float py = y;
  x = a * px + b * py + tx;
  y = c * px + d * py + ty;
}

bool VectorTransform::IsAxisAligned() const { return IsZero(b) && IsZero(c); }

bool VectorTransform::IsPixelAligned() const {
  const bool straight = IsZero(b) && IsZero(c) && ((IsOne(a) && IsOne(d)) || (IsMinusOne(a) && IsMinusOne(d)));
  const bool turned = IsZero(a) && IsZero(d) && ((IsMinusOne(b) && IsOne(c)) || (IsOne(b) && IsMinusOne(c)));
  return (straight || turned) && IsWhole(tx) && IsWhole(ty);
}

VectorTransform VectorTransform::InverseOrIdentity() const {
  VectorTransform inverse = *this;
  // The result alone doesn't reveal a singular matrix; callers that must know use Invert.
  if (!inverse.Invert()) inverse.SetIdentity();
  return inverse;
}

}  // namespace torvi
