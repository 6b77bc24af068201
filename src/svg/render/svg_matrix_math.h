#pragma once

#include <algorithm>
#include <cmath>

#include "svg/values/svg_geometry.h"
#include "vector/vector_transform.h"

namespace torvi {

/// The renderer's form of an SVG matrix: SVG maps x to a·x + c·y + e, the renderer writes that row as a, b, tx.
inline VectorTransform ToVectorTransform(const SvgMatrix& m) { return {m.a, m.c, m.e, m.b, m.d, m.f}; }
inline SvgMatrix ToSvgMatrix(const VectorTransform& t) { return {t.a, t.c, t.b, t.d, t.tx, t.ty}; }

/// `m` · `n`: `n` applied first.
inline SvgMatrix SvgMultiply(const SvgMatrix& m, const SvgMatrix& n) {
  VectorTransform result = ToVectorTransform(m);
  result.Multiply(ToVectorTransform(n));
  return ToSvgMatrix(result);
}

/// A coordinate as a whole pixel, saturated to what an int holds; NaN gives 0. Outside input can make any float.
inline int SvgToPixel(float value) {
  if (!(value == value)) return 0;
  constexpr float kLimit = 1 << 30;
  return static_cast<int>(std::clamp(value, -kLimit, kLimit));
}

inline SvgPoint SvgApply(const SvgMatrix& m, float x, float y) {
  return {m.a * x + m.c * y + m.e, m.b * x + m.d * y + m.f};
}

}  // namespace torvi
